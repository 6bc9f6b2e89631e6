// The roster list without widgets: the query over real tables, the action
// states, and the actions against rosters another workstation changed.
#include "roster/list/roster_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/engine/include/engine4.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_fields.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling::list {
namespace {

// Spelled out here instead of using kNoLongerEligibleText, so a change to the header's wording
// makes warned() miss the message and the tests fail.
constexpr const char* kEligible = "The selected roster is no longer eligible for this operation.";

// Gives each test fresh tables and a RosterList whose services are replaced by recorders. The list
// reaches the forms, the generation dialog and the grid through callbacks, so a test can see what
// an action opened and decide what the form answered.
class RosterListTest : public core::testing::MainDatabase {
 protected:
  // The order matters: the base class prepares the database, the tables must exist before the
  // shared roster table opens, and its engine handle then becomes the session the counter
  // functions use. A failed open leaves SetUp before that session is set.
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines", "System Counters"});
    testing::AddTypedRow("UTILMAST", {{"ID_1", "0"}});
    // With lock enforcement on, the engine refuses a field change on an unlocked record, which is
    // why change() locks before it replaces.
    engine.SetLockEnforce(true);
    core::Core& program = core::core();
    program.folders = c->folders;
    program.SessionUserID = "TESTER";
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
  }
  // The list goes first, while the tables and the session are still there for its query to close
  // on. The program state is cleared afterwards, so the next test does not start with this one's
  // handle, folders or user.
  void TearDown() override {
    list.reset();
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }
  // Writes straight to the table, past the list and the number counters. The defaults give rosters
  // the same date, provider and type, so a test that checks order passes its own dates.
  static void addRoster(int number, const char* location, const char* status, const char* served = "20251015",
                        const char* provider = "P1") {
    testing::AddTypedRow("BSROSTER", {{"R_ROSTER", std::to_string(number)},
                                      {"R_LOCATION", location},
                                      {"R_STATUS", status},
                                      {"R_SERVDATE", served},
                                      {"R_PROVID", provider},
                                      {"R_TYPE", "I"}});
  }
  // Plays the other workstation: a separate table object on the same data, with its own position
  // and locks. When the number is not found it lands on the last row instead, so a caller that
  // must know whether the roster exists has to seek again.
  static std::unique_ptr<dbaccess::TCBTable> other(int number) {
    auto t = std::make_unique<dbaccess::TCBTable>();
    t->DataBaseName = core::kMainDataBaseName;
    t->SetFileAlias("BSROSTER");
    t->Open();
    t->SetTag(kTagRoster);
    if (!t->Seek(std::to_string(number))) t->GoBottom();
    return t;
  }
  // Flushes before unlocking, so the new value is written by the time others can lock the record.
  // A failed lock ends only this helper: the test is marked failed but its caller goes on.
  static void change(int number, const char* field, const char* value) {
    auto t = other(number);
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceString(field, value);
    t->FlushRecord();
    t->Unlock();
  }
  // The second seek gives the answer, since other() also returns a positioned table when the
  // roster is gone.
  static bool stored(int number) {
    auto t = other(number);
    return t->Seek(std::to_string(number));
  }
  // An empty result means the roster is no longer in the table. The stored status is trimmed so it
  // compares with the bare code.
  static std::string storedStatus(int number) {
    auto t = other(number);
    return t->Seek(std::to_string(number)) ? TrimText(t->FieldAsString("R_STATUS")) : "";
  }
  // A list opened with every right, at all locations, on the roster.
  RosterList& open(const char* location = kAllChoice, const char* status = kAllChoice) {
    // Destroys the list of an earlier open() in the same test, so references returned by that call
    // must not be used any more.
    list = std::make_unique<RosterList>();
    list->rights = [this] { return rights; };
    // Records the call and answers as the form would: true for saved, false for cancelled.
    list->showRoster = [this](int n, bool readOnly, bool discard) {
      shown.push_back({n, readOnly, discard});
      return saveShown;
    };
    list->generateClaims = [this](std::int32_t n, std::int32_t handle) {
      generated.push_back(n);
      handleSeen = handle;
      return true;
    };
    list->rebuilt = [this](int row) { lastRow = row; };
    // Location and status have to be set before Open, which builds the first query from them.
    list->location = location;
    list->status = status;
    list->Open();
    return *list;
  }
  // Leaves the query past its last record. A test that goes on to run an action must call onRoster
  // first.
  std::vector<std::int32_t> listed() {
    std::vector<std::int32_t> numbers;
    for (list->query().First(); !list->query().Eof() && !list->query().IsEmpty(); list->query().Next())
      numbers.push_back(list->query().FieldAsInteger("R_ROSTER"));
    return numbers;
  }
  // Both checks and positions: on a match it stops there, which makes the roster the current
  // record that the next action works on. On false the cursor is left at the end.
  bool onRoster(std::int32_t number) {
    for (list->query().First(); !list->query().Eof() && !list->query().IsEmpty(); list->query().Next())
      if (list->query().FieldAsInteger("R_ROSTER") == number) return true;
    return false;
  }
  // Looks through the texts gathered since the last ui.clear(), so clear before the action under
  // test or an earlier warning counts too.
  bool warned() {
    const auto t = ui.texts();
    return std::find(t.begin(), t.end(), kEligible) != t.end();
  }
  struct Shown {
    int number;
    bool readOnly, discard;
  };
  std::unique_ptr<RosterList> list;
  RosterRights rights{true, true};
  std::vector<Shown> shown;
  std::vector<std::int32_t> generated;
  std::int32_t handleSeen = 0;
  bool saveShown = true;
  // Starts at -2, which is neither a row nor the -1 for no row, so an unchanged value proves that
  // no rebuild was reported.
  int lastRow = -2;
};

