// The HETS inquiry's forms: TfrmEligReqEntryHETS, the entry of one
// real-time Medicare eligibility request, and the preferred HETS provider
// dialogs TfrmEligPrefHETS and TfrmEligProvUpHETS. The rules are in
// MedicareHETSEntry and PreferredHETSProviderList; the forms wire them.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <memory>

#include "eligibility/hets/hets_entry.h"
#include "eligibility/hets/hets_preferences.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dbaccess {
class TCBEdit;
class TCBDateEdit;
}  // namespace dbaccess

namespace eligibility::hets::qt {

// The provider list; remembers that it was dropped down.
class HETSProviderCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
  bool TakeDroppedDown();

 private:
  bool droppedDown_ = false;
};

class TfrmEligReqEntryHETS : public QDialog, public HETSEntryView {
 public:
  TfrmEligReqEntryHETS(HETSEntryServices services, core::Settings& settings, QWidget* parent = nullptr);
  ~TfrmEligReqEntryHETS() override;

  MedicareHETSEntry& Entry() { return *entry_; }

  // HETSEntryView
  void SetProviderItems(const PreferredProviderList& items) override;
  int ProviderIndex() const override;
  void SetProviderIndex(int index) override;
  std::string Text(HETSControl control) const override;
  void SetText(HETSControl control, const std::string& text) override;
  HETSGender Gender() const override;
  void SetGender(HETSGender gender) override;
  TDateTime Date(HETSControl control) const override;
  void SetDate(HETSControl control, TDateTime value) override;
  PeriodChoice Period() const override;
  void SetPeriod(PeriodChoice choice) override;
  void EnablePeriodDates(bool enabled) override;
  void Focus(HETSControl control) override;
  void EnableSubmitAndCancel(bool enabled) override;
  void CloseWithOK() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* WidgetOf(HETSControl control) const;
  dbaccess::TCBEdit* EditOf(HETSControl control) const;
  dbaccess::TCBDateEdit* DateEditOf(HETSControl control) const;
  void AutoAdvance(QWidget* edit);

  std::unique_ptr<MedicareHETSEntry> entry_;
  HETSProviderCombo* cbProvider_ = nullptr;
  QPushButton* BtnProvider_ = nullptr;
  dbaccess::TCBEdit* SubMemberID_ = nullptr;
  dbaccess::TCBEdit* SubLastName_ = nullptr;
  dbaccess::TCBEdit* SubFirstName_ = nullptr;
  dbaccess::TCBEdit* SubNameSuffix_ = nullptr;
  QComboBox* cbSubGender_ = nullptr;
  dbaccess::TCBDateEdit* SubDOB_ = nullptr;
  QRadioButton* rbEligPeriodAll_ = nullptr;
  QRadioButton* rbEligPeriodCurrent_ = nullptr;
  QRadioButton* rbEligPeriodSpecific_ = nullptr;
  QLabel* lblFromDate_ = nullptr;
  QLabel* lblThruDate_ = nullptr;
  dbaccess::TCBDateEdit* SubEligDateFrom_ = nullptr;
  dbaccess::TCBDateEdit* SubEligDateThru_ = nullptr;
  QPushButton* BtnSubmit_ = nullptr;
  QPushButton* BtnCancel_ = nullptr;
  bool firstActivation_ = true, activating_ = false, closing_ = false;
};

// "Medicare Eligibility (HETS) Preferences": the ordered provider list.
class TfrmEligPrefHETS : public QDialog {
 public:
  TfrmEligPrefHETS(bool useFirstAsDefault, const std::string& listText, QWidget* parent = nullptr);

  PreferredHETSProviderList& List() { return list_; }
  bool UseFirstAsDefault() const;
  // The list text handed back on OK.
  std::string ListText() const { return list_.Text(); }

  void BtnAddProviderClick();
  void BtnRemoveProviderClick();
  // Makes Add show this dialog's replacement (tests answer it).
  using ProviderDialogRunner = std::function<bool(std::string& npi, bool& hospital, bool& facility, bool& psych)>;
  void SetProviderDialogRunner(ProviderDialogRunner runner) { runner_ = std::move(runner); }

 private:
  void Refill();
  void UpdateButtons();

  PreferredHETSProviderList list_;
  QListWidget* ProviderListBox_ = nullptr;
  QPushButton* BtnProviderUp_ = nullptr;
  QPushButton* BtnProviderDown_ = nullptr;
  QPushButton* BtnAddProvider_ = nullptr;
  QPushButton* BtnRemoveProvider_ = nullptr;
  QCheckBox* chkUseFirstProviderAsHETSDefault_ = nullptr;
  ProviderDialogRunner runner_;
  bool adding_ = false;
};

// "Provider Information": the NPI, its type and the psychiatric request.
class TfrmEligProvUpHETS : public QDialog {
 public:
  explicit TfrmEligProvUpHETS(QWidget* parent = nullptr);
  std::string ProviderNPI() const;
  bool Hospital() const;
  bool Facility() const;
  bool Psychiatric() const;
  void accept() override;

 private:
  dbaccess::TCBEdit* ProviderNPI_ = nullptr;
  QRadioButton* rbTypeProvider_ = nullptr;
  QRadioButton* rbTypeHospital_ = nullptr;
  QRadioButton* rbTypeFacility_ = nullptr;
  QCheckBox* chkIncludePsychData_ = nullptr;
};

// The dialog Maintain opens: true on OK with both values changed.
bool RunPreferredHETSProvidersDialog(bool& useFirstAsDefault, std::string& listText, QWidget* parent);

// TfrmEligReqEntryHETS, modal, pre-filled from the patient of that PCN (or
// from the previous request in Info when the PCN is empty). True when a
// request was submitted and answered: Info then holds it with
// HasPreviousRequest set. Otherwise Info is as it was, except that a
// previous request used for pre-filling is no longer marked as one.
bool EnterMedicareHETSRequest(const std::string& PatientPCN, TMedicareHETSRequestInfo& Info);

}  // namespace eligibility::hets::qt
