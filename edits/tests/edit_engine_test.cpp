// The rule table's load into the cache, the engine's open and close, and the
// edit runs over real tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/neighbour_services.h"
#include "dbaccess/cb_errors.h"
#include "edits/edit_engine.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/tests/edit_fixture.h"

namespace edits {
namespace {

using testing::Rule;

// Fixture for the tests that need tables. The two pointers refer to tables the base fixture opened
// and are never deleted here.
class EditEngineTest : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    // Both rows carry claim 7. The rules below are written against these values: line of business
    // MA, type of bill 131, code 99213 and 2 units, so L_UNITS>5 fails and L_UNITS>0 holds.
    header = &OpenWithRow("BCCLAIM", {{"CLAIM", "7"}, {"C_LOB", "MA"}, {"C_TOB", "131"}, {"C_PCN", "PCN7"}});
    line = &OpenWithRow("BCLINES", {{"CLAIM", "7"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_UNITS", "2"}});
  }

  // Runs the BCLINES edits of one field on the current line and header rows. Both strings go in
  // and come back changed; errorCount says how many messages the caller already holds in them.
  std::uint8_t Field(const char* field, std::string& messages, std::string& fatal, int errorCount = 0) {
    return RunFieldEdits(line->DataHandle(), header->DataHandle(), "BCLINES", field, errorCount, messages, fatal);
  }

  // Looks straight into the rule cache, so a test can see what the load kept without running an
  // edit. Null means that no rule was stored under that file, field and level.
  const TEditRuleList* Group(const char* file, const char* field, char level) {
    return editEngine().EditRuleCache.Find(EditGroupKey(file, field, level));
  }

  dbaccess::TCBTable* header = nullptr;
  dbaccess::TCBTable* line = nullptr;
};

TEST(EditPrefilters, SelectionPrefiltersFromCSelect) {
  struct Case {
    const char* cSelect;
    const char* lob;
    const char* notLob;
    bool nsf, ansi;
  };
  // The markers are found anywhere in the text, after leading blanks or other characters. NOTLOB=
  // contains LOB=, so the fourth row also proves that it does not fill LobList. The lists keep
  // their bars and the blank that pads a code.
  const Case cases[] = {
      {"*NSF", "", "", true, false},          {"LOB=|MA |", "|MA |", "", false, false},
      {"XYZ*ANSI*", "", "", false, true},     {"NOTLOB=|MA |*NSF", "", "|MA |", true, false},
      {"  LOB=|MB |*ANSI*X", "|MB |", "", false, true}, {"", "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cSelect);
    TEditRecord rule;
    DeriveSelectionPrefilters(rule, c.cSelect);
    EXPECT_EQ(rule.LobList, c.lob);
    EXPECT_EQ(rule.NotLobList, c.notLob);
    EXPECT_EQ(rule.NsfOnly, c.nsf);
    EXPECT_EQ(rule.AnsiOnly, c.ansi);
  }
}

// A type code is derived when exactly one four-letter comparison stands in its own parentheses and
// whatever precedes it is balanced. Otherwise the result is empty, so that a prefilter never shuts
// out a row the full select would have accepted.
TEST(EditPrefilters, TypePrefilterOnlyWhenTheComparisonStandsAlone) {
  struct Case {
    const char* select;
    const char* code;
  };
  // The second row shows that case is ignored and the code comes back in upper case. The fifth
  // names two types, so neither can stand for the whole select. The sixth has a two-letter code,
  // and the last lacks the parentheses.
  const Case cases[] = {
      {"(BCRECNM->NM_TYPE='ATTC').AND.(BCRECNM->NM_NAME<>' ')", "ATTC"},
      {"(bcrecnm->nm_type='attc')", "ATTC"},
      {"(X=1).AND.(BCRECNM->NM_TYPE='OPRC')", "OPRC"},
      {"((BCRECNM->NM_TYPE='OPRC').AND.X)", ""},  // parentheses before it do not balance
      {"(BCRECNM->NM_TYPE='ATTC').AND.(BCRECNM->NM_TYPE='OPRC')", ""},
      {"(BCRECNM->NM_TYPE='AT')", ""},
      {"BCRECNM->NM_TYPE='ATTC'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    EXPECT_EQ(DeriveTypePrefilter("BCRECNM", "NM_TYPE", c.select), c.code);
  }
}

// Six rows go in and two rules come out for L_HCPCS. The second R1 repeats the file, field,
// sequence and name of the first, GONE is added as a deleted row, and P1 and M1 belong to kinds
// that are switched off.
TEST_F(EditEngineTest, LoadSkipsRepeatedNamesSwitchedOffKindsAndDeletedRows) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "R1", .edit = ".T.", .ruleLevel = "9"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "R1", .edit = ".F.", .ruleLevel = "3"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "GONE", .edit = ".F."}, true);
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 3, .name = "R3", .edit = ".F."});
  AddRule({.file = "BCPOC", .field = "T_PCN", .name = "P1", .edit = ".F."});
  AddRule({.file = "BCMEDAT", .field = "M_PCN", .name = "M1", .edit = ".F."});
  // Set before the open because the switch acts during the load: the BCPOC group is missing from
  // the cache itself, not merely passed over by a run.
  core::settings().EnableUB92PlanOfCare = false;
  ASSERT_TRUE(OpenEditEngine(""));
  const TEditRuleList* rules = Group("BCLINES", "L_HCPCS", 'F');
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->size(), 2u);
  EXPECT_EQ((*rules)[0].EditText, ".T.");  // the first of the two R1 rows
  // The name keeps the trailing blanks of its fixed-width field, so a comparison with a bare "R3"
  // would fail.
  EXPECT_EQ((*rules)[1].Name, "R3                  ");
  EXPECT_EQ(Group("BCPOC", "T_PCN", 'F'), nullptr);
  EXPECT_EQ(Group("BCMEDAT", "M_PCN", 'F'), nullptr);  // attachments are off by default
  // The lookup ignores case: lower-case names find the group stored from upper-case rows.
  EXPECT_TRUE(EditRulesExist("bclines", "l_hcpcs", true, false));
  EXPECT_FALSE(EditRulesExist("BCLINES", "L_HCPCS", true, true));
  EXPECT_FALSE(EditRulesExist("BCLINES", "L_UNITS", true, false));
  CloseEditEngine();
}

