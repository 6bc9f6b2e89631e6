/*
 * Drives ClaimArchiveSession over real table files, with a fake list window in place of the screen
 * and a second access control acting as another workstation. A test opens an archive with
 * ArchiveOperation, which asks the window for a name, then may toggle the view, work on the
 * switched tables and close with CloseWithPackQuestion, whose answer is queued in ui beforehand.
 * What the session did is read from the window's recorded calls, the texts shown, the table
 * aliases and the rows left in the files. Taking the lock from the second workstation shows
 * whether the session still holds it.
 */
#include <filesystem>

#include "claims/operations/archives/claim_archive_session.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "claims/operations/archives/archive_maintenance.h"
#include "core/access_lock.h"
#include "core/archive/claim_archive.h"
#include "dbaccess/cb_table.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "platform/delphi/clock.h"

namespace claims::operations::archives {
namespace {

namespace fs = std::filesystem;
using platform::ModalResult;
using platform::delphi::EncodeDate;
using platform::delphi::TDateTime;
using testing::ArchiveTest;

constexpr const char* kPackQuestion =
    "The claim archive may be packed to minimize size and improve future performance. The packing operation may "
    "take several minutes depending on archive size and network performance. Would you like to pack this claim "
    "archive?";

// The list window as the archive commands see it: what they set, in order.
class FakeListWindow : public ClaimArchiveWindow {
 public:
  // Records the mode as text, so open mode with New allowed gives "dialog open new". The name is
  // handed over even when the answer is not OK, which lets the cancel case offer a valid archive
  // and still expect nothing to open.
  bool ShowArchiveDialog(bool openMode, bool allowNew, std::string& chosenName) override {
    calls.push_back(std::string("dialog ") + (openMode ? "open" : "maintain") + (allowNew ? " new" : ""));
    chosenName = choose;
    return answerOk;
  }
  void SetCaption(const std::string& c) override { caption = c; }
  void ShowClaimsOf(const list::ClaimHeaderTable& h) override { calls.push_back("show " + h.database + " " + h.alias); }
  void RebuildFilterBoxesAndColumns(bool archiveView) override {
    calls.push_back(archiveView ? "filters archive" : "filters current");
  }
  TransmitDateWindow TransmitWindow() const override { return window; }
  void SetTransmitWindow(const TransmitDateWindow& w) override { window = w; }
  TDateTime DefaultTransmitWindowStart() const override { return defaultStart; }
  void ReapplyFilterAndClearChecks() override { calls.push_back("refilter"); }
  void RefreshMenuState() override { ++menuRefreshes; }
  void CloseArchiveDatasets() override { calls.push_back("close datasets"); }
  void ShowProgress(const std::string& c, const std::string& t) override { calls.push_back("progress " + c + ": " + t); }
  void HideProgress() override { calls.push_back("progress hidden"); }

  std::string choose = "Year End";
  bool answerOk = true;
  std::string caption;
  TransmitDateWindow window;
  TDateTime defaultStart = 0;
  std::vector<std::string> calls;
  int menuRefreshes = 0;
};

class ArchiveSession : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    c->folders.ServerDir = server;
    c->SessionRights[core::kRightArchiveInstitutionalClaims] = true;
    c->SessionRights[core::kRightMaintainClaimsArchives] = true;
    folder = data + "archub92/Year End/";
    // Both dates lie well before the fixed clock of the pack test, so a modify date stamped there
    // can be told from the create date.
    ASSERT_TRUE(CreateClaimArchive(services(), true, folder, TClaimArchiveDetails{EncodeDate(2025, 1, 2),
                                                                                    EncodeDate(2025, 1, 2), "1.0.0.0"}));
    addClaim(true, 1, "TR", folder);
    addClaim(true, 2, "PD", folder);
    access = std::make_unique<core::UserAccessControl>(*c);
    ASSERT_TRUE(access->RegisterUserSession());
    session = std::make_unique<ClaimArchiveSession>(*c, ui, *access, engine, true, window);
  }
  void TearDown() override {
    // The session goes first: it was given the access control and releases the archive lock
    // through it while being destroyed.
    session.reset();
    access.reset();
    ArchiveTest::TearDown();
  }
  // Another workstation's access control on the same server folder.
  std::unique_ptr<core::UserAccessControl> otherWorkstation() {
    // The Core is kept in the fixture so that it outlives the returned control. Another call
    // replaces it, so drop the earlier control first, as the loop in
    // MaintainModeAndFailedOpensReleaseTheLock does.
    other = std::make_unique<core::Core>();
    other->folders = c->folders;
    auto a = std::make_unique<core::UserAccessControl>(*other);
    EXPECT_TRUE(a->RegisterUserSession());
    return a;
  }

