/*
 * Asks which kind of medical attachment to create and returns the choice, or nothing when the user
 * cancels. ChooseMedicalAttachmentType runs the dialog, or a replacement function if one is set,
 * and reads the checked button before the dialog is destroyed. The dialog itself refuses OK until
 * a type is chosen.
 */
#include "attachments/medical/list/qt/medical_attach_type_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "attachments/attachment_forms.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical::list::qt {

namespace {
// A static inside the function exists from the first call on, whatever order other statics are set
// up in.
std::function<int(TfrmMedicalAttachTypeSelection&)>& execHook() {
  static std::function<int(TfrmMedicalAttachTypeSelection&)> hook;
  return hook;
}
}  // namespace

TfrmMedicalAttachTypeSelection::TfrmMedicalAttachTypeSelection(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmMedicalAttachTypeSelection"));
  setWindowTitle(QStringLiteral("Medical Attachment Type Selection"));
  setProperty("HelpContext", 90);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select the desired Institutional medical attachment type:"), this));
  auto* group = new QButtonGroup(this);
  // Buttons in one group exclude each other. None is checked at the start, so the user has to make
  // a deliberate choice.
  const auto radio = [this, layout, group](const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    group->addButton(b);
    layout->addWidget(b);
    return b;
  };
  rbTherapy700 = radio("rbTherapy700", "Outpatient Rehabilitation Plan of Treatment  (Form 700)");
  rbTherapy701 = radio("rbTherapy701", "Outpatient Rehabilitation POT Update  (Form 701)");
  rbAmbulance = radio("rbAmbulance", "Ambulance Medical Data Attachment");
  rbEsrd = radio("rbEsrd", "End Stage Renal Disease (ESRD) Attachment");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmMedicalAttachTypeSelection::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Form 700 is also the answer when nothing is checked, so the result means something only after an
// accepted dialog.
int TfrmMedicalAttachTypeSelection::CheckedType() const {
  if (rbTherapy701->isChecked()) return attachments::kPlanOfTreatmentUpdate;
  if (rbAmbulance->isChecked()) return attachments::kAmbulanceAttachment;
  if (rbEsrd->isChecked()) return attachments::kEsrdAttachment;
  return attachments::kTherapyPlanOfTreatment;
}

void TfrmMedicalAttachTypeSelection::accept() {
  if (!rbTherapy700->isChecked() && !rbTherapy701->isChecked() && !rbAmbulance->isChecked() && !rbEsrd->isChecked()) {
    platform::currentInteraction().message(kNoTypeChosen, platform::MessageKind::error);
    // Returning without calling QDialog::accept keeps the dialog open for another try.
    return;
  }
  QDialog::accept();
}

std::optional<int> ChooseMedicalAttachmentType(QWidget* parent) {
  int result = QDialog::Rejected;
  int type = 0;
  {
    // A replacement's return value is taken as the dialog result without passing through accept(),
    // so it should check a button itself before it returns Accepted.
    TfrmMedicalAttachTypeSelection dialog(parent);
    result = execHook() ? execHook()(dialog) : dialog.exec();
    type = dialog.CheckedType();
  }
  // The dialog is gone by now, so pending events such as repainting what it covered are handled
  // before the caller goes on.
  QApplication::processEvents();
  if (result != QDialog::Accepted) return std::nullopt;
  return type;
}

void SetMedicalAttachTypeDialogExec(std::function<int(TfrmMedicalAttachTypeSelection&)> exec) {
  // Storing an empty function brings back the normal dialog.exec(). The setting lasts for the
  // whole process, so a caller that sets it has to reset it.
  execHook() = std::move(exec);
}

}  // namespace attachments::medical::list::qt
