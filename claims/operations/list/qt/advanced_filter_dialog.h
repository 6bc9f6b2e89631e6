// The advanced claim list filter dialogs, TfrmUB92AdvSelect and
// Tfrm1500AdvSelect: one dialog built from the claim type's control table,
// passing its events to the shared AdvancedFilterForm.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>

#include "claims/operations/list/advanced_criteria.h"

class QGroupBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;

namespace claims::framework::qt {
class QtFormView;
}
namespace claims::operations::list::advanced {
class AdvancedFilterForm;
class AdvancedFilterLookups;
}  // namespace claims::operations::list::advanced
namespace platform {
class FormEvents;
}

namespace claims::operations::list::qt {

class AdvancedFilterDialog : public QDialog {
 public:
  AdvancedFilterDialog(bool professional, advanced::AdvancedFilterLookups& lookups, QWidget* parent = nullptr);
  ~AdvancedFilterDialog() override;

  // Process-wide stand-in for the modal show (tests answer it); empty: exec().
  static void SetExec(std::function<int(AdvancedFilterDialog&)> exec);
  int Exec();

  void LoadCriteria(const ClaimListAdvancedCriteria& criteria, bool unpaidAgeEnabled);
  ClaimListAdvancedCriteria Criteria() const;

  advanced::AdvancedFilterForm& Form() { return *form_; }
  QWidget* Control(std::string_view name) const;

  QGroupBox* grpCriteria;
  QScrollBar* CSelUnpaidAgeUpDown;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnClear;
  QTimer* FlashPopupTimer;
  QMenu* PopupEventHook;

  // OK closes only when the checks pass.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void WireEdits();
  void AttachMenus();
  bool KeyDown(QKeyEvent& event);
  void Lookup(QWidget* control);
  void SyncFlashTimer();
  std::string NameOf(const QWidget* control) const;

  std::unique_ptr<framework::qt::QtFormView> view_;
  std::unique_ptr<advanced::AdvancedFilterForm> form_;
  platform::FormEvents* events_ = nullptr;
  bool activated_ = false;
};

class TfrmUB92AdvSelect : public AdvancedFilterDialog {
 public:
  explicit TfrmUB92AdvSelect(advanced::AdvancedFilterLookups& lookups, QWidget* parent = nullptr)
      : AdvancedFilterDialog(false, lookups, parent) {}
};

class Tfrm1500AdvSelect : public AdvancedFilterDialog {
 public:
  explicit Tfrm1500AdvSelect(advanced::AdvancedFilterLookups& lookups, QWidget* parent = nullptr)
      : AdvancedFilterDialog(true, lookups, parent) {}
};

// The dialog of the claim type.
std::unique_ptr<AdvancedFilterDialog> CreateAdvancedFilterDialog(bool professional,
                                                                 advanced::AdvancedFilterLookups& lookups,
                                                                 QWidget* parent);

}  // namespace claims::operations::list::qt
