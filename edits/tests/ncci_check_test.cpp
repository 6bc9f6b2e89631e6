// RWT_CHECK_NCCI_EDITS over claims whose lines come from the session's line
// cache, against NCCI data put in place as the loader leaves it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "dbaccess/cb_values.h"
#include "edits/edit_functions.h"
#include "edits/edit_runs.h"
#include "edits/ncci/ncci_text.h"
#include "edits/rule_text.h"
#include "edits/tests/edit_fixture.h"
#include "edits/tests/ncci_text_builder.h"

namespace edits {
namespace {

using testing::Rule;

// Builds NCCI text in which code 10001 is paired with one code for each kind of detail. The
// columns of a detail are the positions of its effective and deletion dates, the modifier
// indicator, the position of its rationale and the claim kinds it serves. Date positions count
// from 1, with 0 for no date, so "2" means 2024-03-01; rationale positions count from 0, so "0"
// means R0.
testing::NcciText CheckData() {
  testing::NcciText t;
  t.rationales = {"R0", "R1"};
  t.dates = {"20240101", "20240301", "20240615"};
  t.details = {
      "0\t0\t1\t0\tB",  // 0 component, modifier allowed
      "0\t0\t0\t0\tB",  // 1 component, none
      "0\t0\tB\t1\tB",  // 2 mutually exclusive, modifier allowed
      "0\t0\tA\t1\tB",  // 3 mutually exclusive, none
      "0\t0\t9\t0\tU",  // 4 institutional only
      "0\t0\tJ\t1\tH",  // 5 professional only
      "2\t0\t0\t0\tB",  // 6 in force from 2024-03-01
      "0\t2\t0\t0\tB",  // 7 deleted on 2024-03-01
      "0\t0\t0\t9\tB",  // 8 rationale outside its list
      "9\t0\t0\t0\tB",  // 9 date outside its list
  };
  t.edits = {"10001",    "20001\t0", "20002\t1", "20003\t2", "20004\t3", "20005\t4", "20005\t5",
             "20006\t6", "20007\t7", "20008\t8", "20009\t99", "20010\t9"};
  return t;
}

// One claim line to write. Dates left empty fall back to those of the claim's session; render is
// written for professional lines alone.
struct Line {
  const char* line;
  const char* code;
  std::vector<std::string> mods = {};
  const char* from = "";
  const char* thru = "";
  const char* render = "";
};

// Checks run on data parsed straight into the global loader state, with no loader thread. Claim
// writes the lines and begins the session whose line cache the check searches; Check then
// evaluates the function on the current line, and the outcome is left both in the result text and
// in the Last fields of the loader state.
class NcciCheckTest : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    core::settings().EnableUB92NcciEdits = true;
    core::settings().Enable1500NcciEdits = true;
    NcciData& d = ncciLoader().Data;
    // The text is parsed before the flag below is raised, the order a check relies on when it sees
    // the flag.
    ASSERT_EQ(ParseNcciText(CheckData().Build(), d, nullptr), NcciTextOutcome::Loaded);
    ncciLoader().NcciDataLoaded = true;
  }