TEST_F(RosterListTest, TheQueryOverTheRosterTable) {
  addRoster(1, "RL", "CLN", "20251003");
  addRoster(2, "RL", "DEL", "20251002");
  addRoster(3, "RL", "UNP", "20251001");
  addRoster(4, "GR", "CLN", "20250901");
  addRoster(5, "GR", "DEL", "20250902");
  addRoster(-1, "RL", "CLN", "20250801");  // the shadow of roster 1
  addRoster(6, "RL", "ERR", "20251004");
  // With all statuses chosen, deleted rosters stay out: roster 2 appears only when "DEL" is asked
  // for at "RL", and roster 5, deleted at "GR", appears in no case.
  const struct {
    const char* location;
    const char* status;
    std::set<std::int32_t> numbers;
  } cases[] = {
      {kAllChoice, kAllChoice, {1, 3, 4, 6}},
      {kLocationRLChoice, kAllChoice, {1, 3, 6}},
      {"GR -- generated", kAllChoice, {4}},
      {kLocationRLChoice, "DEL -- deleted", {2}},
      {kLocationRLChoice, "CLN -- clean/ready", {1}},
      {kLocationRLChoice, "ERR -- has errors", {6}},
      {"GR -- generated", "CLN -- clean/ready", {4}},
  };
  for (const auto& c : cases) {
    open(c.location, c.status);
    const auto numbers = listed();
    // Compared as sets, because the order is checked on its own further down.
    EXPECT_EQ(std::set<std::int32_t>(numbers.begin(), numbers.end()), c.numbers) << c.location << " " << c.status;
    // The query must run under its own alias and not the table's. A null handle becomes an empty
    // string, so the comparison fails without d4alias being called on null.
    EXPECT_EQ(list->query().GetDataHandle() ? std::string(d4alias(list->query().GetDataHandle())) : "", "BSRLIST");
  }
  // "DEL" only at "RL", "UNP" only under all.
  for (const char* location : {kAllChoice, "GR -- generated"}) {
    const auto choices = RosterStatusChoices(location);
    EXPECT_EQ(std::count(choices.begin(), choices.end(), "DEL -- deleted"), 0);
  }
  for (const char* location : {kAllChoice, kLocationRLChoice, "GR -- generated"})
    for (const std::string& s : RosterStatusChoices(location)) EXPECT_NE(s.substr(0, 3), "UNP");
  // The sort in service date order, then by number when none is chosen.
  open(kLocationRLChoice);
  // Service dates 20251001, 20251003 and 20251004 belong to rosters 3, 1 and 6. Roster 2 falls
  // between them by date but is deleted.
  EXPECT_EQ(listed(), (std::vector<std::int32_t>{3, 1, 6}));
  list->sort = RosterSort::None;
  // Not forced: the filter text is the same and only the sort has changed, yet the new order must
  // take effect.
  list->ApplyFilter(false);
  EXPECT_EQ(listed(), (std::vector<std::int32_t>{1, 3, 6}));
  EXPECT_EQ(list->queryExpression(), "(R_LOCATION='RL').AND.(R_ROSTER>0).AND..NOT.R_STATUS='DEL'");
}

