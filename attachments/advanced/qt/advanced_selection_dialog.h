// The two advanced selection dialogs of the document lists, built from their
// layouts: TfrmPocAdvSelect and TfrmMedicalAttachAdvSelect.
#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <string_view>

#include "attachments/advanced/advanced_selection.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace dbaccess {
class TCBEdit;
}

namespace attachments::advanced::qt {

class AdvancedSelectionDialog : public QDialog {
 public:
  AdvancedSelectionDialog(SelectionDialog dialog, QWidget* parent = nullptr);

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

  // OK closes only when the dialog's checks pass.
  void accept() override;
  // Empties every field and the invert box; the dialog stays open.
  void Clear();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ThruEntered(std::string_view thru);

  SelectionDialog kind_;
  std::map<std::string, dbaccess::TCBEdit*, std::less<>> edits_;
  std::map<std::string, bool, std::less<>> isDate_;
  bool creating_ = true;
  bool prefilling_ = false;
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