  // Writes a new claim's lines, begins a session and stands on the current
  // line; the claim before it is let go.
  dbaccess::TCBTable& Claim(bool institutional, const std::vector<Line>& lines, const char* current) {
    // The session and the published handles are dropped before the tables they came from are
    // closed.
    EndClaimEditSession();
    WithdrawAllDocumentTables();
    for (auto& open : open_) open->Close();
    open_.clear();
    // Rows of earlier claims stay in the table, so a fresh number keeps them out of the new claim.
    // The first claim written is 8.
    ++claim_;
    const char* alias = institutional ? "BCLINES" : "BSLINES";
    for (const Line& l : lines) {
      core::testing::FieldValues v{{"CLAIM", std::to_string(claim_)}, {"LINE", l.line}, {"L_HCPCS", l.code}};
      for (std::size_t i = 0; i < l.mods.size(); ++i)
        v.emplace_back(i == 0 ? "L_MOD1" : i == 1 ? "L_MOD2" : i == 2 ? "L_MOD3" : "L_MOD4", l.mods[i]);
      v.emplace_back(institutional ? "L_SERVDATE" : "L_FROM", l.from);
      v.emplace_back(institutional ? "L_SERVTHRU" : "L_TO", l.thru);
      if (!institutional) v.emplace_back("L_RENDER", l.render);
      AddRow(alias, v);
    }
    dbaccess::TCBTable& t = OpenTable(alias);
    PublishDocumentTable(alias, t.DataHandle());
    // The session is given the claim dates 2024-06-10 to 2024-06-20, which stand in for the dates
    // of undated lines. It must begin after the rows are written, because it loads its line cache
    // from them.
    BeginClaimEditSession(institutional, claim_, "MA", "131", "P1", "N", "", dbaccess::DateFromYYYYMMDD("20240610"),
                          dbaccess::DateFromYYYYMMDD("20240620"), 0);
    // Searches by claim and line, since rows of earlier claims come first. A line that does not
    // exist leaves the table at its end.
    for (t.GoTop(); !t.Eof() && (t.FieldAsInteger("CLAIM") != claim_ || t.FieldAsInteger("LINE") != std::stoi(current));
         t.Skip(1)) {
    }
    SetEditContextFromFile(alias);
    return t;
  }

  int claim_ = 7;

  // Two answers come back. The return value tells whether the call could be evaluated, while
  // result holds .T. when no pair applies and .F. when one does.
  bool Check(dbaccess::TCBTable& t, const std::string& arguments, std::string& result) {
    return EvaluateEditFunction(t.DataHandle(), 0, "RWT_CHECK_NCCI_EDITS", arguments, result);
  }
};

