/*
 * Shows the recovery options as a modal Qt dialog and returns the user's choice. The texts, the
 * rules and the choice itself live in a PrepareRecoveryOptions object; the dialog copies its texts
 * into the widgets and forwards button clicks to it. A click that the options accept closes the
 * dialog through CloseWhen(), while a refused one leaves it open. Other attempts to close it, by a
 * close event or reject(), are stopped unless CloseAllowed() permits them.
 */
#include "prepare/recovery/qt/prepare_recovery_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace prepare::qt {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* WrappingLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TfrmPrepareRecovery::TfrmPrepareRecovery(PrepareRecoveryOptions& options, QWidget* parent)
    : TfrmPrepareRecovery(options, true, parent) {}

// Builds both claim kinds; the institutional flag changes just the object name and the caption.
// The options are held by reference and must outlive the dialog.
TfrmPrepareRecovery::TfrmPrepareRecovery(PrepareRecoveryOptions& options, bool institutional, QWidget* parent)
    : QDialog(parent), options_(options) {
  setObjectName(institutional ? "frmPrepareRecovery" : "frmPrepareRecovery1500");
  setWindowTitle(PrepareRecoveryCaption(institutional));
  setProperty("HelpContext", kPrepareRecoveryHelpContext);
  setModal(true);
  // A dialog border: no resizing, no system-menu close path other than the refused one.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* layout = new QVBoxLayout(this);
  lblTop = WrappingLabel(this, "lblTop");
  lblDetails = WrappingLabel(this, "lblDetails");
  lblDetails->setFrameShape(QFrame::StyledPanel);
  lblDetails->setMargin(6);
  lblBottom = WrappingLabel(this, "lblBottom");
  layout->addWidget(lblTop);
  layout->addWidget(lblDetails);
  layout->addWidget(lblBottom);

  BtnRecovery = new QPushButton("&Perform Recovery", this);
  BtnRecovery->setObjectName("BtnRecovery");
  BtnIgnore = new QPushButton("&Skip Recovery", this);
  BtnIgnore->setObjectName("BtnIgnore");
  BtnCancel = new QPushButton("Cancel", this);
  BtnCancel->setObjectName("BtnCancel");
  // Push buttons in a QDialog are auto-default, so Enter could click one of them. Turning this off
  // keeps a stray Enter from choosing a recovery option.
  for (QPushButton* b : {BtnRecovery, BtnIgnore, BtnCancel}) b->setAutoDefault(false);
  buttons_ = new QGridLayout;
  buttons_->addWidget(BtnRecovery, 0, 0);
  buttons_->addWidget(BtnIgnore, 0, 1);
  buttons_->addWidget(BtnCancel, 0, 2);
  layout->addLayout(buttons_);
  setMinimumWidth(520);

  connect(BtnRecovery, &QPushButton::clicked, this, [this] { BtnRecoveryClick(); });
  connect(BtnIgnore, &QPushButton::clicked, this, [this] { BtnIgnoreClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  // Must come last, as it fills the labels and may rearrange the buttons created above. The texts
  // are therefore in place even before the dialog is shown.
  FormShow();
}

// Runs from the constructor and again at each show event, so it has to be repeatable: it sets
// texts afresh and moves the buttons at most once.
void TfrmPrepareRecovery::FormShow() {
  lblTop->setText(Q(options_.TopText()));
  lblBottom->setText(Q(options_.BottomText()));
  QString details = Q(options_.Details());
  // Details lines may end in CR LF; the label needs only the line feed.
  details.replace("\r\n", "\n");
  lblDetails->setText(details);
  BtnIgnore->setText(Q(options_.IgnoreButtonCaption()));
  const bool recovery = options_.RecoveryButtonVisible();
  BtnRecovery->setVisible(recovery);
  // Without Perform Recovery, the other button takes its place.
  if (!recovery && buttons_->itemAtPosition(0, 0)->widget() != BtnIgnore) {
    buttons_->removeWidget(BtnRecovery);
    buttons_->removeWidget(BtnIgnore);
    buttons_->addWidget(BtnIgnore, 0, 0);
    buttons_->addWidget(BtnRecovery, 0, 1);
  }
}

void TfrmPrepareRecovery::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Takes the answer of a click handler in the options; false, such as a cancelled sign-on, keeps
// the dialog open for another choice.
void TfrmPrepareRecovery::CloseWhen(bool close) {
  if (!close) return;
  // Must be set before done(), so that closeEvent() and reject() let the dialog go if closing
  // passes through them.
  closing_ = true;
  // Recover and skip both end as Accepted, so the dialog result can't tell them apart; callers
  // read Choice().
  done(options_.Choice() == kCancelPrepareRecovery ? QDialog::Rejected : QDialog::Accepted);
}

void TfrmPrepareRecovery::BtnRecoveryClick() {
  platform::guarded([this] { CloseWhen(options_.PerformRecoveryClick()); });
}
void TfrmPrepareRecovery::BtnIgnoreClick() {
  platform::guarded([this] { CloseWhen(options_.IgnoreClick()); });
}
void TfrmPrepareRecovery::BtnCancelClick() {
  platform::guarded([this] { CloseWhen(options_.CancelClick()); });
}

// Ignoring the event keeps the window open, so the user still has to answer with a button.
void TfrmPrepareRecovery::closeEvent(QCloseEvent* event) {
  if (closing_ || PrepareRecoveryOptions::CloseAllowed())
    event->accept();
  else
    event->ignore();
}

// QDialog calls this for the Escape key, which doesn't have to pass through closeEvent(), so the
// same test is needed here.
void TfrmPrepareRecovery::reject() {
  if (closing_ || PrepareRecoveryOptions::CloseAllowed()) QDialog::reject();
}

TfrmPrepareRecovery1500::TfrmPrepareRecovery1500(PrepareRecoveryOptions& options, QWidget* parent)
    : TfrmPrepareRecovery(options, false, parent) {}

namespace {

// Form picks the claim kind's dialog class; the rest is shared.
template <class Form>
PrepareRecoveryChoice Show(PrepareRecoveryMode mode, const std::string& userID, const std::string& details,
                           PrepareRecoverySignOn& signOn) {
  // Declared before the form because the form refers to it: locals are destroyed in reverse order,
  // so the options outlive the dialog. The choice can then be read from them after exec() returns.
  PrepareRecoveryOptions options(mode, userID, details, signOn, platform::currentInteraction());
  Form form(options, QApplication::activeWindow());
  form.exec();
  return options.Choice();
}

}  // namespace

PrepareRecoveryChoice ShowPrepareRecoveryOptions(PrepareRecoveryMode mode, const std::string& userID,
                                                 const std::string& details, PrepareRecoverySignOn& signOn) {
  return Show<TfrmPrepareRecovery>(mode, userID, details, signOn);
}

PrepareRecoveryChoice ShowPrepareRecoveryOptions1500(PrepareRecoveryMode mode, const std::string& userID,
                                                     const std::string& details, PrepareRecoverySignOn& signOn) {
  return Show<TfrmPrepareRecovery1500>(mode, userID, details, signOn);
}

}  // namespace prepare::qt