// The row is stored as fatal, yet the cached rule is not. The change is made while loading, since
// no edit is run here.
TEST_F(EditEngineTest, NcciRuleIsInformationalNotFatalWhenBothSettingsAreOn) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "NCCI", .edit = ".F..AND.\"RWT_CHECK_NCCI_EDITS\"=''",
           .fatal = true});
  core::settings().EnableUB92NcciEdits = true;
  core::settings().ReportUB92NcciEditsAsInformational = true;
  ASSERT_TRUE(OpenEditEngine(""));
  const TEditRuleList* rules = Group("BCLINES", "L_HCPCS", 'F');
  ASSERT_NE(rules, nullptr);
  EXPECT_TRUE((*rules)[0].NcciInformational);
  EXPECT_FALSE((*rules)[0].Fatal);
  CloseEditEngine();
}

// Opens are counted and closes must match them. The newest form name goes to the front of the
// stack.
TEST_F(EditEngineTest, OpenClosePairsAndTheRecursionCounterBox) {
  ASSERT_TRUE(OpenEditEngine("frmA"));
  ASSERT_TRUE(OpenEditEngine("frmB"));
  EXPECT_EQ(editEngine().EditFormNameStack.front(), "frmB");
  EXPECT_EQ(EditEngineOpenCount(), 2);
  CloseEditEngine();
  CloseEditEngine();
  EXPECT_EQ(EditEngineOpenCount(), 0);
  EXPECT_TRUE(ui.calls().empty());
  // One close too many. The count stays at 0 instead of going negative, and the user gets one box;
  // the check just above proves that the paired closes showed none.
  CloseEditEngine();
  EXPECT_EQ(EditEngineOpenCount(), 0);
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_TRUE(ui.calls()[0].text.starts_with("Invalid Edit table open recursion counter. "));
}

// With no table to read, the open returns false and counts nothing, so no CloseEditEngine follows
// it here.
TEST_F(EditEngineTest, MissingRuleTableFailsTheOpenWithoutRaisingTheCount) {
  std::filesystem::remove(data + "EDIT.DBF");
  EXPECT_FALSE(OpenEditEngine(""));
  EXPECT_EQ(EditEngineOpenCount(), 0);
  EXPECT_EQ(editEngine().EditFormNameStack.size(), 1u);
}

