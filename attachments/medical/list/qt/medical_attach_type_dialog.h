// The modal "Medical Attachment Type Selection" dialog of a new medical
// attachment, shown by the attachment list and the claim menu.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QRadioButton;

namespace attachments::medical::list::qt {

inline constexpr const char* kNoTypeChosen =
    "Please select the desired Institutional Medical Attachment type or cancel the operation.";

class TfrmMedicalAttachTypeSelection : public QDialog {
 public:
  explicit TfrmMedicalAttachTypeSelection(QWidget* parent = nullptr);

  QRadioButton* rbTherapy700;
  QRadioButton* rbTherapy701;
  QRadioButton* rbAmbulance;
  QRadioButton* rbEsrd;

  // The type of the checked button; 0 when none is checked.
  int CheckedType() const;
  // OK closes only with a type chosen.
  void accept() override;
};

// Shows the dialog: the checked type when it closed with OK, none when cancelled.
std::optional<int> ChooseMedicalAttachmentType(QWidget* parent);

// Tests answer the dialog here instead of its modal loop (empty: the loop).
void SetMedicalAttachTypeDialogExec(std::function<int(TfrmMedicalAttachTypeSelection&)> exec);

}  // namespace attachments::medical::list::qt
