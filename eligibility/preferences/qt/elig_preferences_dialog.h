// TfrmEligPreferences, "Eligibility Benefit Request Preferences": the General
// and Service Type pages over EligPreferencesLogic, and the request list's
// Preferences command that runs it over the settings of a claim kind.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "eligibility/preferences/elig_preferences.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace core {
struct Settings;
}

namespace eligibility::qt {

class TfrmEligPreferences : public QDialog {
 public:
  TfrmEligPreferences(bool institutional, EligibilityPreferences values, EligibilitySiteRules rules,
                      EligibilityParties& parties, QWidget* parent = nullptr);
  ~TfrmEligPreferences() override;

  EligPreferencesLogic& logic() { return *logic_; }
  QCheckBox* checkBox(PreferenceCheck check) const { return checks_[check]; }

  QTabWidget* PageControl = nullptr;
  QWidget* tabGeneral = nullptr;
  QWidget* tabServiceType = nullptr;
  QGroupBox* grpGeneral = nullptr;
  QGroupBox* grpServiceType = nullptr;
  QLabel* lblPayerList = nullptr;
  QLabel* lblProviderList = nullptr;
  QListWidget* PayerListBox = nullptr;
  QListWidget* ProviderListBox = nullptr;
  QListWidget* PredefinedListBox = nullptr;  // hidden
  QToolButton* BtnPayerUp = nullptr;
  QToolButton* BtnPayerDown = nullptr;
  QToolButton* BtnProviderUp = nullptr;
  QToolButton* BtnProviderDown = nullptr;
  QPushButton* BtnAddPayer = nullptr;
  QPushButton* BtnRemovePayer = nullptr;
  QPushButton* BtnAddProvider = nullptr;
  QPushButton* BtnRemoveProvider = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void buildServiceTypePage();
  void setupRows(QListWidget* list, bool payers);
  // The lists' rows, then the states of every control.
  void fillLists();
  void push();
  void afterEdit(bool rowsChanged);

  std::unique_ptr<EligPreferencesLogic> logic_;
  std::array<QCheckBox*, kPreferenceCheckCount> checks_{};
  bool shown_ = false;
  bool syncing_ = false;
};

}  // namespace eligibility::qt

namespace eligibility {

// The Preferences command of the request list: the dialog over the
// in-memory settings of the claim kind; after OK its values (never the
// predefined list or the site flags) are stored back. True after OK.
bool RunEligibilityPreferences(bool Institutional);
bool RunEligibilityPreferences(bool Institutional, core::Settings& settings, EligibilityParties& parties,
                               QWidget* parent = nullptr);

}  // namespace eligibility