// A load that fails part way keeps the rules read so far, does not read
// again in the same open period, and tells the user.
TEST_F(EditEngineTest, FailedLoadKeepsWhatWasReadAndTellsTheUser) {
  // A rule table without its MESSAGE field: the load fails on reading it.
  for (const char* ext : {".DBF", ".MDX", ".DBT"}) std::filesystem::remove(data + "EDIT" + ext);
  {
    // The table lives in its own block and is closed before the engine opens the same files.
    dbaccess::TCBTable broken;
    broken.DataBaseName = core::kMainDataBaseName;
    broken.SetFileAlias("EDIT");
    for (const char* field : {"FILE", "FIELD", "FF_LEVEL", "NAME", "STATUS"}) broken.AddFieldDef(field, 'C', 20, 0);
    broken.AddFieldDef("SEQ", 'N', 4, 0);
    // STR(SEQ,4) pads the number on the left, so the character key sorts in numeric order: "   2"
    // comes before "  10", where plain "10" would come before "2".
    broken.AddTagDef("EDIT_INDEX", "FILE+FIELD+FF_LEVEL+STR(SEQ,4)+NAME", "", false, false);
    broken.CreateFile();
    broken.AppendStart();
    broken.ReplaceString("FILE", "BCLINES");
    broken.ReplaceString("FIELD", "L_HCPCS");
    broken.ReplaceString("FF_LEVEL", "F");
    broken.ReplaceString("STATUS", "P");
    ASSERT_TRUE(broken.AppendEnd());
    broken.Close();
  }
  EXPECT_FALSE(OpenEditEngine(""));
  EXPECT_NE(Group("BCLINES", "L_HCPCS", 'F'), nullptr) << "the group read before the failure";
  // The flag is set in spite of the failure. It is what marks the rules as read for the rest of
  // the open period.
  EXPECT_TRUE(editEngine().RulesLoaded);
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_TRUE(ui.calls()[0].text.starts_with("The edit rule table could not be read to its end."));
  // The next open of the period takes the rules as they were read.
  ui.clear();
  EXPECT_TRUE(OpenEditEngine(""));
  EXPECT_TRUE(ui.calls().empty());
  // Two closes for the two opens, the failed one included. They end the period, so the open
  // further down reads the rebuilt table and finds its rule.
  CloseEditEngine();
  CloseEditEngine();
  ui.clear();
  for (const char* ext : {".DBF", ".MDX", ".DBT"}) std::filesystem::remove(data + "EDIT" + ext);
  CreateTables({"Edit Rules"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "R1", .edit = ".F.", .message = "one"});
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_TRUE(EditRulesExist("BCLINES", "L_HCPCS", true, false));
  CloseEditEngine();
}

// The code depends on how the fatal list covers the messages. Entries are zero-based message
// positions, and an "i" marks an informational one.
TEST(EditResults, ResultCodeOfTheWholeText) {
  struct Case {
    int messages;
    const char* fatalList;
    std::uint8_t result;
  };
  // No messages give 0. A bare position such as |1| gives 3, whatever stands beside it. If every
  // message is informational the result is 1, as with 2 messages and |i0||i1|. Anything else is 2:
  // with 2 messages and |i1|, message 0 has no entry and so is a plain error.
  const Case cases[] = {
      {0, "", 0},          {1, "", 2},           {3, "", 2},       {2, "|i0||i1|", 1}, {2, "|i0||1|", 3},
      {1, "|0|", 3},       {3, "|1||i2|", 3},    {2, "|i1|", 2},  // a plain error beside an informational one
      {3, "|i0|", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fatalList);
    EXPECT_EQ(EditResultOf(c.messages, c.fatalList), c.result);
  }
}

