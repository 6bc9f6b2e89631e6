/*
 * Lets the user set the filters of a claim processing run, start and cancel it, watch its progress
 * and open its reports; it also starts runs without a dialog. BtnProcessClick copies the boxes
 * into Info and calls ProcessClaimsRun, which fills Info and reports back through
 * ShowProcessProgress. That method handles pending messages, so clicks and keys arrive in the
 * middle of a run. The flags Running, buttonBusy_ and ReportPreviewOpen therefore guard the
 * handlers. ExecuteClaimProcessing is the common entry for both claim kinds and is offered to the
 * rest of the program by InstallClaimProcessing.
 */
#include "claims/operations/processing/qt/process_progress_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "claims/operations/processing/qt/process_report.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/named_controls.h"
#include "core/neighbour_services.h"
#include "core/activity_log.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/unattended_interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::processing::qt {

namespace {

using core::gui::UpperCaseEdit;

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  return core::gui::NamedCheckBox(parent, name, caption);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  QPushButton* b = core::gui::NamedButton(parent, name, caption);
  // Buttons in a QDialog are auto-default, so without this Enter in a filter box could press one
  // of them.
  b->setAutoDefault(false);
  return b;
}

// Counts and Values get one label per caption, in the order of rows, and ShowProcessProgress fills
// them by that index. Object names such as lblCount1 occur in both panels, so a search by name has
// to start from the right panel.
ProgressPanel MakeProgressPanel(QWidget* parent, const char* name, const std::vector<const char*>& rows) {
  ProgressPanel p;
  p.Panel = new QWidget(parent);
  p.Panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(p.Panel);
  p.Label = new QLabel(QStringLiteral("Claim Processing Progress"), p.Panel);
  p.Label->setObjectName(QStringLiteral("lblProgress"));
  p.Bar = new QProgressBar(p.Panel);
  p.Bar->setRange(0, 100);
  p.Bar->setValue(0);
  layout->addWidget(p.Label);
  layout->addWidget(p.Bar);
  auto* totals = new QGroupBox(QStringLiteral(" Claim Processing Totals "), p.Panel);
  auto* grid = new QGridLayout(totals);
  grid->addWidget(new QLabel(QStringLiteral("Count"), totals), 0, 1, Qt::AlignRight);
  grid->addWidget(new QLabel(QStringLiteral("Dollar Value"), totals), 0, 2, Qt::AlignRight);
  int r = 1;
  for (const char* row : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(row), totals), r, 0);
    auto* count = new QLabel(QStringLiteral("0"), totals);
    count->setObjectName(QStringLiteral("lblCount%1").arg(r));
    // Room for seven digits from the start keeps the fixed-size dialog from changing width as the
    // counts grow.
    count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    auto* value = new QLabel(QStringLiteral("0.00"), totals);
    value->setObjectName(QStringLiteral("lblValue%1").arg(r));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("00000000.00")));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(count, r, 1, Qt::AlignRight);
    grid->addWidget(value, r, 2, Qt::AlignRight);
    p.Counts.push_back(count);
    p.Values.push_back(value);
    ++r;
  }
  layout->addWidget(totals);
  // Stays hidden until fitTo shows the panel that the run uses.
  p.Panel->hide();
  return p;
}

// The second section of the format puts negative amounts in parentheses: 1234.5 gives "1,234.50"
// and -1234.5 gives "(1,234.50)".
QString Money(double value) {
  return platform::fromAnsi(platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", value));
}

// Accepts null because the professional dialog has no TOB box; its filter then reads as empty.
std::string Trimmed(const QLineEdit* edit) {
  return edit ? common::Trim(platform::toAnsi(edit->text())) : std::string();
}

}  // namespace

