// Preparing rule texts: the edit context, the admission date, the expansion
// of edit-language calls, claim literals and message placeholders.
#include <gtest/gtest.h>

#include "edits/edit_functions.h"
#include "edits/rule_text.h"
#include "edits/tests/edit_fixture.h"

namespace edits {
namespace {

using platform::delphi::EncodeDate;

// Test functions: RWT_ECHO returns its argument text quoted; RWT_B wraps it.
void Echo(const EditCall& call, std::string& result) { QuoteEditLiteral(call.Arguments, result); }
// Receives its argument after inner calls are expanded. For RWT_B(RWT_ECHO(X)) it sees 'X' with
// its quotes and builds B['X'], which then has to be quoted with double quotes.
void Wrap(const EditCall& call, std::string& result) { QuoteEditLiteral("B[" + std::string(call.Arguments) + "]", result); }
// Drives the failure path: the expansion must return false and leave the rule text as it was.
void Fail(const EditCall&, std::string&) { AbortEditFunction(); }

// Adds three small edit functions to the engine's database fixture, so that expansion can be
// checked without the real function families.
class RuleTextTest : public testing::EditEngineDatabase {
 protected:
  // Every name registered here must also stand in the TearDown list, or the function would stay
  // registered after the test.
  void SetUp() override {
    EditEngineDatabase::SetUp();
    RegisterEditFunction("RWT_ECHO", Echo);
    RegisterEditFunction("RWT_B", Wrap);
    RegisterEditFunction("RWT_FAIL", Fail);
  }
  void TearDown() override {
    for (const char* name : {"RWT_ECHO", "RWT_B", "RWT_FAIL"}) UnregisterEditFunction(name);
    EditEngineDatabase::TearDown();
  }
};

// File names match in any case. The eligibility files also depend on the form on the stack:
// BCELGRQ is 11 under frmEligReqEntry, while BCELGRQL is 13 under the lite form.
TEST_F(RuleTextTest, EditContextFromFileName) {
  struct Case {
    const char* file;
    std::uint8_t context;
  };
  const Case cases[] = {{"bcclaim", 0}, {"BCLINES", 0}, {"BSRECNM", 1}, {"PATIENT", 2}, {"PAYER", 3},
                        {"BCPROV", 4},  {"BSPROV", 5},  {"BCROSTLN", 6}, {"BSROSTER", 7}, {"SUBMIT", 8},
                        {"BCPOCFRQ", 9}, {"BCMEDATL", 10}, {"BCELGRQ", 11}, {"BSELGRQL", 12}};
  // Needed by the eligibility files in the table. With an empty stack they would show a message
  // box and keep the previous context, as the end of this test checks.
  editEngine().EditFormNameStack = {"frmEligReqEntry"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetEditContextFromFile(c.file);
    // The casts make a failure print numbers, since gtest shows a std::uint8_t as a character.
    EXPECT_EQ(int(EditContext()), int(c.context));
  }
  editEngine().EditFormNameStack = {kEligibilityLiteFormName};
  SetEditContextFromFile("BCELGRQL");
  EXPECT_EQ(EditContext(), 13);
  SetEditContextFromFile("BSELGRQ");
  EXPECT_EQ(EditContext(), 14);
  editEngine().EditFormNameStack.clear();
  SetEditContextFromFile("BCELGRQ");
  EXPECT_EQ(EditContext(), 14);  // unchanged, after the box
  // An ASSERT, because the next line indexes the first call and must not run on an empty list.
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_TRUE(ui.calls()[0].text.starts_with("Invalid Edit form name stack size. "));
}

TEST_F(RuleTextTest, ExpansionReplacesCallsInnermostFirst) {
  // cut: the text is cut once at its calls (a cached rule's), and its
  // pieces expand as the text does.
  struct Case {
    const char* text;
    bool ok;
    const char* expanded;
    bool cut;
  };
  // Cutting and expanding can differ. A nested call expands but cannot be cut into flat pieces,
  // while an unregistered name or an aborting function is cut without trouble and fails only when
  // expanded. An unclosed bracket or a name without brackets fails both. In the second case the
  // argument runs to the matching bracket, so (A+B)*2, C arrives whole.
  const Case cases[] = {
      {"RWT_B(RWT_ECHO(X))", true, "\"B['X']\"", false},
      {"RWT_ECHO((A+B)*2, C)=1", true, "'(A+B)*2, C'=1", true},
      {"RWT_ECHO(A) .OR. RWT_B(C)=X", true, "'A' .OR. 'B[C]'=X", true},
      {"L_UNITS>1", true, "L_UNITS>1", true},
      {"rwt_echo(X)", true, "rwt_echo(X)", true},  // a lower-case prefix is no call
      {"RWT_echo(x).AND.RWT_NOSUCH(1)", false, nullptr, true},
      {"RWT_ECHO(X", false, nullptr, false},
      {"RWT_ECHO(X).AND.RWT_ECHO", false, nullptr, false},
      {"RWT_FAIL(X)", false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(ExpandEditFunctionCalls(0, 0, text), c.ok);
    // A failed expansion must not leave a half-expanded text behind, even when an earlier call in
    // it could be expanded.
    EXPECT_EQ(text, c.ok ? c.expanded : c.text);
    TEditCallPieces pieces;
    EXPECT_EQ(CutEditFunctionCalls(c.text, pieces), c.cut);
    // Known is set even when the text could not be cut, so a refusal counts as an answer and
    // differs from pieces that were never examined.
    EXPECT_TRUE(pieces.Known);
    EXPECT_EQ(pieces.Cut, c.cut);
    if (!c.cut) continue;
    // A marker value: if the expansion fails, the output string must still hold it.
    std::string fromPieces = "unchanged";
    EXPECT_EQ(ExpandEditFunctionCalls(0, 0, pieces, fromPieces), c.ok);
    EXPECT_EQ(fromPieces, c.ok ? c.expanded : "unchanged");
  }
}

TEST_F(RuleTextTest, ClaimLiteralsComeFromTheSessionQuotedSafely) {
  AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
  SetEditContextFromFile("BCCLAIM");
  // The values force each kind of quoting: 131 takes single quotes, M'A holds an apostrophe and
  // takes double quotes, and X"Y' holds both and takes square brackets.
  BeginClaimEditSession(true, 1, "M'A", "131", "P1", "N", "X\"Y'", EncodeDate(2024, 1, 2), EncodeDate(2024, 1, 5), 0);
  std::string text =
      "BCCLAIM->C_LOB='MA'.AND.DTOS(BCCLAIM->C_SERVFROM)>='20240101'.AND.BCCLAIM->C_SERVFROM<DATE().AND."
      "BCCLAIM->C_TOB='131'.AND.BCCLAIM->C_NPIEXPT=''.AND.DTOS(BCCLAIM->C_SERVTHRU)=''";
  EXPECT_TRUE(SubstituteClaimLiterals(text));
  // A date inside DTOS() becomes the plain text '20240102' and the DTOS goes away. A bare date
  // field becomes STOD('20240102'), so that it still compares as a date with DATE().
  EXPECT_EQ(text,
            "\"M'A\"='MA'.AND.'20240102'>='20240101'.AND.STOD('20240102')<DATE().AND.'131'='131'.AND.[X\"Y']="
            "''.AND.'20240105'=''");
  // Only the alias of the current context is replaced: BSCLAIM->C_LOB turns into a literal and
  // BCCLAIM->C_TOB stays a field reference.
  SetEditContextFromFile("BSCLAIM");
  std::string professional = "BSCLAIM->C_LOB+BCCLAIM->C_TOB";
  EXPECT_TRUE(SubstituteClaimLiterals(professional));
  EXPECT_EQ(professional, "\"M'A\"+BCCLAIM->C_TOB");
  std::string none = "L_UNITS>1";
  EXPECT_FALSE(SubstituteClaimLiterals(none));
}

TEST_F(RuleTextTest, AdmissionDateRuleCases) {
  // The entry names MB with an empty payer part, so it also covers the payer P1 passed below.
  core::settings().BypassProperServiceFromOrAdmitDateRule = "|MB||";
  struct Case {
    const char* lob;
    const char* tob;
    platform::delphi::TDateTime from, thru, admission;
    bool applies;
  };
  const auto d = [](int y, int m, int day) { return EncodeDate(y, m, day); };
  // The rows vary the first one. With service from 5 January and admission on 7 January the rule
  // applies; admission on 5 January, the same day, does not count as later. The MB row has the
  // dates and bill type of the first, so only the bypass turns it off.
  const Case cases[] = {
      {"MA", "111", d(2024, 1, 5), d(2024, 1, 9), d(2024, 1, 7), true},
      {"MA", "111", d(2011, 1, 5), d(2011, 1, 9), d(2011, 1, 7), false},  // through date before activation
      {"MA", "111", d(2024, 1, 5), d(2024, 1, 9), d(2024, 1, 5), false},  // admission not later
      {"MA", "131", d(2024, 1, 5), d(2024, 1, 9), d(2024, 1, 7), false},  // outpatient bill
      {"MA", "329", d(2024, 1, 5), d(2024, 1, 9), d(2024, 1, 7), true},
      {"MB", "111", d(2024, 1, 5), d(2024, 1, 9), d(2024, 1, 7), false},  // bypassed for every payer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lob) + c.tob);
    EXPECT_EQ(AdmissionDateRuleApplies(c.lob, "P1", c.tob, c.from, c.thru, c.admission), c.applies);
  }
}

// No claim session is begun here, so the dates can come only from the header row.
TEST_F(RuleTextTest, AdmissionDateSubstitutionReadsTheHeaderOutsideASession) {
  dbaccess::TCBTable& claim = OpenWithRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_TOB", "111"},
                                                      {"C_SERVFROM", "20240105"}, {"C_SERVTHRU", "20240109"},
                                                      {"C_ADMDATE", "20240103"}});
  SetEditContextFromFile("BCCLAIM");
  std::string text = "BCCLAIM->C_SERVFROM>=DATE()";
  SubstituteAdmissionDate(claim.DataHandle(), claim.DataHandle(), text);
  EXPECT_EQ(text, "BCCLAIM->C_SERVFROM>=DATE()");  // admission before service from
  // Moves the admission from 3 to 7 January, past the service from date of 5 January. The same
  // text must now change, so the first answer may not be kept for the row.
  claim.RecordLock();
  claim.ReplaceDate("C_ADMDATE", EncodeDate(2024, 1, 7));
  claim.Flush();
  SubstituteAdmissionDate(claim.DataHandle(), claim.DataHandle(), text);
  EXPECT_EQ(text, "BCCLAIM->C_ADMDATE>=DATE()");
}

TEST_F(RuleTextTest, MessagePlaceholders) {
  dbaccess::TCBTable& claim = OpenWithRow("BCCLAIM", {{"CLAIM", "1"}, {"C_TOTCHGS", "12.5"}, {"C_PDIAG", "A123456X"},
                                                      {"C_TOTUNITS", "3.9"}});
  dbaccess::TCBTable& line = OpenWithRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "3"}, {"L_HCPCS", "99213"}, {"L_UNITS", "3.9"}});
  // Supplies the value of EDITFILE->NCCI_COL1. Another EDITFILE name, such as OTHER, is replaced
  // by nothing.
  ncciLoader().LastColumn1 = "11111";
  struct Case {
    const char* message;
    const char* result;
  };
  // Numbers print with their field's decimals, so 12.5 becomes 12.50 and 3.9 stays 3.9. A blank
  // date and an unknown field both print UNDEFINED, and an arrow without an alias and field around
  // it is left alone.
  const Case cases[] = {
      {"Code bcLines->l_hcpcs is invalid", "Code 99213 is invalid"},
      {"Total BCCLAIM->C_TOTCHGS", "Total 12.50"},
      {"Units BCLINES->L_UNITS of line BCLINES->LINE", "Units 3.9 of line 3"},
      {"From BCCLAIM->C_SERVFROM", "From UNDEFINED"},
      {"Diag BCCLAIM->C_PDIAG", "Diag A123456"},
      {"Pair EDITFILE->NCCI_COL1/EDITFILE->OTHER.", "Pair 11111/."},
      {"No -> token here", "No -> token here"},
      {"Bad BCCLAIM->NOFIELD", "Bad UNDEFINED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(SubstituteMessagePlaceholders(line.DataHandle(), claim.DataHandle(), c.message), c.result);
    // A cached rule finds its message's placeholders once.
    EXPECT_EQ(SubstituteMessagePlaceholders(line.DataHandle(), claim.DataHandle(), c.message,
                                            MessagePlaceholderTokens(c.message)),
              c.result);
  }

  // In a claim context the placeholders' parses are kept: each row still
  // shows its own values.
  AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "4"}, {"L_HCPCS", "99214"}, {"L_UNITS", "1"}});
  SetEditContextFromFile("BCLINES");
  // Both conditions switch on the kept parses. Without these checks the loop below could pass
  // without ever using them.
  ASSERT_EQ(EditContext(), kContextInstitutionalClaim);
  ASSERT_TRUE(core::settings().EnableEditParseOptimization);
  const char* message = "Units BCLINES->L_UNITS of line BCLINES->LINE (bclines->l_hcpcs)";
  // Row 1 comes back after row 2, so a value kept along with the parse would show up as the wrong
  // line.
  for (const auto& [row, result] : {std::pair{1, "Units 3.9 of line 3 (99213)"},
                                    std::pair{2, "Units 1.0 of line 4 (99214)"},
                                    std::pair{1, "Units 3.9 of line 3 (99213)"}}) {
    line.Go(row);
    // The claim handle is 0 because this message names only BCLINES fields.
    EXPECT_EQ(SubstituteMessagePlaceholders(line.DataHandle(), 0, message), result);
  }
}

}  // namespace
}  // namespace edits
