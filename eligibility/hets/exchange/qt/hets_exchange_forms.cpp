/*
 * Wraps one Medicare HETS transfer in a modal dialog and supplies the prompt for the VPN account.
 * Showing the dialog completes the request head and starts a short timer, whose tick runs the
 * whole transfer on the GUI thread. The transfer calls back into the dialog for status text, the
 * Cancel state, message pumping and credentials. Because messages are pumped while the transfer is
 * still on the stack, Cancel merely leaves a request, and closing is refused until the transfer
 * returns and its result becomes the dialog's.
 */
#include "eligibility/hets/exchange/qt/hets_exchange_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/named_controls.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/one_line_entry.h"

namespace eligibility::hets::qt {

TfrmCiscoVPNCredentials::TfrmCiscoVPNCredentials(const std::string& user, const std::string& password,
                                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmCiscoVPNCredentials"));
  setWindowTitle(QStringLiteral("Enter Cisco VPN Credentials"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter your Cisco VPN account credentials."), this));
  auto* grid = new QGridLayout;
  editUsername_ = new QLineEdit(platform::fromAnsi(user), this);
  editUsername_->setObjectName(QStringLiteral("editUsername"));
  editPassword_ = new QLineEdit(platform::fromAnsi(password), this);
  editPassword_->setObjectName(QStringLiteral("editPassword"));
  editPassword_->setEchoMode(QLineEdit::Password);
  for (QLineEdit* e : {editUsername_, editPassword_}) platform::KeepOneLine(e);
  grid->addWidget(new QLabel(QStringLiteral("Username:"), this), 0, 0);
  grid->addWidget(editUsername_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 1, 0);
  grid->addWidget(editPassword_, 1, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK_ = core::gui::NamedButton(this, "btnOK", "OK");
  btnOK_->setDefault(true);
  btnCancel_ = core::gui::NamedButton(this, "btnCancel", "Cancel");
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  layout->addLayout(buttons);
  // The larger value wins in each dimension: the width is at least 320 pixels, and the 0 leaves
  // the height to the layout.
  setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
  connect(btnOK_, &QPushButton::clicked, this, platform::guardedAction([this] { btnOKClick(); }));
  connect(btnCancel_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

std::string TfrmCiscoVPNCredentials::Username() const { return platform::toAnsi(editUsername_->text()); }
std::string TfrmCiscoVPNCredentials::Password() const { return platform::toAnsi(editPassword_->text()); }

// Focus goes to the first field still to be filled, on the first show only, so a later show does
// not move the cursor.
void TfrmCiscoVPNCredentials::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  (common::Trim(Username()).empty() ? editUsername_ : editPassword_)->setFocus();
}

// Blanks alone count as missing, but trimming serves this test only: Username() and Password()
// return the text as typed. On a refusal the prompt stays open with the focus on the field at
// fault, the username first when both are blank.
void TfrmCiscoVPNCredentials::btnOKClick() {
  const bool userGiven = !common::Trim(Username()).empty();
  if (!userGiven || common::Trim(Password()).empty()) {
    platform::currentInteraction().message("Please enter a Username and Password or cancel the operation.",
                                           platform::MessageKind::error);
    (userGiven ? editPassword_ : editUsername_)->setFocus();
    return;
  }
  accept();
}

TfrmPrepareHETS::TfrmPrepareHETS(HETSExchangeSettings settings, HETSExchangeServices services, QWidget* parent)
    : QDialog(parent), settings_(settings), transfer_(std::move(settings), std::move(services), *this) {
  setObjectName(QStringLiteral("TfrmPrepareHETS"));
  setWindowTitle(QStringLiteral("Medicare Eligibility (HETS) Request Submission"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* status = new QHBoxLayout;
  status->addWidget(new QLabel(QStringLiteral("Status:"), this));
  lblRequestMessage_ = new QLabel(QStringLiteral("Eligibility/Benefit Request File Prepare Progress"), this);
  lblRequestMessage_->setObjectName(QStringLiteral("lblRequestMessage"));
  lblRequestMessage_->setMinimumWidth(360);
  status->addWidget(lblRequestMessage_, 1);
  layout->addLayout(status);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnCancel_ = core::gui::NamedButton(this, "BtnCancel", "&Cancel");
  BtnCancel_->setEnabled(false);
  // Push buttons in a dialog are auto-default, so without this Enter could press Cancel.
  BtnCancel_->setAutoDefault(false);
  buttons->addWidget(BtnCancel_);
  buttons->addStretch();
  layout->addLayout(buttons);
  KickOffTimer_ = new QTimer(this);
  KickOffTimer_->setObjectName(QStringLiteral("KickOffTimer"));
  KickOffTimer_->setInterval(100);
  connect(KickOffTimer_, &QTimer::timeout, this, platform::guardedAction([this] { KickOffTimerTimer(); }));
  connect(BtnCancel_, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  setFixedSize(sizeHint());
}

TfrmPrepareHETS::~TfrmPrepareHETS() {
  if (hourglass_) QApplication::restoreOverrideCursor();
}

void TfrmPrepareHETS::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activationPending_) return;
  activationPending_ = false;
  // The head is filled here, not in the constructor, so the run time is that of the first show. It
  // must be complete before the timer starts the transfer.
  FillHETSRequestHead(settings_, transfer_.Request());
  KickOffTimer_->start();
}

void TfrmPrepareHETS::KickOffTimerTimer() {
  // Stopped first because the timer repeats every 100 ms and the transfer pumps messages: a
  // further tick would start a second transfer inside the first.
  KickOffTimer_->stop();
  const bool ok = transfer_.KickOff();
  if (hourglass_) QApplication::restoreOverrideCursor();
  hourglass_ = false;
  done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Does not close the window; the transfer notices the request at its next check and returns.
// hourglass_ keeps the application-wide cursor stack balanced, with one push and one restore.
void TfrmPrepareHETS::BtnCancelClick() {
  transfer_.Cancel();
  BtnCancel_->setEnabled(false);
  Status("Aborting operation ...");
  if (!hourglass_) QApplication::setOverrideCursor(Qt::WaitCursor);
  hourglass_ = true;
}

void TfrmPrepareHETS::Status(std::string_view text) {
  lblRequestMessage_->setText(platform::fromAnsi(text));
  // Draws at once, since a blocking step may follow before the event loop gets to a queued paint.
  lblRequestMessage_->repaint();
}

// Once Cancel was pressed, a later enable from the transfer has no effect.
void TfrmPrepareHETS::SetCancelEnabled(bool enabled) { BtnCancel_->setEnabled(enabled && !transfer_.CancelRequested()); }

void TfrmPrepareHETS::ProcessMessages() { QCoreApplication::processEvents(); }

// The caller's strings change only when the prompt is accepted.
bool TfrmPrepareHETS::AskCredentials(std::string& user, std::string& password) {
  if (CredentialsPrompt) return CredentialsPrompt(user, password);
  TfrmCiscoVPNCredentials prompt(user, password, this);
  if (prompt.exec() != QDialog::Accepted) return false;
  user = prompt.Username();
  password = prompt.Password();
  return true;
}

void TfrmPrepareHETS::closeEvent(QCloseEvent* event) {
  // The active timer covers the gap between the first show and the start of the transfer, when
  // Busy() is not yet true.
  if (transfer_.Busy() || KickOffTimer_->isActive()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPrepareHETS::reject() {
  // Escape and the close box: the window closes only by the transfer's end.
  if (transfer_.Busy() || KickOffTimer_->isActive()) return;
  QDialog::reject();
}

bool RunMedicareHETSExchangeWindow(TMedicareHETSRequestInfo& info) {
  core::Core& c = core::core();
  TfrmPrepareHETS form(ProgramHETSExchangeSettings(c), ProgramHETSExchangeServices(c), QApplication::activeWindow());
  // Must precede exec(), which leads to the library call on this request.
  CopyHETSRequestPart(info, form.Transfer().Request());
  return form.exec() == QDialog::Accepted;
}

}  // namespace eligibility::hets::qt
