// The provider windows: the update forms TfrmProvUpdateUB92 and
// TfrmProvUpdate1500 with their entry routines, the new provider prompt
// TfrmProvSave, and the delete confirmation TfrmProvDeleteConfirm with
// ConfirmProviderDelete.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reference/parties/frame/update_form_window.h"
#include "reference/parties/providers/provider_form_core.h"
#include "reference/parties/providers/provider_usage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace dbaccess {
class TCBEdit;
}

namespace reference::parties::providers {

// Opens the provider of that physical record for viewing or updating.
void ShowProviderUB92(std::int32_t recNo, bool canUpdate);
void ShowProvider1500(std::int32_t recNo, bool canUpdate);
// A new provider (sourceRecNo 0: blank; else the prompt offers a copy of
// that row): the record number of the saved row, or 0.
std::int32_t AddProviderUB92(std::int32_t sourceRecNo);
std::int32_t AddProvider1500(std::int32_t sourceRecNo);
// The delete confirmation: true when the user confirmed.
bool ConfirmProviderDelete(std::int32_t recSeq, bool institutional);

// Test stand-in for the modal loops of the prompt, the confirmation and the
// selection list; empty: exec().
void SetProviderDialogExec(std::function<int(QDialog&)> exec);

class TfrmProvSave : public QDialog {
 public:
  explicit TfrmProvSave(int helpContext, QWidget* parent = nullptr);

  QLabel* lblMessage;
  QRadioButton* rbNewProvider;
  QRadioButton* rbCopyProvider;
  QCheckBox* chkAssociateProviders;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  void rbCopyProviderClick();
  NewProviderChoice Choice() const;
};

// The member form of both tables: the professional one adds the type radio
// buttons and the group label and specialty lookups.
class TfrmProvUpdate : public frame::UpdateFormWindow {
 public:
  TfrmProvUpdate(ProviderFormCore& provider, QWidget* parent = nullptr);

  ProviderFormCore& Provider() { return provider_; }
  dbaccess::TCBEdit* Edit(const char* name) const;
  std::vector<dbaccess::TCBEdit*> Edits;  // in the order of the form's controls

  QTabWidget* PageControl1;
  QWidget* tabGeneral;
  QWidget* tabExtended;
  QWidget* tabLocalFields;
  QGroupBox* grpSecondaryIDs;
  QGroupBox* grpPayTo;
  QTableWidget* ProviderAssnGrid;
  QPushButton* BtnSelectProviderAssn;
  QPushButton* BtnClearProviderAssn;
  std::array<QLabel*, 6> lblLocal{};
  // Professional rows.
  QGroupBox* grpProviderType = nullptr;
  QRadioButton* rbProvTypeGroup = nullptr;
  QRadioButton* rbProvTypeIndividual = nullptr;
  QRadioButton* rbProvTypeSolo = nullptr;
  QLabel* lblOrganization = nullptr;
  QLabel* lblProviderID = nullptr;
  QLabel* lblProviderIDType = nullptr;
  QLabel* lblPayToProviderID = nullptr;
  QLabel* lblTaxonomy = nullptr;
  QLabel* lblRoleRendering = nullptr;
  QLabel* lblGroupNo = nullptr;

  void BtnSelectProviderAssnClick();
  void BtnClearProviderAssnClick();
  // F2 or a right click on a lookup edit.
  void RunLookup(int kind, dbaccess::TCBEdit* edit);
  void ShowAssociations();
  void UpdateProviderTypeControls();
  // Page Up and Page Down.
  void ChangePage(int step);

 protected:
  void showEvent(QShowEvent* event) override;
  std::vector<QWidget*> ExitButtons() const override;
  void FocusErrorField(int fieldIndex) override;
  void MemberButtons() override;
  void FieldLeft(int fieldIndex) override;

 private:
  void FirstActivation();
  void FocusPage();
  // The first activation of the professional form: the checked type.
  void FocusCheckedType();
  void ShowType();
  void Busy(const std::function<void()>& body);

  ProviderFormCore& provider_;
  bool activated_ = false;
  bool busy_ = false;
  ProviderTypeChoice typeChoice_;
};

class TfrmProvUpdateUB92 : public TfrmProvUpdate {
 public:
  using TfrmProvUpdate::TfrmProvUpdate;
};

class TfrmProvUpdate1500 : public TfrmProvUpdate {
 public:
  using TfrmProvUpdate::TfrmProvUpdate;
};

class TfrmProvDeleteConfirm : public QDialog {
 public:
  TfrmProvDeleteConfirm(std::int32_t recSeq, bool institutional, QWidget* parent = nullptr);

  std::array<QLabel*, 6> lblDelete{};  // lblDelete1 to lblDelete6
  QLabel* lblProgress;
  QPushButton* BtnCheckUsage;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  bool Checking() const { return checking_; }
  void BtnCheckUsageClick();
  void BtnCancelClick();
  // Test seam: the services of the count (default: the program's).
  std::function<ProviderUsageCheckServices()> Services;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::int32_t recSeq_;
  bool institutional_;
  bool checking_ = false;
  ProviderUsageCheck* running_ = nullptr;
};

}  // namespace reference::parties::providers