TEST_F(RosterListTest, ExpressionsAndChoices) {
  EXPECT_EQ(RosterListFilterExpression(kAllChoice, kAllChoice), "(R_ROSTER>0).AND..NOT.R_STATUS='DEL'");
  EXPECT_EQ(RosterListFilterExpression("GR -- generated", "ERR -- has errors"),
            "(R_LOCATION='GR').AND.(R_ROSTER>0).AND.(R_STATUS='ERR')");
  // The keys are compared as exact text. DTOS turns a date into yyyymmdd text, which can be joined
  // to the provider and type and still sorts by date.
  const std::pair<RosterSort, const char*> sorts[] = {
      {RosterSort::ServiceDate, "DTOS(R_SERVDATE)+R_PROVID+R_TYPE"},
      {RosterSort::Provider, "R_PROVID+R_TYPE+DTOS(R_SERVDATE)"},
      {RosterSort::Type, "R_TYPE+DTOS(R_SERVDATE)"},
      {RosterSort::EntryDate, "DTOS(R_ENTERED)+R_PROVID+R_TYPE"},
      {RosterSort::GenerateDate, "DTOS(R_PROCESS)+R_PROVID+R_TYPE"},
      {RosterSort::None, "R_ROSTER"}};
  for (const auto& [sort, expression] : sorts) EXPECT_EQ(RosterListSortExpression(sort), expression);
  EXPECT_FALSE(GenerateDateSortShown(kLocationRLChoice));
  EXPECT_TRUE(GenerateDateSortShown(kAllChoice));
  EXPECT_EQ(RosterStatusChoices(kLocationRLChoice).size(), 5u);
  EXPECT_EQ(RosterStatusChoices("GR -- generated").size(), 3u);
  // The location change resets the status and drops the hidden sort.
  addRoster(1, "RL", "CLN");
  RosterList& l = open("GR -- generated", "CLN -- clean/ready");
  l.sort = RosterSort::GenerateDate;
  l.SetLocation(kLocationRLChoice);
  EXPECT_EQ(l.status, kAllChoice);
  EXPECT_EQ(l.sort, RosterSort::ServiceDate);
  // The cells as the grid shows them.
  EXPECT_EQ(RosterListCellText(RosterCell::Date, "20251015"), "10/15/2025");
  // A missing date shows as an empty cell, not as bare separators.
  EXPECT_EQ(RosterListCellText(RosterCell::Date, ""), "");
  EXPECT_EQ(RosterListCellText(RosterCell::Money, "1234.5"), "$1,234.50");
  EXPECT_EQ(RosterListCellText(RosterCell::Count, " 3"), "3");
  // The filler column, which has no field, is part of the eleven.
  EXPECT_EQ(RosterListColumns().size(), 11u);
}

