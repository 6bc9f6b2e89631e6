/*
 * Runs the claim archive of one claim list window, from choosing and opening it, through viewing
 * and acting on its claims, to closing it. Opening checks the folder, then opens the archive's
 * header in the shared engine session under its own alias, so that it can stay open beside the
 * current header. The view flag only selects which header the window lists; actions on archived
 * claims need a table switch for as long as they run. Closing undoes these layers in reverse:
 * switch, view, datasets, header, then the files on disk and the lock.
 */
#include "claims/operations/archives/claim_archive_session.h"

#include "claims/operations/archives/archive_names.h"
#include "claims/operations/archives/archive_table_switch.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace claims::operations::archives {

namespace {

constexpr const char* kOpenPrompt =
    "The selected claim archive is now open. Select the \"View Archived Claims\" item from this form's main "
    "\"File\" menu to view the claims in the open claim archive. Select the \"View Current Claims\" item from the "
    "main \"File\" menu to toggle back to the current claims. Click the \"Help\" button for more information on "
    "how to use the claim archiving feature.";
constexpr const char* kPackQuestion =
    "The claim archive may be packed to minimize size and improve future performance. The packing operation may "
    "take several minutes depending on archive size and network performance. Would you like to pack this claim "
    "archive?";
constexpr const char* kChangedNotice =
    "Claims have been archived during this session. It is recommended that the claim databases be packed "
    "periodically to reclaim free disk space and to ensure optimum system performance. Database packing should "
    "only be performed by your system administrator.";
constexpr const char* kLockRefused =
    "Another user is currently archiving claims or performing some other activity that requires exclusive claim "
    "archive control. Please perform this archive operation at a later time.";

}  // namespace

// Drops the default start date when the archive view is entered, since it would hide older claims,
// and puts it back on return. With a default of 45000, a window from 45000 with no end becomes 0
// and later 45000 again. A start the user chose, say 44000, is kept both ways, and on return an
// open start is also kept if an end date is set.
TransmitDateWindow TransmitWindowAfterViewChange(TransmitDateWindow window, bool enteringArchiveView,
                                                 platform::delphi::TDateTime defaultStart) {
  if (enteringArchiveView) {
    if (window.from != 0 && window.from == defaultStart) window.from = 0;
  } else if (window.from == 0 && window.thru == 0 && defaultStart != 0) {
    window.from = defaultStart;
  }
  return window;
}

ClaimArchiveSession::ClaimArchiveSession(core::Core& core, platform::UserInteraction& ui,
                                         core::UserAccessControl& access, dbaccess::TCBEngine& engine,
                                         bool institutional, ClaimArchiveWindow& window)
    : core_(core),
      ui_(ui),
      access_(access),
      engine_(engine),
      institutional_(institutional),
      window_(window),
      archiveDb_(std::make_unique<dbaccess::TCBDataBase>(kArchiveDataBaseName)) {
  // The database only borrows the engine, which has to outlive this session; the destructor
  // detaches it after closing.
  archiveDb_->SetCBEngine(&engine_);
}

ClaimArchiveSession::~ClaimArchiveSession() {
  if (open_) {
    try {
      // The window may be half destroyed by now: leave it alone.
      Close(false, false);
    } catch (...) {
      // A destructor must not throw; the engine closes the files at its end.
    }
  }
  archiveDb_->SetCBEngine(nullptr);
}

bool ClaimArchiveSession::RequireExclusive() const {
  return static_cast<bool>(core_.settings.RequireExclusiveClaimArchiveAccess);
}

std::string ClaimArchiveSession::Caption() const {
  const std::string base = institutional_ ? "Institutional Claim List" : "Professional Claim List";
  return view_ ? base + " - Archive: " + name_ : base;
}

list::ClaimHeaderTable ClaimArchiveSession::CurrentHeaderTable() const {
  if (view_) return list::ClaimHeaderTable{kArchiveDataBaseName, kArchiveHeaderAlias};
  return list::ClaimHeaderTable::Live(!institutional_);
}

// Open and maintain are offered only while no archive is open, view and close only while one is.
// Maintaining also needs its own right, besides the archiving right that makes the menu visible.
ClaimArchiveMenuState ClaimArchiveSession::MenuState() const {
  ClaimArchiveMenuState m;
  const bool archiving = institutional_ ? static_cast<bool>(core_.settings.EnableUB92ClaimArchiving)
                                        : static_cast<bool>(core_.settings.Enable1500ClaimArchiving);
  const int right = institutional_ ? core::kRightArchiveInstitutionalClaims : core::kRightArchiveProfessionalClaims;
  m.visible = archiving && core_.SessionRights[right];
  m.openEnabled = !open_;
  m.viewEnabled = m.closeEnabled = open_;
  m.maintainEnabled = !open_ && core_.SessionRights[core::kRightMaintainClaimsArchives];
  m.viewCaption = view_ ? "&View Current Claims" : "&View Archived Claims";
  return m;
}