// An edit that evaluates to false is an error and adds its message. Of the five L_HCPCS rules two
// do so: the third has a false select, the fourth has no edit text and the fifth has status T.
TEST_F(EditEngineTest, RunsBuildMessagesAndFatalListAcrossCarriedInErrors) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "PLAIN", .edit = "L_HCPCS='X'", .message = "plain"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "FATAL", .edit = ".F.", .message = "fatal",
           .fatal = true});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 3, .name = "FALSESEL", .edit = ".F.", .select = ".F.",
           .message = "never"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 4, .name = "NOEDIT", .message = "never"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 5, .name = "TEST", .edit = ".F.", .message = "test",
           .status = "T"});
  AddRule({.file = "BCLINES", .field = "L_UNITS", .seq = 1, .name = "NONE", .edit = "L_UNITS>0"});
  ASSERT_TRUE(OpenEditEngine(""));
  // The caller brings one message of its own, already fatal at position 0. PLAIN therefore takes
  // position 1 and FATAL position 2, which gives |0||2|.
  std::string messages = "local", fatal = "|0|";
  EXPECT_EQ(Field("L_HCPCS", messages, fatal, 1), kEditResultFatal);
  EXPECT_EQ(messages, "local\r\nplain\r\nfatal");
  EXPECT_EQ(fatal, "|0||2|");
  messages = "local";
  fatal.clear();
  EXPECT_EQ(Field("L_UNITS", messages, fatal, 1), kEditResultErrors);  // the carried-in error counts
  // With an error count of 0 the text passed in is not carried over: "local" is dropped and the
  // result is clean. Later tests rely on this when they reuse their strings without clearing them.
  EXPECT_EQ(Field("L_UNITS", messages, fatal), kEditResultClean);
  EXPECT_EQ(messages, "");
  CloseEditEngine();
}

// Covers both strengths of the stop flag: on a plain rule and on a fatal one.
TEST_F(EditEngineTest, StopHereSkipsLaterPlainRulesUnlessOverridden) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "STOP", .edit = ".F.", .message = "stop",
           .stopHere = true});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "PLAIN", .edit = ".F.", .message = "plain"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 3, .name = "FSTOP", .edit = ".F.", .message = "fatal",
           .fatal = true, .stopHere = true});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 4, .name = "AFTER", .edit = ".F.", .message = "after",
           .fatal = true});
  for (bool override : {false, true}) {
    SCOPED_TRACE(override);
    // Set ahead of the open in each pass, and the engine is closed at the end of the pass, so
    // neither round works with the other's state.
    core::settings().OverrideStopHereEditFlag = override;
    ASSERT_TRUE(OpenEditEngine(""));
    std::string messages, fatal;
    Field("L_HCPCS", messages, fatal);
    // Without the override, STOP shuts out PLAIN but not the fatal FSTOP; FSTOP then shuts out
    // AFTER, although that is fatal too. With the override all four rules report.
    EXPECT_EQ(messages, override ? "stop\r\nplain\r\nfatal\r\nafter" : "stop\r\nfatal");
    CloseEditEngine();
  }
}

// A rule that cannot be parsed turns the whole run into a failure result, but the messages
// collected before it are kept. The rule's own message is not added; its name and the parse error
// go to a box and to the log.
TEST_F(EditEngineTest, ParseFailureIsResultFourWithBoxAndLogLine) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "OK", .edit = ".F.", .message = "first"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "BROKEN", .edit = "L_HCPCS=(", .message = "x"});
  ASSERT_TRUE(OpenEditEngine(""));
  std::string messages, fatal;
  EXPECT_EQ(Field("L_HCPCS", messages, fatal), kEditResultFailure);
  EXPECT_EQ(messages, "first");
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_TRUE(ui.calls()[0].text.starts_with(
      "Edit Validation Exception: [Name = 'BROKEN              ' ; File = BCLINES ; Field = L_HCPCS ; Error = 'Edit "
      "Parse: "))
      << ui.calls()[0].text;
  EXPECT_NE(ReadLog().find("Edit Validation Exception: [Name = 'BROKEN"), std::string::npos);
  CloseEditEngine();
}

