/*
 * Shows a dialog that prepares a claim status request, with every decision left to a separate
 * State object. Widget slots write the user's choice into State, call the matching State method
 * and then let showState copy the outcome back to the widgets. Prepare merely starts a timer; the
 * run itself starts from the timer's slot and reports back through the ClaimStatusRunWindow
 * overrides, which process events so that the window stays live. Two small subclasses pick the
 * institutional or professional family, and the two functions at the end show them.
 */
#include "responses/status_request/qt/request_dialog.h"
#include "responses/status_request/qt/request_report.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/named_controls.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/typed_character.h"
#include "platform/qttext/qttext.h"

namespace responses::status_request::qt {
namespace {

QComboBox* Box(QWidget* parent, const char* name, int width) {
  auto* box = core::gui::Named(new QComboBox(parent), name);
  box->setEditable(false);
  box->setMinimumWidth(width);
  return box;
}

// Clearing, adding the first entry and setting the index would each emit currentIndexChanged,
// whose slots write to State and call showState, which fills the boxes again. The blocker breaks
// that loop. An index of -1 leaves the box without a selection.
void Fill(QComboBox* box, const std::vector<std::string>& entries, int index, bool enabled) {
  const QSignalBlocker block(box);
  box->clear();
  for (const std::string& e : entries) box->addItem(platform::fromAnsi(e));
  box->setCurrentIndex(index);
  box->setEnabled(enabled);
}

QString Caption(const StatusRequestFamily& family) {
  return QString::fromLatin1(family.kindWord) + QStringLiteral(" Claim Status Request File Prepare");
}

}  // namespace

TfrmRequestAnsi276::TfrmRequestAnsi276(const StatusRequestFamily& family, QWidget* parent)
    : QDialog(parent), State(core::core(), family, *this) {
  setObjectName(family.institutional ? QStringLiteral("TfrmUB92RequestAnsi276")
                                     : QStringLiteral("Tfrm1500RequestAnsi276"));
  setWindowTitle(Caption(family));
  setProperty("HelpContext", 82);
  auto* layout = new QVBoxLayout(this);
  // The window follows the layout's size hint, so it adapts when buttons appear or vanish and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  grpInclude = core::gui::Named(new QGroupBox(QStringLiteral(" Include Requested Claims Matching "), this),
                                "grpInclude");
  auto* grid = new QGridLayout(grpInclude);
  grid->addWidget(new QLabel(QStringLiteral("LOB:"), grpInclude), 0, 0);
  grid->addWidget(cbLOB = Box(grpInclude, "cbLOB", 120), 0, 1, Qt::AlignLeft);
  grid->addWidget(new QLabel(QStringLiteral("Payer:"), grpInclude), 1, 0);
  grid->addWidget(cbPayer = Box(grpInclude, "cbPayer", 360), 1, 1);
  layout->addWidget(grpInclude);

  grpSubmitStatus = core::gui::Named(new QGroupBox(QStringLiteral(" Submission Status "), this), "grpSubmitStatus");
  auto* status = new QHBoxLayout(grpSubmitStatus);
  status->addWidget(rbSubmitStatusProduction =
                        core::gui::NamedRadio(grpSubmitStatus, "rbSubmitStatusProduction", "Production"));
  status->addWidget(rbSubmitStatusTest = core::gui::NamedRadio(grpSubmitStatus, "rbSubmitStatusTest", "Test"));
  rbSubmitStatusProduction->setChecked(true);
  layout->addWidget(grpSubmitStatus);