void ClaimArchiveSession::ArchiveOperation(bool openMode) {
  if (open_) return;  // one archive per window; the menu offers neither command then
  bool lockTaken = false;
  if (RequireExclusive()) {
    // A negative result means refused. The lock is taken before the dialog appears, so it covers
    // maintenance work done there as well as opening.
    if (access_.AcquireClaimArchiveLock(true) < 0) {
      ui_.message(kLockRefused, platform::MessageKind::error);
      return;
    }
    lockTaken = true;
  }
  std::string chosen;
  const bool ok =
      window_.ShowArchiveDialog(openMode, core_.SessionRights[core::kRightMaintainClaimsArchives], chosen);
  chosen = TrimArchiveName(chosen);
  // The name becomes a folder under the archive root: only a plain name may.
  if (openMode && ok && platform::isPlainFileName(chosen)) OpenArchive(chosen);
  // The lock's fate hangs on the outcome: with an archive open it is kept until Close releases it,
  // and after a cancel, a failed open or maintenance it is given back at once.
  if (open_) {
    lockHeld_ = lockTaken;
  } else if (lockTaken) {
    access_.ReleaseClaimArchiveLock();
  }
  window_.RefreshMenuState();
}

bool ClaimArchiveSession::OpenArchive(const std::string& name) {
  const std::string folder = archives::ArchiveFolder(core_.folders.DataDir, institutional_, name);
  const CODE4 code = engine_.Handle();
  const ArchiveServices services{core_, ui_, code};
  platform::BusyScope busy;
  TClaimArchiveDetails details;
  if (!OpenCheckClaimArchive(services, institutional_, folder, details)) return false;

  archiveDb_->SetDataPath(folder);
  archiveDb_->SetDesignPath(folder);
  archiveDb_->SetIndexPath(folder);
  archiveDb_->StruFile = platform::folderPath(core_.folders.ServerDir) + "Stru.txt";

  const std::string table = ArchiveTableNames(institutional_).front();
  // Opened outside archiveDb_, directly in the engine session, because the table switch needs the
  // raw handle to rename it.
  DATA4 header = d4open(code, (folder + table + ".DBF").c_str());
  INDEX4 index = header ? i4open(header, nullptr) : 0;
  if (!header || !index) {
    if (header) d4close(header);
    // Clears the error of the failed open; otherwise it would stay in the session that the current
    // claims use too.
    code4errorCode(code, 0);
    return false;
  }
  // Opened under its file name, the header would share its alias with the current one and lookups
  // by name could find the wrong claims. The switch gives it the current name only for the length
  // of an action and then restores this alias.
  d4aliasSet(header, kArchiveHeaderAlias);
  d4unlock(header);
  // The members are set only from here on, after every check has passed, so a failed open leaves
  // open_ false and no handle behind.
  header_ = header;
  headerIndex_ = index;
  name_ = name;
  folder_ = folder;
  details_ = details;
  open_ = true;
  changed_ = false;
  if (core_.settings.PresentInfoPromptOnClaimArchiveOpen) ui_.message(kOpenPrompt, platform::MessageKind::information);
  return true;
}

void ClaimArchiveSession::SetView(bool archiveView) {
  // Set first, because Caption and CurrentHeaderTable both read it. The filter is reapplied last,
  // once the table, the filter boxes and the transmit dates belong to the new view.
  view_ = archiveView;
  window_.SetCaption(Caption());
  window_.ShowClaimsOf(CurrentHeaderTable());
  window_.RebuildFilterBoxesAndColumns(view_);
  window_.SetTransmitWindow(
      TransmitWindowAfterViewChange(window_.TransmitWindow(), view_, window_.DefaultTransmitWindowStart()));
  window_.ReapplyFilterAndClearChecks();
}

void ClaimArchiveSession::ToggleView() {
  // Without an open archive the archive view cannot be entered, but a window still on it can go
  // back.
  if (!open_ && !view_) return;
  SetView(!view_);
  window_.RefreshMenuState();
}

