/*
 * Runs the set-up dialog of the eligibility prepare and the prepare itself. Choices in the boxes
 * go to the set-up object, whose answers are written back to the widgets; the prepare button
 * copies them into a request record and starts the run from a timer. The run works on the GUI
 * thread and is handed this window, whose status and progress methods keep events flowing, so
 * clicks arrive in the middle of it. The flags filling_, busy_, running_ and reportShowing_
 * therefore decide which handlers may act at any moment.
 */
#include "eligibility/prepare/qt/prepare_ansi270_window.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/flag_scope.h"
#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/named_controls.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_table.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/library/process_table.h"
#include "eligibility/prepare/qt/eligibility_request_report.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace eligibility::qt {
namespace {

using platform::MessageKind;

QString text(std::string_view ansi) { return platform::fromAnsi(ansi); }

QRadioButton* radio(QWidget* parent, const char* name, const char* caption) {
  return core::gui::NamedRadio(parent, name, caption);
}

// Settings that come in institutional and professional pairs are resolved here once, so the run
// sees a single set of values and need not choose between them.
EligibilityPrepareSettings readSettings(const core::Core& core, bool institutional) {
  const core::Settings& s = core.settings;
  const core::GlobalLists& g = core::globalLists();
  EligibilityPrepareSettings r;
  r.ignorePayerExtension = institutional ? s.IgnoreUB92PayerExtensionOnPrepare : s.Ignore1500PayerExtensionOnPrepare;
  r.disallowMultipleMedicarePayers =
      institutional ? s.DisallowUB92MultipleMedicarePayerPrepare : s.Disallow1500MultipleMedicarePayerPrepare;
  r.directToCms = institutional ? s.EnableUB92EligibilityDirectToCMS : s.Enable1500EligibilityDirectToCMS;
  r.restrictedLobsAndPayers =
      institutional ? s.PrepareUB92RestrictedLOBsAndPayers : s.Prepare1500RestrictedLOBsAndPayers;
  core::BuildSeparatePrepareSubmitterList(institutional, r.separatePrepareSubmitters);
  if (institutional)
    common::GetInstitutionalLobCodes(r.lobCodes);
  else
    common::GetProfessionalLobCodes(r.lobCodes, false);
  r.versionRules = institutional ? g.MasterUB92Prepare5010ControlList270 : g.Master1500Prepare5010ControlList270;
  r.separateFile = institutional ? s.Ansi5010PrepareSeparateFileInst : s.Ansi5010PrepareSeparateFileProf;
  r.separateAddenda =
      institutional ? s.Ansi5010PrepareSeparateFileAddendaInst : s.Ansi5010PrepareSeparateFileAddendaProf;
  // A ready-made support, consistency or advice text wins; the composed one is used only when the
  // global text is empty.
  r.supportSentence = g.SupportContactText.empty() ? core::ComposeSupportContactText(s) : g.SupportContactText;
  r.consistencySentence =
      g.DatabaseConsistencyText.empty() ? core::ComposeDatabaseConsistencyText() : g.DatabaseConsistencyText;
  r.exitAdvice = g.DatabaseErrorAdviceText.empty() ? core::ComposeDatabaseErrorAdviceText(s) : g.DatabaseErrorAdviceText;
  return r;
}

// Returns 0 both for a table that does not exist and for one that fails to open. In the second
// case the session's error code is cleared too, so the window can still come up and use CodeBase
// for its other tables.
DATA4 openTable(core::Core& core, const char* name, const char* tag, prepcore::PrepareTableSet& tables) {
  try {
    const std::string dir = platform::folderPath(core.folders.DataDir);
    if (!prepcore::PrepareTableExists(dir, name)) return 0;
    return prepcore::OpenPrepareTable(core.CodeBaseSession, dir, name, tag, tables).data;
  } catch (const prepcore::PrepareAbort&) {
    code4errorCode(core.CodeBaseSession, 0);
    return 0;
  }
}

}  // namespace