  std::string folder;
  FakeListWindow window;
  std::unique_ptr<core::Core> other;
  std::unique_ptr<core::UserAccessControl> access;
  std::unique_ptr<ClaimArchiveSession> session;
};

TEST_F(ArchiveSession, OpenHoldsTheArchiveLockUntilClose) {
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  EXPECT_EQ(window.calls, std::vector<std::string>{"dialog open new"});
  EXPECT_EQ(session->ArchiveFolder(), folder);
  EXPECT_EQ(code4data(code(), "BXCLAIM"), session->ArchiveHeader());
  EXPECT_EQ(session->ArchiveDataBase().DataPath(), folder);
  EXPECT_EQ(session->ArchiveDataBase().StruFile, server + "Stru.txt");
  ASSERT_EQ(ui.texts().size(), 1u);
  // rfind with position 0 can match at the start only, so this pins the first sentence and leaves
  // the rest of the text free.
  EXPECT_EQ(ui.texts()[0].rfind("The selected claim archive is now open.", 0), 0u);
  const auto menu = session->MenuState();
  EXPECT_TRUE(menu.visible && menu.viewEnabled && menu.closeEnabled);
  EXPECT_FALSE(menu.openEnabled || menu.maintainEnabled);

  auto second = otherWorkstation();
  // A negative result is a refusal; 0 or more means that the lock was taken.
  EXPECT_LT(second->AcquireClaimArchiveLock(false), 0);

  ui.answerNext(ModalResult::no);
  EXPECT_TRUE(session->CloseWithPackQuestion());
  EXPECT_FALSE(session->ArchiveOpen());
  EXPECT_EQ(code4data(code(), "BXCLAIM"), 0u);
  EXPECT_GE(second->AcquireClaimArchiveLock(false), 0);
  second->ReleaseClaimArchiveLock();
}

TEST_F(ArchiveSession, TheWindowGoingAwayClosesTheArchiveWithoutIt) {
  session->ArchiveOperation(true);
  session->ToggleView();
  ASSERT_TRUE(session->ArchiveView());
  // Emptied here so that a call made during destruction stands out. The window may already be gone
  // by then, so the destructor must not use it.
  window.calls.clear();
  session.reset();
  EXPECT_EQ(window.calls, std::vector<std::string>{});
  EXPECT_EQ(code4data(code(), "BXCLAIM"), 0u);
  auto second = otherWorkstation();
  EXPECT_GE(second->AcquireClaimArchiveLock(false), 0);
}

