// The charges master list window, its edit dialog with the payer and
// procedure code lookups and the flashing lookup fields, and the routines
// through which the reference hub keeps the charges master and professional
// claim entry picks a row (RetrieveChargesMasterEntry is the lookups').
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "reference/codes/chargemaster/charges_master_list.h"
#include "reference/codes/chargemaster/lookup_flash.h"
#include "reference/codes/frame/code_list_window.h"
#include "reference/parties/lookups/party_records.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace platform {
class FormEvents;
}
namespace dbaccess {
class TCBEdit;
class TCBNumEdit;
}  // namespace dbaccess

namespace reference::codes {

class TfrmChgMasterEdit : public QDialog {
 public:
  explicit TfrmChgMasterEdit(QWidget* parent = nullptr);

  void Load(const ChgMastEntry& entry);
  void Store(ChgMastEntry& entry) const;

  QPushButton* BtnAudit;
  dbaccess::TCBEdit* cbeCode;
  QComboBox* cbLOB;
  dbaccess::TCBEdit* cbePayerID;
  dbaccess::TCBEdit* cbeDesc;
  dbaccess::TCBNumEdit* cbnCharge;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QMenu* PopupEventHook;
  QTimer* FlashPopupTimer;
  LookupFlash Flash;

  // The lookups (tests answer them): SelectPayer and SelectHCPCSCode.
  std::function<bool(const parties::TPayerSelectionOptions&, parties::TPayerSelection&)> PayerLookup;
  std::function<bool(const THCPCSSelectionOptions&, THCPCSSelection&)> ProcedureLookup;
  // Where the last lookup popup was asked for.
  QWidget* LastPopupControl = nullptr;
  QPoint LastPopupAt;

  // The popup event of PopupEventHook for the edit it belongs to.
  void PopupEvent(QWidget* control, const QPoint& at);
  void SetPayerField();
  void FlashPopupTimerTimer();
  void StopFlashing();
  void CodeEnter();
  void CodeExit();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool KeyDown(QKeyEvent& event);
  bool HasLookupMenu(QWidget* control) const;
  void Paint(QWidget* control, std::uint32_t colour);
  void AutoTab(QWidget* control);
  std::string SelectedLob() const;

  platform::FormEvents* events_ = nullptr;
  bool creating_ = true;
  bool lookupRunning_ = false;
  bool readOnly_ = false, keyReadOnly_ = false;
  std::string codeAtEntry_;
  std::string auditUser_;
  platform::delphi::TDateTime auditAdded_ = 0, auditChanged_ = 0;
};

namespace detail {
struct ChgMastMemberHolder {
  frame::CodeMember ChgMastMember = MakeChargesMasterMember();
};
}  // namespace detail

class TfrmChargesMasterList : private detail::ChgMastMemberHolder,
                              public frame::CodeListWindow,
                              public ChgMastEditDialog {
 public:
  explicit TfrmChargesMasterList(QWidget* parent = nullptr);
  ~TfrmChargesMasterList() override;

  ChargesMasterList& List() { return list_; }
  // How the edit dialog is shown (tests answer it); unset: exec().
  std::function<int(TfrmChgMasterEdit&)> ExecChgMastDialog;

  void PrepareSelect(const TChgMastSelectionOptions& Options);
  void OpenList();

  using frame::CodeListWindow::Execute;
  bool Execute(ChgMastEntry& entry) override;

 private:
  ChargesMasterList list_;
};

void MaintainChargesMaster();
bool SelectChargesMasterEntry(const TChgMastSelectionOptions& Options, TChgMastSelection& Entry);

}  // namespace reference::codes
