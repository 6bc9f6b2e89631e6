// TfrmEligReqAdvSelect: the advanced request list filter dialog, its
// widgets built from the controls table, its events passed to the shared
// EligAdvSelectForm.
#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <string>

#include "eligibility/advanced/elig_adv_select.h"

class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTimer;

namespace dbaccess {
class TCBEdit;
class TCBDateEdit;
}  // namespace dbaccess

namespace eligibility::advanced::qt {

class TfrmEligReqAdvSelect : public QDialog {
 public:
  TfrmEligReqAdvSelect(bool institutional, claims::operations::list::advanced::AdvancedFilterLookups& lookups,
                       QWidget* parent = nullptr);
  ~TfrmEligReqAdvSelect() override;

  void SetValues(const EligListAdvancedValues& values);
  EligListAdvancedValues Values();

  EligAdvSelectForm& Form() { return *form_; }
  dbaccess::TCBEdit* Edit(const std::string& name) const { return edits_.at(name); }
  dbaccess::TCBDateEdit* DateEdit(const std::string& name) const { return dates_.at(name); }

  void PopupEventHookPopup(const std::string& control);
  void BtnClearClick();
  // Entering a thru date (CSelEntryThruDateEnter, CSelSubmitThruDateEnter).
  void ThruDateEnter(const std::string& control);
  void FlashPopupTimerTimer();
  void ToggleBlink();
  void StopBlink();

  QGroupBox* grpCriteria = nullptr;
  QCheckBox* chkInvertFilter = nullptr;
  QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnClear = nullptr;
  QTimer* FlashPopupTimer = nullptr;
  QMenu* PopupEventHook = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ToWidgets();
  void FromWidgets();
  void Paint(bool blinkOn);

  std::unique_ptr<EligAdvSelectForm> form_;
  std::map<std::string, dbaccess::TCBEdit*> edits_;
  std::map<std::string, dbaccess::TCBDateEdit*> dates_;
  bool creating_ = true, filling_ = false, blinkOn_ = false;
};

// Runs the dialog over the list's kept values; true (and the values
// replaced) on OK.
bool RunEligReqAdvSelect(bool institutional, EligListAdvancedValues& values, QWidget* parent);

}  // namespace eligibility::advanced::qt