TEST_F(NcciCheckTest, PairsApplyByTheRulesOfTheirDetail) {
  struct Case {
    const char* what;
    bool institutional;
    // The first line is the one the check stands on, so its code is column 2 and the others are
    // searched for column 1 codes.
    std::vector<Line> lines;
    // Modifiers listed after the field name replace the default ones: with "XX, YY" a 59 on the
    // line no longer lifts the pair. Passing '59' also brings the bypass for differing modifiers
    // into play on professional claims.
    const char* arguments;
    const char* column1;  // "" when no pair applies
    const char* message;
    // Runs after the settings are put back to their defaults, so a change holds for its own case
    // alone.
    std::function<void(core::Settings&)> settings = nullptr;
  };
  // The bracketed text is the rationale. Component messages carry it; mutually exclusive ones do
  // not, though their details name one too.
  const std::string comp0 = "Component procedure 10001 billed with 20001 requires appropriate correct coding modifier [R0]";
  const Case cases[] = {
      {"same code", true, {{"1", "10001"}, {"2", "10001"}}, "L_HCPCS", "", ""},
      {"component, modifier allowed", true, {{"1", "10001"}, {"2", "20001"}}, "L_HCPCS", "20001", comp0.c_str()},
      {"component, none", true, {{"1", "10001"}, {"2", "20002"}}, "L_HCPCS", "20002",
       "Component procedure 10001 is not allowed with 20002 in any situation [R0]"},
      {"mutually exclusive, modifier allowed", true, {{"1", "10001"}, {"2", "20003"}}, "L_HCPCS", "20003",
       "Mutually exclusive procedure codes 10001 and 20003 are not allowed without appropriate correct coding modifier"},
      {"mutually exclusive, none", true, {{"1", "10001"}, {"2", "20004"}}, "L_HCPCS", "20004",
       "Mutually exclusive procedure codes 10001 and 20004 are not allowed in any situation"},
      {"59 on the column 2 line, component", true, {{"1", "10001", {"59"}}, {"2", "20001"}}, "L_HCPCS", "", ""},
      {"59 on the column 1 line, component", true, {{"1", "10001"}, {"2", "20001", {"59"}}}, "L_HCPCS", "20001",
       comp0.c_str()},
      {"59 on the column 1 line, mutually exclusive", true, {{"1", "10001"}, {"2", "20003", {"59"}}}, "L_HCPCS", "", ""},
      {"59 on the column 1 line, component allowed by setting", true, {{"1", "10001"}, {"2", "20001", {"59"}}},
       "L_HCPCS", "", "", [](core::Settings& s) { s.AllowUB92NcciModifiersOnCompColumn1 = true; }},
      {"indicator allowing none, 59 on both", true, {{"1", "10001", {"59"}}, {"2", "20002", {"59", "25"}}}, "L_HCPCS",
       "20002", "Component procedure 10001 is not allowed with 20002 in any situation [R0]"},
      {"U detail on an institutional claim", true, {{"1", "10001"}, {"2", "20005"}}, "L_HCPCS", "20005",
       "Component procedure 10001 is not allowed with 20005 in any situation [R0]"},
      {"H detail on a professional claim", false, {{"1", "10001"}, {"2", "20005"}}, "L_HCPCS", "20005",
       "Mutually exclusive procedure codes 10001 and 20005 are not allowed in any situation"},
      {"line dates from the claim, in force", true, {{"1", "10001"}, {"2", "20006"}}, "L_HCPCS", "20006",
       "Component procedure 10001 is not allowed with 20006 in any situation [R0]"},
      {"one-day span before the effective date", true,
       {{"1", "10001", {}, "20240201"}, {"2", "20006", {}, "20240201"}}, "L_HCPCS", "", ""},
      {"deletion on the from date", true, {{"1", "10001", {}, "20240301"}, {"2", "20007", {}, "20240301"}}, "L_HCPCS",
       "20007", "Component procedure 10001 is not allowed with 20007 in any situation [R0]"},
      {"deletion before the from date", true, {{"1", "10001", {}, "20240302"}, {"2", "20007", {}, "20240302"}},
       "L_HCPCS", "", ""},
      {"overlapping spans", true,
       {{"1", "10001", {}, "20240610", "20240612"}, {"2", "20002", {}, "20240610", "20240615"}}, "L_HCPCS", "", ""},
      {"explicit dates equal to the claim's", true, {{"1", "10001"}, {"2", "20002", {}, "20240610", "20240620"}},
       "L_HCPCS", "20002", "Component procedure 10001 is not allowed with 20002 in any situation [R0]"},
      {"other rendering provider", false, {{"1", "10001", {}, "", "", "DR1"}, {"2", "20004", {}, "", "", "DR2"}},
       "L_HCPCS", "", ""},
      {"same rendering provider", false, {{"1", "10001", {}, "", "", "DR1"}, {"2", "20004", {}, "", "", "DR1"}},
       "L_HCPCS", "20004", "Mutually exclusive procedure codes 10001 and 20004 are not allowed in any situation"},
      {"LT and RT with the bypass", false, {{"1", "10001", {"LT"}}, {"2", "20004", {"RT"}}}, "L_HCPCS, '59'", "", ""},
      {"LT and RT without the bypass", false, {{"1", "10001", {"LT"}}, {"2", "20004", {"RT"}}}, "L_HCPCS, '59'",
       "20004", "Mutually exclusive procedure codes 10001 and 20004 are not allowed in any situation",
       [](core::Settings& s) { s.Bypass1500NcciEditsWhenModifiersDiffer = false; }},
      {"no modifiers with the bypass", false, {{"1", "10001"}, {"2", "20004"}}, "L_HCPCS, '59'", "20004",
       "Mutually exclusive procedure codes 10001 and 20004 are not allowed in any situation"},
      {"an argument list without 59", true, {{"1", "10001", {"59"}}, {"2", "20001"}}, "L_HCPCS, \"XX, YY\"", "20001",
       comp0.c_str()},
      {"first finding in cache order", true, {{"1", "10001"}, {"3", "20004"}, {"2", "20002"}}, "L_HCPCS", "20002",
       "Component procedure 10001 is not allowed with 20002 in any situation [R0]"},
      {"code not in the lists", true, {{"1", "10009"}, {"2", "20002"}}, "L_HCPCS", "", ""},
      {"code shorter than 5", true, {{"1", "1000"}, {"2", "20002"}}, "L_HCPCS", "", ""},
      {"NCCI off for the claim kind", true, {{"1", "10001"}, {"2", "20002"}}, "L_HCPCS", "", "",
       [](core::Settings& s) { s.EnableUB92NcciEdits = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset also wipes the two switches set by SetUp, so they are raised again before the case
    // makes its own change.
    core::settings() = core::Settings();
    core::settings().EnableUB92NcciEdits = core::settings().Enable1500NcciEdits = true;
    if (c.settings) c.settings(core::settings());
    dbaccess::TCBTable& t = Claim(c.institutional, c.lines, "1");
    std::string result;
    ASSERT_TRUE(Check(t, c.arguments, result));
    const NcciLoaderState& n = ncciLoader();
    EXPECT_EQ(result, *c.column1 ? ".F." : ".T.");
    // The state is shared by the cases, so an empty expectation also shows that the column 1 code
    // and message of an earlier finding were cleared.
    EXPECT_EQ(n.LastColumn1, c.column1);
    EXPECT_EQ(n.LastError, c.message);
    // The current line's code is recorded even when nothing is searched, as with the
    // four-character code 1000 or with NCCI switched off.
    EXPECT_EQ(n.LastColumn2, c.lines[0].code);
  }
}

TEST_F(NcciCheckTest, IndexesOutsideTheirListsAndBadCallsFail) {
  struct Case {
    const char* code;
    const char* arguments;
  };
  // 20008 leads to rationale 9, 20009 to detail 99 and 20010 to date 9, positions beyond the ends
  // of their lists. The last two calls name no field. In these cases the evaluator answers False
  // instead of reporting a pair or a pass.
  for (const Case& c : {Case{"20008", "L_HCPCS"}, Case{"20009", "L_HCPCS"}, Case{"20010", "L_HCPCS"},
                        Case{"20002", ""}, Case{"20002", " , 59"}}) {
    SCOPED_TRACE(std::string(c.code) + " " + c.arguments);
    dbaccess::TCBTable& t = Claim(true, {{"1", "10001"}, {"2", c.code}}, "1");
    std::string result;
    EXPECT_FALSE(Check(t, c.arguments, result));
  }
  dbaccess::TCBTable& t = Claim(true, {{"1", "10001"}, {"2", "20002"}}, "1");
  // Claim has just set the context of the lines table, so the change to another file must come
  // after it.
  SetEditContextFromFile("PATIENT");
  std::string result;
  EXPECT_FALSE(Check(t, "L_HCPCS", result));
}

TEST_F(NcciCheckTest, NoDataOrNoCacheFindsNothing) {
  // The parsed pairs stay in place; the lowered flag alone makes the check find nothing.
  ncciLoader().NcciDataLoaded = false;
  dbaccess::TCBTable& t = Claim(true, {{"1", "10001"}, {"2", "20002"}}, "1");
  std::string result;
  ASSERT_TRUE(Check(t, "L_HCPCS", result));
  EXPECT_EQ(result, ".T.");
  // Raised again so that the second check can fail to find the pair for one reason alone, the
  // ended session.
  ncciLoader().NcciDataLoaded = true;
  EndClaimEditSession();
  ASSERT_TRUE(Check(t, "L_HCPCS", result));  // no session, no line cache
  EXPECT_EQ(result, ".T.");
}

TEST_F(NcciCheckTest, ASessionBegunBeforeTheDataGetsItsModifiersBeforeTheCheck) {
  ncciLoader().NcciDataLoaded = false;
  dbaccess::TCBTable& t = Claim(true, {{"1", "10001", {"59"}}, {"2", "20001"}}, "1");
  EXPECT_FALSE(claimEditSession().Lines.Rows.at("1").HasExceptionModifier);
  // The run's wait lets the loader finish.
  ncciLoader().NcciDataLoaded = true;
  std::string result;
  ASSERT_TRUE(Check(t, "L_HCPCS", result));
  // Had the check searched the pairs without working out the modifiers first, the 59 would have
  // gone unseen and 20001 would have been reported.
  EXPECT_EQ(result, ".T.");
  EXPECT_TRUE(claimEditSession().Lines.Rows.at("1").HasExceptionModifier);
}

// The loader sets the flag on its own thread while edits run (after the wait
// for it gave up): every check must see one state, never modifiers left
// uncomputed beside a search of the pairs.
TEST_F(NcciCheckTest, ALoaderSettingTheFlagDuringChecksNeverFailsAnAllowedPair) {
  ncciLoader().NcciDataLoaded = false;
  dbaccess::TCBTable& t = Claim(true, {{"1", "10001", {"59"}}, {"2", "20001"}}, "1");
  ClaimEditSession& session = claimEditSession();
  std::atomic<bool> stop{false};
  // Flips the flag as fast as it can. Either value gives .T.: without data nothing is searched,
  // and with data the 59 lifts the pair. A .F. can come just from a check that saw both values.
  std::thread loader([&] {
    while (!stop.load()) ncciLoader().NcciDataLoaded = !ncciLoader().NcciDataLoaded.load();
  });
  // Failures are counted, not asserted in the loop: an ASSERT would return before the join, and
  // destroying a running std::thread ends the program.
  int failures = 0;
  for (int i = 0; i < 20000 && failures == 0; ++i) {
    // The session as one begun before the data leaves it.
    session.LinesNcciModifiersComputed = false;
    // Clears what the last check worked out; otherwise the first one that saw data would leave the
    // modifiers ready and the later rounds would test nothing.
    for (auto& [key, line] : session.Lines.Rows) {
      line.ModifierSummary.clear();
      line.HasExceptionModifier = false;
    }
    std::string result;
    if (!Check(t, "L_HCPCS", result) || result != ".T.") ++failures;
  }
  stop = true;
  // The thread must have ended before the flag is set for good, or it could flip it once more.
  loader.join();
  ncciLoader().NcciDataLoaded = true;
  EXPECT_EQ(failures, 0);
}

TEST_F(NcciCheckTest, InformationalModeGivesResultOneThroughTheRun) {
  core::settings().ReportUB92NcciEditsAsInformational = true;
  // The rule is fatal in itself, so the informational result below comes from the setting.
  // EDITFILE->NCCI_ERROR in the message is replaced by the text of the finding.
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "NCCI", .edit = "RWT_CHECK_NCCI_EDITS(L_HCPCS)",
           .message = "NCCI: EDITFILE->NCCI_ERROR", .fatal = true});
  AddRow("BCCLAIM", {{"CLAIM", "7"}, {"C_LOB", "MA"}});
  dbaccess::TCBTable header;
  header.DataBaseName = core::kMainDataBaseName;
  header.SetFileAlias("BCCLAIM");
  header.Open();
  header.GoTop();
  ASSERT_TRUE(OpenEditEngine(""));
  for (bool informational : {true, false}) {
    SCOPED_TRACE(informational);
    core::settings().ReportUB92NcciEditsAsInformational = informational;
    // The engine is opened anew after the setting changes, so a pass does not run on an engine
    // opened under the other value.
    CloseEditEngine();
    ASSERT_TRUE(OpenEditEngine(""));
    dbaccess::TCBTable& t = Claim(true, {{"1", "10001"}, {"2", "20002"}}, "1");
    std::string messages, fatal;
    const std::uint8_t code =
        RunFieldEdits(t.DataHandle(), header.DataHandle(), "BCLINES", "L_HCPCS", 0, messages, fatal);
    EXPECT_EQ(code, informational ? kEditResultInformational : kEditResultFatal);
    EXPECT_EQ(messages, "NCCI: Component procedure 10001 is not allowed with 20002 in any situation [R0]");
  }
  CloseEditEngine();
  header.Close();
}

}  // namespace
}  // namespace edits