// The list's actions take the switch through ClaimTableSwitchScope.
TEST_F(ArchiveSession, TheActionsSwitchThroughTheSession) {
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  const DATA4 header = session->ArchiveHeader();
  const list::ClaimTableSwitchCalls calls = session->TableSwitchCalls();  // the scope keeps a reference
  {
    list::ClaimTableSwitchScope scope(calls, true);
    ASSERT_TRUE(scope.ok());
    EXPECT_EQ(code4data(code(), "BCCLAIM"), header);
    EXPECT_FALSE(session->SwitchToArchive());  // one action at a time
  }
  EXPECT_EQ(code4data(code(), "BXCLAIM"), header);

  // From here on no child table opens, so the next scope fails and the header must keep its list
  // alias.
  session->SetChildTableOpener([](CODE4, const std::string&) -> DATA4 { return 0; });
  {
    list::ClaimTableSwitchScope scope(calls, true);
    EXPECT_FALSE(scope.ok());
    EXPECT_EQ(code4data(code(), "BXCLAIM"), header);
    // No current header is open in this test, so the usual name must be free again after the
    // failed switch.
    EXPECT_EQ(code4data(code(), "BCCLAIM"), 0u);
  }
  bool ran = false;
  EXPECT_FALSE(session->RunSwitchedToArchive([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(code4data(code(), "BXCLAIM"), header);
}

TEST_F(ArchiveSession, ALockHeldElsewhereOpensNothing) {
  auto second = otherWorkstation();
  ASSERT_GE(second->AcquireClaimArchiveLock(false), 0);
  session->ArchiveOperation(true);
  EXPECT_FALSE(session->ArchiveOpen());
  // No dialog call was recorded: the lock is tried before the user is asked for a name.
  EXPECT_EQ(window.calls, std::vector<std::string>{});
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "Another user is currently archiving claims or performing some other activity that "
                            "requires exclusive claim archive control. Please perform this archive operation at a "
                            "later time."});
}

TEST_F(ArchiveSession, MaintainModeAndFailedOpensReleaseTheLock) {
  // Each case ends without an open archive, so the lock must be free again. The last name,
  // "../archub92/Year End", leads back to the existing archive's folder, so it has to be refused
  // for leaving the root and not for a missing folder.
  struct Case {
    const char* what;
    bool openMode;
    std::string choose;
    bool ok;
  } cases[] = {
      {"maintain", false, "Year End", true},
      {"cancel", true, "Year End", false},
      {"blank", true, "  ", true},
      {"missing folder", true, "Nowhere", true},
      {"outside the root", true, "../archub92/Year End", true},
  };
  for (const Case& k : cases) {
    window.choose = k.choose;
    window.answerOk = k.ok;
    session->ArchiveOperation(k.openMode);
    EXPECT_FALSE(session->ArchiveOpen()) << k.what;
    auto second = otherWorkstation();
    EXPECT_GE(second->AcquireClaimArchiveLock(false), 0) << k.what;
  }
}

TEST_F(ArchiveSession, ViewToggleAndCloseWithPack) {
  platform::delphi::ScopedFixedClock clock(EncodeDate(2026, 12, 17));
  window.defaultStart = EncodeDate(2026, 6, 1);
  // The window starts at its default, the state in which entering the archive view sets from to 0;
  // closing then has to put the default back.
  window.window = {window.defaultStart, 0};
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  window.calls.clear();

  session->ToggleView();
  EXPECT_TRUE(session->ArchiveView());
  EXPECT_EQ(window.caption, "Institutional Claim List - Archive: Year End");
  EXPECT_EQ(window.window.from, 0);
  EXPECT_EQ(session->MenuState().viewCaption, "&View Current Claims");
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show cdbArchive BXCLAIM", "filters archive", "refilter"}));

  // A purge in archive view marks a row deleted; the pack takes it out.
  ASSERT_TRUE(session->RunSwitchedToArchive(
      [&] { EXPECT_TRUE(core::recordsets::DeleteClaimUB92(core::recordsets::RecordSetContext{code(), data, "T", c.get()}, 2, 0, true)); }));
  EXPECT_EQ(deletedRows(folder, "BCCLAIM"), 1);
  // The caller tells the session of the change. The flag brings up the packing advice at the close
  // and is clear again afterwards.
  session->MarkChanged();

  // Cancel keeps everything open.
  ui.clear();
  ui.answerNext(ModalResult::cancel);
  EXPECT_FALSE(session->CloseWithPackQuestion());
  EXPECT_TRUE(session->ArchiveOpen() && session->ArchiveView());

  window.calls.clear();
  ui.answerNext(ModalResult::yes);
  EXPECT_TRUE(session->CloseWithPackQuestion());
  EXPECT_FALSE(session->ArchiveOpen());
  EXPECT_FALSE(session->ArchiveView());
  EXPECT_EQ(window.caption, "Institutional Claim List");
  EXPECT_EQ(window.window.from, window.defaultStart);
  // The order matters: the list must be back on the current claims before the archive datasets are
  // closed for the pack.
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"show cdbOrb BCCLAIM", "filters current", "refilter",
                                      "progress Claim Archive Progress: Packing claim archive tables ... please wait",
                                      "close datasets", "progress hidden"}));
  EXPECT_EQ(deletedRows(folder, "BCCLAIM"), 0);
  EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", 1), 1);
  TClaimArchiveDetails details;
  ASSERT_TRUE(ReadClaimArchiveDetails(folder, details));
  EXPECT_EQ(details.CreateDate, EncodeDate(2025, 1, 2));
  EXPECT_EQ(details.ModifyDate, EncodeDate(2026, 12, 17));
  // The question appears twice, once for the close that was cancelled and once for the one that
  // went through.
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kPackQuestion, kPackQuestion,
                                                  "Claims have been archived during this session. It is recommended "
                                                  "that the claim databases be packed periodically to reclaim free "
                                                  "disk space and to ensure optimum system performance. Database "
                                                  "packing should only be performed by your system administrator."}));
  EXPECT_FALSE(session->ArchiveChanged());
}

