// The payer windows: the update form TfrmPayUp with its entry routines, the
// selection list TfrmPayerSelect with SelectPayer, the matching strings
// window TfrmPayerPrintmorph and the local fields editor TfrmLocalFields.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reference/parties/frame/update_form_window.h"
#include "reference/parties/lookups/party_records.h"
#include "reference/parties/payers/local_fields.h"
#include "reference/parties/payers/payer_form_core.h"
#include "reference/parties/payers/payer_list.h"
#include "reference/parties/payers/printmorph_controller.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class QToolButton;

namespace dbaccess {
class TCBEdit;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace reference::parties::payers {

// Opens the payer of that physical record for viewing or updating.
void ShowPayer(std::int32_t recNo, bool canUpdate);
// A new payer, blank or a copy of that record with a blank LOB: the record
// number of the saved row, or 0.
std::int32_t AddPayer(std::int32_t copyFromRecNo);
// The payer lookup of the party and claim forms.
bool SelectPayer(const TPayerSelectionOptions& options, TPayerSelection& payer);

// Test stand-ins for the modal loops of the windows below; empty: exec().
void SetPayerDialogExec(std::function<int(QDialog&)> exec);

class TfrmLocalFields : public QDialog {
 public:
  explicit TfrmLocalFields(QWidget* parent = nullptr);

  LocalFieldSet FieldSet = LocalFieldSet::Payer;
  std::array<std::string, kLocalFieldCount> Values{};
  std::array<QMenu*, kLocalFieldCount> PopupMenus{};
  std::array<int, kLocalFieldCount> ColumnWidths{};  // of the record's columns; 0: not known
  int FocusField = -1;  // 0-5
  bool UpdateRight = true;

  std::array<QLabel*, kLocalFieldCount> lblLocal{};
  std::array<dbaccess::TCBEdit*, kLocalFieldCount> cbeFieldLocal{};
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  bool KeyDown(QKeyEvent& event);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  bool activated_ = false;
};

class TfrmPayerPrintmorph : public QDialog {
 public:
  TfrmPayerPrintmorph(PayerKey payer, const std::string& description, bool canUpdate, QWidget* parent = nullptr);

  PrintmorphController& Controller() { return controller_; }

  QLabel* lblDescription;
  QLabel* lblPayerLOB;
  QLabel* lblPayerID;
  QLabel* lblUsage;
  QToolButton* BtnCopy;
  QToolButton* BtnPaste;
  std::array<QLabel*, 4> Headings{};
  QListWidget* lbMatchStrings;
  QRadioButton* rbShowPayer;
  QRadioButton* rbShowAll;
  QPushButton* BtnNew;
  QPushButton* BtnEdit;
  QPushButton* BtnDelete;
  QPushButton* BtnTestMatch;
  QRadioButton* rbInstitutional;
  QRadioButton* rbProfessional;
  QPushButton* BtnClose;

  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Run(void (PrintmorphController::*action)());
  PrintmorphController controller_;
  bool activated_ = false;
  bool busy_ = false;
};

class TfrmPayUp : public frame::UpdateFormWindow {
 public:
  TfrmPayUp(PayerFormCore& payer, QWidget* parent = nullptr);

  PayerFormCore& Payer() { return payer_; }
  std::vector<dbaccess::TCBEdit*> Edits;  // in the order of PayerControls()
  dbaccess::TCBEdit* Edit(const char* name) const;
  QGroupBox* grpFlags;
  QGroupBox* grpAddress;
  QPushButton* BtnLocalFields;
  QPushButton* BtnPrintmorph;
  QTimer* LocalFieldTimer;

  void BtnLocalFieldsClick();
  void BtnPrintmorphClick();
  // Opens the editor; focusField: 0-5 or -1.
  void OpenLocalFields(int focusField);

 protected:
  std::vector<QWidget*> ExitButtons() const override;
  frame::SaveOutcome RunSave(bool withErrors) override;
  void FocusErrorField(int fieldIndex) override;
  void MemberButtons() override;
  void FieldLeft(int fieldIndex) override;

 private:
  PayerFormCore& payer_;
  bool busy_ = false;
};

class TfrmPayerSelect : public QDialog {
 public:
  explicit TfrmPayerSelect(QWidget* parent = nullptr);
  ~TfrmPayerSelect() override;

  PayerList& List() { return list_; }

  QRadioButton* rbPayIDSeq;
  QRadioButton* rbPayNameSeq;
  QRadioButton* rbPayLOBSeq;
  QRadioButton* rbPayStateSeq;
  QGroupBox* grpFilter;
  QRadioButton* rbShowAllPayers;
  QRadioButton* rbShowPayerID;
  QRadioButton* rbShowPayerName;
  QLineEdit* txtPayerID;
  QLineEdit* txtPayerName;
  QLineEdit* txtPayerNameAll;
  QPushButton* BtnApplySearch;
  QTableView* CBGridPayer;
  QPushButton* BtnSelect;
  QPushButton* BtnCancel;

  void ViewChanged();
  bool KeyDown(QKeyEvent& event);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowFilterState();
  void SelectIfEnabled();
  void MakeModel();

  PayerList list_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  class UsageProxy;
  UsageProxy* proxy_ = nullptr;
  dbaccess::TCBDataSet* modelSet_ = nullptr;
  bool busy_ = false;
  bool syncing_ = false;
  bool activated_ = false;
};

}  // namespace reference::parties::payers