TfrmProcessProgress::TfrmProcessProgress(const ProcessingKind& kind, bool interactive, bool includeErrorDetails,
                                         QWidget* parent)
    : QDialog(parent), Interactive(interactive), IncludeErrorDetails(includeErrorDetails), kind_(kind) {
  setObjectName(QString::fromLatin1(kind.Institutional ? "frmProcessProgress" : "frmProcess1500Progress"));
  setProperty("HelpContext", 16);
  setWindowTitle(QStringLiteral("Automated Claim Processing"));
  const core::Settings& s = core::core().settings;
  auto* layout = new QVBoxLayout(this);
  // Ties the dialog's size to its visible contents, so hiding and showing panels resizes it and
  // the user cannot.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  PanelSelection = new QWidget(this);
  PanelSelection->setObjectName(QStringLiteral("PanelSelection"));
  auto* selection = new QVBoxLayout(PanelSelection);
  grpSelection = new QGroupBox(QStringLiteral(" Process Claims Matching (leave blank for all claims) "), PanelSelection);
  auto* grid = new QGridLayout(grpSelection);
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("LOB:"), grpSelection), row, 0);
  grid->addWidget(cbeLOB = UpperCaseEdit(grpSelection, "cbeLOB", 3), row++, 1);
  cbeTOB = nullptr;
  if (kind.Institutional) {
    grid->addWidget(new QLabel(QStringLiteral("TOB:"), grpSelection), row, 0);
    grid->addWidget(cbeTOB = UpperCaseEdit(grpSelection, "cbeTOB", 2), row++, 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("Provider:"), grpSelection), row, 0);
  grid->addWidget(cbeProvider = UpperCaseEdit(grpSelection, "cbeProvider", 255), row++, 1);
  lblUserID = new QLabel(QStringLiteral("User ID:"), grpSelection);
  lblUserID->setObjectName(QStringLiteral("lblUserID"));
  grid->addWidget(lblUserID, row, 0);
  grid->addWidget(cbeUserID = UpperCaseEdit(grpSelection, "cbeUserID", 10), row++, 1);
  grid->addWidget(chkReprocessErrorClaims = Check(grpSelection, "chkReprocessErrorClaims",
                                                  "Reprocess claims with errors"),
                  row++, 0, 1, 2);
  selection->addWidget(grpSelection);
  selection->addWidget(chkInteractiveMode = Check(PanelSelection, "chkInteractiveMode",
                                                  "Present claims with errors for immediate editing"));
  selection->addWidget(chkIncludeErrorDetails = Check(PanelSelection, "chkIncludeErrorDetails",
                                                      "Include edit error details in process error report "));
  layout->addWidget(PanelSelection);
  const bool userID = s.EnableUserIDProcessClaimsFilter;
  // The boxes exist even when the filter is switched off, so later code can read cbeUserID without
  // a null check.
  lblUserID->setVisible(userID);
  cbeUserID->setVisible(userID);

  // The captions must keep the order of the value rows built in ShowProcessProgress: four with
  // error details, three without, where fatal and non-fatal errors share a row.
  PanelProgressWithDetails =
      MakeProgressPanel(this, "PanelProgressWithDetails",
                        {"Processed Clean (No Errors)", "Contains Non-Fatal Errors", "Contains Fatal Errors",
                         "Unprocessed Claims"});
  PanelProgressNoDetails = MakeProgressPanel(
      this, "PanelProgressNoDetails", {"Processed Clean (No Errors)", "Processed With Errors", "Unprocessed Claims"});
  layout->addWidget(PanelProgressWithDetails.Panel);
  layout->addWidget(PanelProgressNoDetails.Panel);

  PanelButton = new QWidget(this);
  PanelButton->setObjectName(QStringLiteral("PanelButton"));
  auto* buttons = new QHBoxLayout(PanelButton);
  buttons->addWidget(BtnViewResults = Button(PanelButton, "BtnViewResults", "&View Results"));
  buttons->addWidget(BtnViewErrors = Button(PanelButton, "BtnViewErrors", "View &Errors"));
  buttons->addStretch();
  buttons->addWidget(BtnProcess = Button(PanelButton, "BtnProcess", "&Process"));
  buttons->addWidget(BtnCancel = Button(PanelButton, "BtnCancel", "&Close"));
  BtnViewResults->hide();
  BtnViewErrors->hide();
  layout->addWidget(PanelButton);

  // The LOB box's menu of lines of business puts the chosen code in.
  core::gui::AttachEditPopupMenu(this);
  core::gui::AttachLobPopupMenu(
      kind.Institutional, !kind.Institutional, core::gui::ShowPopupMenu,
      [this](QWidget*, const std::string& caption) {
        // Keeps the menu caption up to its first blank, so "BC Some Text" gives "BC"; a caption
        // without a blank is taken whole, because find then returns npos.
        cbeLOB->setText(platform::fromAnsi(caption.substr(0, caption.find(' '))));
        cbeLOB->setFocus();
      },
      cbeLOB, false);
  // Sends the box's focus events through eventFilter, which is how cbeLOBExit gets called.
  cbeLOB->installEventFilter(this);

  connect(BtnProcess, &QPushButton::clicked, this, platform::guardedAction([this] { BtnProcessClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  connect(BtnViewResults, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnViewResultsClick(kCleanClaimsReport); }));
  connect(BtnViewErrors, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnViewResultsClick(kErrorClaimsReport); }));
  for (QCheckBox* box : {chkInteractiveMode, chkReprocessErrorClaims})
    connect(box, &QCheckBox::toggled, this, [this] { chkInteractiveModeClick(); });
  connect(chkIncludeErrorDetails, &QCheckBox::toggled, this, [this] { chkIncludeErrorDetailsClick(); });
}

