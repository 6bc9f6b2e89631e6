/*
 * Builds the toolbar window and turns its clicks, keys, timers and window events into calls to the
 * menu controller, the shell calls and the dialogs of the subsystems. Start-up goes from the
 * constructor through the first show event to FormActivate, and shut-down through closeEvent to
 * the destructor. Toolbar commands that open dialogs share one busy flag, and exceptions caught by
 * run() go to the controller. Delayed work shares a single one-shot timer and one pending action
 * number. The window is also the controller's MenuHost, so the controller calls back into it.
 */
#include "shell/mainwindow/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QThread>
#include <QToolButton>
#include <QWindow>

#include "admin/admin_services.h"
#include "admin/utilities/qt/utility_windows.h"
#include "admin/schedule/qt/program_schedule_host.h"
#include "admin/schedule/qt/scheduler_dialog.h"
#include "admin/schedule/schedule_driver.h"
#include "attachments/attachment_forms.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/professional/claim_entry_services.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/input_query_dialog.h"
#include "core/gui/lookup_menus.h"
#include "core/neighbour_services.h"
#include "core/program_command.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine_services.h"
#include "eligibility/eligibility_forms.h"
#include "platform/delphi/clock.h"
#include "platform/fileversion/file_version.h"
#include "platform/interaction/interaction.h"
#include "platform/interaction/unattended_interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "menus/qt/claim_menu_form.h"
#include "prepare/recovery/qt/prepare_recovery_dialog.h"
#include "reference/parties/hub/window/reference_hub_window.h"
#include "reference/parties/reference_services.h"
#include "shell/datacomm/datacomm_menus.h"
#include "shell/mainwindow/hint_hide_pause.h"
#include "shell/mainwindow/shell_calls.h"
#include "shell/preferences/preferences_dialog.h"

namespace shell {
namespace {

using platform::fromAnsi;
using platform::MessageKind;

platform::UserInteraction& ui() { return platform::currentInteraction(); }

void information(const std::string& text) { ui().message(text, MessageKind::information); }

// The table is in button index order and must stay in step with kMainButtons. The index is not
// checked, so it has to be from 0 to kMainButtonCount - 1.
QStyle::StandardPixmap buttonIcon(int button) {
  static constexpr std::array<QStyle::StandardPixmap, kMainButtonCount> icons{
      QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_DirOpenIcon,
      QStyle::SP_DriveNetIcon,          QStyle::SP_DialogYesButton,    QStyle::SP_BrowserReload,
      QStyle::SP_DialogApplyButton,     QStyle::SP_ComputerIcon,       QStyle::SP_MessageBoxInformation,
      QStyle::SP_MessageBoxQuestion};
  return icons[static_cast<std::size_t>(button)];
}

// Translates a Qt key into the code that ResolveShortcut expects: Key_C gives 'C', F9 and F10 have
// codes of their own, and other keys give 0.
int letterKey(const QKeyEvent& e) {
  if (e.key() == Qt::Key_F9) return kKeyF9;
  if (e.key() == Qt::Key_F10) return kKeyF10;
  if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) return 'A' + (e.key() - Qt::Key_A);
  return 0;
}

}  // namespace

// Wraps code started by Qt events, because an exception must not travel through Qt's event loop.
// The controller reports it and the caller sees false. Being noexcept, the function needs the
// inner catch as well: an exception from the report itself would otherwise end the program.
template <class Body>
bool TfrmMenu::run(Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    try {
      controller_->AppException(std::current_exception());
    } catch (...) {
      // The report itself failed; nothing is left to tell.
    }
    return false;
  }
}

// Drops a command that arrives while another is still at work, which can happen because dialogs
// and processEvents keep delivering clicks. The flag is reset without a guard object since run()
// lets no exception out.
template <class Body>
void TfrmMenu::busy(Body&& body) {
  auto& st = controller_->state;
  if (st.busy) return;
  st.busy = true;
  run(std::forward<Body>(body));
  st.busy = false;
}

bool TfrmMenu::signOn() { return calls::SignOnUser(false); }

// Tells the user about a refusal itself, so callers just return on false. It reads the current
// session, so signOn() has to come first.
bool TfrmMenu::right(int index, const char* functionName) {
  if (core::HasSessionRight(core::core(), index)) return true;
  core::ShowNotAuthorizedMessage(functionName);
  return false;
}

