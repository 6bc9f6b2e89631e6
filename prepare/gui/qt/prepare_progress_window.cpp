/*
 * Runs a claim prepare inside a modal window and shows its progress, totals and result. Showing
 * the window starts a timer, whose tick calls the run directly on the window's own thread. The run
 * reports back through the PrepareProgress overrides, which pump pending messages so that the
 * window repaints and Cancel can be clicked. State holds the flags that decide what the buttons
 * and a close may do. When the run ends, normally or by an exception, Cancel turns into Close and
 * the report buttons appear as State decides. The closing result is what the installed run window
 * returns to its caller.
 */
#include "prepare/gui/qt/prepare_progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/named_controls.h"
#include "core/gui/printer_selection.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "prepare/reports/qt/prepare_report_form.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/process_table.h"

namespace prepare::gui::qt {
namespace {

QLineEdit* Total(QWidget* parent, const char* name, int digits) {
  auto* e = core::gui::Named(new QLineEdit(parent), name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  // Room for two characters more than the digits asked for: 7 gives a width of nine zeros.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
  return e;
}

QString Count(int n) { return QString::number(n); }
QString Dollars(double value) { return platform::fromAnsi(platform::delphi::FormatFloat("#,##0.00", value)); }

// The automatic printing on the program's printers and reports.
class WindowPrinting : public PrepareReportPrinting {
 public:
  // Adapts the window to the automatic printing: status texts go to its label, log texts to the
  // family's activity log, and reports use the values of the window's run.
  WindowPrinting(TfrmPrepareProgress& window, const run::PrepareFamily& family) : window_(window), family_(family) {}
  bool CheckDefaultPrinter() override {
    // An installed hook takes the place of the real printer check.
    const auto& check = reports::qt::prepareReportHooks().CheckPrinter;
    return check ? check(true) : core::CheckDefaultPrinter(true);
  }
  void Log(std::string_view text) override { core::WriteActivityLog(family_.activityLog, text); }
  void Status(std::string_view text) override { window_.ShowStatus(text); }
  void Print(bool errors) override {
    const reports::PrepareReportRun run = window_.ReportRun();
    if (errors)
      reports::PrintPrepareErrorReport(family_.institutional, family_.processTable, run);
    else
      reports::PrintPrepareDetailReport(family_.institutional, family_.processTable, run);
  }

 private:
  TfrmPrepareProgress& window_;
  const run::PrepareFamily& family_;
};

}  // namespace

// The request and info are held by reference and used by the run and by later report views, so
// both must outlive the window.
TfrmPrepareProgress::TfrmPrepareProgress(const run::PrepareFamily& family, common::TPrepareClaimsRequest& request,
                                         run::TLocalPrepareClaimsInfo& info, QWidget* parent)
    : QDialog(parent), family_(family), request_(request), info_(info) {
  setObjectName(QString::fromLatin1(family.institutional ? "frmPrepareProgress" : "frmPrepareProgress1500"));
  setWindowTitle(QStringLiteral("Claim Prepare For Transmission"));
  setProperty("HelpContext", 17);
  auto* layout = new QVBoxLayout(this);
  // The layout dictates the dialog's size, so the window adapts when the view buttons appear, and
  // the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  lblPrepareMessage = core::gui::Named(new QLabel(QStringLiteral("Prepare Progress"), this), "lblPrepareMessage");
  lblPrepareMessage->setMinimumWidth(380);
  PrepareProgressBar = core::gui::Named(new QProgressBar(this), "PrepareProgressBar");
  PrepareProgressBar->setRange(0, 100);
  PrepareProgressBar->setValue(0);
  layout->addWidget(lblPrepareMessage);
  layout->addWidget(PrepareProgressBar);

  GroupBox1 = core::gui::Named(new QGroupBox(QStringLiteral(" Prepare Totals "), this), "GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(Label6 = core::gui::Named(new QLabel(QStringLiteral("Count"), GroupBox1), "Label6"), 0, 1,
                  Qt::AlignRight);
  grid->addWidget(Label7 = core::gui::Named(new QLabel(QStringLiteral("Dollar Value"), GroupBox1), "Label7"), 0, 2,
                  Qt::AlignRight);
  grid->addWidget(Label1 = core::gui::Named(new QLabel(QStringLiteral("Prepared Clean"), GroupBox1), "Label1"), 1, 0);
  grid->addWidget(ReadyClaims = Total(GroupBox1, "ReadyClaims", 7), 1, 1);
  grid->addWidget(ReadyDollars = Total(GroupBox1, "ReadyDollars", 11), 1, 2);
  grid->addWidget(Label5 = core::gui::Named(new QLabel(QStringLiteral("Rejected"), GroupBox1), "Label5"), 2, 0);
  grid->addWidget(UnprocessedClaims = Total(GroupBox1, "UnprocessedClaims", 7), 2, 1);
  grid->addWidget(UnprocessedDollars = Total(GroupBox1, "UnprocessedDollars", 11), 2, 2);
  layout->addWidget(GroupBox1);
  // Must come after the total fields and the progress bar are created, since it writes to all of
  // them.
  ResetTotals();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnViewResults = core::gui::NamedButton(this, "BtnViewResults", "&View Results"));
  buttons->addWidget(BtnViewErrors = core::gui::NamedButton(this, "BtnViewErrors", "View &Errors"));
  buttons->addStretch();
  buttons->addWidget(BtnCancel = core::gui::NamedButton(this, "BtnCancel", "&Cancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then trigger
  // one of them, such as Cancel during a run.
  for (QPushButton* b : {BtnViewResults, BtnViewErrors, BtnCancel}) b->setAutoDefault(false);
  BtnViewResults->hide();
  BtnViewErrors->hide();
  layout->addLayout(buttons);

  KickOffTimer = new QTimer(this);
  KickOffTimer->setObjectName(QStringLiteral("KickOffTimer"));
  KickOffTimer->setInterval(100);
  KickOffTimer->setSingleShot(false);
  connect(KickOffTimer, &QTimer::timeout, this, platform::guardedAction([this] { KickOffTimerTimer(); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  connect(BtnViewResults, &QPushButton::clicked, this, platform::guardedAction([this] { BtnViewResultsClick(false); }));
  connect(BtnViewErrors, &QPushButton::clicked, this, platform::guardedAction([this] { BtnViewResultsClick(true); }));
}

TfrmPrepareProgress::~TfrmPrepareProgress() = default;

void TfrmPrepareProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TfrmPrepareProgress::FormActivate() {
  // showEvent comes here on each show; the timer starts only when State.Activate() agrees.
  if (State.Activate()) KickOffTimer->start();
}

void TfrmPrepareProgress::KickOffTimerTimer() {
  // Stopping comes first because the timer repeats and the run pumps messages: a further tick
  // during the run would start a second one.
  KickOffTimer->stop();
  State.Running = true;
  bool succeeded = false;
  {
    // Also when the run raised an error: the window can be closed again.
    struct Ended {
      TfrmPrepareProgress& w;
      bool& succeeded;
      // Reads succeeded through a reference, so it sees the value assigned at the end of the
      // block, or false if the run threw. Being declared first, this object is destroyed last,
      // after the messages and services of the run are gone.
      ~Ended() {
        w.State.RunEnded(succeeded, w.request_.PreparedCount, w.request_.SkippedCount);
        w.BtnCancel->setText(QStringLiteral("&Close"));
        w.BtnCancel->setEnabled(true);
        w.BtnViewResults->setVisible(w.State.ShowViewResults);
        w.BtnViewErrors->setVisible(w.State.ShowViewErrors);
      }
    } ended{*this, succeeded};
    core::Core& core = core::core();
    run::PrepareMessage messages(core, family_, platform::currentInteraction(), true, this);
    // The window itself is the progress receiver, and the closure lets the run trigger the
    // automatic printing.
    run::PrepareRunServices services{messages, *this, {}, {}, [this] { AutoPrintPrepareReports(); }};
    succeeded = Perform ? Perform(services, request_, info_)
                        : run::PerformClaimPrepare(core, family_, services, request_, info_);
  }
}

void TfrmPrepareProgress::BtnCancelClick() {
  // During the run a click only requests the cancel and the window stays open. Closing takes
  // another click once Running has been cleared.
  if (State.Running) {
    RequestCancel();
    return;
  }
  if (!State.CanClose()) return;
  done(State.ResultOK ? QDialog::Accepted : QDialog::Rejected);
}

reports::PrepareReportRun TfrmPrepareProgress::ReportRun() const {
  reports::PrepareReportRun run;
  run.PrepareDate = request_.RunDateTime;
  run.ArchiveFileName = common::Trim(request_.TransmitLogFileName.Get());
  // Format 'E' stands alone; any other format gives "A" followed by the version text, so "4010"
  // becomes "A4010" and an empty version just "A".
  run.OutputFormatCode = request_.OutputFormat == 'E' ? std::string("E") : "A" + info_.AnsiVersion;
  return run;
}

void TfrmPrepareProgress::BtnViewResultsClick(bool errors) {
  if (State.Busy) return;
  State.Busy = true;
  // Resets both flags even if the preview throws, so the view buttons keep working afterwards.
  struct Release {
    PrepareProgressState& s;
    ~Release() { s.Busy = s.Previewing = false; }
  } release{State};
  if (State.Previewing) return;
  State.Previewing = true;
  if (errors)
    reports::PreviewPrepareErrorReport(family_.institutional, family_.processTable, ReportRun());
  else
    reports::PreviewPrepareDetailReport(family_.institutional, family_.processTable, ReportRun());
}

void TfrmPrepareProgress::AutoPrintPrepareReports() {
  const core::Settings& s = core::core().settings;
  const bool errorReport = family_.institutional ? s.PrintPrepareErrorReport : s.PrintPrepareErrorReport1500;
  WindowPrinting printing(*this, family_);
  // The qualified name is needed: the member function of the same name hides the free one that
  // does the work.
  prepare::gui::AutoPrintPrepareReports(request_.PreparedCount, request_.SkippedCount, errorReport, printing);
}

void TfrmPrepareProgress::UpdatePrepareStatus(const common::TPrepareStatusInfo& status) {
  const int prepared = status.PreparedCount, skipped = status.SkippedCount;
  // A maximum of 0 would turn the Qt bar into a busy indicator, hence at least 1. It is set before
  // the value, which QProgressBar ignores when out of range; the min below caps it for the same
  // reason.
  PrepareProgressBar->setMaximum(std::max<int>(status.TotalRows, 1));
  PrepareProgressBar->setValue(std::min(prepared + skipped, PrepareProgressBar->maximum()));
  ReadyClaims->setText(Count(prepared));
  // Amounts arrive as whole numbers with four implied decimals: 12345600 is shown as 1,234.56.
  ReadyDollars->setText(Dollars(static_cast<double>(static_cast<std::int64_t>(status.PreparedAmount)) / 10000.0));
  UnprocessedClaims->setText(Count(skipped));
  UnprocessedDollars->setText(Dollars(static_cast<double>(static_cast<std::int64_t>(status.SkippedAmount)) / 10000.0));
  lblPrepareMessage->setText(platform::fromAnsi(common::Trim(status.Message.Get())));
  // The run occupies this thread, so without pumping here the new figures would not be painted and
  // a click on Cancel would not arrive.
  ProcessMessages();
}

void TfrmPrepareProgress::ShowStatus(std::string_view text) {
  // With the window hidden, the text is dropped and no messages are pumped.
  if (!isVisible()) return;
  lblPrepareMessage->setText(platform::fromAnsi(std::string(text)));
  ProcessMessages();
}

void TfrmPrepareProgress::ProcessMessages() { platform::currentInteraction().processPendingMessages(); }

void TfrmPrepareProgress::DisableCancel() { BtnCancel->setEnabled(false); }

void TfrmPrepareProgress::ResetTotals() {
  for (QLineEdit* e : {ReadyClaims, UnprocessedClaims}) e->setText(Count(0));
  for (QLineEdit* e : {ReadyDollars, UnprocessedDollars}) e->setText(Dollars(0));
  PrepareProgressBar->setValue(0);
}

void TfrmPrepareProgress::closeEvent(QCloseEvent* event) {
  // The refusal comes before QDialog::closeEvent, which calls reject() for a visible dialog and so
  // leads to BtnCancelClick. A close refused here goes no further and requests no cancel.
  if (!State.CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog::reject is deliberately not called: BtnCancelClick decides whether to request a cancel,
// do nothing or end the dialog through done().
void TfrmPrepareProgress::reject() {
  // Escape and the title bar act as the Cancel/Close button does.
  platform::guarded([this] { BtnCancelClick(); });
}

TfrmPrepareProgress1500::TfrmPrepareProgress1500(common::TPrepareClaimsRequest& request,
                                                 run::TLocalPrepareClaimsInfo& info, QWidget* parent)
    : TfrmPrepareProgress(run::ProfessionalPrepare(), request, info, parent) {}

// Returns a reference to one shared function object, so assigning to the result installs a
// replacement for later windows.
std::function<int(QDialog&)>& PrepareProgressExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

void InstallPrepareProgressWindow() {
  run::InstallPrepareRunWindow(
      [](const run::PrepareFamily& family, common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info) {
        TfrmPrepareProgress window(family, request, info);
        // The window lives only for this call and refers to the caller's request and info, which
        // the modal loop keeps in scope. Accepted, set by BtnCancelClick when State.ResultOK
        // holds, becomes true; any other result becomes false.
        const int result = PrepareProgressExec() ? PrepareProgressExec()(window) : window.exec();
        return result == QDialog::Accepted;
      });
}

}  // namespace prepare::gui::qt
