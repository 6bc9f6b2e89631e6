// The reference hub window TfrmReference ("Reference File Maintenance"):
// pages for patients, payers, institutional and professional providers
// and the launchers of the code lists; for maintenance, or as one of the
// selection dialogs with a single page and no tabs.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reference/parties/hub/lists/hub_lists.h"
#include "reference/parties/hub/rules/hub_rules.h"

class QAction;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace platform {
class FormEvents;
}

namespace reference::parties::hub {

// What the hub's actions open of the reference files. The defaults are the
// program's forms and lists; tests put their own in place. What it opens
// above the reference files goes through HubNeighbours.
struct ReferenceHubServices {
  std::function<std::int32_t()> AddPatient;
  std::function<void(std::int32_t recNo, bool canUpdate)> ShowPatient;
  std::function<std::int32_t(std::int32_t copyFromRecNo)> AddPayer;
  std::function<void(std::int32_t recNo, bool canUpdate)> ShowPayer;
  std::function<std::int32_t(std::int32_t sourceRecNo)> AddProviderUB92;
  std::function<void(std::int32_t recNo, bool canUpdate)> ShowProviderUB92;
  std::function<std::int32_t(std::int32_t sourceRecNo)> AddProvider1500;
  std::function<void(std::int32_t recNo, bool canUpdate)> ShowProvider1500;
  std::function<bool(std::int32_t recSeq, bool institutional)> ConfirmProviderDelete;
  std::function<void(QWidget* parent)> RunPatientListReport;
  // The sign-on gate of the eligibility request.
  std::function<bool()> SignOn;
  // The Codes/Misc launchers by button name ("cmdHCPCS", ...).
  std::function<void(const std::string& launcher)> Launch;
  // The hub's modal loop; empty: exec().
  std::function<int(QDialog&)> Exec;
};

// The process's services (the program's forms until a test replaces one).
ReferenceHubServices& referenceHubServices();
// Puts every service back to the program's forms.
void ResetReferenceHubServices();

class TfrmReference : public QDialog {
 public:
  TfrmReference(HubMode mode, bool professionalPatientCaller = false, QWidget* parent = nullptr);
  ~TfrmReference() override;

  // ---- window state
  HubMode Mode() const { return hubMode_; }
  bool FirstActivation = true;
  bool AllowMaintenance = true;
  bool OfferPlanOfCare = true;
  ReferencePage ActivePage = ReferencePage::Patient;
  std::string CaptionText = "Reference File Maintenance";
  bool FilterBusy = false;
  bool ReportRunning = false;
  HubLists& Lists() { return lists_; }
  const ActionGuard& Guard() const { return guard_; }

  // ---- components
  QMenuBar* MainMenu;
  QMenu* File1;
  QAction* Close1;
  QMenu* View1;
  QAction* Patients1;
  QAction* Payers1;
  QAction* ProvidersInst1;
  QAction* ProvidersProf1;
  QAction* CodesMisc1;
  QAction* N1;
  QAction* RequestMedicareEligibilityDataHETS1;
  QMenu* Reports1;
  QAction* PatientList2;
  QMenu* Debug1;
  QAction* ReuniteGroupWithMembers1;
  QMenu* PatientPopupMenu;
  QAction* RequestMedicareEligibilityDataHETS2;

  QFrame* PanelMain;
  QTabWidget* pcReference;
  QWidget* tabPatient;
  QWidget* tabPayer;
  QWidget* tabProviderUB92;
  QWidget* tabProvider1500;
  QWidget* tabOther;

  QTableView* PatientGrid;
  QWidget* PanelPatientSort;
  QRadioButton* rbPatPCNSeq;
  QRadioButton* rbPatNameSeq;
  QGroupBox* grpPatientFilter;
  QRadioButton* rbShowAllPatients;
  QRadioButton* rbShowPatientPCN;
  QRadioButton* rbShowPatientName;
  QLineEdit* txtPatientPCN;
  QLineEdit* txtPatientName;
  QPushButton* cmdPatientUpdate;
  QPushButton* cmdPatientAdd;
  QPushButton* cmdPatientDelete;
  QPushButton* cmdPatientPOC;
  QPushButton* cmdPatientClose;
  QPushButton* cmdPatientSelect;

  QTableView* PayerGrid;
  QWidget* PanelPayerSort;
  QRadioButton* rbPayIDSeq;
  QRadioButton* rbPayNameSeq;
  QRadioButton* rbPayLOBSeq;
  QRadioButton* rbPayStateSeq;
  QGroupBox* grpPayerFilter;
  QRadioButton* rbShowAllPayers;
  QRadioButton* rbShowPayerID;
  QRadioButton* rbShowPayerName;
  QLineEdit* txtPayerID;
  QLineEdit* txtPayerName;
  QLineEdit* txtPayerNameAll;
  QPushButton* BtnApplySearch;
  QPushButton* cmdPayerUpdate;
  QPushButton* cmdPayerAdd;
  QPushButton* cmdPayerCopy;
  QPushButton* cmdPayerDelete;
  QPushButton* cmdPayerClose;
  QPushButton* cmdPayerSelect;

