// The claim generation dialog's logic: every answer of the library call with
// its message, buttons and log lines; the roster read again under its lock
// before the library is bound; and the real binding over stand-in libraries.
#include "roster/generation/roster_generation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "claims/framework/headless_form_view.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "roster/document/roster_document.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling {
namespace {

namespace fw = claims::framework;
using roster::TRosterClaimsRequest;

// Each test gets a fresh main database with the roster header and line tables, and the global core
// state points at it for as long as the test runs. A test builds a form view, a request and a
// RosterGeneration over both, sets its runner, queues the answers to the message boxes in ui and
// calls GenerateClick. What happened is then read back from the boxes shown, the button states,
// the activity log and the request.
class RosterGenerationTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines"});
    // With lock enforcement on, CodeBase refuses to change a record that is not locked, so a write
    // made without its lock fails here instead of passing unnoticed.
    engine.SetLockEnforce(true);
    core::Core& program = core::core();
    program.folders = c->folders;
    program.SessionUserID = "TESTER";
    // A fatal failure in SetUp skips the test body. It also returns before the next line asks the
    // shared table for its engine handle.
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
  }
  void TearDown() override {
    core::Core& program = core::core();
    // The core state is global and outlives the fixture, so the session handle, folders and user
    // are cleared before the database under them goes away.
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }
  void addRoster(int number, const char* location, const char* status) {
    testing::AddTypedRow("BSROSTER", {{"R_ROSTER", std::to_string(number)}, {"R_LOCATION", location},
                                      {"R_STATUS", status}});
  }
  // A log that does not exist gives an empty string, so a search for an expected line fails as a
  // normal check and a search for an unwanted line passes.
  std::string activityLog() const {
    std::ifstream in(core::core().folders.InstallDir + core::kProfessionalActivityLog, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A runner that answers as told and counts its calls.
  RosterClaimsRunner fake(RosterClaimsCall answer, int generated, int rejected, bool throws = false) {
    // The answer and the counts are captured by value, so the runner can be kept after fake
    // returns. The fixture itself is captured by pointer for calls and handleSeen.
    return [=, this](TRosterClaimsRequest& r, roster::TRosterStatusCallback callback, void* user) {
      ++calls;
      handleSeen = r.RosterTableHandle;
      // The throw comes after the call is counted and the handle noted, but before any progress is
      // reported or any total is filled in.
      if (throws) throw std::runtime_error("inside the library");
      roster::TRosterStatusInfo status{};
      status.Message.Set("  Line 1  ");
      // With 3 generated and 0 rejected this is 3, the number the test expects as both the maximum
      // and the position of the progress.
      status.LinesFound = generated + rejected;
      status.ClaimsGenerated = generated;
      status.LinesRejected = rejected;
      // The status record carries money as whole 1/10,000 units, the request below as a plain
      // double. Three claims are 450000 here and 45.0 there; the first must show as 45.00 in the
      // form, the second as $45.00 in the log.
      status.AmountGenerated = std::int64_t{150000} * generated;  // 15.00 a claim
      // The status is a local of this call, so the callback has to take what it needs before it
      // returns.
      callback(user, &status);
      // The request totals are filled whatever the answer code is. The dialog has to judge by the
      // code and the counts together: code 0 with 0 claims is an empty roster, code 0 with 3
      // claims a success.
      r.ClaimsGenerated = generated;
      r.AmountGenerated = 15.0 * generated;
      r.LinesRejected = rejected;
      r.AmountRejected = 0;
      return answer;
    };
  }
  // The tables the real library reads and writes, with clean rosters of
  // the given numbers on one provider and payer.
  void RealLibraryTables(std::initializer_list<const char*> rosters) {
    // These come on top of the two roster tables that SetUp has already created.
    CreateTables({"Professional Claims", "Professional Claim Payers", "Professional Claim Lines",
                  "Professional Claim Line Extensions", "Submitters", "Professional Providers", "Payers",
                  "System Counters"});
    testing::AddTypedRow("UTILMAST", {{"ID_1", "0"}});
    // The key parts of this provider and of the payer below are repeated in the R_PROV and R_PAYER
    // fields of each roster row. Change one side and the other has to follow, or the roster points
    // at nothing.
    testing::AddTypedRow("BSPROV", {{"P_RECSEQ", "1"}, {"P_TYPE", "S"}, {"P_ID", "P1"}, {"P_ID_LOB", "MCB"}});
    testing::AddTypedRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCB"}, {"PAYUSAGE", "B"}});
    for (const char* n : rosters)
      testing::AddTypedRow("BSROSTER", {{"R_ROSTER", n}, {"R_LOCATION", "RL"}, {"R_STATUS", "CLN"},
                                        {"R_PAYERID", "04412"}, {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P1"},
                                        {"R_PROVSEQ", "1"}, {"R_PROVTYPE", "S"}, {"R_TYPE", "I"}});
  }
  // Claim headers not deleted (a reversal deletes what the run wrote).
  long ClaimCount() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSCLAIM");
    t.Open();
    long n = 0;
    // CodeBase leaves a deleted record in the table until it is packed, so a plain record count
    // would still include claims that a reversal took back.
    for (t.GoTop(); !t.Eof(); t.Skip(1)) n += d4deleted(t.DataHandle()) ? 0 : 1;
    t.Close();
    return n;
  }
  // A dialog over roster, run with the runner given: OK to the start
  // question, then No to whatever the library asks.
  struct Dialog {
    // The constructor body runs after g has been built. The number still reaches the dialog
    // because g works on the request itself and not on a copy.
    explicit Dialog(int roster) { request.RosterNumber = roster; }
    // The view and the request must stay declared ahead of g. Members are built in the order of
    // declaration, and g is given both when it is constructed.
    fw::HeadlessFormView view{RosterGenerationControls()};
    TRosterClaimsRequest request{};
    RosterGeneration g{view, request};
  };
  void Generate(Dialog& d, RosterClaimsRunner runner) {
    // An earlier run in the same test may have left a log. Removing it first means that the later
    // searches see this run alone; when there is none, remove fails and the result is ignored.
    std::remove((core::core().folders.InstallDir + core::kProfessionalActivityLog).c_str());
    d.g.runner = std::move(runner);
    // Boxes of an earlier run are dropped before the new answers are queued, so texts() starts
    // with this run's start question.
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    ui.answerNext(platform::ModalResult::no);
    d.g.GenerateClick();
  }
  // Counts entries into the fake runner, including the one that ends in an exception.
  int calls = 0;
  // The table handle in the request as the runner received it, which can differ from the one in
  // the caller's request.
  std::int32_t handleSeen = 0;
};

// Each case gets its own view, request and dialog over the same roster 5. The fake runner writes
// nothing to the tables, so the roster stays eligible from one case to the next.
TEST_F(RosterGenerationTest, EveryAnswerOfTheLibraryWithItsMessageAndButtons) {
  using B = RosterClaimsCall::Bound;
  // A case pairs what the runner answers with what the user must then see. Codes 2 and 4 ask for a
  // manual check of the claims, 13 points to the reject report, and another code such as 7 says
  // that nothing was generated. In the exception case the runner throws, so its answer of ok and 0
  // is never returned.
  const struct {
    const char* name;
    RosterClaimsCall call;
    int generated, rejected;
    bool throws;
    // Compared as the start of the box, not the whole of it, so the dialog may add detail after
    // the texts that end in a blank.
    const char* text;
    // Whether the results button and the reject button are visible afterwards, and whether the log
    // holds the block of totals. An empty roster logs its totals, although it offers neither
    // button.
    bool results, rejects, loggedTotals;
  } cases[] = {
      {"empty", {B::ok, 0, ""}, 0, 0, false, "The roster is empty. No claims have been generated.", false, false,
       true},
      {"generated", {B::ok, 0, ""}, 3, 0, false, "The roster claim generation operation has completed successfully.",
       true, false, true},
      {"a line rejected", {B::ok, 13, ""}, 0, 1, false,
       "One or more roster claims from this roster were rejected. No claims have been generated for this roster. "
       "Review the reject report and correct all problems before attempting to generate claims for this roster "
       "again.",
       false, true, false},
      {"reversal failed", {B::ok, 2, "not reversed"}, 0, 0, false,
       "Error during roster claim generation [not reversed]. Please review generated claims manually for accuracy.",
       false, false, false},
      {"result 4", {B::ok, 4, "late failure"}, 0, 0, false,
       "Error during roster claim generation [late failure]. Please review generated claims manually for accuracy.",
       false, false, false},
      {"other failure", {B::ok, 7, "no payer"}, 0, 0, false,
       "Error during roster claim generation [no payer]. No claims have been generated.", false, false, false},
      {"not loaded", {B::notLoaded, 0, ""}, 0, 0, false, "Unable to load roster billing library. ", false, false,
       false},
      {"exports missing", {B::missingExports, 0, ""}, 0, 0, false,
       "Unable to retrieve function addresses from roster billing library. ", false, false, false},
      {"exception", {B::ok, 0, ""}, 0, 0, true, "Unable to locate and/or load the roster billing library. ", false,
       false, false},
  };
  addRoster(5, "RL", "CLN");
  for (const auto& c : cases) {
    std::remove((core::core().folders.InstallDir + core::kProfessionalActivityLog).c_str());
    fw::HeadlessFormView view(RosterGenerationControls());
    TRosterClaimsRequest request{};
    request.RosterNumber = 5;
    RosterGeneration g(view, request);
    g.runner = fake(c.call, c.generated, c.rejected, c.throws);
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    g.GenerateClick();
    // Two boxes are the least there can be, the start question and the outcome. The fatal check
    // also protects the access to texts()[0] below.
    ASSERT_GE(ui.texts().size(), 2u) << c.name;
    EXPECT_EQ(ui.texts()[0], kStartQuestion) << c.name;
    // rfind with position 0 can match nowhere but at the start, so a result of 0 means that the
    // box begins with the text.
    EXPECT_EQ(ui.texts().back().rfind(c.text, 0), 0u) << c.name << ": " << ui.texts().back();
    EXPECT_FALSE(view.visible(kBtnGenerate)) << c.name;  // no second run
    EXPECT_TRUE(view.enabled(kBtnGenerationClose)) << c.name;
    // After every outcome, failures included, the user must be able to leave the dialog.
    EXPECT_TRUE(g.CloseClick()) << c.name;
    EXPECT_EQ(view.visible(kBtnViewResults), c.results) << c.name;
    EXPECT_EQ(view.visible(kBtnViewErrors), c.rejects) << c.name;
    const std::string log = activityLog();
    EXPECT_NE(log.find("Starting Professional roster billing claim generation"), std::string::npos) << c.name;
    // Every box is logged too (long texts over several lines).
    EXPECT_NE(log.find(std::string(c.text).substr(0, 40)), std::string::npos) << c.name << log;
    // Comparing the two truth values checks both ways: the totals must be there when expected and
    // absent otherwise.
    EXPECT_EQ(log.find("claim generation results:") != std::string::npos, c.loggedTotals) << c.name;
    if (std::string(c.name) == "generated") {
      EXPECT_NE(log.find(":  Generated 3 claims valued at $45.00"), std::string::npos) << log;
      EXPECT_NE(log.find(":   Rejected 0 claims valued at $0.00"), std::string::npos) << log;
      EXPECT_EQ(view.value(kRosterMessage), "Roster claim generation complete");
      EXPECT_EQ(view.value("GeneratedDollars"), "45.00");  // the callback's 1/10,000 units
      EXPECT_EQ(g.progress().maximum, 3);
      EXPECT_EQ(g.progress().position, 3);
    }
    if (std::string(c.name) == "a line rejected") {
      // No completion text replaces the last progress message when lines were rejected.
      EXPECT_EQ(view.value(kRosterMessage), "Line 1");  // the progress text, trimmed
    }
  }
}

TEST_F(RosterGenerationTest, AnswersOtherThanOkAskedNothingOfTheLibrary) {
  addRoster(5, "RL", "CLN");
  fw::HeadlessFormView view(RosterGenerationControls());
  TRosterClaimsRequest request{};
  request.RosterNumber = 5;
  RosterGeneration g(view, request);
  // The runner would report one claim if it were reached, so calls staying at 0 shows that Cancel
  // stopped the run before it.
  g.runner = fake({}, 1, 0);
  ui.answerNext(platform::ModalResult::cancel);
  g.GenerateClick();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(view.visible(kBtnGenerate));
}

// With handle 0 the dialog has to lock the header itself; with a caller's handle it must use that
// table and leave its position and lock alone. The cases below change one condition at a time on
// rows that are otherwise accepted.
TEST_F(RosterGenerationTest, TheRosterIsReadAgainUnderItsLockBeforeTheLibraryIsBound) {
  addRoster(5, "RL", "CLN");
  addRoster(6, "GR", "CLN");
  addRoster(7, "RL", "ERR");
  addRoster(8, "RL", "ERF");
  // Every call gives a separate table object, so a lock taken through one of them counts as
  // foreign to the others, as it would between two users.
  auto open = [] {
    auto t = std::make_unique<dbaccess::TCBTable>();
    t->DataBaseName = core::kMainDataBaseName;
    t->SetFileAlias("BSROSTER");
    t->Open();
    // Seek searches the selected tag, so the roster number tag has to be chosen before the first
    // Seek.
    t->SetTag(kTagRoster);
    return t;
  };
  auto generate = [&](int number, std::int32_t handle) {
    calls = 0;
    // The value -1 marks a runner that was not reached, apart from 0, which would mean that it ran
    // without a handle.
    handleSeen = -1;
    fw::HeadlessFormView view(RosterGenerationControls());
    TRosterClaimsRequest request{};
    request.RosterNumber = number;
    request.RosterTableHandle = handle;
    RosterGeneration g(view, request);
    g.runner = fake({}, 1, 0);
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    g.GenerateClick();
    // When the dialog takes its own lock it passes its own handle to the library. That handle must
    // not be left behind in the caller's request, which still has to read 0.
    EXPECT_EQ(request.RosterTableHandle, handle);  // the caller's request as it was
    // False if the library was not reached, and also if it was called more than once.
    return calls == 1;
  };
  // The last box decides, because the start question is shown before the roster is read again.
  auto refused = [&] { return !ui.texts().empty() && ui.texts().back() == kNoLongerEligible; };

  // Without the caller's handle: its own lock, handed to the library.
  EXPECT_TRUE(generate(5, 0));
  EXPECT_NE(handleSeen, 0);
  EXPECT_TRUE(generate(7, 0));  // non-fatal errors
  // Three different reasons give the same refusal: 6 has location GR, 8 has status ERF, and 99 has
  // no row at all.
  for (int n : {6, 8, 99}) {
    EXPECT_FALSE(generate(n, 0)) << n;
    EXPECT_TRUE(refused()) << n;
  }
  // The header lock held elsewhere.
  {
    auto other = open();
    ASSERT_TRUE(other->Seek("5"));
    ASSERT_TRUE(other->RecordLock());
    // Roster 5 was accepted a moment ago and its row is unchanged, so the foreign lock is the one
    // reason left for the refusal.
    EXPECT_FALSE(generate(5, 0));
    EXPECT_TRUE(refused());
    other->Unlock();
  }
  // The caller's handle: generated by another process after the caller read
  // the row; the caller's position and lock stay.
  auto caller = open();
  ASSERT_TRUE(caller->Seek("5"));
  ASSERT_TRUE(caller->RecordLock());
  // Kept so that the end of the test can show that the dialog's second read did not move the
  // caller's table.
  const long rec = caller->RecNo();
  EXPECT_TRUE(generate(5, static_cast<std::int32_t>(caller->DataHandle())));
  EXPECT_EQ(handleSeen, static_cast<std::int32_t>(caller->DataHandle()));
  // The other table needs this lock for its change, so the caller has to let go first.
  caller->Unlock();
  {
    auto other = open();
    ASSERT_TRUE(other->Seek("5"));
    ASSERT_TRUE(other->RecordLock());
    // This plays the other process: the location goes from RL to GR while the caller's table stays
    // on the record it read earlier.
    other->ReplaceString("R_LOCATION", "GR");
    // The change has to reach the table before the lock is released, or the next reader could
    // still find RL.
    other->FlushRecord();
    other->Unlock();
  }
  ASSERT_TRUE(caller->RecordLock());
  // The caller found the row eligible, yet the run is refused. The dialog must therefore go by the
  // row as it is stored now.
  EXPECT_FALSE(generate(5, static_cast<std::int32_t>(caller->DataHandle())));
  EXPECT_TRUE(refused());
  EXPECT_EQ(caller->RecNo(), rec);
  auto probe = open();
  ASSERT_TRUE(probe->Seek("5"));
  // A third table tries for the same record. Its failure shows that the refusal did not release
  // the lock the caller holds.
  EXPECT_FALSE(probe->RecordLock());  // still the caller's
  caller->Unlock();
}

// The runner is called directly, without a dialog, and with neither callback nor user pointer.
// Each folder leads to a different value of bound.
TEST_F(RosterGenerationTest, TheRealBindingOverStandInLibraries) {
  TRosterClaimsRequest request{};
  // The library in this folder can be loaded but lacks the export that generates the claims.
  const RosterClaimsCall missing = LibraryClaimsRunner(std::string(ROSTER_STUB_FOLDER) + "noclaims/")(
      request, nullptr, nullptr);
  EXPECT_EQ(missing.bound, RosterClaimsCall::Bound::missingExports);
  const RosterClaimsCall nothing = LibraryClaimsRunner("/nonexistent/")(request, nullptr, nullptr);
  EXPECT_EQ(nothing.bound, RosterClaimsCall::Bound::notLoaded);
  const RosterClaimsCall stub = LibraryClaimsRunner(std::string(ROSTER_STUB_FOLDER) + "short/")(
      request, nullptr, nullptr);
  EXPECT_EQ(stub.bound, RosterClaimsCall::Bound::ok);
  // bound says only that the library was found and its exports resolved. The library's own answer
  // is in code, so ok and 6 go together.
  EXPECT_EQ(stub.code, 6);
  EXPECT_EQ(stub.statusMessage, "stub message");
}

}  // namespace
}  // namespace rosterbilling