// Returns false only when the user backs out of the pack question; the archive then stays open and
// the caller should not go on closing. With nothing open it returns true at once.
bool ClaimArchiveSession::CloseWithPackQuestion() {
  if (!open_) return true;
  bool exclusiveTaken = false;
  bool mayPack = true;
  // Packing is offered only with exclusive access. When archives require it by setting, no further
  // access is requested here; otherwise system access is tried, and if that is refused the archive
  // closes without the question.
  if (!RequireExclusive()) {
    exclusiveTaken = access_.AcquireExclusiveSystemAccess(false) >= 0;
    mayPack = exclusiveTaken;
  }
  bool pack = false;
  if (mayPack) {
    const auto answer =
        ui_.confirm(kPackQuestion, platform::MessageKind::confirmation, platform::kYesNoCancel, platform::Button::yes);
    // Anything but yes or no, such as cancel, leaves the archive open, so the access taken for
    // packing is returned first.
    if (answer != platform::ModalResult::yes && answer != platform::ModalResult::no) {
      if (exclusiveTaken) access_.ReleaseExclusiveSystemAccess();
      return false;
    }
    pack = answer == platform::ModalResult::yes;
  }
  try {
    Close(pack, true);
  } catch (...) {
    // Access taken above must be released on this path too, or it would stay held after the
    // exception.
    if (exclusiveTaken) access_.ReleaseExclusiveSystemAccess();
    throw;
  }
  if (changed_) {
    ui_.message(kChangedNotice, platform::MessageKind::information);
    // Cleared so that the notice appears once per archive; opening an archive clears it as well.
    changed_ = false;
  }
  if (exclusiveTaken) access_.ReleaseExclusiveSystemAccess();
  window_.RefreshMenuState();
  return true;
}

void ClaimArchiveSession::CloseWithoutQuestions() {
  if (open_) Close(false, true);
}

void ClaimArchiveSession::CloseHeader() {
  // The index goes before its table, and both handles are zeroed, so a second call closes nothing
  // twice.
  if (headerIndex_) i4close(headerIndex_);
  if (header_) {
    d4unlock(header_);
    d4close(header_);
  }
  header_ = 0;
  headerIndex_ = 0;
  code4errorCode(engine_.Handle(), 0);
}

// Ends the archive session; withWindow is false from the destructor, when the window must not be
// called. The order matters: the switch holds header_ and the child tables, and the window may
// still show archive records, so both let go before the files are closed. Only then are the tables
// packed and the details written, which need folder_ and so come before it is cleared.
void ClaimArchiveSession::Close(bool pack, bool withWindow) {
  SwitchBack();
  if (view_) {
    if (withWindow) SetView(false);
    view_ = false;
  }
  // Hides the progress display on every way out, also when a step below throws.
  struct ProgressScope {
    ClaimArchiveWindow& w;
    bool shown;
    ~ProgressScope() {
      if (shown) w.HideProgress();
    }
  } progress{window_, pack && withWindow};
  if (progress.shown) window_.ShowProgress("Claim Archive Progress", "Packing claim archive tables ... please wait");
  if (withWindow) window_.CloseArchiveDatasets();
  archiveDb_->CloseAll();
  CloseHeader();

  details_.ModifyDate = platform::delphi::Date();
  {
    platform::BusyScope busy;
    CloseClaimArchive(ArchiveServices{core_, ui_, engine_.Handle()}, institutional_, folder_, details_, pack);
  }
  name_.clear();
  folder_.clear();
  open_ = false;
  if (lockHeld_) {
    access_.ReleaseClaimArchiveLock();
    lockHeld_ = false;
  }
}

list::ClaimTableSwitchCalls ClaimArchiveSession::TableSwitchCalls() {
  // Both calls capture this session by pointer, so they must not be used after it is gone.
  return list::ClaimTableSwitchCalls{[this] { return SwitchToArchive(); }, [this] { SwitchBack(); }};
}

bool ClaimArchiveSession::SwitchToArchive() {
  // A second switch while one is active is refused, not nested: the inner one's return would put
  // the current tables back under the outer action.
  if (!open_ || switch_) return false;  // one action at a time
  auto tableSwitch = std::make_unique<ClaimArchiveTableSwitch>(engine_.Handle(), institutional_, folder_, header_);
  if (opener_) tableSwitch->openTable = opener_;
  if (!tableSwitch->SwitchToArchive()) return false;
  // Stored only on success. A failed switch has already put the tables back and is destroyed here,
  // leaving switch_ empty for the next try.
  switch_ = std::move(tableSwitch);
  return true;
}

void ClaimArchiveSession::SwitchBack() {
  // Doing nothing without a switch lets Close call this every time.
  if (!switch_) return;
  switch_->SwitchBack();
  switch_.reset();
}

bool ClaimArchiveSession::RunSwitchedToArchive(const std::function<void()>& action) {
  // The qualified name picks the free function; unqualified it would find this member first.
  return archives::RunSwitchedToArchive([this] { return SwitchToArchive(); }, [this] { SwitchBack(); }, action);
}

}  // namespace claims::operations::archives