TEST_F(RosterListTest, ActionStatesOverRightsLocationsAndStatuses) {
  // One row holds the two rights, the location and status, then the expected states in the order
  // of RosterActionStates and the two captions. The expected delete state is remove_ because
  // remove already names the right.
  struct Case {
    bool enter, remove;
    const char* location;
    const char* status;
    bool create, copy, update, remove_, purge, generate, report;
    const char* updateCaption;
    const char* deleteCaption;
  };
  // Read together, the rows show the rules. Delete and purge need both rights: with remove alone,
  // RL/CLN has no delete and GR/CLN no purge. Generate needs the enter right, "RL" and a status of
  // CLN or ERR. The report depends on "GR" and not on the rights. "&View/Update" needs the enter
  // right on an undeleted roster at "RL", and "&Undelete" appears only where the undelete is
  // allowed.
  const Case cases[] = {
      {true, true, "RL", "CLN", true, true, true, true, false, true, false, "&View/Update", "&Delete"},
      {true, true, "RL", "ERR", true, true, true, true, false, true, false, "&View/Update", "&Delete"},
      {true, true, "RL", "ERF", true, true, true, true, false, false, false, "&View/Update", "&Delete"},
      {true, true, "RL", "UNP", true, true, true, true, false, false, false, "&View/Update", "&Delete"},
      {true, true, "RL", "DEL", true, false, false, true, true, false, false, "&View", "&Undelete"},
      {true, true, "GR", "CLN", true, true, true, false, true, false, true, "&View", "&Delete"},
      {true, false, "RL", "CLN", true, true, true, false, false, true, false, "&View/Update", "&Delete"},
      {true, false, "RL", "DEL", true, false, false, false, false, false, false, "&View", "&Delete"},
      {true, false, "GR", "CLN", true, true, true, false, false, false, true, "&View", "&Delete"},
      {false, true, "RL", "CLN", false, false, true, false, false, false, false, "&View", "&Delete"},
      {false, true, "GR", "CLN", false, false, true, false, false, false, true, "&View", "&Delete"},
  };
  for (const Case& c : cases) {
    const RosterActionStates s = RosterActionStatesOf({true, 1, c.location, c.status}, {c.enter, c.remove});
    // Names the failing row in the output, for example "RL/CLN rights 10" for enter without
    // remove.
    const std::string at = std::string(c.location) + "/" + c.status + " rights " + std::to_string(c.enter) +
                           std::to_string(c.remove);
    EXPECT_EQ(s.create, c.create) << at;
    EXPECT_EQ(s.copy, c.copy) << at;
    EXPECT_EQ(s.update, c.update) << at;
    EXPECT_EQ(s.remove, c.remove_) << at;
    EXPECT_EQ(s.purge, c.purge) << at;
    EXPECT_EQ(s.generate, c.generate) << at;
    EXPECT_EQ(s.report, c.report) << at;
    EXPECT_EQ(s.updateCaption, c.updateCaption) << at;
    EXPECT_EQ(s.deleteCaption, c.deleteCaption) << at;
    EXPECT_EQ(s.updateItem, std::string(c.updateCaption) == "&View" ? "View Selected Roster"
                                                                     : "View/Update Selected Roster");
    EXPECT_EQ(s.deleteItem, std::string(c.deleteCaption) == "&Delete" ? "Delete Selected Roster"
                                                                       : "Undelete Selected Roster");
  }
  // No row: only New, under right 9.
  const RosterActionStates none = RosterActionStatesOf({}, {true, true});
  EXPECT_TRUE(none.create);
  EXPECT_FALSE(none.copy || none.update || none.remove || none.purge || none.generate || none.report);
}