  lblRequestMessage = core::gui::Named(new QLabel(QStringLiteral("Claim Status Request File Prepare Progress"), this),
                                       "lblRequestMessage");
  layout->addWidget(lblRequestMessage);
  RequestProgressBar = core::gui::Named(new QProgressBar(this), "RequestProgressBar");
  RequestProgressBar->setRange(0, 100);
  RequestProgressBar->setValue(0);
  layout->addWidget(RequestProgressBar);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnCancel = core::gui::NamedButton(this, "BtnCancel", "&Cancel"));
  buttons->addWidget(BtnViewResults = core::gui::NamedButton(this, "BtnViewResults", "&View Results"));
  buttons->addWidget(BtnViewErrors = core::gui::NamedButton(this, "BtnViewErrors", "View &Errors"));
  buttons->addWidget(BtnPrepareStatus = core::gui::NamedButton(this, "BtnPrepareStatus", "&Prepare Status Request"));
  BtnViewResults->hide();
  BtnViewErrors->hide();
  layout->addLayout(buttons);

  KickOffTimer = new QTimer(this);
  KickOffTimer->setObjectName(QStringLiteral("KickOffTimer"));
  KickOffTimer->setSingleShot(true);
  KickOffTimer->setInterval(100);

  // State received a reference to this window before the widgets were built, so FormCreate waits
  // until they exist. The signals are connected after the first showState, so setting up the
  // initial selection does not reach the slots.
  platform::guarded([this] { State.FormCreate(); });
  showState();

  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            State.LobIndex = index;
            State.cbLOBChange();
            showState();
          }));
  connect(cbPayer, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            State.PayerIndex = index;
            State.cbPayerChange();
            showState();
          }));
  // The two radio buttons exclude each other within their group box, so the signal of this one
  // tells both choices: on means production, off means test.
  connect(rbSubmitStatusProduction, &QRadioButton::toggled, this,
          [this](bool on) { State.Production = on; });
  cbPayer->installEventFilter(this);
  connect(BtnPrepareStatus, &QPushButton::clicked, this, platform::guardedAction([this] {
            if (State.BtnPrepareStatusClick()) KickOffTimer->start();
          }));
  // The button is disabled before the run because the run processes events, and a second click
  // could otherwise start another one from inside it. Afterwards showState sets the button from
  // State again.
  connect(KickOffTimer, &QTimer::timeout, this, platform::guardedAction([this] {
            BtnPrepareStatus->setEnabled(false);
            State.KickOffTimerTimer();
            showState();
          }));
  connect(BtnViewResults, &QPushButton::clicked, this, platform::guardedAction([this] { ViewReport(false); }));
  connect(BtnViewErrors, &QPushButton::clicked, this, platform::guardedAction([this] { ViewReport(true); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] {
            if (State.BtnCancelClick()) done(State.RunResult);
          }));
}

// Does nothing while State is busy or a report is already showing, since the preview handles
// events and the buttons could be clicked again. The run's start time is passed on as the report's
// request date.
void TfrmRequestAnsi276::ViewReport(bool errors) {
  if (State.Busy || State.ReportShowing) return;
  State.Busy = State.ReportShowing = true;
  // Clears both flags on every way out, including an exception from the preview; otherwise the
  // view buttons would stay dead.
  struct Done {
    ClaimStatusRequestDialogState& state;
    ~Done() { state.Busy = state.ReportShowing = false; }
  } done{State};
  PreviewClaimStatusRequestReport({State.Family.institutional, errors}, State.Request.RunStart);
}

void TfrmRequestAnsi276::showState() {
  Fill(cbLOB, State.LobEntries, State.LobIndex, true);
  Fill(cbPayer, State.PayerEntries, State.PayerIndex, State.PayerEnabled);
  // Both buttons are blocked so that redrawing is not taken for a choice by the user.
  const QSignalBlocker a(rbSubmitStatusProduction), b(rbSubmitStatusTest);
  (State.Production ? rbSubmitStatusProduction : rbSubmitStatusTest)->setChecked(true);
  BtnPrepareStatus->setEnabled(State.PrepareEnabled);
  BtnPrepareStatus->setVisible(State.PrepareVisible);
  BtnCancel->setText(QString::fromLatin1(State.CancelCaption.c_str()));
  BtnCancel->setEnabled(State.CancelEnabled);
  BtnViewResults->setVisible(State.ViewResultsVisible);
  BtnViewErrors->setVisible(State.ViewErrorsVisible);
}

