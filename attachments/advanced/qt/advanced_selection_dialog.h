// The two advanced selection dialogs of the document lists, built from their
// layouts: TfrmPocAdvSelect and TfrmMedicalAttachAdvSelect.
#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/advanced/advanced_selection.h"

class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTimer;

namespace claims::operations::list::advanced {
class AdvancedFilterLookups;
}

namespace dbaccess {
class TCBEdit;
}

namespace attachments::advanced::qt {

class AdvancedSelectionDialog : public QDialog {
 public:
  // The lookups are the claim list's (the reference dialogs unless a test
  // has set others).
  AdvancedSelectionDialog(SelectionDialog dialog, QWidget* parent = nullptr);
  ~AdvancedSelectionDialog() override;

  // Writes each value into its control, and reads them back after OK.
  void Load(const SelectionValues& values);
  SelectionValues Values() const;

  dbaccess::TCBEdit* Edit(std::string_view control) const;
  SelectionDialog Kind() const { return kind_; }

  QGroupBox* grpCriteria = nullptr;
  QCheckBox* chkInvertFilter = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnClear = nullptr;
  QTimer* FlashPopupTimer = nullptr;
  QMenu* PopupEventHook = nullptr;

  // OK closes only when the dialog's checks pass.
  void accept() override;
  // Empties every field and the invert box; the dialog stays open.
  void Clear();

  // The lookup of the control's kind (F2, the right button).
  void Lookup(std::string_view control);
  // A value chosen from a site lookup list.
  void ListValueChosen(std::string_view control, std::string_view caption);
  // Alt+F2: starts or stops the flash of the edits that offer a menu.
  void ToggleFlash();
  void StopFlash();
  bool Flashing() const;
  // The edits that carry a menu of their own.
  const std::vector<std::string>& PopupControls() const { return popups_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ThruEntered(std::string_view thru);
  void AttachMenus();
  void Paint(bool flashOn);
  bool KeyDown(QObject* watched, QKeyEvent& key);

  SelectionDialog kind_;
  std::map<std::string, dbaccess::TCBEdit*, std::less<>> edits_;
  std::map<std::string, bool, std::less<>> isDate_;
  std::vector<std::string> popups_;
  std::unique_ptr<SelectionLookup> lookup_;
  bool creating_ = true;
  bool prefilling_ = false;
  bool flashOn_ = false;
};

class TfrmPocAdvSelect : public AdvancedSelectionDialog {
 public:
  explicit TfrmPocAdvSelect(QWidget* parent = nullptr) : AdvancedSelectionDialog(SelectionDialog::PlanOfCare, parent) {}
};

class TfrmMedicalAttachAdvSelect : public AdvancedSelectionDialog {
 public:
  explicit TfrmMedicalAttachAdvSelect(QWidget* parent = nullptr)
      : AdvancedSelectionDialog(SelectionDialog::MedicalAttachment, parent) {}
};

}  // namespace attachments::advanced::qt