TfrmProcessProgress::~TfrmProcessProgress() = default;

void TfrmProcessProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent comes again each time the dialog is shown; the flag limits the setup to the first
  // time, so later choices of the user are kept.
  if (firstActivation_) FormActivate();
}

void TfrmProcessProgress::FormActivate() {
  if (!firstActivation_) return;
  firstActivation_ = false;
  // Blocks the toggled handlers while the boxes are loaded from the fields; otherwise those
  // handlers would write the fields in turn.
  const QSignalBlocker a(chkInteractiveMode), b(chkIncludeErrorDetails);
  chkInteractiveMode->setChecked(Interactive);
  chkIncludeErrorDetails->setChecked(IncludeErrorDetails);
  // ExecuteClaimProcessing has already turned error details on when results are dumped, so the box
  // is locked to keep the user from turning them off.
  if (core::core().settings.*kind_.DumpResults) chkIncludeErrorDetails->setEnabled(false);
}

void TfrmProcessProgress::chkInteractiveModeClick() { Interactive = chkInteractiveMode->isChecked(); }
void TfrmProcessProgress::chkIncludeErrorDetailsClick() { IncludeErrorDetails = chkIncludeErrorDetails->isChecked(); }

// Shortens a three-character code that begins with the kind's Blues code: for institutional claims
// "BCX" becomes "BC", while "BC" and "MCA" stay. As the LOB filter selects by prefix, the shorter
// text takes in more claims. InhibitBluesTruncation keeps the code as typed.
void TfrmProcessProgress::cbeLOBExit() {
  const std::string lob = Trimmed(cbeLOB);
  if (lob.size() == 3 && lob.compare(0, 2, kind_.BluesLob) == 0 && !core::core().settings.InhibitBluesTruncation)
    cbeLOB->setText(QString::fromLatin1(kind_.BluesLob));
}

bool TfrmProcessProgress::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbeLOB && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus taken by a menu, a box or another window is not leaving the box.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
      platform::guarded([this] { cbeLOBExit(); });
  }
  // The event is passed on in either case, since the line edit needs its own focus handling too.
  return QDialog::eventFilter(watched, event);
}

// F2 opens the menu attached to the focused edit, except the general edit menu. It returns true
// even when there is nothing to open, so plain F2 goes no further; Alt+F2 is left to the normal
// key handling.
bool TfrmProcessProgress::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_F2 || (modifiers & Qt::AltModifier)) return false;
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  QMenu* menu = edit ? core::gui::PopupMenuOf(edit) : nullptr;
  if (edit && edit->isVisible() && menu && menu != core::gui::EditPopupMenu()) {
    const QSize size = menu->sizeHint();
    // Centres the menu under the box: with a box 100 wide and a menu 160 wide, x is -30 and the
    // menu stands out 30 on each side.
    menu->popup(edit->mapToGlobal(QPoint((edit->width() - size.width()) / 2, edit->height())));
  }
  return true;
}

void TfrmProcessProgress::keyPressEvent(QKeyEvent* event) {
  if (FormShortCut(event->key(), event->modifiers())) return;
  QDialog::keyPressEvent(event);
}

// Shows the panel and moves the dialog by half the change in height, so its middle stays in place.
// Shrinking from 300 to 200 moves it down 49; growing from 200 to 300 moves it up 50.
void TfrmProcessProgress::fitTo(QWidget* panel) {
  const int before = height();
  panel->show();
  // Lays out at once instead of at the next event, so the height read below already counts the
  // shown panel.
  layout()->activate();
  adjustSize();
  move(x(), y() - (height() - before + 1) / 2);
}