  QTableView* ProviderGrid;
  QWidget* PanelProviderSort;
  QRadioButton* rbProvIDSeq;
  QRadioButton* rbProvNameSeq;
  QRadioButton* rbProvLOBSeq;
  QRadioButton* rbProvTagSeq;
  QGroupBox* grpProviderFilter;
  QRadioButton* rbShowAllProviders;
  QRadioButton* rbShowProviderID;
  QRadioButton* rbShowProviderName;
  QRadioButton* rbShowAssnProviders;
  QLineEdit* txtProviderID;
  QLineEdit* txtProviderName;
  QPushButton* cmdProviderUpdate;
  QPushButton* cmdProviderAdd;
  QPushButton* cmdProviderDelete;
  QPushButton* cmdProviderClose;
  QPushButton* cmdProviderSelect;

  QTableView* Provider1500Grid;
  QWidget* PanelProvider1500Sort;
  QRadioButton* rb1500ProvLOBSeq;
  QRadioButton* rb1500ProvTypeSeq;
  QRadioButton* rb1500ProvNameSeq;
  QRadioButton* rb1500ProvIDSeq;
  QRadioButton* rb1500ProvGrpSeq;
  QRadioButton* rb1500ProvTagSeq;
  QGroupBox* grp1500ProviderFilter;
  QRadioButton* rb1500ShowAllProviders;
  QRadioButton* rb1500ShowProviderID;
  QRadioButton* rb1500ShowProviderName;
  QRadioButton* rb1500ShowAssnProviders;
  QLineEdit* txt1500ProviderID;
  QLineEdit* txt1500ProviderName;
  QPushButton* cmd1500ProviderUpdate;
  QPushButton* cmd1500ProviderAdd;
  QPushButton* cmd1500ProviderDelete;
  QPushButton* cmd1500ProviderClose;
  QPushButton* cmd1500ProviderSelect;

  QGroupBox* grpShared;
  QGroupBox* grpInstitutional;
  QGroupBox* grpProfessional;
  QPushButton* cmdHCPCS;
  QPushButton* cmdICD9;
  QPushButton* cmdSubmitter;
  QPushButton* cmdDataComm;
  QPushButton* cmdModifiers;
  QPushButton* cmdPhysician;
  QPushButton* cmdMiscAnsi;
  QPushButton* cmdFacility;
  QPushButton* cmdCodes;
  QPushButton* cmdRevenueCode;
  QPushButton* cmdTOB;
  QPushButton* cmdPOS;
  QPushButton* cmdChargesMaster;
  QPushButton* cmdSpecialty;
  QPushButton* cmdOtherClose;

  // ---- operations
  void PrepareReferenceForm();
  void ReleaseReferenceForm();
  void UpdateButtonStates();
  // The page shown and its list opened.
  void ShowPage(ReferencePage page);
  // The selection dialogs: the one page without tabs, no menu.
  void MakeSelectionDialog(ReferencePage page, const char* caption);
  // Runs an action under the guard: a second one meanwhile does nothing.
  bool RunAction(const std::function<void()>& action);

  void cmdPatientAddClick();
  void cmdPatientUpdateClick();
  void cmdPatientDeleteClick();
  void cmdPatientPOCClick();
  void cmdPayerAddClick(bool copy);
  void cmdPayerUpdateClick();
  void cmdPayerDeleteClick();
  void cmdPayerSelectClick();
  void cmdProviderAddClick();
  void cmdProviderUpdateClick();
  void cmdProviderDeleteClick();
  void cmd1500ProviderAddClick();
  void cmd1500ProviderUpdateClick();
  void cmd1500ProviderDeleteClick();
  void RequestMedicareEligibilityDataHETS1Click();
  void PatientList2Click();
  void DebugMenuClick();
  void ReuniteGroupWithMembers1Click();
  // Double-click, Enter in a grid or in its filter edits.
  void GridEnter(ReferencePage page);
  bool FormShortCut(QKeyEvent& event);

  // The grid of a page, and whether its list is on a valid row.
  QTableView* GridOf(ReferencePage page) const;
  bool ListValid(ReferencePage page);
  // Screen rows of a grid (the Tab and restore rules): visible rows and the
  // selected row's index among them.
  int VisibleRows(QTableView* grid) const;
  int SelectedVisibleIndex(QTableView* grid) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  // Refused while the patient list report runs; saves the placement.
  void done(int result) override;

 private:

 private:
  struct GridBinding;
  void BuildPatientPage();
  void BuildPayerPage();
  void BuildProviderPage();
  void BuildProvider1500Page();
  void BuildOtherPage();
  void BuildMenu();
  void WireLists();
  void Placement();
  void FormActivate();
  void PageChanged(int index);
  void Reload(ReferencePage page);
  void ShowFilterState(ReferencePage page);
  void AfterListAction(ReferencePage page);
  // A sort, filter or typed filter: under the hourglass, the buttons
  // recomputed afterwards, also when the filter fails.
  void Filtering(const std::function<void()>& action);
  // A sort or F3: Filtering, the grid shown again and focused.
  void Reorder(ReferencePage page, const std::function<void()>& action);
  bool KeyDown(QKeyEvent& event);
  void Launcher(QPushButton* button, const char* name);
  void RestoreTableList(ReferencePage page, dbaccess::TCBDataSet& set, const frame::ListPosition& before,
                        std::int32_t recNo);
  bool CanMaintain() const;
  bool IsMaintenance() const { return hubMode_ == HubMode::Maintenance; }

  HubMode hubMode_;
  bool professionalCaller_;
  HubLists lists_;
  ActionGuard guard_;
  std::array<std::unique_ptr<GridBinding>, 4> bindings_;
  platform::FormEvents* events_ = nullptr;
  bool popupRemoved_ = false;
  bool released_ = true;
  std::array<bool, 4> openedShared_{};
};

}  // namespace reference::parties::hub