// Opening works here although another workstation holds the lock, as the setting no longer asks
// for it. The pack still needs exclusive access, so while the other user is signed on the close
// asks nothing and skips it.
TEST_F(ArchiveSession, WithoutTheArchiveLockRuleOnlyExclusiveAccessOffersThePack) {
  c->settings.RequireExclusiveClaimArchiveAccess = false;
  c->settings.PresentInfoPromptOnClaimArchiveOpen = false;
  auto second = otherWorkstation();  // another user is signed on: exclusive access is refused
  ASSERT_GE(second->AcquireClaimArchiveLock(false), 0);
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  EXPECT_TRUE(session->CloseWithPackQuestion());
  EXPECT_EQ(ui.texts(), std::vector<std::string>{});  // no question, no pack

  second.reset();
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  ui.answerNext(ModalResult::no);
  EXPECT_TRUE(session->CloseWithPackQuestion());
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kPackQuestion});
}

// Entering the archive view clears a from date that is still the default: {100, 0} becomes {0, 0},
// while {90, 0} differs from it and stays. Leaving puts the default back into an empty window, {0,
// 0} to {100, 0}, but not when a thru date is set, as in {0, 120}. A default of 0 leaves the
// window empty.
TEST(TransmitWindowAfterViewChange, Cases) {
  const TDateTime start = 100, other = 90, thru = 120;
  struct Case {
    TransmitDateWindow before;
    bool entering;
    TDateTime defaultStart;
    TransmitDateWindow after;
  } cases[] = {
      {{start, 0}, true, start, {0, 0}},
      {{other, 0}, true, start, {other, 0}},
      {{0, 0}, false, start, {start, 0}},
      {{0, thru}, false, start, {0, thru}},
      {{0, 0}, false, 0, {0, 0}},
  };
  for (const Case& k : cases) {
    const auto got = TransmitWindowAfterViewChange(k.before, k.entering, k.defaultStart);
    EXPECT_EQ(got.from, k.after.from);
    EXPECT_EQ(got.thru, k.after.thru);
  }
}

}  // namespace
}  // namespace claims::operations::archives

