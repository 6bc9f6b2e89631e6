// The evaluator's frame: dispatch by name, the readers with their session
// shortcut, the splitters, quoting, code lists, character sets and memo.
#include <gtest/gtest.h>

#include "edits/edit_function_table.h"
#include "edits/edit_functions.h"
#include "edits/edit_session.h"
#include "edits/rule_text.h"
#include "edits/tests/edit_fixture.h"

namespace edits {
namespace {

using platform::delphi::EncodeDate;

// Shared by the two names CountingInpatient is registered under, so tests reset it before each
// count they check.
int inpatientCalls = 0;
// Gives a constant answer and counts its runs: a call answered from the memo leaves the counter
// alone, which is how the tests tell a kept answer from a fresh evaluation.
void CountingInpatient(const EditCall&, std::string& result) {
  ++inpatientCalls;
  result = ".T.";
}
// Passes the whole argument text to the text reader and quotes the value, so a test can see the
// reader's outcome, or its abort, through the normal dispatch.
void ServiceFromText(const EditCall& call, std::string& result) {
  std::string value;
  EvalArgumentText(call.Record, call.Arguments, 20, true, value);
  QuoteEditLiteral(value, result);
}

// Each splitter takes the first argument off the front and leaves the remainder in the same
// string, so a caller can call it again for the next one.
TEST(EditFunctionHelpers, Splitters) {
  struct Case {
    const char* text;
    const char* first;
    const char* rest;
  };
  // A comma inside quotes does not split, so "',' , X" gives "','" and "X". A leading comma is
  // skipped: ", X" gives "X" and an empty rest.
  const Case quoted[] = {{"',' , X", "','", "X"}, {", X", "X", ""}, {"A", "A", ""}, {" \"a,b\",c ,d", "\"a,b\"", "c ,d"}};
  for (const Case& c : quoted) {
    SCOPED_TRACE(c.text);
    std::string rest = c.text, first;
    SplitQuotedArgument(rest, first);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(rest, c.rest);
  }
  // Commas inside parentheses do not split. Unlike the quoted splitter, this one keeps a leading
  // comma: ",(X)" comes back whole.
  const Case parenthesized[] = {
      {"SUBSTR(A,1,2), B", "SUBSTR(A,1,2)", "B"}, {",(X)", ",(X)", ""}, {"A , B", "A", "B"}, {"A", "A", ""}, {"", "", ""}};
  for (const Case& c : parenthesized) {
    SCOPED_TRACE(c.text);
    std::string rest = c.text, first;
    SplitParenthesizedArgument(rest, first);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(rest, c.rest);
  }
  std::string rest = "X", first = "old";
  // With no comma in the text, the old value of first is overwritten with an empty one and "X" is
  // left for the next read.
  SplitCommaArgument(rest, first, true);  // a required first argument is missing
  EXPECT_EQ(first, "");
  EXPECT_EQ(rest, "X");
  std::string stripped;
  // This one drops blanks even between quotes, turning 'A B' into AB, while StripQuotes below
  // removes the quotes alone and keeps every blank.
  StripBlanksAndQuotes(" 'A B' \"C\"", stripped);
  EXPECT_EQ(stripped, "ABC");
  StripQuotes(" 'A B' ", stripped);
  EXPECT_EQ(stripped, " A B ");
}

TEST(EditFunctionHelpers, QuotingDecodesBackToTheText) {
  // The texts contain each kind of delimiter, up to one holding both quotes and a closing bracket,
  // so no single way of quoting can serve them all.
  for (const char* text : {"", "PLAIN", "O'BRIEN", "say \"hi\"", "both ' and \"", "all ' \" ]"}) {
    SCOPED_TRACE(text);
    std::string literal, decoded;
    QuoteEditLiteral(text, literal);
    ASSERT_TRUE(DecodeEditLiteral(literal, decoded)) << literal;
    EXPECT_EQ(decoded, text);
  }
  std::string literal;
  QuoteEditLiteral("O'BRIEN", literal);
  // The single quote in the name makes the double quote the delimiter.
  EXPECT_EQ(literal, "\"O'BRIEN\"");
  std::string decoded;
  // A logical constant is not a quoted literal, so decoding reports failure.
  EXPECT_FALSE(DecodeEditLiteral(".T.", decoded));
  std::string list;
  AppendBarListItem(list, "A");
  AppendBarListItem(list, "B");
  // The first item also writes the opening bar and each item closes with one, so a search for
  // "|A|" can match a whole item only.
  EXPECT_EQ(list, "|A|B|");
}

TEST(EditFunctionHelpers, ExpandCodeList) {
  std::vector<std::string> list;
  EXPECT_TRUE(ExpandCodeList("A0001-A0003, 99201", list));
  EXPECT_EQ(list, (std::vector<std::string>{"A0001", "A0002", "A0003", "99201"}));
  EXPECT_TRUE(ExpandCodeList("08-10", list));
  // The width of the bounds is kept, hence "08" and "09" with their zeros. The codes of the
  // previous call are gone: the list is replaced, not extended.
  EXPECT_EQ(list, (std::vector<std::string>{"08", "09", "10"}));
  // Refused are bounds with different prefixes (A1-B3) or lengths (1-12), bounds ending in
  // letters, a descending range (5-3), and texts that hold no code at all.
  for (const char* bad : {"A1-B3", "100-99", "1-12", "12AB-12AC", "5-3", "", " , "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ExpandCodeList(bad, list));
  }
}

TEST(EditFunctionHelpers, CharacterSets) {
  std::bitset<256> chars;
  ParseCharSetArgument("['a'..'c', '-']", chars);
  // The range contributes a, b and c, and the quoted hyphen is a plain character: four in all.
  EXPECT_EQ(chars.count(), 4u);
  for (char ch : {'a', 'b', 'c', '-'}) EXPECT_TRUE(chars.test(static_cast<unsigned char>(ch)));
  ParseCharSetArgument("[',', \"x\"]", chars);
  EXPECT_TRUE(chars.test(','));
  EXPECT_TRUE(chars.test('x'));
  // A quoted comma after a blank, as rule authors write lists.
  ParseCharSetArgument("['x', ',', 'y']", chars);
  // Exactly three also shows that a, b, c and the hyphen from the first call did not stay in the
  // set.
  EXPECT_EQ(chars.count(), 3u);
  for (char ch : {'x', ',', 'y'}) EXPECT_TRUE(chars.test(static_cast<unsigned char>(ch)));
  // Two characters in one literal, a descending range and an unquoted character each abort instead
  // of giving an empty or partial set.
  for (const char* bad : {"['ab']", "['c'..'a']", "[x]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseCharSetArgument(bad, chars), EditFunctionAbort);
  }
}

class EvaluatorTest : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    // The record's values differ on purpose from those Begin gives the session: ZZ against MA, and
    // 2023-01-01 against 2024-01-05. A result therefore tells which source it came from.
    claim = &OpenWithRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "ZZ"}, {"C_SERVFROM", "20230101"}});
    RegisterEditFunction("RWT_IS_INPATIENT", CountingInpatient);
    RegisterEditFunction("RWT_PWK_COUNT", CountingInpatient);
    RegisterEditFunction("RWT_TEXT", ServiceFromText);
    inpatientCalls = 0;
    SetEditContextFromFile("BCCLAIM");
  }
  void TearDown() override {
    // The built-in functions the stand-ins replaced come back for the tests
    // that run after these in the same process.
    for (const char* name : {"RWT_IS_INPATIENT", "RWT_PWK_COUNT", "RWT_TEXT"}) {
      UnregisterEditFunction(name);
      // A name without a built-in entry simply stays unregistered.
      for (const EditFunctionEntry& entry : BuiltInEditFunctions())
        if (std::string_view(entry.name) == name) RegisterEditFunction(name, entry.function);
    }
    EditEngineDatabase::TearDown();
  }
  // Session for claim 1, the row added in SetUp, with no admission date.
  void Begin() {
    BeginClaimEditSession(true, 1, "MA", "111", "P1", "N", "", EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 9), 0);
  }
  // A call the evaluator could not answer shows as "FALSE", which cannot be confused with a
  // logical answer such as ".T.".
  std::string Eval(const char* name, const char* arguments) {
    std::string result;
    return EvaluateEditFunction(claim->DataHandle(), claim->DataHandle(), name, arguments, result) ? result : "FALSE";
  }
  dbaccess::TCBTable* claim = nullptr;
};

