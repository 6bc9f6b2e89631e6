/*
 * Asks which of four forms a new medical attachment should have and turns the answer into an
 * attachment type number. ChooseMedicalAttachmentType builds the dialog, runs it or the hook in
 * its place, and reads the radio buttons before the dialog goes out of scope. Only an accepted
 * result hands the type on.
 */
#include "claims/operations/menus/qt/medical_attach_type_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "attachments/attachment_forms.h"

namespace claims::operations::menus::qt {

namespace {
std::function<int(TfrmMedicalAttachTypeSelection&)>& execHook() {
  // Built on first use, so a hook can be set at any time, even during static initialisation.
  static std::function<int(TfrmMedicalAttachTypeSelection&)> hook;
  return hook;
}
}  // namespace

TfrmMedicalAttachTypeSelection::TfrmMedicalAttachTypeSelection(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMedicalAttachTypeSelection"));
  setWindowTitle(QStringLiteral("Medical Attachment Type Selection"));
  auto* layout = new QVBoxLayout(this);
  const auto radio = [this, layout](const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
  };
  rbTherapy700 = radio("rbTherapy700", "&Plan of Treatment (Form 700)");
  rbTherapy701 = radio("rbTherapy701", "Plan of Treatment &Update (Form 701)");
  rbAmbulance = radio("rbAmbulance", "&Ambulance");
  rbEsrd = radio("rbEsrd", "&ESRD");
  // With a default checked, pressing OK at once answers Form 700.
  rbTherapy700->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TfrmMedicalAttachTypeSelection::CheckedType() const {
  if (rbTherapy701->isChecked()) return attachments::kPlanOfTreatmentUpdate;
  if (rbAmbulance->isChecked()) return attachments::kAmbulanceAttachment;
  if (rbEsrd->isChecked()) return attachments::kEsrdAttachment;
  // Form 700 is the fall-through, so it is also the answer when no button is checked.
  return attachments::kTherapyPlanOfTreatment;
}

std::optional<int> ChooseMedicalAttachmentType(QWidget* parent) {
  int result = QDialog::Rejected;
  int type = 0;
  {
    TfrmMedicalAttachTypeSelection dialog(parent);
    result = execHook() ? execHook()(dialog) : dialog.exec();
    type = dialog.CheckedType();
  }
  // The dialog is destroyed by now; pending events such as repaints beneath it are handled before
  // the caller goes on.
  QApplication::processEvents();
  if (result != QDialog::Accepted) return std::nullopt;
  return type;
}

void SetMedicalAttachTypeDialogExec(std::function<int(TfrmMedicalAttachTypeSelection&)> exec) {
  execHook() = std::move(exec);
}

}  // namespace claims::operations::menus::qt