#include "platform/testing/test_paths.h"

namespace rosterbilling {
namespace {

// Both rosters have a header; only roster 6 gets a line. The run goes through the real library, so
// the counts and totals checked here are ones it wrote into the request.
TEST_F(RosterGenerationTest, TheRealLibraryOnAnEmptyRosterAndOnALineThatBecomesAClaim) {
  RealLibraryTables({"5", "6"});
  testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "6"}, {"RL_LINE", "1"}, {"RL_LNAME", "DOE"}});
  const struct {
    int roster;
    const char* text;
    int generated;
  } cases[] = {
      {5, "The roster is empty. No claims have been generated.", 0},
      {6, "The roster claim generation operation has completed successfully.", 1},
  };
  for (const auto& c : cases) {
    std::remove((core::core().folders.InstallDir + core::kProfessionalActivityLog).c_str());
    fw::HeadlessFormView view(RosterGenerationControls());
    TRosterClaimsRequest request{};
    request.RosterNumber = c.roster;
    RosterGeneration g(view, request);
    g.runner = LibraryClaimsRunner(kestr::testing::kBinFolder);
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    ui.answerNext(platform::ModalResult::no);  // not a central flu biller, should the library ask
    g.GenerateClick();
    EXPECT_EQ(g.result(), 0) << c.roster;
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_EQ(ui.texts().back(), c.text);
    EXPECT_EQ(request.ClaimsGenerated, c.generated);
    EXPECT_EQ(view.visible(kBtnViewResults), c.generated > 0);
    EXPECT_FALSE(view.visible(kBtnViewErrors));
    EXPECT_EQ(view.value(kRosterMessage), "Roster claim generation complete");
    const std::string log = activityLog();
    EXPECT_NE(log.find("claim generation results:"), std::string::npos);
    // The line has a roster, a number and a last name but was given no charge, so its claim is
    // expected at $0.00.
    EXPECT_NE(log.find(":  Generated " + std::to_string(c.generated) + " claims valued at $0.00"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(":   Rejected 0 claims valued at $0.00"), std::string::npos);
  }
  // Generated once, the roster is refused a second time.
  fw::HeadlessFormView view(RosterGenerationControls());
  // View, request and dialog are new here. The refusal can therefore come only from what the first
  // run stored, not from state left in a dialog.
  TRosterClaimsRequest request{};
  request.RosterNumber = 6;
  RosterGeneration again(view, request);
  again.runner = LibraryClaimsRunner(kestr::testing::kBinFolder);
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  again.GenerateClick();
  EXPECT_EQ(ui.texts().back(), kNoLongerEligible);
  // Still the zero from the initialised request, since the library was not reached.
  EXPECT_EQ(request.ClaimsGenerated, 0);
}