// The list is built first and the roster changed afterwards through another table, so an action
// can notice it only by re-reading the stored record.
TEST_F(RosterListTest, ARosterPurgedOrDeletedElsewhereIsNoLongerEligible) {
  using Action = void (RosterList::*)();
  // Member pointers let the same scenario run through each action, with the name telling which one
  // failed.
  const std::pair<const char*, Action> purged[] = {{"update", &RosterList::ViewUpdate},
                                                   {"copy", &RosterList::Copy},
                                                   {"delete", &RosterList::DeleteOrUndelete},
                                                   {"generate", &RosterList::Generate}};
  for (const auto& [name, action] : purged) {
    addRoster(1, "RL", "CLN");
    RosterList& l = open();
    // The cursor must be on the roster before it is removed, because the action takes its number
    // from the query's current record.
    ASSERT_TRUE(onRoster(1));
    { auto t = other(1); t->RecordLock(); t->Delete(); t->FlushRecord(); t->Unlock(); }
    ui.clear();
    // More answers than one are queued, since an action may ask for confirmation before it shows
    // the warning.
    for (int i = 0; i < 3; ++i) ui.answerNext(platform::ModalResult::ok);
    (l.*action)();
    EXPECT_TRUE(warned()) << name;
    EXPECT_TRUE(shown.empty() && generated.empty()) << name;
    // The list closes before its table is created anew. The next pass then adds roster 1 to an
    // empty table.
    list.reset();
    CreateTables({"Professional Rosters"});
  }
  // Purge of a roster purged elsewhere.
  addRoster(2, "RL", "DEL");
  {
    // A deleted roster is listed only under the "DEL" choice, so the purge case needs this filter
    // to reach it.
    RosterList& l = open(kLocationRLChoice, "DEL -- deleted");
    ASSERT_TRUE(onRoster(2));
    { auto t = other(2); t->RecordLock(); t->Delete(); t->FlushRecord(); t->Unlock(); }
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    l.Purge();
    EXPECT_TRUE(warned());
  }
  // Deleted ("DEL") elsewhere: View/Update, Copy and Generate refuse it.
  const std::pair<const char*, Action> deleted[] = {{"update", &RosterList::ViewUpdate},
                                                    {"copy", &RosterList::Copy},
                                                    {"generate", &RosterList::Generate}};
  addRoster(3, "RL", "CLN");
  for (const auto& [name, action] : deleted) {
    RosterList& l = open();
    ASSERT_TRUE(onRoster(3));
    change(3, "R_STATUS", "DEL");
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    (l.*action)();
    EXPECT_TRUE(warned()) << name;
    EXPECT_TRUE(shown.empty() && generated.empty()) << name;
    // Puts the status back, since the next pass opens a list that leaves out deleted rosters and
    // onRoster(3) would fail. Delete is not among these actions because a deleted roster is valid
    // input for it: it undeletes.
    change(3, "R_STATUS", "CLN");
  }
}

// A roster that moved to "GR" elsewhere is treated differently by action: viewing still works but
// read-only, while generating is refused.
TEST_F(RosterListTest, AGeneratedRosterOpensReadOnlyAndIsNotGeneratedTwice) {
  addRoster(1, "RL", "CLN");
  RosterList& l = open();
  ASSERT_TRUE(onRoster(1));
  change(1, "R_LOCATION", "GR");
  l.ViewUpdate();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].readOnly);
  // Discard on cancel is for a fresh copy. An existing roster must survive a cancelled form.
  EXPECT_FALSE(shown[0].discard);
  ASSERT_TRUE(onRoster(1));
  change(1, "R_LOCATION", "RL");  // the list row says RL? no: it was rebuilt, read it again
  // Forced because the filter text has not changed, while the stored location has.
  l.ApplyFilter(true);
  ASSERT_TRUE(onRoster(1));
  change(1, "R_LOCATION", "GR");
  ui.clear();
  l.Generate();
  EXPECT_TRUE(warned());
  EXPECT_TRUE(generated.empty());
  // Still waiting: generated under the list's lock with the action's handle.
  change(1, "R_LOCATION", "RL");
  l.ApplyFilter(true);
  ASSERT_TRUE(onRoster(1));
  l.Generate();
  ASSERT_EQ(generated, (std::vector<std::int32_t>{1}));
  EXPECT_NE(handleSeen, 0);
  // A separate table object can lock the record only if Generate has let go of its own lock.
  auto probe = other(1);
  EXPECT_TRUE(probe->RecordLock());  // released afterwards
  probe->Unlock();
}