// The order matters: the controller comes first because the handlers and hooks use it, then the
// widgets and timers, then size and position. FormCreate comes last, when the widgets and timers
// that its calls back into MenuHost may touch exist. If it throws, the window still gets built and
// startupFailed records the failure.
TfrmMenu::TfrmMenu(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMenu"));
  auto& s = core::settings();
  controller_ = std::make_unique<MenuController>(core::core(), ui(), static_cast<MenuHost&>(*this));
  admin::utilities::qt::InstallUtilityWindows();
  // The Preferences dialog edits the layouts this window loads and saves.
  SetPreferencesClaimFieldLists([this](bool institutional) -> auto& {
    // Returns a reference, hence the auto& of the lambda, so the dialog works on the controller's
    // own lists and not on a copy.
    return controller_->ClaimFieldLists(institutional);
  });
  // Exceptions of every window's slots come to the application handler.
  previousExceptionHandler_ = platform::setApplicationExceptionHandler(
      [this](std::exception_ptr error) { controller_->AppException(error); });

  // 1. Caption, status bar, the About item.
  setWindowTitle(fromAnsi(s.ProductName + " Claims Processing System"));
  // Both builders must run before the lines below, which use AboutItem, SpeedPanel and the
  // buttons.
  buildToolbar();
  buildMenus();
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("stbMain"));
  setStatusBar(bar);
  bar->showMessage(fromAnsi(s.Copyright));
  AboutItem->setText(fromAnsi("&About " + s.ProductName));

  SystemTimer = new QTimer(this);
  SystemTimer->setObjectName(QStringLiteral("SystemTimer"));
  // Sets a 15 second interval without starting the timer; that is left to SetSystemTimer.
  SystemTimer->setInterval(15000);
  connect(SystemTimer, &QTimer::timeout, this, [this] { run([this] { SystemTimerTimer(); }); });
  admin::qt::ScheduleWindowHooks hooks;
  // Once the window is closing, a request to switch the timer on is ignored, so no scheduled work
  // starts during shut-down. Switching it off still works.
  hooks.setSystemTimer = [this](bool on) {
    if (!on || !closing_) SetSystemTimer(on);
  };
  // False after a failed start, in a maintenance run that ends the program, and when the program
  // was started for a utility.
  hooks.normalOperation = [this] {
    const auto& st = controller_->state;
    return !st.startupFailed && !st.endAfterMaintenance && !controller_->UtilityStart();
  };
  hooks.maintainMode = [] { return core::core().modes.MaintainMode; };
  hooks.setStatusText = [bar](const std::string& text) { bar->showMessage(fromAnsi(text)); };
  hooks.reportRunException = [this](std::exception_ptr error) {
    // A scheduled run may fail with nobody at the screen, so the report goes through an unattended
    // interaction instead of a box that waits for an answer.
    platform::UnattendedInteraction quiet;
    controller_->ReportException(std::move(error), quiet);
  };
  scheduleHost_ = std::make_unique<admin::qt::ProgramScheduleHost>(core::core(), std::move(hooks));
  // The driver is given the host, so the host has to be created first.
  scheduleDriver_ = std::make_unique<admin::ScheduleDriver>(admin::scheduleState(), s, *scheduleHost_);
  // Every state other than active counts as deactivation, including hidden and suspended.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    run([this, state] {
      if (state == Qt::ApplicationActive) {
        AppActivate();
      } else {
        AppDeactivate();
      }
    });
  });
  OneShotTimer = new QTimer(this);
  OneShotTimer->setObjectName(QStringLiteral("OneShotTimer"));
  OneShotTimer->setSingleShot(true);
  OneShotTimer->setInterval(250);
  connect(OneShotTimer, &QTimer::timeout, this, [this] { run([this] { OneShotTimerTimer(); }); });

  // 4. Help; 5. hints go to the status bar (the status tips of the buttons),
  // and tool tips stay up for the site's hint hide pause.
  calls::SetUpHelp();
  ApplyHintHidePause(s.HintHidePauseMilliseconds, this);
  // 6. The status bar follows the screen's density.
  const int dpi = screen() ? static_cast<int>(screen()->logicalDotsPerInch()) : 96;
  bar->setFixedHeight(ScaledStatusBarHeight(bar->sizeHint().height(), dpi));

  // 7. Button layout.
  layout_ = ComputeButtonLayout(s);
  for (int i = 0; i < kMainButtonCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    buttons[k]->setVisible(layout_.visible[k]);
    buttons[k]->setGeometry(layout_.left[k], 2, kButtonSize, kButtonSize);
  }
  SpeedPanel->setFixedSize(layout_.clientWidth, kSpeedPanelHeight);
  // The wider of the button row and the menu bar wins, so a site with few visible buttons still
  // shows the whole menu.
  setFixedWidth(std::max(layout_.clientWidth, menuBar()->sizeHint().width()));
  // The size has to be settled before the window is placed, because the position is worked out
  // from the frame's width and height.
  adjustSize();

  // 8. Position and the web help links.
  ApplyMainFormPosition();
  calls::AddWebHelpMenuItems(Help1, [this](int action, int index) { requestPendingAction(action, index); });

  // Installed on the application, not on the window, because key events go to whichever child
  // widget has the focus.
  qApp->installEventFilter(this);
  // The rest of creation needs the databases.
  if (!run([this] { controller_->FormCreate(); })) controller_->state.startupFailed = true;
}