// Both modes must give the same result, text and fatal list. The five rules cover a plain error, a
// fatal one, a false select, a missing message and a stop.
TEST_F(EditEngineTest, CachedAndUncachedRunsAgree) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "A", .edit = "L_UNITS>5", .message = "units"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "B", .edit = "L_HCPCS='1'",
           .select = "BCCLAIM->C_LOB='MA'", .message = "Code BCLINES->L_HCPCS is invalid", .fatal = true});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 3, .name = "C", .edit = ".F.", .select = "C_TOB='9'",
           .message = "tob"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 4, .name = "D", .edit = ".F.", .stopHere = true});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 5, .name = "E", .edit = ".F.", .message = "skipped"});
  std::string cachedMessages, cachedFatal, uncachedMessages, uncachedFatal;
  ASSERT_TRUE(OpenEditEngine(""));
  const auto cached = Field("L_HCPCS", cachedMessages, cachedFatal);
  CloseEditEngine();
  // The switch is changed between two open periods, so the second open sets the engine up without
  // the cache.
  core::settings().DisableOptimizedEdits = true;
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_FALSE(editEngine().Cached);
  const auto uncached = Field("L_HCPCS", uncachedMessages, uncachedFatal);
  CloseEditEngine();
  EXPECT_EQ(cached, kEditResultFatal);
  EXPECT_EQ(uncached, cached);
  // A fails because 2 is not above 5. B is selected by MA, and its message has BCLINES->L_HCPCS
  // replaced by the field's value. C is not selected, as the bill type is 131. D has no message
  // and gets the standard text, and its stop flag keeps E out.
  EXPECT_EQ(cachedMessages,
            "units\r\nCode 99213 is invalid\r\nUnspecified Edit Validation Error: [File = BCLINES ; Field = L_HCPCS]");
  EXPECT_EQ(uncachedMessages, cachedMessages);
  EXPECT_EQ(uncachedFatal, cachedFatal);
  // B is the second message, hence position 1.
  EXPECT_EQ(cachedFatal, "|1|");
}

// In cached mode a field exit must cost no table access, since it runs while the user is typing.
TEST_F(EditEngineTest, CachedFieldExitOpensNoTableAndNeverReadsTheRuleTable) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "A", .edit = "L_UNITS>5", .message = "units"});
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_EQ(editEngine().EditTable, nullptr);
  // With the file renamed, a run that went back to the rule table could not find it. The count of
  // open sources catches any other table opened on the way, and the second run covers the path
  // that reuses the first one's work.
  std::filesystem::rename(data + "EDIT.DBF", data + "EDIT.OFF");
  const auto openBefore = db.OpenSources().size();
  std::string messages, fatal;
  EXPECT_EQ(Field("L_HCPCS", messages, fatal), kEditResultErrors);
  EXPECT_EQ(Field("L_HCPCS", messages, fatal), kEditResultErrors);
  EXPECT_EQ(db.OpenSources().size(), openBefore);
  CloseEditEngine();
}

// The engine keeps a rule's parsed expressions between runs. They must be freed before the tables
// they refer to are closed.
TEST_F(EditEngineTest, CoreServicesFreeTheKeptParses) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "A", .edit = "L_UNITS>5", .select = "C_LOB='MA'"});
  ASSERT_TRUE(OpenEditEngine(""));
  std::string messages, fatal;
  Field("L_HCPCS", messages, fatal);
  const TEditRecord& rule = (*Group("BCLINES", "L_HCPCS", 'F'))[0];
  EXPECT_NE(rule.ParsedEdit, 0u);
  // The parse is tied to the data handle it was made on, so it would be of no use once that table
  // is closed.
  EXPECT_EQ(rule.ParsedEditRecord, line->DataHandle());
  core::FreeParsedEditExpressions();  // what closing the shared claim tables calls
  // The rule itself stays in the cache; its parse handles and remembered text are reset. That is
  // why the same reference can be checked here and the next run can parse afresh.
  EXPECT_EQ(rule.ParsedEdit, 0u);
  EXPECT_EQ(rule.ParsedSelect, 0u);
  EXPECT_EQ(rule.ParsedEditText, "");
  EXPECT_EQ(Field("L_HCPCS", messages, fatal), kEditResultErrors);  // parsed again
  CloseEditEngine();
}

// An empty rule table is a successful load, not a failure: the engine opens, counts as loaded and
// has no groups, and a run ends clean.
TEST_F(EditEngineTest, CachedModeWithoutRowsRunsNothing) {
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_TRUE(editEngine().RulesLoaded);
  EXPECT_FALSE(EditRulesExist("BCLINES", "L_HCPCS", true, false));
  std::string messages = "x", fatal;
  EXPECT_EQ(Field("L_HCPCS", messages, fatal), kEditResultClean);
  CloseEditEngine();
}