// The holder keeps the record locked through all three actions. Each has to tell the user and
// leave the roster as it was.
TEST_F(RosterListTest, ALockHeldElsewhereChangesNothing) {
  addRoster(1, "RL", "CLN");
  RosterList& l = open();
  auto holder = other(1);
  ASSERT_TRUE(holder->RecordLock());
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  // Placed again before each action, because an action may have rebuilt the query and moved the
  // cursor.
  ASSERT_TRUE(onRoster(1));
  l.DeleteOrUndelete();
  EXPECT_EQ(storedStatus(1), "CLN");
  EXPECT_FALSE(ui.texts().empty());
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  ASSERT_TRUE(onRoster(1));
  l.Copy();
  ASSERT_FALSE(ui.texts().empty());
  // rfind from position 0 tests the start of the message only, so what follows the fixed sentence
  // may vary.
  EXPECT_EQ(ui.texts().back().rfind("Unable to copy the selected roster. This roster record may be locked by another "
                                    "user. ",
                                    0),
            0u);
  EXPECT_TRUE(shown.empty());
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  ASSERT_TRUE(onRoster(1));
  l.Generate();
  EXPECT_TRUE(generated.empty());
  EXPECT_FALSE(ui.texts().empty());
  holder->Unlock();
  EXPECT_TRUE(stored(1));
}

// One roster goes through the whole cycle and each step relies on the one before: CLN, then DEL,
// then UNP, then copied, moved to "GR" and purged.
TEST_F(RosterListTest, DeleteUndeletePurgeAndCopy) {
  addRoster(1, "RL", "CLN");
  RosterList& l = open(kLocationRLChoice);
  ASSERT_TRUE(onRoster(1));
  ui.answerNext(platform::ModalResult::ok);
  l.DeleteOrUndelete();
  EXPECT_EQ(storedStatus(1), "DEL");
  // Once deleted, the roster drops out of the list for all statuses, so the filter has to follow
  // it to "DEL".
  l.status = "DEL -- deleted";
  l.ApplyFilter(true);
  ASSERT_TRUE(onRoster(1));
  EXPECT_TRUE(l.ActionStates().purge);
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  l.DeleteOrUndelete();
  // The first text after ui.clear() is the question itself. at() throws if nothing was shown.
  EXPECT_EQ(ui.texts().at(0),
            "All undeleted rosters will be considered 'unprocessed'. Ready to undelete the selected roster?");
  // Undelete does not bring back the earlier CLN; the roster has to be saved again before it can
  // be generated.
  EXPECT_EQ(storedStatus(1), "UNP");
  // "UNP" is not offered as a status choice, so the roster can be found only under all.
  l.status = kAllChoice;
  l.ApplyFilter(true);
  ASSERT_TRUE(onRoster(1));
  EXPECT_FALSE(l.ActionStates().generate);  // saved again first
  // Copy: new numbers from counters 8 and 10, the copy shown to be discarded on cancel.
  saveShown = false;
  bool busy = false;
  std::string error;
  // Roster 1 was added directly to the table, so the number counter is synchronised first. The
  // copy must then get a number above 1.
  common::SynchronizeSystemID(core::core().CodeBaseSession, core::core().folders.DataDir, kRosterNumberCounter, busy,
                              error);
  ASSERT_EQ(error, "");
  lastRow = -2;
  ui.answerNext(platform::ModalResult::ok);
  l.Copy();
  // On failure the last message shown is printed, which tells why the copy never reached the form.
  ASSERT_EQ(shown.size(), 1u) << (ui.texts().empty() ? "" : ui.texts().back());
  const int copy = shown[0].number;
  EXPECT_GT(copy, 1);
  EXPECT_FALSE(shown[0].readOnly);
  EXPECT_TRUE(shown[0].discard);
  EXPECT_EQ(common::ReadCurrentID(core::core().CodeBaseSession, core::core().folders.DataDir, kRosterSequenceCounter),
            1);
  EXPECT_EQ(lastRow, -2);  // cancelled: the list stays where it was
  // Purge of a generated roster.
  change(1, "R_LOCATION", "GR");
  // The list was opened at "RL", where a roster moved to "GR" no longer appears.
  l.location = kAllChoice;
  l.ApplyFilter(true);
  ASSERT_TRUE(onRoster(1));
  // The status is still UNP here: at "GR" a roster can be purged without being deleted first.
  EXPECT_TRUE(l.ActionStates().purge);
  ui.answerNext(platform::ModalResult::ok);
  l.Purge();
  EXPECT_FALSE(stored(1));
  EXPECT_TRUE(stored(copy));  // the stand-in form kept it; the real one discards it on cancel
}