void TfrmProcessProgress::BtnProcessClick() {
  // buttonBusy_ covers the time the question is open and Running the run itself. The button stays
  // hidden after a run, so one dialog makes one run and the counts in Info start from zero.
  if (Running || buttonBusy_ || !BtnProcess->isVisible()) return;
  buttonBusy_ = true;
  // Clears the flag on each way out, including the early return and an exception.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{buttonBusy_};
  const bool selected = !Trimmed(cbeLOB).empty() || !Trimmed(cbeTOB).empty() || !Trimmed(cbeProvider).empty();
  const std::string word = selected ? "selected" : "all";
  const std::string question =
      chkReprocessErrorClaims->isChecked()
          ? "Ready to process " + word + " unprocessed " + kind_.Word + " claims and reprocess " + word + " " +
                kind_.Word + " claims with errors?"
          : "Ready to process " + word + " unprocessed " + kind_.Word + " claims?";
  // Asked before anything is hidden or copied, so a refusal leaves the dialog ready for another
  // try.
  if (platform::currentInteraction().confirm(question, platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return;
  BtnProcess->hide();
  BtnCancel->setText(QStringLiteral("&Cancel"));
  PanelSelection->hide();
  fitTo(panelInUse().Panel);
  // Lets the new layout be painted before the run takes over this thread.
  platform::currentInteraction().processPendingMessages();

  Info.LobFilter = Trimmed(cbeLOB);
  Info.TobFilter = Trimmed(cbeTOB);
  Info.ProviderFilter = Trimmed(cbeProvider);
  Info.UserIDFilter = Trimmed(cbeUserID);
  Info.ReprocessErrorClaims = chkReprocessErrorClaims->isChecked();
  {
    // From here Cancel, Escape and the close box no longer close the dialog, which the run still
    // uses as its view.
    Running = true;
    // Runs when the block ends, also after an exception. It gives the button its Close role back
    // and offers only the reports that have claims to show.
    struct Done {
      TfrmProcessProgress& form;
      ~Done() {
        form.Running = false;
        form.BtnCancel->setText(QStringLiteral("&Close"));
        form.BtnViewResults->setVisible(form.Info.CleanCount > 0);
        form.BtnViewErrors->setVisible(form.Info.NonFatalCount + form.Info.FatalCount + form.Info.UnprocessedCount >
                                       0);
      }
    } done{*this};
    // A copy, so the pointers set for this run do not stay in RunEnvironment.
    ProcessRunEnvironment env = RunEnvironment;
    env.view = this;
    env.showDialog = true;
    // Printing supplied from outside is kept; otherwise the reports print with their progress text
    // shown in this dialog.
    if (!env.autoPrintReports)
      env.autoPrintReports = [this](const TProcessClaimsInfo& info) {
        AutoPrintProcessReports(kind_, info, [this](const std::string& text) { ShowProcessProgress(text, false); },
                                true);
      };
    // The run works on the dialog's own Info, which is why ShowProcessProgress can read current
    // totals without being passed them. Its result is not needed here, as the counts decide what
    // is offered next.
    ProcessClaimsRun(kind_, env).Run(Info, Interactive, IncludeErrorDetails);
  }
}

void TfrmProcessProgress::BtnCancelClick() {
  if (Running) {
    // Only leaves a request: the dialog stays open until the run has returned, and a second press
    // then closes it.
    cancelRequested_ = true;
    return;
  }
  if (ReportPreviewOpen) return;
  // Accepted makes ExecuteClaimProcessing return true, whatever the run's result was; leaving by
  // reject makes it return false.
  done(QDialog::Accepted);
}

void TfrmProcessProgress::BtnViewResultsClick(int mode) {
  if (ReportPreviewOpen) return;
  // No preview without a default printer; the check shows why.
  if (!ProcessReportPrinterReady(true)) return;
  // While this is set, a second preview, Close, Escape and the close box do nothing, so Info
  // outlives the preview reading it. Closed resets it even after an exception.
  ReportPreviewOpen = true;
  struct Closed {
    bool& open;
    ~Closed() { open = false; }
  } closed{ReportPreviewOpen};
  PreviewProcessReport(kind_, mode, Info, Trimmed(cbeLOB), Trimmed(cbeTOB), Trimmed(cbeProvider));
}

void TfrmProcessProgress::ShowProcessProgress(const std::string& text, bool withTotals) {
  // The labels are touched and messages handled only while the dialog is on screen.
  if (!isVisible()) return;
  ProgressPanel& p = panelInUse();
  p.Label->setText(platform::fromAnsi(text));
  if (withTotals) {
    const TProcessClaimsInfo& i = Info;
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // position.
    p.Bar->setMaximum(std::max(i.SelectedCount, 1));
    // The four counts add up to the claims done so far: 5 clean, 2 non-fatal, 1 fatal and 0
    // unprocessed out of 40 put the bar at 8. The cap matters because QProgressBar ignores a value
    // outside its range.
    p.Bar->setValue(std::min(i.CleanCount + i.NonFatalCount + i.FatalCount + i.UnprocessedCount, p.Bar->maximum()));
    std::vector<std::pair<int, double>> rows;
    if (IncludeErrorDetails)
      rows = {{i.CleanCount, i.CleanCharges},
              {i.NonFatalCount, i.NonFatalCharges},
              {i.FatalCount, i.FatalCharges},
              {i.UnprocessedCount, i.UnprocessedCharges}};
    else
      rows = {{i.CleanCount, i.CleanCharges},
              {i.NonFatalCount + i.FatalCount, i.NonFatalCharges + i.FatalCharges},
              {i.UnprocessedCount, i.UnprocessedCharges}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The index is not checked, so the panel in use must have at least as many rows as were
      // built above.
      p.Counts[r]->setText(QString::number(rows[r].first));
      p.Values[r]->setText(Money(rows[r].second));
    }
  }
  // Repaints the dialog and lets a Cancel click in while the run holds this thread.
  platform::currentInteraction().processPendingMessages();
}

void TfrmProcessProgress::closeEvent(QCloseEvent* event) {
  // A run in progress ends by its Cancel; an open preview first closes.
  if (ReportPreviewOpen || Running) {
    event->ignore();
    return;
  }
  // QDialog's handler closes a visible dialog through reject, so the close box counts as not
  // accepted.
  QDialog::closeEvent(event);
}

// Escape arrives here too, so during a run it asks for a cancel just as the button does.
void TfrmProcessProgress::reject() {
  if (Running) {
    cancelRequested_ = true;
    return;
  }
  if (ReportPreviewOpen) return;
  QDialog::reject();
}

// Returns a changeable reference: a caller can store a function that drives the dialog in place of
// exec, and while it is empty exec is used.
std::function<int(QDialog&)>& ProcessDialogExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

// With a dialog, the result tells whether it was closed as accepted; without one, whether the run
// went through to its end. lobFilter and reprocessErrorClaims serve the run without a dialog, as
// the user sets both in the boxes otherwise.
bool ExecuteClaimProcessing(const ProcessingKind& kind, const std::string& lobFilter, bool interactive,
                            bool includeErrorDetails, bool showDialog, bool reprocessErrorClaims) {
  // Must come before the dialog is built, which copies the value and locks the box on the same
  // setting.
  if (core::core().settings.*kind.DumpResults) includeErrorDetails = true;
  // Built for the unattended run too, where it is never shown and just carries Info and
  // RunEnvironment.
  TfrmProcessProgress dialog(kind, interactive, includeErrorDetails);
  if (showDialog) {
    const int result = ProcessDialogExec() ? ProcessDialogExec()(dialog) : dialog.exec();
    return result == QDialog::Accepted;
  }
  dialog.Info.LobFilter = common::Trim(lobFilter);
  dialog.Info.ReprocessErrorClaims = reprocessErrorClaims;
  // Nobody watches this run: whatever the validation would show goes to the log.
  platform::UnattendedInteraction unattended(
      [&kind](std::string_view line) { core::WriteActivityLog(kind.ActivityLog, line); });
  // Declared after unattended, so it is destroyed first and does not outlast the object it refers
  // to.
  const platform::ScopedInteraction scope(unattended);
  ProcessRunEnvironment env = dialog.RunEnvironment;
  env.interaction = &unattended;
  // The empty function means no progress text, as no dialog is there to show it.
  env.autoPrintReports = [&kind](const TProcessClaimsInfo& info) { AutoPrintProcessReports(kind, info, {}, false); };
  return ProcessClaimsRun(kind, env).Run(dialog.Info, interactive, includeErrorDetails);
}

bool ExecuteUB92ClaimProcessing(const std::string& lobFilter, bool interactive, bool includeErrorDetails,
                                bool showDialog, bool reprocessErrorClaims) {
  return ExecuteClaimProcessing(InstitutionalProcessing(), lobFilter, interactive, includeErrorDetails, showDialog,
                                reprocessErrorClaims);
}

bool Execute1500ClaimProcessing(const std::string& lobFilter, bool interactive, bool includeErrorDetails,
                                bool showDialog, bool reprocessErrorClaims) {
  return ExecuteClaimProcessing(ProfessionalProcessing(), lobFilter, interactive, includeErrorDetails, showDialog,
                                reprocessErrorClaims);
}

// Stores both entry points in the shared service table, so it has to run before other code calls
// them from there.
void InstallClaimProcessing() {
  core::NeighbourServices& services = core::neighbourServices();
  services.ExecuteUB92ClaimProcessing = ExecuteUB92ClaimProcessing;
  services.Execute1500ClaimProcessing = Execute1500ClaimProcessing;
}

}  // namespace claims::operations::processing::qt