// The selects are all .T., so the prefilter alone decides which rules run.
TEST_F(EditEngineTest, LobPrefilterSelectsEveryRuleWhenTheClaimHasNoLob) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "MB", .edit = ".F.", .select = ".T.",
           .message = "mb", .cSelect = "LOB=|MB |"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "NOTMA", .edit = ".F.", .select = ".T.",
           .message = "notma", .cSelect = "NOTLOB=|MA |"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 3, .name = "MA", .edit = ".F.", .select = ".T.",
           .message = "ma", .cSelect = "LOB=|MA |MB |"});
  ASSERT_TRUE(OpenEditEngine(""));
  std::string messages, fatal;
  Field("L_HCPCS", messages, fatal);
  EXPECT_EQ(messages, "ma");
  // The claim is changed within the open period. The prefilter is tested against the header at
  // each run, so the cached rules follow the new value without a reload.
  header->RecordLock();
  header->ReplaceString("C_LOB", "");
  header->Flush();
  Field("L_HCPCS", messages, fatal);
  // With MA only the third rule passed. A blank line of business cannot be matched against a list,
  // so even the rule limited to MB now runs.
  EXPECT_EQ(messages, "mb\r\nnotma\r\nma");
  CloseEditEngine();
}

// A session supplies claim values that the rules' expressions use in place of the header's fields.
// The header row stays at MA throughout, so the "mb" message can come only from the session.
TEST_F(EditEngineTest, SessionLiteralsFollowEachClaimsLineOfBusiness) {
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 1, .name = "MB", .edit = "L_UNITS>5",
           .select = "BCCLAIM->C_LOB='MB '", .message = "mb"});
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 2, .name = "THRU", .edit = "DTOS(BCCLAIM->C_SERVTHRU)>'2024'",
           .message = "thru"});
  AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
  ASSERT_TRUE(OpenEditEngine(""));
  struct Case {
    const char* lob;
    int thruYear;
    const char* messages;
  };
  // Line of business and year change separately and then together, and the last case repeats the
  // first. A value left over from an earlier session would show up as a wrong message.
  const Case cases[] = {{"MA", 2024, ""}, {"MB", 2024, "mb"}, {"MA", 2023, "thru"}, {"MB", 2023, "mb\r\nthru"},
                        {"MA", 2024, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lob) + std::to_string(c.thruYear));
    // Each session is ended before the next begins, while the engine stays open and keeps its
    // rules.
    BeginClaimEditSession(true, 7, c.lob, "131", "P1", "N", "", platform::delphi::EncodeDate(c.thruYear, 1, 1),
                          platform::delphi::EncodeDate(c.thruYear, 1, 2), 0);
    std::string messages, fatal;
    Field("L_HCPCS", messages, fatal);
    EXPECT_EQ(messages, c.messages);
    EndClaimEditSession();
  }
  CloseEditEngine();
}

// The control's kind and the type of the target field decide the conversion. The record is locked
// before it is written.
TEST_F(EditEngineTest, StoreControlValueByFieldType) {
  dbaccess::TCBTable& claim = *header;
  claim.RecordLock();
  const DATA4 d = claim.DataHandle();
  ControlValue phone{.kind = ControlValue::Kind::Phone, .text = "(555) 123-4567"};
  // The punctuation is stripped and the ten digits are stored.
  StoreControlValueToField(d, &phone, "C_PCN");
  EXPECT_EQ(claim.FieldAsString("C_PCN"), "5551234567");
  ControlValue date{.kind = ControlValue::Kind::Date, .date = platform::delphi::EncodeDate(2024, 3, 9)};
  StoreControlValueToField(d, &date, "C_SERVFROM");
  EXPECT_EQ(claim.FieldAsStringRaw("C_SERVFROM"), "20240309");
  ControlValue none{.kind = ControlValue::Kind::Date};
  // A date control without a date writes eight blanks. The raw read is needed to see them.
  StoreControlValueToField(d, &none, "C_SERVFROM");
  EXPECT_EQ(claim.FieldAsStringRaw("C_SERVFROM"), "        ");
  ControlValue amount{.kind = ControlValue::Kind::Number, .number = 12.5};
  StoreControlValueToField(d, &amount, "C_TOTCHGS");
  EXPECT_DOUBLE_EQ(claim.FieldAsFloat("C_TOTCHGS"), 12.5);
  // This rule is never run; its row just provides a logical field to write to.
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "A", .edit = ".T."});
  dbaccess::TCBTable& rules = OpenTable("EDIT");
  // The store goes to the current record, so the table is first placed on the row just added.
  rules.GoTop();
  rules.RecordLock();
  for (bool on : {true, false}) {
    ControlValue check{.kind = ControlValue::Kind::CheckBox, .checked = on};
    StoreControlValueToField(rules.DataHandle(), &check, "FATAL");
    EXPECT_EQ(rules.FieldAsStringRaw("FATAL"), on ? "T" : "F");
  }
  StoreControlValueToField(d, nullptr, "C_PCN");  // nothing happens
  EXPECT_EQ(claim.FieldAsString("C_PCN"), "5551234567");
}