TfrmPrepareAnsi270::TfrmPrepareAnsi270(core::Core& core, bool institutional, QWidget* parent)
    : QDialog(parent),
      core_(core),
      kind_(EligibilityPrepareKindOf(institutional)),
      settings_(readSettings(core, institutional)) {
  setObjectName(QStringLiteral("TfrmPrepareAnsi270"));
  setWindowTitle(institutional ? QStringLiteral("Institutional Eligibility/Benefit Request Prepare")
                               : QStringLiteral("Professional Eligibility/Benefit Request Prepare"));
  setModal(true);
  setProperty("HelpContext", 6);

  const bool force = institutional ? core.settings.ForceUB92SingleLobPrepares : core.settings.Force1500SingleLobPrepares;
  const DATA4 payer = openTable(core, "PAYER", "BY_LOBID", tables_);
  const DATA4 submit = openTable(core, "SUBMIT", "BY_TYLOBPY", tables_);
  // Either handle may be 0: without the payer table the payer box holds only its all-payers entry,
  // and without the submitter table no defaults are found and Activate() disables the prepare.
  setup_ = std::make_unique<Ansi270PrepareSetup>(kind_, force, settings_.lobCodes, core.CodeBaseSession, payer, submit);

  auto* layout = new QVBoxLayout(this);
  auto* matching = new QGroupBox(QStringLiteral(" Include Eligibility/Benefit Requests Matching "), this);
  auto* matchingLayout = new QHBoxLayout(matching);
  matchingLayout->addWidget(new QLabel(QStringLiteral("LOB:"), matching));
  cbLOB_ = new QComboBox(matching);
  cbLOB_->setObjectName(QStringLiteral("cbLOB"));
  matchingLayout->addWidget(cbLOB_);
  matchingLayout->addWidget(new QLabel(QStringLiteral("Payer:"), matching));
  cbPayer_ = new QComboBox(matching);
  cbPayer_->setObjectName(QStringLiteral("cbPayer"));
  cbPayer_->setMinimumContentsLength(30);
  // The filter lets this window see key presses before the box does, for the type-ahead in
  // eventFilter().
  cbPayer_->installEventFilter(this);
  matchingLayout->addWidget(cbPayer_, 1);
  layout->addWidget(matching);

  auto* choices = new QHBoxLayout;
  auto* status = new QGroupBox(QStringLiteral(" Submission Status "), this);
  auto* statusLayout = new QVBoxLayout(status);
  rbProduction_ = radio(status, "rbProduction", "Production");
  rbTest_ = radio(status, "rbTest", "Test");
  // Production and "No" are the starting choices, and they stand whenever no submitter row
  // matches.
  rbProduction_->setChecked(true);
  statusLayout->addWidget(rbProduction_);
  statusLayout->addWidget(rbTest_);
  auto* errors = new QGroupBox(QStringLiteral(" Include Error Requests? "), this);
  auto* errorsLayout = new QVBoxLayout(errors);
  rbErrorsYes_ = radio(errors, "rbErrorsYes", "Yes  (non-fatal errors)");
  rbErrorsNo_ = radio(errors, "rbErrorsNo", "No  (clean only)");
  rbErrorsNo_->setChecked(true);
  errorsLayout->addWidget(rbErrorsYes_);
  errorsLayout->addWidget(rbErrorsNo_);
  choices->addWidget(status);
  choices->addWidget(errors);
  layout->addLayout(choices);

  lblProgress_ = new QLabel(QStringLiteral("Eligibility/Benefit Request File Prepare Progress"), this);
  lblProgress_->setObjectName(QStringLiteral("lblProgress"));
  ProgressBar_ = new QProgressBar(this);
  ProgressBar_->setObjectName(QStringLiteral("ProgressBar"));
  // A QProgressBar whose range is 0 to 0 shows a busy animation, so an idle bar needs a maximum of
  // at least 1.
  ProgressBar_->setRange(0, 1);
  ProgressBar_->setValue(0);
  layout->addWidget(lblProgress_);
  layout->addWidget(ProgressBar_);

  auto* buttons = new QHBoxLayout;
  BtnPrepare_ = core::gui::NamedButton(this, "BtnPrepare", "&Prepare Eligibility Request");
  BtnCancel_ = core::gui::NamedButton(this, "BtnCancel", "&Cancel");
  BtnViewResults_ = core::gui::NamedButton(this, "BtnViewResults", "&View Results");
  BtnViewErrors_ = core::gui::NamedButton(this, "BtnViewErrors", "View &Errors");
  for (QPushButton* b : {BtnPrepare_, BtnViewResults_, BtnViewErrors_, BtnCancel_}) {
    // In a dialog, Qt makes push buttons auto-default, so Enter could press one by accident; this
    // turns that off.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  BtnViewResults_->hide();
  BtnViewErrors_->hide();
  layout->addLayout(buttons);

  filling_ = true;
  for (const std::string& lob : setup_->LobEntries()) cbLOB_->addItem(text(lob));
  cbLOB_->setCurrentIndex(setup_->LobIndex());
  filling_ = false;
  fillPayerBox();

  // The boxes are connected only after their first filling, so building the window does not count
  // as a choice by the user.
  connect(cbLOB_, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int i) { lobChanged(i); }));
  connect(cbPayer_, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int i) { payerChanged(i); }));
  connect(BtnPrepare_, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrepareClick(); }));
  connect(BtnCancel_, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  connect(BtnViewResults_, &QPushButton::clicked, this, platform::guardedAction([this] { showReport(false); }));
  connect(BtnViewErrors_, &QPushButton::clicked, this, platform::guardedAction([this] { showReport(true); }));
}