// Takes back what the constructor registered globally: the event filter, the field list callback
// and the exception handler all refer to this window and must not outlive it. FormDestroy goes
// through run() because an exception leaving a destructor would end the program.
TfrmMenu::~TfrmMenu() {
  qApp->removeEventFilter(this);
  SetPreferencesClaimFieldLists({});
  platform::setApplicationExceptionHandler(std::move(previousExceptionHandler_));
  run([this] { controller_->FormDestroy(); });
  core::gui::FreeEditPopupMenu();
}

void TfrmMenu::buildToolbar() {
  SpeedPanel = new QWidget(this);
  SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
  for (int i = 0; i < kMainButtonCount; ++i) {
    const auto& info = kMainButtons[static_cast<std::size_t>(i)];
    auto* b = new QToolButton(SpeedPanel);
    b->setObjectName(QString::fromLatin1(info.name));
    b->setToolTip(QString::fromLatin1(info.hint));
    // Qt shows the status tip in the status bar while the pointer is over the button; the tool tip
    // with the same text pops up beside it.
    b->setStatusTip(QString::fromLatin1(info.hint));
    b->setIcon(style()->standardIcon(buttonIcon(i)));
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    // The index is captured by value, so each button keeps its own number after the loop has
    // ended.
    connect(b, &QToolButton::clicked, this, [this, i] { ClickButton(i); });
    buttons[static_cast<std::size_t>(i)] = b;
  }
  setCentralWidget(SpeedPanel);
}

