// TfrmOrbConfig, the Preferences dialog's form. ShowPreferencesDialog runs it
// over the program's state; tests build it over their own.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/configuration/preferences.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace core {
class Core;
class UserAccessControl;
struct GlobalLists;
}  // namespace core

namespace platform {
class FormEvents;
}

namespace shell {

class NumberEdit;

// What the dialog works on.
struct PreferencesContext {
  core::Core* core = nullptr;                // settings, folders, session rights
  core::GlobalLists* lists = nullptr;        // the program's rule lists
  core::UserAccessControl* access = nullptr;  // exclusive access for the rule lists
  // The six layouts the program uses ([0] institutional, [1] professional);
  // nullptr: the per-user store is read at opening and written on OK.
  configuration::ClaimListLayouts* claimLists = nullptr;
  std::vector<std::string> printers;  // installed printer names
  // The open dialog: (title, folder, file name) -> the picked path, "" when cancelled.
  std::function<std::string(const std::string&, const std::string&, const std::string&)> pickFile;
  std::function<bool(const std::string&)> fileExists;  // empty: the file system
  // The sign-on the support pages ask for when nobody is signed on (SignOnUser
  // in normal mode); empty: nobody is asked.
  std::function<bool()> signOn;
  double today = 0;                                     // 0: today's date
};

class TfrmOrbConfig : public QDialog {
 public:
  TfrmOrbConfig(PreferencesContext context, int startPage, QWidget* parent = nullptr);
  ~TfrmOrbConfig() override;

  // The restart notices due once the dialog has closed.
  const std::vector<std::string>& restartNotices() const { return notices_; }
  configuration::PreferencesState& state() { return state_; }
  bool systemPagesRevealed() const { return state_.systemPagesRevealed; }
  void RevealSystemPages();

  QTabWidget* ConfigPageControl = nullptr;
  std::array<QWidget*, configuration::kPreferencesPageCount> sheets{};
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;

  // General
  std::array<QCheckBox*, configuration::kGeneralOptionCount> generalBoxes{};

  // Claim List
  QRadioButton* rbClaimListSelectUB92 = nullptr;
  QRadioButton* rbClaimListSelect1500 = nullptr;
  QTabBar* TabControlClaimFieldList = nullptr;
  QGroupBox* grpClaimFieldList = nullptr;
  QListWidget* AvailableFieldsList = nullptr;
  QListWidget* SelectedFieldsList = nullptr;
  QPushButton* BtnAddFields = nullptr;
  QPushButton* BtnRemoveFields = nullptr;
  QToolButton* BtnFieldUp = nullptr;
  QToolButton* BtnFieldDown = nullptr;
  QLineEdit* FieldWidth = nullptr;
  QLineEdit* FieldHeading = nullptr;

  // Claim Import
  QRadioButton* rbClaimImportSelectUB92 = nullptr;
  QRadioButton* rbClaimImportSelect1500 = nullptr;
  QRadioButton* rbClaimImportPrintmorph = nullptr;
  QRadioButton* rbClaimImportDelimited = nullptr;
  QRadioButton* rbClaimImportEMC = nullptr;
  QLineEdit* ClaimImportEMCVersionEdit = nullptr;
  QLineEdit* ClaimImportPreprocessorEdit = nullptr;
  QPushButton* BtnClaimImportPreprocessor = nullptr;