TEST_F(EvaluatorTest, UnknownNamesAnswerFalseKnownOnesIgnoreCase) {
  EXPECT_EQ(Eval("RWT_NO_SUCH_FUNCTION", "X"), "FALSE");
  EXPECT_EQ(Eval("RWT_is_inpatient", "MA,111"), ".T.");
}

TEST_F(EvaluatorTest, MemoKeepsClaimLevelAnswersForTheSession) {
  Begin();
  EXPECT_EQ(Eval("RWT_IS_INPATIENT", "MA, 111"), ".T.");
  // Case and surrounding blanks do not make a new memo entry, so this call finds the answer of the
  // one before.
  EXPECT_EQ(Eval("RWT_IS_INPATIENT", "  ma, 111 "), ".T.");
  EXPECT_EQ(inpatientCalls, 1);
  struct Case {
    const char* arguments;
    int calls;  // evaluations after two calls
  };
  // Whether an answer is kept depends on the arguments: "C,OZ" runs once for two calls, while
  // changing either part makes both calls run.
  for (const Case c : {Case{"C,OZ", 1}, Case{" C,PZ", 2}, Case{"L,OZ", 2}}) {
    SCOPED_TRACE(c.arguments);
    inpatientCalls = 0;
    Eval("RWT_PWK_COUNT", c.arguments);
    Eval("RWT_PWK_COUNT", c.arguments);
    EXPECT_EQ(inpatientCalls, c.calls);
  }
  EndClaimEditSession();
  inpatientCalls = 0;
  Eval("RWT_IS_INPATIENT", "MA, 111");
  Eval("RWT_IS_INPATIENT", "MA, 111");
  EXPECT_EQ(inpatientCalls, 2);  // no memo outside a session
}