TfrmPrepareAnsi270::~TfrmPrepareAnsi270() = default;

void TfrmPrepareAnsi270::fillPayerBox() {
  // Clearing and refilling the box emits index changes. With filling_ set, payerChanged() ignores
  // them; otherwise it would pass passing indexes back to the set-up object and overwrite its
  // choice.
  const common::FlagScope filling(filling_);
  cbPayer_->clear();
  for (const std::string& p : setup_->PayerEntries()) cbPayer_->addItem(text(p));
  cbPayer_->setCurrentIndex(setup_->PayerIndex());
  cbPayer_->setEnabled(setup_->PayerEnabled());
}

void TfrmPrepareAnsi270::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::guarded([this] { Activate(); });
}

void TfrmPrepareAnsi270::Activate() {
  // A dialog can be shown more than once, for example after being minimised; the defaults and the
  // warning belong to the first time only.
  if (activated_) return;
  activated_ = true;
  if (fileName_.empty())
    fileName_ = kind_.institutional ? core_.settings.DefaultUB92EligibilityRequestFile
                                    : core_.settings.Default1500EligibilityRequestFile;
  // With both parts empty the lookup tries a single key, the general submitter, so found tells
  // whether that row exists. Specific rows alone are not enough to enable the prepare.
  const SubmitterDefaults defaults = setup_->LookupSubmitter("", "");
  applySubmitterDefaults();
  if (!defaults.found) {
    BtnPrepare_->setEnabled(false);
    Show("The Submitter file is missing or empty ... the eligibility/benefit request file prepare operation cannot "
         "proceed. You must set up a default Submitter before performing eligibility/benefit requests.",
         MessageKind::error);
  }
}

void TfrmPrepareAnsi270::applySubmitterDefaults() {
  const SubmitterDefaults d = setup_->LookupSubmitter(setup_->SelectedLob(), setup_->SelectedPayer());
  // No matching row at all leaves the radio buttons as they are, including anything the user set
  // by hand.
  if (!d.anyRow) return;
  (d.production ? rbProduction_ : rbTest_)->setChecked(true);
  (d.includeErrors ? rbErrorsYes_ : rbErrorsNo_)->setChecked(true);
}

void TfrmPrepareAnsi270::lobChanged(int index) {
  if (filling_) return;
  // Order matters: the new LOB rebuilds the payer list and resets the payer, the box then shows
  // that list, and the defaults are looked up last for the new LOB with all payers.
  setup_->SelectLob(index);
  fillPayerBox();
  applySubmitterDefaults();
}

void TfrmPrepareAnsi270::payerChanged(int index) {
  if (filling_) return;
  // Also reached from the type-ahead, whose setCurrentIndex() emits the change; the index is then
  // already the set-up object's own, and only the submitter defaults are new.
  setup_->SelectPayer(index);
  applySubmitterDefaults();
}