// Qt sends a show event each time the window is shown, so FormActivate is held to the time
// FirstActivation is still set.
void TfrmRequestAnsi276::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!State.FirstActivation) return;
  platform::guarded([this] { State.FormActivate(); });
  showState();
}

// Ignoring the event keeps the window open while a run is going on. An accepted close goes on to
// QDialog, which calls reject(), so BtnCancelClick still has a say.
void TfrmRequestAnsi276::closeEvent(QCloseEvent* event) {
  if (!State.FormCloseQuery() || State.Running()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Ends with RunResult and not with QDialog's own rejected code, so a caller sees the outcome of
// the run however the window was closed.
void TfrmRequestAnsi276::reject() {
  // Escape and the title bar close as Cancel does.
  if (State.BtnCancelClick()) done(State.RunResult);
}

// Sends typed characters in the payer box to State's type-ahead and swallows them. Keys that yield
// no character, such as Tab, fall through and keep their usual work.
bool TfrmRequestAnsi276::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbPayer && event->type() == QEvent::KeyPress) {
    const char c = platform::TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (c != '\0') {
      platform::guarded([this, c] { State.cbPayerKeyPress(c); });
      showState();
      return true;  // the box does no search of its own
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmRequestAnsi276::ShowProgress(std::string_view text) {
  lblRequestMessage->setText(platform::fromAnsi(common::Trim(text)));
  ProcessMessages();
}

// Both requested and skipped claims count as done: with a total of 10, 6 requested and 2 skipped,
// the bar stands at 8 of 10. The maximum is kept at 1 or more because Qt draws a range of 0 to 0
// as a busy indicator.
void TfrmRequestAnsi276::UpdateRequestProgress(const TClaimStatusPrepareStatus& status) {
  const TClaimStatusPrepareStatus copy = status;
  RequestProgressBar->setMaximum(std::max<int>(1, copy.StatusTotal));
  RequestProgressBar->setValue(copy.RequestedCount + copy.SkippedCount);
  lblRequestMessage->setText(platform::fromAnsi(common::Trim(copy.StatusMessage.Get())));
  ProcessMessages();
}

// Clicks and keys are delivered here too, so the dialog's slots can run in the middle of a
// request; they depend on State's flags to notice that.
void TfrmRequestAnsi276::ProcessMessages() { QApplication::processEvents(); }
void TfrmRequestAnsi276::ResetProgressBar() { RequestProgressBar->setValue(0); }
// Touches the button alone. Escape reaches reject() without going through it, so refusing a late
// cancel is up to State.BtnCancelClick.
void TfrmRequestAnsi276::DisableCancel() { BtnCancel->setEnabled(false); }
void TfrmRequestAnsi276::EnablePrepare() { BtnPrepareStatus->setEnabled(true); }

TfrmUB92RequestAnsi276::TfrmUB92RequestAnsi276(QWidget* parent)
    : TfrmRequestAnsi276(InstitutionalStatusRequest(), parent) {}
Tfrm1500RequestAnsi276::Tfrm1500RequestAnsi276(QWidget* parent)
    : TfrmRequestAnsi276(ProfessionalStatusRequest(), parent) {}

std::function<int(QDialog&)>& RequestDialogExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

namespace {

// The dialog lives on the stack and is destroyed on return or exception. Its result code is
// dropped.
template <class Dialog>
void ShowRequestDialog() {
  Dialog dialog(QApplication::activeWindow());
  if (RequestDialogExec())
    RequestDialogExec()(dialog);
  else
    dialog.exec();
}

}  // namespace

void RunUB92ClaimStatusRequestPrepare() { ShowRequestDialog<TfrmUB92RequestAnsi276>(); }
void Run1500ClaimStatusRequestPrepare() { ShowRequestDialog<Tfrm1500RequestAnsi276>(); }

}  // namespace responses::status_request::qt