TEST_F(EvaluatorTest, ArgumentTextShortcutsOnlyALoneClaimReference) {
  Begin();
  struct Case {
    const char* expression;
    const char* value;
  };
  // Claim references take the session's values even inside a larger expression: adding 1 to
  // January 5 gives 20240106. Alone, C_LOB comes back trimmed; within an expression it keeps its
  // field width, hence the blank in "MA X".
  const Case cases[] = {
      {"BCCLAIM->C_LOB", "MA"},
      {"TRIM(BCCLAIM->C_LOB)", "MA"},
      {"BCCLAIM->C_SERVFROM", "20240105"},
      {"DTOS(BCCLAIM->C_SERVFROM)", "20240105"},
      {"DTOS(BCCLAIM->C_SERVFROM+1)", "20240106"},
      {"BCCLAIM->C_LOB+'X'", "MA X"},
      {"C_LOB", "ZZ"},  // not a claim reference: the record's own field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    std::string value;
    EvalArgumentText(claim->DataHandle(), c.expression, 20, true, value);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(Eval("RWT_TEXT", "BCCLAIM->C_SERVFROM"), "'20240105'");
  // The abort thrown in the reader does not leave EvaluateEditFunction; it comes back as an
  // unanswered call.
  EXPECT_EQ(Eval("RWT_TEXT", "SUBSTR("), "FALSE");  // a reader that cannot parse aborts
}

TEST_F(EvaluatorTest, NumberAndLogicalReaders) {
  EXPECT_DOUBLE_EQ(EvalArgumentNumber(claim->DataHandle(), "2.5*2"), 5.0);
  // The fraction is cut off towards zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(EvalArgumentInteger(claim->DataHandle(), "-7.9"), -7);
  // Too large for a 32-bit integer, so the reader aborts rather than return a wrapped number.
  EXPECT_THROW(EvalArgumentInteger(claim->DataHandle(), "9999999999"), EditFunctionAbort);
  EXPECT_TRUE(EvalArgumentLogical(claim->DataHandle(), "C_LOB='ZZ'"));
  // A character field is not taken as a logical, whatever it holds.
  EXPECT_THROW(EvalArgumentLogical(claim->DataHandle(), "C_LOB"), EditFunctionAbort);
  EXPECT_EQ(SideOfContext(9), ClaimSide::Institutional);
  EXPECT_EQ(SideOfContext(14), ClaimSide::Professional);
  EXPECT_EQ(SideOfContext(3), ClaimSide::None);
  EXPECT_EQ(SideOfContext(15), ClaimSide::None);
}

}  // namespace
}  // namespace edits
