// The import dialogs TfrmClaimImport ("Institutional Claim Import") and
// TfrmClaimImport1500 ("Professional Claim Import"): one form over the
// dialog logic, the kind deciding its texts and files.
#pragma once

#include <QDialog>

#include <memory>

#include "claims/operations/import/claim_import_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace claims::operations::import::qt {

// The dialog is also the view that its logic calls back, which keeps widgets out of the logic and
// import decisions out of the form. The two concrete forms add nothing but their kind.
class TfrmClaimImportBase : public QDialog, public ClaimImportDialogView {
 public:
  TfrmClaimImportBase(core::Core& core, const ClaimImportKind& kind, platform::UserInteraction& ui,
                      core::ScheduledRunLocks locks, QWidget* parent = nullptr);
  ~TfrmClaimImportBase() override;

  // Lets a caller reach the logic between construction and exec(), as ExecuteInteractiveImport
  // does to set the request. The reference is good for as long as the form exists.
  ClaimImportDialog& logic() { return *logic_; }

  // ClaimImportDialogView
  void SetCaption(const std::string& caption) override;
  void SetSelectLabel(const std::string& text) override;
  void SetFileList(const std::vector<std::string>& items, int selected) override;
  void SetSelectPanelVisible(bool visible) override;
  int SelectedIndex() const override;
  // Still false while the constructor runs, FormCreate included, since the form is shown later.
  bool IsShown() const override { return isVisible(); }
  void SetImportVisible(bool visible) override;
  void SetCancelButton(const std::string& caption, bool enabled) override;
  void SetResultButtons(bool results, bool rejects) override;
  void ShowStatus(const std::string& text) override;
  void ShowProgress(int maximum, int position) override;
  void ShowTotals(int imported, double importedDollars, int rejected, double rejectedDollars) override;
  void ProcessPendingMessages() override;
  // Ends exec() with the logic's own result. done() does not pass through reject(), so
  // FormCloseQuery is not asked again.
  void CloseWithResult(int modalResult) override { done(modalResult); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Overridden because Escape reaches a QDialog through reject() without a close event, so
  // closeEvent alone would miss it.
  void reject() override;

 private:
  // Created once in the constructor and not replaced, so logic() can be used from then on.
  std::unique_ptr<ClaimImportDialog> logic_;
  // The widgets belong to their Qt parents, which delete them; these pointers only refer to them
  // and are set once in the constructor.
  QWidget* MapSelectPanel = nullptr;
  QLabel* lblSelect = nullptr;
  QComboBox* cbMapFile = nullptr;
  QWidget* ImportProgressPanel = nullptr;
  QLabel* lblImportMessage = nullptr;
  QProgressBar* ImportProgressBar = nullptr;
  QLineEdit *ImportedClaims = nullptr, *ImportedDollars = nullptr, *RejectedClaims = nullptr,
            *RejectedDollars = nullptr;
  QPushButton *BtnImport = nullptr, *BtnCancel = nullptr, *BtnViewResults = nullptr, *BtnViewErrors = nullptr;
};

class TfrmClaimImport : public TfrmClaimImportBase {
 public:
  TfrmClaimImport(core::Core& core, platform::UserInteraction& ui, core::ScheduledRunLocks locks,
                  QWidget* parent = nullptr);
};

class TfrmClaimImport1500 : public TfrmClaimImportBase {
 public:
  TfrmClaimImport1500(core::Core& core, platform::UserInteraction& ui, core::ScheduledRunLocks locks,
                      QWidget* parent = nullptr);
};

// ExecuteUB92ClaimImport / Execute1500ClaimImport, interactive: the dialog,
// modal, on the program's state; true when it ended with Close.
bool ExecuteInteractiveImport(const ClaimImportKind& kind, common::TClaimImportRequest* request);

// Puts both entries into the neighbour services (interactive and unattended).
void InstallClaimImportForms();

}  // namespace claims::operations::import::qt