// Two lines alike: the second is a duplicate claim, so the library takes
// back the first and the run ends with result 13.
TEST_F(RosterGenerationTest, TheRealLibraryOnARejectedLineGeneratesNothingAndOffersTheRejectReportOnly) {
  RealLibraryTables({"7"});
  for (const char* line : {"1", "2"})
    testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", line}, {"RL_LNAME", "DOE"}});
  Dialog d(7);
  Generate(d, LibraryClaimsRunner(kestr::testing::kBinFolder));
  const RosterGeneration& g = d.g;
  const TRosterClaimsRequest& request = d.request;
  const fw::HeadlessFormView& view = d.view;
  // The result is the library's own code, and 13 is not a success even though the run came to its
  // end.
  EXPECT_EQ(g.result(), 13);
  EXPECT_FALSE(g.successful());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(),
            "One or more roster claims from this roster were rejected. No claims have been generated for this roster. "
            "Review the reject report and correct all problems before attempting to generate claims for this roster "
            "again.");
  EXPECT_EQ(request.ClaimsGenerated, 0);
  // One, not two: the second line was rejected, while the first is merely taken back and so is
  // missing from the generated count as well.
  EXPECT_EQ(request.LinesRejected, 1);
  EXPECT_FALSE(view.visible(kBtnViewResults));
  EXPECT_TRUE(view.visible(kBtnViewErrors));
  EXPECT_TRUE(view.enabled(kBtnGenerationClose));
  EXPECT_EQ(g.progress().rejected, 1);  // the library's callback reached the dialog
  EXPECT_EQ(ClaimCount(), 0);
  const std::string log = activityLog();
  EXPECT_NE(log.find("One or more roster claims from this roster were rejected."), std::string::npos) << log;
  EXPECT_EQ(log.find("claim generation results:"), std::string::npos) << log;
  // The search is case-sensitive, so "No claims have been generated" in the logged box does not
  // match. Only the capital of a totals line would.
  EXPECT_EQ(log.find(" Generated "), std::string::npos);
}