bool TfrmPrepareAnsi270::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbPayer_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    char c = 0;
    // Only ASCII letters, digits and backspace reach the type-ahead. Other keys, such as the
    // arrows, leave c at 0 and go on to the box as usual.
    if (key->key() == Qt::Key_Backspace)
      c = '\b';
    else if (t.size() == 1 && t[0].isLetterOrNumber() && t[0].unicode() < 128)
      c = static_cast<char>(t[0].unicode());
    if (c != 0) {
      platform::guarded([&] {
        setup_->TypePayerKey(c);
        cbPayer_->setCurrentIndex(setup_->PayerIndex());
      });
      // Returning true consumes the key, so the combo box's own keyboard search does not move the
      // selection a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmPrepareAnsi270::BtnPrepareClick() {
  // Stops a second click from starting over while the confirmation is open or a run is under way.
  if (busy_ || running_) return;
  const common::FlagScope busy(busy_);
  const bool force =
      kind_.institutional ? core_.settings.ForceUB92SingleLobPrepares : core_.settings.Force1500SingleLobPrepares;
  // Nothing is chosen only when a single LOB is forced and the user has not picked one; otherwise
  // the list opens on its all-LOBs entry.
  if (!setup_->LobChosen() && force) {
    Show("You must select the desired LOB or cancel the eligibility/benefit request operation.", MessageKind::error);
    return;
  }
  const std::string question =
      std::string("Ready to prepare the ") + kind_.word + " eligibility/benefit request file?";
  Log(question);
  if (platform::currentInteraction().confirm(question, MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return;
  // The record starts afresh, so no counts or other results of an earlier run are left in it.
  request_ = TEligibilityPrepareRequest{};
  const core::Folders& f = core_.folders;
  request_.Head.Head.DataDir.Set(f.DataDir);
  request_.Head.Head.ProgramDir.Set(core_.programFolder());
  request_.Head.Head.ServerDir.Set(f.ServerDir);
  request_.Head.Head.InstallDir.Set(f.InstallDir);
  request_.Head.Head.CodeBaseHandle = static_cast<std::int32_t>(core_.CodeBaseSession);
  request_.Head.CenturyDatePivotYear = static_cast<std::int32_t>(core_.settings.CenturyDatePivotYear);
  request_.Head.UserID.Set(core_.SessionUserID);
  // The version is cut to its first 20 characters before it goes into the record.
  request_.Head.ProductVersion.Set(core_.settings.ProductVersion.substr(0, 20));
  request_.Institutional = kind_.institutional ? 1 : 0;
  request_.RequestFileName.Set(fileName_);
  request_.TestSubmission = rbTest_->isChecked() ? 1 : 0;
  request_.IncludeErrors = rbErrorsYes_->isChecked() ? 1 : 0;
  // An empty LOB or payer here stands for all of them.
  request_.Lob.Set(setup_->SelectedLob());
  request_.PayerID.Set(setup_->SelectedPayer());
  // The short delay lets this handler return first, which clears busy_ and gives the window time
  // to repaint before the long run takes over the thread.
  QTimer::singleShot(100, this, platform::guardedAction([this] { StartTimerTimer(); }));
}

void TfrmPrepareAnsi270::StartTimerTimer() {
  // A start that falls due while a run is pumping events ends here and does not nest a second run
  // inside the first.
  if (running_) return;
  running_ = true;
  BtnPrepare_->setEnabled(false);
  bool complete = false;
  {
    const std::uint8_t slot = kind_.institutional ? core::kSharedBCElgRq : core::kSharedBSElgRq;
    // This object lives for the whole block, so the shared table stays in use throughout the run
    // and is given up before the buttons change.
    const core::SharedTableUse use(slot);
    dbaccess::TCBTable* table = core::SharedTable(slot);
    if (table == nullptr || table->DataHandle() == 0) {
      Show(std::string("Unable to open the ") + kind_.requestTable + " table. " + settings_.supportSentence,
           MessageKind::error);
    } else {
      EligibilityPrepareFolders folders{platform::folderPath(core_.folders.DataDir),
                                        platform::folderPath(core_.folders.ServerDir),
                                        platform::folderPath(core_.folders.InstallDir), core_.programFolder()};
      // The run is kept in a member, not a local, so that BtnCancelClick() can reach it while
      // RunEligibilityRequestPrepare() is still on the stack.
      run_ = std::make_unique<EligibilityPrepareRun>(kind_, settings_, *this, core_.CodeBaseSession,
                                                     table->DataHandle(), folders);
      complete = run_->RunEligibilityRequestPrepare(request_);
    }
  }
  running_ = false;
  BtnCancel_->setText(QStringLiteral("&Close"));
  // Needed because ArmLibraryCancel() may have disabled the button during the run, and it is now
  // the way to close the window.
  BtnCancel_->setEnabled(true);
  // Each report is offered only after a complete run with rows to show: 12 written and 0 skipped
  // shows the results button and hides the errors button.
  BtnViewResults_->setVisible(complete && request_.WrittenCount > 0);
  BtnViewErrors_->setVisible(complete && request_.SkippedCount > 0);
  // With neither report to offer, the prepare button stays in view, but still disabled from the
  // start of the run.
  BtnPrepare_->setVisible(!BtnViewResults_->isVisible() && !BtnViewErrors_->isVisible());
  // setResult() stores the outcome without closing the dialog, so the user can open the reports
  // first; BtnCancelClick() reads it when the window closes.
  setResult(complete ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmPrepareAnsi270::BtnCancelClick() {
  // During a run the button only asks the run to stop. The window remains, and StartTimerTimer()
  // finishes normally once the run returns.
  if (running_) {
    if (run_) run_->Cancel();
    return;
  }
  if (reportShowing_) return;
  // Closing after a complete run still reports Accepted, although the button used is the cancel
  // button under another caption.
  done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

// Qt calls this for Escape, and QDialog::closeEvent() calls it for the title bar's close box, so
// both follow the same rules as the button. Escape in the middle of a run therefore asks it to
// stop.
void TfrmPrepareAnsi270::reject() {
  platform::guarded([this] { BtnCancelClick(); });
}

void TfrmPrepareAnsi270::closeEvent(QCloseEvent* event) {
  // The close box is ignored outright during a run or a report, since code using this window is
  // still on the stack then.
  if (running_ || reportShowing_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPrepareAnsi270::showReport(bool errors) {
  if (busy_ || reportShowing_) return;
  const common::FlagScope busy(busy_);
  // The preview runs its own event loop, so the flag stays set until it closes; meanwhile this
  // window can neither close nor open a second report.
  const common::FlagScope showing(reportShowing_);
  EligibilityReportSetup setup;
  setup.institutional = kind_.institutional;
  setup.errors = errors;
  setup.alias = kind_.processTable;
  setup.tag = kEligibilityProcessTag;
  setup.filter = errors ? ".NOT.REQUESTED" : "REQUESTED";
  // The date comes from the record of the last run, so the report shows when the requests were
  // prepared, not when it is viewed.
  setup.runDate = request_.Head.RunDateTime;
  ShowEligibilityRequestReport(setup);
}

void TfrmPrepareAnsi270::Log(std::string_view line) {
  core::WriteActivityLog(core_, kind_.activityLog, line);
}

void TfrmPrepareAnsi270::Show(std::string_view message, platform::MessageKind kind) {
  // Logged before the message box opens, so the line is on record while the box still waits for an
  // answer.
  Log(message);
  platform::currentInteraction().message(message, kind);
}

bool TfrmPrepareAnsi270::AskYesNo(std::string_view question) {
  Log(question);
  // "No" is the default button, and whatever is not an explicit yes counts as no.
  return platform::currentInteraction().confirm(question, MessageKind::warning, platform::kYesNo,
                                                platform::Button::no) == platform::ModalResult::yes;
}

void TfrmPrepareAnsi270::Status(std::string_view line) {
  lblProgress_->setText(text(common::Trim(line)));
  // Pumping events repaints the label and also delivers a waiting click on Cancel, which is how a
  // run can be stopped from here.
  QApplication::processEvents();
}

void TfrmPrepareAnsi270::Progress(const TEligibilityPrepareStatus& status) {
  // The maximum is kept at 1 or more to avoid the busy animation, and the value is capped to it.
  // With 10 rows, 4 written and 3 skipped, the bar stands at 7 of 10; with 0 rows it stands at 0
  // of 1.
  ProgressBar_->setMaximum(std::max<int>(1, status.TotalRows));
  ProgressBar_->setValue(std::min<int>(status.WrittenCount + status.SkippedCount, ProgressBar_->maximum()));
}

void TfrmPrepareAnsi270::Breathe() { QApplication::processEvents(); }

// Only the change from armed to disarmed disables the button; disarming when nothing was armed
// leaves it alone.
void TfrmPrepareAnsi270::ArmLibraryCancel(bool armed) {
  // After the library's call there is nothing left to cancel.
  if (libraryArmed_ && !armed) BtnCancel_->setEnabled(false);
  libraryArmed_ = armed;
}

void TfrmPrepareAnsi270::MarkDatabaseError() { core_.DatabaseErrorOccurred = true; }

// Blocks until the window closes. The dialog's result is not passed on, so the caller learns
// nothing about the outcome from this call.
void RunAnsi270PrepareWindow(bool institutional) {
  TfrmPrepareAnsi270 window(core::core(), institutional);
  window.exec();
}

}  // namespace eligibility::qt
