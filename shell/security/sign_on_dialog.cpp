/*
 * Shows the sign-on window and passes what is typed to CheckSignOn, which decides and fills the
 * session; the dialog itself only reports a refusal or closes. SignOnUser is the entry that first
 * tests whether a dialog is needed, and ShowSignOnDialog runs it modally on the global core. The
 * result travels back through outcome_, not through the dialog's result code.
 */
#include "shell/security/sign_on_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "shell/security/sign_on.h"
#include "shell/security/sign_on_check.h"

namespace shell {

// The window flags leave a title bar without a close button, so cancelling goes through BtnCancel
// or Escape. Both end in reject(), which leaves outcome_ at 1. The core is held by reference and
// must outlive the dialog.
TfrmSignOn::TfrmSignOn(bool adminMode, const std::string& defaultUserID, core::Core& core, std::string dataBaseName,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      adminMode_(adminMode),
      core_(core),
      dataBaseName_(std::move(dataBaseName)) {
  setObjectName(QStringLiteral("frmSignOn"));
  setWindowTitle(QStringLiteral("Sign On "));
  setProperty("HelpContext", 10);

  auto* lblUserID = new QLabel(QStringLiteral("User ID:"), this);
  edtUserID = new QLineEdit(this);
  edtUserID->setObjectName(QStringLiteral("edtUserID"));
  edtUserID->setMaxLength(10);
  // Credentials are compared with regard to case further on, so the boxes settle the case while
  // typing.
  platform::makeUpperCase(edtUserID);
  lblUserID->setBuddy(edtUserID);
  lblPassword = new QLabel(QStringLiteral("Password:"), this);
  lblPassword->setObjectName(QStringLiteral("lblPassword"));
  edtPassword = new QLineEdit(this);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setEchoMode(QLineEdit::Password);
  edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  platform::makeUpperCase(edtPassword);
  lblPassword->setBuddy(edtPassword);

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QGridLayout;
  fields->addWidget(lblUserID, 0, 0);
  fields->addWidget(edtUserID, 0, 1);
  fields->addWidget(lblPassword, 1, 0);
  fields->addWidget(edtPassword, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  edtUserID->setText(platform::fromAnsi(defaultUserID));
  // A hidden password box stays empty, and CheckSignOn then receives an empty password, which
  // level 3 accepts for a user it finds.
  const bool asksPassword = SignOnAsksPassword(core_.settings, adminMode_);
  lblPassword->setVisible(asksPassword);
  edtPassword->setVisible(asksPassword);
  setFixedWidth(280);
}

void TfrmSignOn::accept() {
  const SignOnDecision decision = CheckSignOn(core_, adminMode_, platform::toAnsi(edtUserID->text()),
                                              platform::toAnsi(edtPassword->text()), dataBaseName_);
  // Returning without calling QDialog::accept() keeps the window open with both entries intact for
  // another try.
  if (!decision.signedOn) {
    auto& ui = platform::currentInteraction();
    ui.beep();
    ui.message(decision.message, platform::MessageKind::warning);
    edtUserID->setFocus();
    return;
  }
  // The one place that sets 0, reached after CheckSignOn has already filled the session.
  outcome_ = 0;
  QDialog::accept();
}

int ShowSignOnDialog(bool adminMode, const std::string& defaultUserID) {
  TfrmSignOn dialog(adminMode, defaultUserID, core::core(), kSignOnDataBaseName);
  dialog.exec();
  return dialog.Outcome();
}

bool SignOnUser(bool adminMode, const std::string& defaultUserID) {
  // In normal mode any signed-on user is enough; in administrator mode the session's ID and
  // password are checked again against the settings.
  if (SignOnAlreadySatisfied(core::core(), adminMode)) return true;
  return ShowSignOnDialog(adminMode, defaultUserID) == 0;
}

}  // namespace shell