namespace claims::operations::archives {
namespace {

// Over real tables: an archive made by the dialog's New, claims archived
// into it while it is open, one unarchived, one purged in archive view, a
// payment written into the archive's header, and the close whose pack
// fails while another workstation holds a table.
TEST_F(ArchiveSession, RoundTrip) {
  // The archive is created under a nested clock on December 1 and the rest happens on December 17,
  // so the details file shows whether the close changed the modify date.
  platform::delphi::ScopedFixedClock clock(EncodeDate(2026, 12, 17));
  ClaimArchiveMaintenance maintenance(services(), true,
                                      [](const std::string&, const std::string&, std::string& value) {
                                        value = "Round Trip";
                                        return true;
                                      });
  maintenance.programVersion = [] { return platform::parseVersion("4.2.0.17"); };
  {
    platform::delphi::ScopedFixedClock created(EncodeDate(2026, 12, 1));
    ASSERT_TRUE(maintenance.NewArchive());
  }
  for (long n : {11, 12, 13}) addClaim(true, n, n == 12 ? "PD" : "TR");
  DATA4 shared = d4open(code(), (data + "BCCLAIM.DBF").c_str());  // the shared current header
  ASSERT_NE(i4open(shared, nullptr), 0u);

  window.choose = "round trip";  // folder names resolve ignoring case
  session->ArchiveOperation(true);
  ASSERT_TRUE(session->ArchiveOpen());
  const std::string folder = session->ArchiveFolder();
  EXPECT_EQ(folder, data + "archub92/Round Trip/");
  const auto ctx = core::recordsets::RecordSetContext{code(), data, "TESTER", c.get()};
  // Archiving gives new numbers in order: 11 becomes 1, 12 becomes 2 and 13 becomes 3. Below, 2 is
  // unarchived, 3 is deleted and 1 gets the new location.
  for (long n : {11, 12, 13}) ASSERT_TRUE(core::archive::ArchiveClaimUB92(ctx, n, folder, shared)) << n;
  session->MarkChanged();
  EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 11), 0);
  EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", 1), 1);  // archive numbers 1..3
  EXPECT_EQ(rowsOf(folder, "BCLINES", "CLAIM", 3), 1);

  session->ToggleView();
  // The caption keeps the name as chosen, in lower case, while the folder path above has the
  // spelling on disk.
  EXPECT_EQ(window.caption, "Institutional Claim List - Archive: round trip");

  long live = 0;
  ASSERT_TRUE(core::archive::UnarchiveClaimUB92(ctx, 500, 2, folder, session->ArchiveHeader(), &live));
  EXPECT_EQ(live, 500);  // a new number, not its old 12
  EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 500), 1);
  EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 12), 0);

  ASSERT_TRUE(session->RunSwitchedToArchive([&] {
    EXPECT_TRUE(core::recordsets::DeleteClaimUB92(ctx, 3, 0, true));
    // The payment window writes through the header by its usual name.
    dbaccess::TCBTable header;
    // Still the main database and the usual alias; being inside the switch is what makes them lead
    // to the archive's header.
    header.DataBaseName = "cdbOrb";
    header.SetFileAlias("BCCLAIM");
    header.Open();
    header.SetTag("CLM_ALL");
    // Archive number 1 is the former claim 11. Its record is locked before the write and unlocked
    // before the table closes.
    ASSERT_TRUE(header.Seek("1"));
    ASSERT_TRUE(header.RecordLock());
    header.ReplaceString("LOCATION", "PD");
    header.Unlock();
    header.Close();
  }));
  EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", 3), 0);
  EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 13), 0);  // gone from the archive only: it had left the current tables
  EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 500), 1);

  // Another workstation reading an archive table: the pack cannot have it.
  DATA4 held = d4open(reader, (folder + "BCCCODES.DBF").c_str());
  ASSERT_NE(held, 0u);
  ui.clear();
  ui.answerNext(ModalResult::yes);
  // A failed pack does not keep the archive open: the call still returns true.
  EXPECT_TRUE(session->CloseWithPackQuestion());
  d4close(held);
  EXPECT_FALSE(session->ArchiveOpen());
  const auto texts = ui.texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "Unable to pack the claim archive tables ... cannot continue close operation. " +
                          core::ComposeSupportContactText(c->settings));
  TClaimArchiveDetails details;
  ASSERT_TRUE(ReadClaimArchiveDetails(folder, details));
  // Compared as bytes, line ends included. The modify date is still December 1, since a pack that
  // failed must not stamp the 17th.
  EXPECT_EQ(core::test_support::readFile(folder + "CLARCDET.TXT"),
            "CREATE_DATE=12/01/2026\r\nMODIFY_DATE=12/01/2026\r\nVERSION=4.2.0.17\r\n");

  DATA4 check = d4open(reader, (folder + "BCCLAIM.DBF").c_str());
  ASSERT_NE(check, 0u);
  d4top(check);
  // f4str gives the field at its full width, so just the first two characters are compared.
  EXPECT_EQ(std::string(f4str(d4field(check, "LOCATION"))).substr(0, 2), "PD");
  d4close(check);
  d4close(shared);
}

}  // namespace
}  // namespace claims::operations::archives