// What is typed reaches the field as typed or not at all: blank stays blank,
// and a text that does not read or does not fit throws and leaves the field.
TEST_F(EditEngineTest, StoreControlValueKeepsBlanksAndRefusesWhatDoesNotFit) {
  dbaccess::TCBTable& claim = *header;
  claim.RecordLock();
  const DATA4 d = claim.DataHandle();
  // C_TOTCHGS holds 11 characters with two decimals, so 12345678901 does not fit once ".00" is
  // added. The blank flag tells an empty number from a zero. An Edit value is read according to
  // the field: "-3" as a number, "12/31/2019" as a date. An unfilled date mask counts as blank,
  // while 02/30/2020 is no calendar date and is refused.
  const struct {
    ControlValue value;
    const char* field;
    const char* stored;  // nullptr: refused, the field keeps its value
  } cases[] = {
      {{.kind = ControlValue::Kind::Edit, .text = ""}, "C_TOTCHGS", "           "},
      {{.kind = ControlValue::Kind::Number, .text = "", .blank = true}, "C_TOTCHGS", "           "},
      {{.kind = ControlValue::Kind::Number, .text = "   40.50"}, "C_TOTCHGS", "      40.50"},
      {{.kind = ControlValue::Kind::Edit, .text = "-3"}, "C_TOTCHGS", "      -3.00"},
      {{.kind = ControlValue::Kind::Edit, .text = "12,50"}, "C_TOTCHGS", nullptr},
      {{.kind = ControlValue::Kind::Edit, .text = "5-"}, "C_TOTCHGS", nullptr},
      {{.kind = ControlValue::Kind::Number, .text = "1-2"}, "C_TOTCHGS", nullptr},
      {{.kind = ControlValue::Kind::Number, .text = "12345678901"}, "C_TOTCHGS", nullptr},
      {{.kind = ControlValue::Kind::Number, .number = 1e12}, "C_TOTCHGS", nullptr},
      {{.kind = ControlValue::Kind::Date, .text = "02/30/2020"}, "C_SERVFROM", nullptr},
      {{.kind = ControlValue::Kind::Date, .text = "  /  /    "}, "C_SERVFROM", "        "},
      {{.kind = ControlValue::Kind::Date, .text = "01/15/2020"}, "C_SERVFROM", "20200115"},
      {{.kind = ControlValue::Kind::Edit, .text = "12/31/2019"}, "C_SERVFROM", "20191231"},
  };
  for (const auto& c : cases) {
    // Both fields get a known value before each case. A refused store that blanked or partly wrote
    // the field would then differ from the kept text.
    claim.ReplaceFloat("C_TOTCHGS", 12.5);
    claim.ReplaceDate("C_SERVFROM", platform::delphi::EncodeDate(2024, 3, 9));
    const std::string kept = claim.FieldAsStringRaw(c.field);
    if (c.stored) {
      StoreControlValueToField(d, &c.value, c.field);
      EXPECT_EQ(claim.FieldAsStringRaw(c.field), c.stored) << c.value.text;
    } else {
      EXPECT_THROW(StoreControlValueToField(d, &c.value, c.field), dbaccess::ECBFieldError) << c.value.text;
      EXPECT_EQ(claim.FieldAsStringRaw(c.field), kept) << c.value.text;
    }
  }
}

}  // namespace
}  // namespace edits