TEST_F(RosterListTest, TheReportOnlyForGeneratedRostersAndNoCloseMeanwhile) {
  addRoster(1, "RL", "CLN");
  addRoster(2, "GR", "CLN");
  RosterList& l = open();
  std::vector<std::int32_t> reports;
  // Starts true, so the later check also fails if the callback never ran.
  bool closable = true;
  // CanClose is read inside the callback because the running state holds only while the report is
  // shown.
  l.showReport = [&](std::int32_t n) {
    reports.push_back(n);
    closable = l.CanClose();
  };
  ASSERT_TRUE(onRoster(1));
  // Called directly on a roster still at "RL": the action itself must refuse, not just its button
  // state.
  l.ViewReport();
  ASSERT_TRUE(onRoster(2));
  l.ViewReport();
  EXPECT_EQ(reports, (std::vector<std::int32_t>{2}));
  EXPECT_FALSE(closable);
  EXPECT_TRUE(l.CanClose());
  // A failed printer check must stop the action before showReport, so the count stays at 1.
  l.checkPrinter = [] { return false; };
  ASSERT_TRUE(onRoster(2));
  l.ViewReport();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(RosterListTest, RefreshKeepsTheRosterElseFallsBack) {
  // The found row wins even over wasFirst. Otherwise five rows give 0 for the first, 4 for the
  // last and the old row 2 for the middle; old row 4 is cut to 1 when two rows remain, and no rows
  // give -1.
  EXPECT_EQ(RepositionRow(3, 5, 1, true, false), 3);
  EXPECT_EQ(RepositionRow(-1, 5, 2, true, false), 0);
  EXPECT_EQ(RepositionRow(-1, 5, 2, false, true), 4);
  EXPECT_EQ(RepositionRow(-1, 5, 2, false, false), 2);
  EXPECT_EQ(RepositionRow(-1, 2, 4, false, false), 1);
  EXPECT_EQ(RepositionRow(-1, 0, 0, false, false), -1);
  // Dates 20251001 to 20251005 follow the numbers, so in service date order roster n sits on row n
  // - 1.
  for (int n = 1; n <= 5; ++n) addRoster(n, "RL", "CLN", ("2025100" + std::to_string(n)).c_str());
  RosterList& l = open(kLocationRLChoice);
  l.RebuildOn(4, 0, false, false);
  EXPECT_EQ(lastRow, 3);
  EXPECT_EQ(l.query().FieldAsInteger("R_ROSTER"), 4);
  change(3, "R_STATUS", "DEL");
  // Without roster 3 the rows are 1, 2, 4, 5, so old row 2 now holds roster 4.
  l.RebuildOn(3, 2, false, false);  // the middle row: the old position
  EXPECT_EQ(lastRow, 2);
  EXPECT_EQ(l.query().FieldAsInteger("R_ROSTER"), 4);
  change(5, "R_STATUS", "DEL");
  // Rows 1, 2 and 4 remain. The old row was the last, so the new last row, 2, is taken.
  l.RebuildOn(5, 3, false, true);
  EXPECT_EQ(lastRow, 2);
  change(1, "R_STATUS", "DEL");
  // Rosters 2 and 4 remain, and the first row now holds roster 2.
  l.RebuildOn(1, 0, true, false);
  EXPECT_EQ(lastRow, 0);
  EXPECT_EQ(l.query().FieldAsInteger("R_ROSTER"), 2);
}

}  // namespace
}  // namespace rosterbilling::list