// Stand-in libraries, found where the real one is looked for (here the
// library subfolder of the program folder), for the answers the real one
// gives only when its own writes fail.
TEST_F(RosterGenerationTest, StubLibrariesForTheAnswersTheRealOneRarelyGives) {
  const struct {
    const char* folder;
    // What the dialog must report as its result. The last two cases give 1, although there the run
    // ended without a result code from the library.
    std::int32_t result;
    const char* text;
  } cases[] = {
      {"result2", 2,
       "Error during roster claim generation [reversal failed]. Please review generated claims manually for "
       "accuracy."},
      {"result4", 4,
       "Error during roster claim generation [late failure]. Please review generated claims manually for accuracy."},
      {"nomessage", 1, "Unable to retrieve function addresses from roster billing library. "},
      {"throws", 1, "Unable to locate and/or load the roster billing library. "},
  };
  addRoster(5, "RL", "CLN");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    Dialog d(5);
    Generate(d, LibraryClaimsRunner(std::string(ROSTER_STUB_FOLDER) + c.folder + "/"));
    const fw::HeadlessFormView& view = d.view;
    EXPECT_EQ(d.g.result(), c.result);
    // Exactly the start question and the outcome. The second answer that Generate queues is not
    // used by these libraries.
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts().back().rfind(c.text, 0), 0u) << ui.texts().back();
    EXPECT_FALSE(view.visible(kBtnViewResults));
    EXPECT_FALSE(view.visible(kBtnViewErrors));
    EXPECT_TRUE(view.enabled(kBtnGenerationClose));
    const std::string log = activityLog();
    EXPECT_NE(log.find(std::string(c.text).substr(0, 40)), std::string::npos) << log;
    EXPECT_EQ(log.find("claim generation results:"), std::string::npos);
  }
}

}  // namespace
}  // namespace rosterbilling