void TfrmMenu::buildMenus() {
  auto* mb = menuBar();
  // Menu handlers are wrapped in run() here, so the entries added below need no exception handling
  // of their own. The handler is copied into the connection.
  const auto action = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler](bool) { run(handler); });
    return a;
  };
  FileMenu = mb->addMenu(QStringLiteral("&File"));
  FileMenu->setObjectName(QStringLiteral("File1"));
  action(FileMenu, "Preferences1", QStringLiteral("&Preferences"), [this] { ShowPreferencesDialog(0, this); });
  FileMenu->addSeparator();
  // Uses close() so that leaving by the menu passes through closeEvent and its questions.
  FileExitItem = action(FileMenu, "FileExitItem", QStringLiteral("E&xit"), [this] { close(); });
  FileExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

  ViewMenu = mb->addMenu(QStringLiteral("&View"));
  ViewMenu->setObjectName(QStringLiteral("View1"));
  MainForm1 = ViewMenu->addMenu(QStringLiteral("&Main Form"));
  MainForm1->setObjectName(QStringLiteral("MainForm1"));
  // The place in these two lists is the value stored in MainFormPositionMethod, from 0 for the
  // upper left to 4 for the last position. Reordering them would change the meaning of saved
  // settings.
  const char* names[] = {"UpperLeft1", "UpperRight1", "LowerLeft1", "LowerRight1", "LastPosition1"};
  const char* texts[] = {"&Upper Left", "Upper &Right", "&Lower Left", "Lower Righ&t", "Last &Position"};
  for (int i = 0; i < 5; ++i) {
    QAction* a = action(MainForm1, names[i], QString::fromLatin1(texts[i]), [this, i] { setPositionMethod(i); });
    a->setCheckable(true);
    positionItems[static_cast<std::size_t>(i)] = a;
  }
  // The ticks are set afresh on each opening, because Qt toggles a checkable item on a click and
  // would otherwise leave several of them ticked.
  connect(MainForm1, &QMenu::aboutToShow, this, [this] {
    const int method = core::settings().MainFormPositionMethod;
    for (int i = 0; i < 5; ++i) positionItems[static_cast<std::size_t>(i)]->setChecked(i == method);
  });

  SecurityMenu = mb->addMenu(QStringLiteral("&Security"));
  SecurityMenu->setObjectName(QStringLiteral("Security1"));
  action(SecurityMenu, "AddUpdateUser1", QStringLiteral("&Add/Update User"), [this] {
    // Signing on comes before the check, which looks at the rights of the session's user.
    if (!signOn()) return;
    if (core::HasSessionRight(core::core(), core::kRightUpdateExistingUsers)) {
      calls::ShowUserList(this);
    } else {
      ui().beep();
      information("You are not authorized to update security!");
    }
  });
  action(SecurityMenu, "SetSecurityOptions", QStringLiteral("&Set Security Options"), [this] {
    if (calls::SignOnUser(true)) calls::ShowSecurityOptions(this);
  });
  action(SecurityMenu, "Logout1", QStringLiteral("&Logout Current User"), [] {
    auto& c = core::core();
    // Remembers the user before ClearSignOn. The test keeps a second logout from overwriting the
    // remembered name with an empty one.
    if (!c.SessionUserID.empty()) c.LastSessionUserID = c.SessionUserID;
    calls::ClearSignOn();
  });

  Help1 = mb->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  action(Help1, "HelpTopics1", QStringLiteral("&Help Topics"), [] { calls::HelpTopics(); });
  Help1->addSeparator()->setObjectName(QStringLiteral("WebHelpLinksDivider"));
  Help1->addSeparator()->setObjectName(QStringLiteral("OnlineSoftwareUpdateDivider"));
  action(Help1, "OnlineSoftwareUpdate1", QStringLiteral("Online Software &Update"), [this] {
    calls::OnlineSoftwareUpdate([this] {
      controller_->state.skipBackupPrompt = true;
      // The close is queued, so the update call that invoked this callback can return before the
      // window starts to go.
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
  });
  const auto request = [this](int a, int index) { requestPendingAction(a, index); };
  action(Help1, "MedicareNSVInformation1", QStringLiteral("Medicare &NSV Information"),
         [request] { calls::MedicareNSVInformation(request); });
  action(Help1, "HIPAACertificationInformation1", QStringLiteral("HIPAA &Certification Information"),
         [request] { calls::HIPAACertificationInformation(request); });
  action(Help1, "PrivacyPolicy1", QStringLiteral("&Privacy Policy"), [request] { calls::PrivacyPolicy(request); });
  Help1->addSeparator();
  AboutItem = action(Help1, "AboutItem", QStringLiteral("&About..."), [this] { calls::ShowAboutBox(this); });
  connect(Help1, &QMenu::aboutToShow, this, [this] { calls::UpdateHelpMenuItems(Help1); });

  // The entry carries no mnemonic and stays hidden until the shortcut handled in eventFilter
  // toggles it.
  DebugMenu = mb->addMenu(QStringLiteral("Debug"));  // Alt+D belongs to cmdComm
  DebugMenu->setObjectName(QStringLiteral("Debug1"));
  action(DebugMenu, "ClaimPreserveRestoreSpeedTest1", QStringLiteral("Claim Preserve/Restore Speed Test"), [] {});
  action(DebugMenu, "TestNetworkAnalyzerTrigger1", QStringLiteral("Test Network Analyzer Trigger"),
         [] { calls::TestNetworkAnalyzerTrigger(); });
  DebugMenu->menuAction()->setVisible(false);
}

// ---- Events ----

void TfrmMenu::showEvent(QShowEvent* event) {
  // The first showing starts the activation; once that has run, later ones, such as after
  // minimising, do nothing more.
  QMainWindow::showEvent(event);
  if (activated_) return;
  // Shown only after the splash has gone.
  while (calls::SplashVisible()) {
    // Events are processed between the waits, or the splash could never close and the loop would
    // not end.
    QThread::msleep(100);
    QApplication::processEvents();
  }
  // A zero timer lets this show event finish first; FormActivate then runs from the event loop.
  QTimer::singleShot(0, this, [this] { run([this] { FormActivate(); }); });
}

// Tests the flag again because two show events may each have queued a call before the first one
// ran. The flag is set before the controller is called, so an exception there does not lead to a
// second activation.
void TfrmMenu::FormActivate() {
  if (activated_) return;
  activated_ = true;
  controller_->FormActivate();
  // The controller may have called EndApplication during activation.
  if (endRequested_) return;
  // With this environment variable set, a picture of the window is saved to the named path half a
  // second later, when it has had time to paint.
  const QByteArray shot = qgetenv("KESTR_SCREENSHOT");
  if (!shot.isEmpty()) {
    QTimer::singleShot(500, this, [this, shot] { grab().save(QString::fromLocal8Bit(shot)); });
  }
}

// Asks the controller once whether the window may go and then lets it shut down. A close during
// shut-down, or after EndApplication, is accepted without asking again.
void TfrmMenu::closeEvent(QCloseEvent* event) {
  if (endRequested_ || closing_) {
    event->accept();
    return;
  }
  // Starts as true, so an exception in the question is reported but does not trap the user in a
  // window that cannot be closed.
  bool mayClose = true;
  run([&] { mayClose = controller_->FormCloseQuery(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  // Set before FormClose, which may process events: from here a second close is accepted at once
  // and the schedule cannot restart its timer.
  closing_ = true;
  run([this] { controller_->FormClose({x(), y()}); });
  event->accept();
}

// Finds the toolbar shortcuts among the key events of the whole application. Qt first sends a
// ShortcutOverride and then, if that is accepted, the KeyPress, so a shortcut passes through here
// twice and acts only on the second pass.
bool TfrmMenu::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys typed in dialogs and other windows are left alone.
  if (!widget || widget->window() != this) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  const bool alt = key.modifiers().testFlag(Qt::AltModifier);
  const bool ctrl = key.modifiers().testFlag(Qt::ControlModifier);
  std::array<bool, kMainButtonCount> enabled{}, visible{};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    enabled[i] = buttons[i]->isEnabled();
    // Uses isHidden() and not isVisible(), which would also be false merely because a parent is
    // not on screen.
    visible[i] = layout_.visible[i] && !buttons[i]->isHidden();
  }
  const ShortcutDecision d = ResolveShortcut(letterKey(key), alt, ctrl, enabled, visible);
  if (!d.consumed) return false;
  if (type == QEvent::ShortcutOverride) {
    event->accept();  // no menu mnemonic takes it: it comes back as a key press
    return true;
  }
  // A held key is swallowed without acting, so the command does not run again and again.
  if (key.isAutoRepeat()) return true;
  switch (d.kind) {
    case ShortcutDecision::Button: ClickButton(d.button); break;
    case ShortcutDecision::ToggleDebugMenu:
      DebugMenu->menuAction()->setVisible(!DebugMenu->menuAction()->isVisible());
      break;
    case ShortcutDecision::SuperuserAuthorization: run([this] { SuperuserAuthorization(); }); break;
    case ShortcutDecision::None: break;
  }
  return true;
}

void TfrmMenu::SystemTimerTimer() { scheduleDriver_->SystemTimerTimer(); }

// The schedule warning stays on top only while the program is active, so it does not cover other
// programs' windows.
void TfrmMenu::AppActivate() { admin::qt::SetScheduleWarningTopmost(core::settings().ProductName, true); }
void TfrmMenu::AppDeactivate() { admin::qt::SetScheduleWarningTopmost(core::settings().ProductName, false); }

// Serves a second start of the program, which asks the running copy to show itself. A minimised
// window is restored first, since raising it would leave it minimised.
void TfrmMenu::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---- Position ----

void TfrmMenu::ApplyMainFormPosition() {
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!sc) return;
  // The available area leaves out panels and task bars, so the window is not placed beneath them.
  const QRect wa = sc->availableGeometry();
  const auto& s = core::settings();
  const QRect frame = frameGeometry();
  const ScreenPoint p =
      MainFormPosition(s.MainFormPositionMethod, {s.MainFormPositionLeft, s.MainFormPositionTop}, frame.width(),
                       frame.height(), {wa.left(), wa.top(), wa.width(), wa.height()});
  move(p.left, p.top);
}

void TfrmMenu::setPositionMethod(int method) {
  auto& s = core::settings();
  s.MainFormPositionMethod = method;
  // Method 4 is the last position: with the window at 120, 80 it stores Left = 120 and Top = 80
  // before the position is applied. The corner methods leave the stored point untouched.
  if (method == 4) {
    s.MainFormPositionLeft = x();
    s.MainFormPositionTop = y();
  }
  ApplyMainFormPosition();
}

void TfrmMenu::SuperuserAuthorization() {
  // Either flag is enough, so somebody who already has the right is not asked for the password.
  if (core::core().IsSuperUser || core::settings().IsSuperUser) return;
  std::string typed;
  if (core::InputQueryDialog(QStringLiteral("Superuser Authorization"), QStringLiteral("Enter superuser password:"),
                             typed, core::kInputQueryPassword)) {
    calls::AuthorizeSuperuser(typed);  // a wrong password is ignored without a word
  }
}

// ---- Toolbar commands ----

void TfrmMenu::ClickButton(int button) {
  // Clicks and keyboard shortcuts meet here, so both run the same checks. An unknown index does
  // nothing.
  switch (button) {
    case kButtonClaimUB92: return cmdClaimUB92Click();
    case kButtonClaim1500: return cmdClaim1500Click();
    case kButtonFiles: return cmdFilesClick();
    case kButtonComm: return cmdCommClick();
    case kButtonBravellPortal: return cmdBravellPortalClick();
    case kButtonSchedule: return cmdScheduleClick();
    case kButtonAnsi835: return cmdAnsi835Click();
    case kButtonUtility: return cmdUtilityClick();
    case kButtonEmail: return cmdEmailClick();
    case kButtonWebLink: return cmdWebLnkClick();
    default: return;
  }
}

void TfrmMenu::cmdClaimUB92Click() {
  busy([this] {
    // The tests run from left to right: without a sign-on the right is not examined, and no second
    // message appears.
    if (!signOn() || !right(core::kRightViewInstitutionalClaims, "View Claims")) return;
    // Read once, so a setting changed while the menu is open cannot split the Enter and Exit
    // entries.
    const bool debug = core::settings().EnableDatabaseDebugMode;
    if (debug) core::WriteActivityLog(core::kInstitutionalActivityLog, "TfrmMenu.cmdClaimUB92Click: Enter");
    if (core::CheckRequiredSubmitterInfo(true)) {
      claims::professional::ClaimEntry::FreeClaim();
      claims::operations::menus::qt::ShowClaimMenu(true, [] { return calls::SignOnUser(false); });
    }
    if (debug) core::WriteActivityLog(core::kInstitutionalActivityLog, "TfrmMenu.cmdClaimUB92Click: Exit");
  });
}

void TfrmMenu::cmdClaim1500Click() {
  busy([this] {
    if (!signOn() || !right(core::kRightViewProfessionalClaims, "View Claims")) return;
    if (!core::CheckRequiredSubmitterInfo(false)) return;
    // The counterpart of the institutional command: it frees that claim and the two attachment
    // forms before the professional menu opens.
    claims::institutional::ClaimEntry::FreeClaim();
    attachments::FreePlanOfCareForm();
    attachments::FreeMedicalAttachmentForm();
    claims::operations::menus::qt::ShowClaimMenu(false, [] { return calls::SignOnUser(false); });
  });
}

void TfrmMenu::cmdFilesClick() {
  busy([this] {
    if (!signOn() || !right(core::kRightViewReferenceFiles, "Reference Files")) return;
    // Set before the hub opens, so that it signs users on in the same way as this window.
    reference::parties::hub::referenceHubServices().SignOn = [] { return calls::SignOnUser(false); };
    reference::parties::MaintainReferenceFiles();
  });
}

void TfrmMenu::cmdCommClick() {
  busy([this] {
    // Comes before the sign-on, so nobody is asked for a password for a function the installation
    // lacks.
    if (!core::settings().DataCommSlotsAvailable) {
      information("The Data Communications Functions are not available on this installation.");
      return;
    }
    if (!signOn() || !right(core::kRightAccessDataCommunications, "Data Communication")) return;
    ShowDataCommMenu(this);
  });
}

void TfrmMenu::cmdBravellPortalClick() {
  busy([this] {
    if (!signOn()) return;
    const auto& c = core::core();
    // The address includes the session user's e-mail, which is why the sign-on comes first.
    if (!calls::OpenDocument(PortalAddress(c.settings.BravellPortalURL, c.SessionUserEmail))) {
      ui().message("Unable to open the myBRAVELL web portal. You must have a functional Internet connection to access "
                   "this service.",
                   MessageKind::error);
    }
  });
}

void TfrmMenu::cmdScheduleClick() {
  busy([this] {
    if (!signOn()) return;
    if (core::settings().DisableClaimActivityScheduler) {
      ui().beep();
      ui().message("The claim activity scheduling function is not available in this installation.",
                   MessageKind::warning);
      return;
    }
    if (!right(core::kRightScheduleClaimActivities, "Claim Activity Scheduling")) return;
    // The live schedule: Initiate arms it at once, whatever the dialog's end.
    admin::qt::ShowSchedulerDialog(admin::scheduleState(), core::core(), this);
  });
}

void TfrmMenu::cmdAnsi835Click() {
  busy([this] {
    const auto& s = core::settings();
    // One of the two permissions is enough; launchAnsi835Program and the menu are reached in
    // either case.
    if (!s.AllowAnsi835AccessUB92 && !s.AllowAnsi835Access1500) {
      information("The ANSI-835 Remittance Processors are not available on this installation.");
      return;
    }
    if (!signOn()) return;
    if (s.LaunchAnsi835ModuleFromMainToolbar) {
      launchAnsi835Program();
    } else {
      ShowAnsi835Menu(this);
    }
  });
}

// Starts the first configured program whose command can be parsed: the common one, then the
// institutional and professional ones if they are allowed. Later candidates are not tried once one
// has been parsed, even if its launch fails. When none can be parsed, nothing happens.
void TfrmMenu::launchAnsi835Program() {
  const auto& c = core::core();
  const auto& s = c.settings;
  std::vector<const std::string*> commands{&s.AnsiCommonPath};
  if (s.AllowAnsi835AccessUB92) commands.push_back(&s.AnsiUB92Path);
  if (s.AllowAnsi835Access1500) commands.push_back(&s.Ansi1500Path);
  for (const std::string* command : commands) {
    std::string program, parameters;
    int show = core::kShowNormal;
    if (!core::ParseProgramCommand(c, *command, program, parameters, show)) continue;
    auto& st = controller_->state;
    // Stops a second click from starting the program twice.
    if (st.ansi835Launched) return;
    st.ansi835Launched = true;
    requestPendingAction(6, -1);
    // requestPendingAction has just started the timer with 250 milliseconds; this restarts it with
    // 1000. The launch flag is therefore cleared by action 6 about a second later, whether or not
    // the program started.
    OneShotTimer->start(1000);
    const std::size_t slash = program.rfind('/');
    controller_->helperLauncher.start(program, parameters,
                                      slash == std::string::npos ? std::string() : program.substr(0, slash + 1), show);
    return;
  }
}

// Runs the utilities with the entry forms freed and, for two of the settings, the edit engine
// closed. The engine and the running flag are put back on both the normal and the exception path.
// A restore done there, or a start for a utility, ends the program afterwards.
void TfrmMenu::cmdUtilityClick() {
  auto& st = controller_->state;
  if (st.utilitiesRunning || st.busy) return;
  busy([this, &st] {
    if (!signOn() || !right(core::kRightAccessSystemUtilities, "System Utilities")) return;
    st.utilitiesRunning = true;
    controller_->maintenance.freeEntryForms();
    const auto& s = core::settings();
    // Decided once, so the engine is opened again exactly when it was closed, even if a utility
    // changes these settings.
    const bool reopen = s.EditDebugEnabled || s.DisableOptimizedEdits;
    if (reopen) controller_->maintenance.closeEditEngine();
    bool restored = false;
    try {
      // The hourglass until the dialog is up; the modal dialog has its own cursor.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      QApplication::processEvents();
      QApplication::restoreOverrideCursor();
      restored = admin::ShowSystemUtilities();
    } catch (...) {
      if (reopen) controller_->maintenance.openEditEngine("");
      st.utilitiesRunning = false;
      // Passed on after the clean-up so that run(), inside busy(), reports it.
      throw;
    }
    if (reopen) controller_->maintenance.openEditEngine("");
    QApplication::processEvents();
    QApplication::processEvents();
    st.utilitiesRunning = false;
    if (restored) st.restoreDone = true;
    if (controller_->UtilityStart() || st.restoreDone) {
      // The window closes without offering a backup; the close is queued so that this command can
      // finish and clear the busy flag first.
      st.skipBackupPrompt = true;
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
  });
}

void TfrmMenu::cmdEmailClick() {
  busy([] {
    const auto& s = core::settings();
    std::string submitter;
    // Both settings are needed before the submitter table is opened at all.
    if (s.IncludeProductVersionInMailBody && s.IncludeSubmitterIDsInMailBody) {
      try {
        core::SharedTableUse use(core::kSharedSubmit);
        dbaccess::TCBTable* t = core::SharedTable(core::kSharedSubmit);
        std::string ids[2];
        for (int i = 0; i < 2; ++i) {
          t->SetTag("BY_TYLOBPY");
          // The first pass looks up the key for true, the second the one for false. A submitter
          // that is not found leaves its ID empty.
          if (t->Seek(core::DefaultSubmitterKey(i == 0))) {
            std::string id = t->FieldAsString("S_ID");
            // An empty or all-blank ID is replaced by S_SUBEIN. Trailing spaces then come off, so
            // "AB12  " is sent as "AB12".
            if (id.find_first_not_of(' ') == std::string::npos) id = t->FieldAsString("S_SUBEIN");
            while (!id.empty() && id.back() == ' ') id.pop_back();
            ids[i] = id;
          }
        }
        submitter = MailSubmitterText(ids[0], ids[1]);
      } catch (...) {
        submitter.clear();  // a failed lookup leaves the body without IDs
      }
    }
    const std::string version = MailVersionText(s.ProductVersion, platform::programFileVersion(), s.ServicePackLevel);
    if (!calls::OpenDocument(MailToAddress(s.MailAddress, MailBodyText(s, submitter, version)))) {
      ui().message("Unable to open a new e-mail message to " + s.MailAddress +
                       ". No e-mail program is set up on this workstation to send it.",
                   MessageKind::error);
    }
  });
}

void TfrmMenu::cmdWebLnkClick() {
  // Lets the button finish redrawing before the desktop is asked to open the address. No sign-on
  // is needed for this command.
  QApplication::processEvents();
  if (!calls::OpenDocument(core::settings().WebSupportLinkURL)) {
    ui().message("Unable to launch the specified web site. You must have a functional Internet connection to access "
                 "these web-based resources.",
                 MessageKind::error);
  }
}

// ---- One-shot timer ----

void TfrmMenu::requestPendingAction(int action, int webLinkIndex) {
  // There is room for one pending action: a new request replaces one that has not run yet and
  // starts the wait again. A negative index leaves the stored link alone, so (1, 3) opens link 3
  // after 250 milliseconds, while (5, -1) only sets the action.
  auto& st = controller_->state;
  st.pendingAction = static_cast<std::uint8_t>(action);
  if (webLinkIndex >= 0) st.webLinkIndex = webLinkIndex;
  OneShotTimer->start(250);
}

void TfrmMenu::OneShotTimerTimer() {
  OneShotTimer->stop();
  auto& st = controller_->state;
  // The numbers are shared with those who call requestPendingAction. StartOneShotTimer leaves the
  // number as it is, so the action already stored in the state decides what runs.
  switch (st.pendingAction) {
    case 0:
      controller_->RunCommandLineUtility();
      // A start for a utility has no further use for the window, so it closes when the work is
      // done.
      close();
      break;
    case 1: calls::OpenWebHelpLink(st.webLinkIndex); break;
    case 2:
    case 3:
    case 4:
    case 5: calls::OpenInformationLink(st.pendingAction); break;
    // Opens the way for the next launch of the remittance program.
    case 6: st.ansi835Launched = false; break;
    default: break;
  }
}

// ---- MenuHost ----

void TfrmMenu::ShowSplashStatus(const std::string& text) { calls::ShowSplashStatus(text); }
void TfrmMenu::RestoreSplashFooter() { calls::RestoreSplashFooter(); }
bool TfrmMenu::LoadAttachmentTriggers() { return calls::LoadAttachmentTriggers(); }
void TfrmMenu::FreeAttachmentTriggers() { calls::FreeAttachmentTriggers(); }
bool TfrmMenu::LoadNocCodes() { return calls::LoadNocCodes(); }
void TfrmMenu::FreeNocCodes() { calls::FreeNocCodes(); }
bool TfrmMenu::RunStartupHousekeeping() { return calls::RunStartupHousekeeping(); }
void TfrmMenu::ShowEditDebugNotice() { calls::ShowEditDebugNotice(); }
void TfrmMenu::CheckClaimArchivingAdvice() { calls::CheckClaimArchivingAdvice(); }
void TfrmMenu::ShowProgramReminder() {
  // A true result leads to information link 5, opened by the timer after the reminder has
  // returned.
  if (calls::ShowProgramReminder(this)) requestPendingAction(5, -1);
}
void TfrmMenu::ClearSignOn() { calls::ClearSignOn(); }
bool TfrmMenu::SignOnUser(const std::string& defaultUserID) { return calls::SignOnUser(false, defaultUserID); }

prepare::PrepareRecoveryChoice TfrmMenu::ShowPrepareRecoveryOptions(bool institutional,
                                                                    prepare::PrepareRecoveryMode mode,
                                                                    const std::string& userID,
                                                                    const std::string& details,
                                                                    prepare::PrepareRecoverySignOn& signOn) {
  // Both variants share the sign-on object of the caller, so a sign-on made in the dialog reaches
  // the recovery code.
  return institutional ? prepare::qt::ShowPrepareRecoveryOptions(mode, userID, details, signOn)
                       : prepare::qt::ShowPrepareRecoveryOptions1500(mode, userID, details, signOn);
}
void TfrmMenu::RemoveWebHelpMenuItems() { calls::RemoveWebHelpMenuItems(Help1); }
void TfrmMenu::CloseHelp() {
  calls::CloseHelpWindows();
  // Gives the help windows the chance to handle their close events before shut-down goes on.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}
void TfrmMenu::EndApplication() {
  // Set before the exit, so that closeEvent accepts at once and FormActivate does not carry on.
  endRequested_ = true;
  QCoreApplication::exit(0);
}
void TfrmMenu::StartOneShotTimer(int milliseconds) { OneShotTimer->start(milliseconds); }
void TfrmMenu::SetSystemTimer(bool on) {
  if (on) {
    // Starting a timer that is already running begins its 15 seconds again.
    SystemTimer->start();
  } else {
    SystemTimer->stop();
  }
}

}  // namespace shell