  // Printing
  QRadioButton* rbReportOptionsSelectUB92 = nullptr;
  QRadioButton* rbReportOptionsSelect1500 = nullptr;
  QTabWidget* PageControlReports = nullptr;
  QCheckBox* chkAutoPrintImportReport = nullptr;
  QCheckBox* chkPrintImportErrorReport = nullptr;
  QComboBox* cbImportReportPrinter = nullptr;
  QCheckBox* chkPrintImportSortByLobPayer = nullptr;
  QCheckBox* chkPrintImportPageBreakOnLobPayer = nullptr;
  QCheckBox* chkAutoPrintProcessReport = nullptr;
  QCheckBox* chkPrintProcessErrorReport = nullptr;
  QComboBox* cbProcessReportPrinter = nullptr;
  NumberEdit* MaxProcessErrorsEdit = nullptr;
  QCheckBox* chkIncludeProcessErrorReportDetails = nullptr;
  QCheckBox* chkAutoPrintPrepareReport = nullptr;
  QCheckBox* chkPrintPrepareErrorReport = nullptr;
  QComboBox* cbPrepareReportPrinter = nullptr;
  QCheckBox* chkPrintPreparePageBreakOnLobPayer = nullptr;
  QComboBox* cbClaimPrintPrinter = nullptr;
  QRadioButton* rbClaimPrintMethodPrePrinted = nullptr;
  QRadioButton* rbClaimPrintMethodOverlayed = nullptr;
  QSpinBox* ClaimPrintMarginTopEdit = nullptr;
  QSpinBox* ClaimPrintMarginLeftEdit = nullptr;
  QSpinBox* ClaimPrintFontSizeEdit = nullptr;
  QCheckBox* chkClaimPrintSignatureDate = nullptr;
  QCheckBox* chkClaimPrintShowDecimal = nullptr;
  QCheckBox* chkClaimPrintEnableDoubleLineCount = nullptr;
  QCheckBox* chkClaimPrintIncludePayerSource = nullptr;
  QCheckBox* chkClaimPrintIncludePayerID = nullptr;
  QCheckBox* chkClaimPrintIncludeAttachments = nullptr;
  QCheckBox* chkClaimPrintGroupAttachmentsAtEnd = nullptr;
  QComboBox* cbClaimPrintFormVersion = nullptr;

  // Data Comm
  QTabWidget* PageControlDataComm = nullptr;
  std::array<QLineEdit*, core::kDataCommSlotCount> cbeDName{};
  std::array<QLineEdit*, core::kDataCommSlotCount> cbeDPath{};
  std::array<QPushButton*, core::kDataCommSlotCount> BtnOpenDC{};

  // ANSI-835
  QLineEdit* cbeANUBDR = nullptr;
  QLineEdit* cbeAN15DR = nullptr;
  QPushButton* BtnOpenAnsiUB92 = nullptr;
  QPushButton* BtnOpenAnsi1500 = nullptr;

  // Misc
  std::array<QCheckBox*, configuration::kPurgeRowCount> purgeBoxes{};
  std::array<NumberEdit*, configuration::kPurgeRowCount> purgeDays{};
  QCheckBox* chkPackDatabaseBeforeBackup = nullptr;
  QCheckBox* chkLimitTransmitClaimsDisplayed = nullptr;
  NumberEdit* LimitTransmitClaimsDisplayMonths = nullptr;
  QLabel* lblAcrobatReader = nullptr;
  QLineEdit* AcrobatReader = nullptr;
  QPushButton* BtnAcrobatReader = nullptr;

  // System, System (2), System (3), Superuser (built by the system pages).
  std::array<QWidget*, 4> systemPages{};

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildGeneral();
  void buildClaimList();
  void buildClaimImport();
  void buildPrinting();
  void buildDataComm();
  void buildAnsi835();
  void buildMisc();
  void buildSystemPages();
  void applyVisibility();

  void FormActivate();
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void ConfigPageControlChange();

  // Claim List
  void loadClaimListView();
  void showClaimListLine(int line);
  void storeWidthAndHeading();
  void EnableControlsOnly();
  void TabControlClaimFieldListChange(int view);
  void rbClaimListSelectUB92Click();

  // Claim Import
  void loadClaimImport(bool institutional);
  void saveClaimImport(bool institutional);
  void rbClaimImportSelectUB92Click();
  // Printing
  void loadPrinting(bool institutional);
  void savePrinting(bool institutional);
  void rbReportOptionsSelectUB92Click();
  void refreshPrintingDependents(QCheckBox* governing, QCheckBox* dependent);
  void rbClaimPrintMethodOverlayedClick();
  void cbClaimPrintFormVersionChange();
  // Pickers
  void SelectFileClick(QLineEdit* edit);
  void BtnAcrobatReaderClick();
  std::string pick(const std::string& folder, const std::string& fileName);

  void storePages();  // every control back into the buffers
  bool validate();

  const core::Settings& settings() const;

  PreferencesContext context_;
  configuration::PreferencesState state_;
  std::unique_ptr<configuration::ClaimListPage> claimListPage_;
  platform::FormEvents* events_ = nullptr;
  int startPage_ = 0;
  bool firstActivationPending_ = true;
  bool loading_ = false;
  bool importShownInstitutional_ = true;
  bool printingShownInstitutional_ = true;
  std::vector<std::string> printerChoices_;
  std::vector<std::string> notices_;
};

}  // namespace shell
