// The modal "Medical Attachment Type Selection" dialog of a new medical
// attachment.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QRadioButton;

namespace claims::operations::menus::qt {

class TfrmMedicalAttachTypeSelection : public QDialog {
 public:
  explicit TfrmMedicalAttachTypeSelection(QWidget* parent = nullptr);

  QRadioButton* rbTherapy700;
  QRadioButton* rbTherapy701;
  QRadioButton* rbAmbulance;
  QRadioButton* rbEsrd;

  // The type of the checked button; 0 when none is checked.
  int CheckedType() const;
};

// Shows the dialog: the checked type when it closed with OK, none when cancelled.
std::optional<int> ChooseMedicalAttachmentType(QWidget* parent);

// Tests answer the dialog here instead of its modal loop (empty: the loop).
void SetMedicalAttachTypeDialogExec(std::function<int(TfrmMedicalAttachTypeSelection&)> exec);

}  // namespace claims::operations::menus::qt
