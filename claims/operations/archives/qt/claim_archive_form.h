// TfrmClaimArchive: the list of claim archives of one kind, to choose one
// to open or to create, rename and delete them. The commands themselves are
// ClaimArchiveMaintenance's.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "claims/operations/archives/arcutil.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace claims::operations::archives {

class ClaimArchiveMaintenance;

class TfrmClaimArchive : public QDialog {
 public:
  explicit TfrmClaimArchive(const ArchiveServices& services, QWidget* parent = nullptr);
  ~TfrmClaimArchive() override;

  // Set before the dialog is shown.
  void SetInstitutional(bool institutional) { institutional_ = institutional; }
  void SetOpenMode(bool openMode) { openMode_ = openMode; }
  void SetAllowNew(bool allowNew) { allowNew_ = allowNew; }
  // The selected archive after the dialog closed; empty when none.
  std::string ChosenArchive() const;

  QListWidget* ClaimArchivesList = nullptr;
  QPushButton *BtnNew = nullptr, *BtnOpen = nullptr, *BtnRename = nullptr, *BtnDelete = nullptr,
              *BtnCancel = nullptr;
  QLabel* lblArchiveAction = nullptr;

  static constexpr int kHelpContext = 25;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  void FillList();
  void ClaimArchivesListClick();
  void ClaimArchivesListDblClick();
  void BtnNewClick();
  void BtnRenameClick();
  void BtnDeleteClick();
  std::string Selected() const;

  ArchiveServices services_;
  std::unique_ptr<ClaimArchiveMaintenance> maintenance_;
  bool institutional_ = true, openMode_ = true, allowNew_ = false, activated_ = false;
};

// What the claim list's archive commands show: the dialog, modal; true with
// OK, and chosenName the archive selected.
bool ShowClaimArchiveDialog(const ArchiveServices& services, QWidget* parent, bool institutional, bool openMode,
                            bool allowNew, std::string& chosenName);

}  // namespace claims::operations::archives
