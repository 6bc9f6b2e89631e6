// TfrmCommUp, the record dialog of one COMM row: the "General", "Host Info"
// and "Local" pages, the captions and local fields of the settings, the LOB
// menu, the lookup keys and their flashing, the close checks and the audit
// button. The rules are comm_dialog_rules.h's; this only wires widgets.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "edits/error_flash.h"
#include "prepare/datacomm/comm_dialog_rules.h"
#include "prepare/datacomm/comm_list_controller.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QKeyEvent;

namespace dbaccess {
class TCBEdit;
}
namespace platform {
class FormEvents;
}

namespace prepare::datacomm {

class TfrmCommUp : public QDialog {
 public:
  TfrmCommUp(QWidget* owner, bool institutional);

  // The request's values, audit values and modes into the dialog, and the
  // entries back.
  void Load(const CommEditRequest& request);
  void Store(CommEditRequest& request) const;
  CommDialogValues Values() const;

  QTabWidget* PageControl;
  QWidget* tsGeneral;
  QWidget* tsHostInfo;
  QWidget* tsLocal;
  dbaccess::TCBEdit *cbeLOB, *cbePayerID, *cbeDesc, *cbeType;
  dbaccess::TCBEdit *cbeHostID, *cbeUserID, *cbePassword, *cbeHostFile;
  dbaccess::TCBEdit *cbeHostPhonePrefix, *cbeHostPhoneAreaCode, *cbeHostPhoneNumber, *cbeHostPhoneSuffix;
  std::array<dbaccess::TCBEdit*, kCommLocalCount> cbeLocal{};
  QLabel *lblHostID, *lblUserID, *lblPassword;
  std::array<QLabel*, kCommLocalCount> lblLocal{};
  QPushButton* BtnAudit;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QTimer* FlashPopupTimer;

  bool Flashing() const { return flash_.PopupTimerEnabled; }
  void BtnAuditClick();
  void FlashPopupTimerTimer();
  void cbeLOBExit();

  void done(int result) override;  // FormCloseQuery on OK

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  bool KeyDown(QKeyEvent& event);
  void StopFlashing();
  void ShowPage(CommPage page);
  void ChooseLookupEntry(QWidget* control, const std::string& caption);
  void ApplyCaptions();

  bool institutional_;
  bool activated_ = false;
  bool readOnly_ = false;
  bool keyReadOnly_ = false;
  std::string openedLob_, openedPayer_;
  std::string auditUser_;
  platform::delphi::TDateTime auditAdded_ = 0, auditChanged_ = 0;
  edits::FlashState flash_;
  platform::FormEvents* events_;
};

}  // namespace prepare::datacomm
