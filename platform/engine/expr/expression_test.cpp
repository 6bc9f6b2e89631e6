/*
 * Checks the dBASE-style expression engine from source text to result. Most tests run a table of
 * cases: each text is parsed against a set of fields, evaluated against the same object as the
 * current record, and compared by type, text, number or truth value. The fixture's records and
 * context are shared by the helper methods, so a test changes a field or setting first and
 * evaluates afterwards. Other tests look at what parsing alone settles, such as result length and
 * error position, or at engine behaviour such as short-circuiting and heap use. The last part runs
 * the filters and index keys that the system writes.
 */
#include "platform/engine/expr/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/expr/expr_test_fixture.h"
#include "platform/engine/expr/allocation_counter.h"

namespace platform::expr {
namespace {

using testing::TestRecords;

// A constant date makes DATE() repeatable: DATE()-30 is expected to give 20240214, which holds
// because February 2024 has 29 days.
std::int32_t fixedToday() { return dbdate::julianFromText("20240315"); }

// GoogleTest builds a new fixture object for each test, so a test may overwrite fields, set
// failMemo or change the context without affecting the others.
class ExprEvaluation : public ::testing::Test {
 protected:
  // The values are picked so that edge cases show: C_LOB is three bytes wide and holds "BC" plus a
  // blank, C_DATE is a leap day, and C_DATE2 is not set so that it can serve as the blank date.
  // The trailing 1 puts a field in the second source, which expressions reach as BCLINES->. Many
  // expected results below depend on these exact values, for example C_SEQ-5 being 2.
  void SetUp() override {
    db.setC("C_PCN", "ABC123");
    db.setC("C_NAME", "SMITH");
    db.setC("C_LOB", "BC");
    db.setC("C_TOB", "111");
    db.setC("STATUS", "CLN");
    db.setN("C_AMT", 1234.5);
    db.setN("C_SEQ", 7);
    db.setN("C_RATE", 0.125);
    db.setD("C_DATE", "20240229");
    db.setL("C_OK", 'T');
    db.setC("C_NOTES", "patient has an x-ray on file");
    db.setC("L_HCPCS", "99213", 1);
    db.setN("L_AMT", 80.25, 1);
    db.setD("L_FROM", "20240301", 1);
    context.today = &fixedToday;
  }

  // A failed parse is recorded with EXPECT, which does not stop the test, and the null pointer is
  // handed back. Callers therefore have to test the pointer before they use it.
  std::unique_ptr<Expression> parse(const std::string& text) {
    ParseError error;
    auto e = Expression::parse(text, db, error);
    EXPECT_TRUE(e) << text << ": " << error.message;
    return e;
  }

  // The '?' default matches no result type, so in the tables that compare types an expression that
  // failed to parse is reported there as well.
  struct Outcome {
    char type = '?';
    std::string text;
    double number = 0;
    int truth = 0;
  };

  // Parses afresh on every call, so changes to the fields or context made between two calls are
  // picked up. The results are read after evaluate, and the text is copied into a std::string
  // because the Expression is destroyed on return.
  Outcome eval(const std::string& text) {
    Outcome out;
    auto e = parse(text);
    if (!e) return out;
    const int rc = e->evaluate(db, context);
    EXPECT_EQ(rc, 0) << text;
    out.type = e->type();
    out.text = std::string(e->resultText());
    out.number = e->resultNumber();
    out.truth = e->resultTruth();
    return out;
  }

  // Plays two roles: parse binds field names through it, and evaluate reads the current record
  // from it.
  TestRecords db;
  EvalContext context;
};

// Pins down the less familiar rules. Power groups from the left, so 2^3^2 is (2^3)^2 = 64 and not
// 512. A leading minus binds tighter than power, so -2^2 is (-2)^2 = 4. Division by zero gives 0
// and not an error or infinity.
TEST_F(ExprEvaluation, PrecedenceAndAssociativity) {
  struct Case {
    const char* expr;
    double value;
  } numbers[] = {
      {"1+2*3", 7},      {"(1+2)*3", 9},     {"10-4-3", 3},    {"12/4/3", 1},
      {"2^3^2", 64},     {"2**3", 8},        {"-2^2", 4},      {"2^-1", 0.5},
      {"-C_SEQ+10", 3},  {"2*3^2", 18},      {"+5-+2", 3},     {"1/0", 0},
      {"7-2*3+1", 2},    {"C_AMT*2", 2469},  {".5+1.", 1.5},
  };
  for (const auto& c : numbers) EXPECT_DOUBLE_EQ(eval(c.expr).number, c.value) << c.expr;

  // The operands are chosen so that a wrong grouping changes the answer. In .T. .OR. .F. .AND. .F.
  // a plain left-to-right reading would give 0. In the last case, a .NOT. that swallowed the .OR.
  // would compare .T. with .F. and also give 0.
  struct Logic {
    const char* expr;
    int truth;
  } logic[] = {
      {".NOT. .T. .AND. .F.", 0},  // .NOT. binds tighter than .AND.
      {".T. .OR. .F. .AND. .F.", 1},
      {"(.T. .OR. .F.) .AND. .F.", 0},
      {".NOT.STATUS='DEL'", 1},    // comparison binds tighter than .NOT.
      {".not.STATUS='CLN'", 0},
      {"!.F.", 1},
      {"1+2=3", 1},
      {"C_SEQ = 7.AND.C_AMT <> 34", 1},  // 7.AND. is 7 then .AND.
      {"C_SEQ=7.and.c_amt>1000.OR..F.", 1},
      {".y. .AND. .n.", 0},
      {"2*3>5 .AND. 'A'+'B'='AB'", 1},
      {"C_OK = .NOT. .F.", 1},
      {"C_OK = .NOT. C_OK .OR. .T.", 1},
  };
  for (const auto& c : logic) EXPECT_EQ(eval(c.expr).truth, c.truth) << c.expr;
}

// The = operator and the ordering operators treat the shorter side as if filled with blanks, while
// == compares the bytes and the length as they are. In the range case, 'ABC' plus 17 Z's makes 20
// bytes, the full width of C_PCN, so the pair of comparisons acts as a prefix search that "ABC123"
// passes.
TEST_F(ExprEvaluation, StringEqualityPadsTheShorterWithBlanks) {
  db.setC("C_PAYER_I", "");
  struct Case {
    const char* expr;
    int truth;
  } cases[] = {
      {"C_LOB='BC'", 1},          // "BC " matches 'BC'
      {"'BC'=C_LOB", 1},
      {"C_LOB='BC '", 1},
      {"C_LOB='B'", 0},           // no prefix matching
      {"C_LOB='BCX'", 0},
      {"C_PAYER_I=''", 1},        // blank field means "no payer"
      {"''=C_PAYER_I", 1},
      {"C_PAYER_I<>''", 0},
      {"C_LOB=''", 0},
      {"C_LOB<>''", 1},
      {"'|MA |'=''", 0},          // a bar list compared with '' is false
      {"''=''", 1},
      {"'AB'='ABC'", 0},
      {"'ABC'='AB'", 0},
      {"'AB'#'AB  '", 0},
      {"'AB'!='AB  '", 0},
      {"'ab'='AB'", 0},           // case matters
      {"C_LOB=='BC'", 0},         // exact: trailing blanks count
      {"C_LOB=='BC '", 1},
      {"TRIM(C_LOB)=='BC'", 1},
      {"'AB'<'AB '", 0},
      {"'AB'<='AB '", 1},
      {"'AB'<'ABC'", 1},
      {"'ABC'>'AB'", 1},
      {"'AB'>CHR(65)+CHR(66)+CHR(1)", 1},  // blank padding sorts above control characters
      {"CHR(233)>'z'", 1},                 // Windows-1252 bytes compare unsigned
      {"C_PCN>='ABC'.AND.C_PCN<='ABC'+REPLICATE('Z',17)", 1},
      {"C_PCN>='ABD'", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr).truth, c.truth) << c.expr;
}

// The left operand is the text searched for, and an empty one is not found. Concatenation binds
// tighter than $, so the long cases first build "|BC-11|" from "BC " and "111" and then search the
// list. The bars at both ends force a whole entry to match; without them BC-11 would also be found
// inside an entry such as BC-112.
TEST_F(ExprEvaluation, ContainsOperator) {
  struct Case {
    const char* expr;
    int truth;
  } cases[] = {
      {"'A'$'BAC'", 1},
      {"'BAC'$'BAC'", 1},
      {"'ABCD'$'ABC'", 0},
      {"'ABA'$'ABBABA'", 1},   // first and last bytes match early, the middle later
      {"'AB'$'AAAB'", 1},
      {"'CA'$'CBCCA'", 1},     // at the very end
      {"'ACA'$'ACBACCA'", 0},
      {"''$'ABC'", 0},
      {"'a'$'A'", 0},
      {"\"X-RAY\"$UPPER(C_NOTES)", 1},
      {"'MRI'$UPPER(C_NOTES)", 0},
      {"'|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|MA-11|BC-11|'", 1},
      {"(.NOT.('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|MA-11|'))", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr).truth, c.truth) << c.expr;
}

// The brackets make padding visible. With C_SEQ = 7, SUBSTR('ABC',C_SEQ,2) is empty, but parsing
// had to allow for two bytes, so the expression is 1+2+1 = 4 long and "[]" gets two blanks. With
// constant arguments the length is known exactly, as in SUBSTR('ABC',2,5), which is 2 long. IIF
// takes the length of its longer branch, hence "big  ".
TEST_F(ExprEvaluation, CharacterFunctions) {
  struct Case {
    const char* expr;
    const char* text;  // resultText, padded to the expression's length
  } cases[] = {
      {"SUBSTR('ABCDE',2,3)", "BCD"},
      {"SUBSTR('ABC',2,5)", "BC"},        // past the end: what there is
      {"SUBSTR('ABC',5)", ""},
      {"SUBSTR('ABC',0,2)", "AB"},        // a start below 1 counts as 1
      {"SUBSTR(C_NAME,C_SEQ-5,3)", "MIT"},
      {"'['+SUBSTR('ABC',C_SEQ,2)+']'", "[]  "},
      {"LEFT('ABC',2)", "AB"},
      {"LEFT('ABC',9)", "ABC"},
      {"LEFT('ABC',-1)", ""},
      {"RIGHT('ABC',2)", "BC"},
      {"RIGHT('ABC',9)", "ABC"},
      {"'['+TRIM('  A  ')+']'", "[  A]  "},
      {"'['+RTRIM('  A  ')+']'", "[  A]  "},
      {"'['+LTRIM('  A  ')+']'", "[A  ]  "},
      {"'['+ALLTRIM('  A  ')+']'", "[A]    "},
      {"'['+ALLTRIM('   ')+']'", "[]   "},
      {"UPPER('abc xyZ')", "ABC XYZ"},
      {"LOWER('ABC xyZ')", "abc xyz"},
      {"UPPER(CHR(233))", "\xe9"},        // only ASCII letters change case
      {"'['+SPACE(3)+']'", "[   ]"},
      {"SPACE(-2)+'X'", "X"},
      {"REPLICATE('ab',3)", "ababab"},
      {"REPLICATE('ab',0)+'X'", "X"},
      {"PADL('ab',5)", "   ab"},
      {"PADR('ab',5,'*')", "ab***"},
      {"PADL('abcdef',3)", "abc"},
      {"C_LOB+C_TOB", "BC 111"},
      {"C_LOB-C_TOB", "BC111 "},          // trailing blanks move to the end
      {"'A  '-'B '-'C'", "ABC   "},
      {"CHR(65)+CHR(97)", "Aa"},
      {"DTOS(C_DATE)", "20240229"},
      {"DTOS(C_DATE2)", "        "},
      {"DTOC(C_DATE)", "02/29/24"},
      {"DTOC(C_DATE2)", "  /  /  "},
      {"IIF(C_SEQ>5,'big','small')", "big  "},
      {"IIF(C_SEQ>9,'big','small')", "small"},
      {"CDOW(C_DATE)", "Thursday "},
      {"CMONTH(C_DATE)", "February "},
      {"CDOW(C_DATE2)", "         "},
      {"STR(C_SEQ,3)+'|'", "  7|"},
      {"BCLINES->L_HCPCS+'-'+STR(BCLINES->L_AMT,6,2)", "99213- 80.25"},
  };
  for (const auto& c : cases) {
    const Outcome o = eval(c.expr);
    // Numbers and dates have a result text too, so a match on the text alone would not prove that
    // the function returns characters.
    EXPECT_EQ(o.type, 'C') << c.expr;
    EXPECT_EQ(o.text, c.text) << c.expr;
  }
}

// Width defaults to 10 and decimals to 0. The double nearest 2.675 lies slightly below it, so
// rounding the binary value would give 2.67; the expected 2.68 needs rounding on the decimal
// digits. When the text is too wide, decimals go first: 999.995 rounds to 1000.00, which takes 7
// places, so with width 6 it becomes 1000.0. Asterisks appear when even the whole part does not
// fit.
TEST_F(ExprEvaluation, StrFormatsLikeDbase) {
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"STR(3.14159)", "         3"},
      {"STR(3.14159,6,2)", "  3.14"},
      {"STR(2.675,5,2)", " 2.68"},       // half away from zero on the decimal value
      {"STR(1.005,4,2)", "1.01"},
      {"STR(-2.5,4)", "  -3"},
      {"STR(2.5,1)", "3"},
      {"STR(123456,5)", "*****"},        // too wide: asterisks
      {"STR(-1234,4)", "****"},
      {"STR(123.456,5,2)", "123.5"},     // decimals reduced to fit
      {"STR(999.995,6,2)", "1000.0"},
      {"STR(-0.001,5,2)", " 0.00"},      // no minus on a value that rounds to zero
      {"STR(0,3)", "  0"},
      {"STR(1/3,12,10)", "0.3333333333"},
      {"STR(10^20,10)", "**********"},
      {"STR(C_AMT,10,2)", "   1234.50"},
      {"STR(C_AMT,10)", "      1235"},
      {"STR(C_RATE,8,4)", "  0.1250"},
      {"STR(12,C_SEQ)", "     12"},      // a width that is not a constant
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr).text, c.text) << c.expr;
}

// LEN of a field counts its full width, so C_NAME gives 20 and its trimmed text 5. INT cuts
// towards zero, whereas MOD follows the sign of the divisor: MOD(-7,3) is -7+9 = 2 and MOD(7,-3)
// is 7-9 = -2. DOW counts from Sunday = 1, which makes Thursday 5. The huge SPACE count is capped
// at 65535 and does not fail.
TEST_F(ExprEvaluation, NumericFunctions) {
  struct Case {
    const char* expr;
    double value;
  } cases[] = {
      {"VAL('12AB')", 12},       {"VAL('AB')", 0},            {"VAL('  -3.5x')", -3.5},
      {"VAL('')", 0},            {"VAL('.5')", 0.5},          {"VAL('1.2.3')", 1.2},
      {"VAL('+7')", 7},          {"VAL('-')", 0},             {"VAL(STR(C_AMT,10,2))", 1234.5},
      {"LEN('abc')", 3},         {"LEN(C_NAME)", 20},         {"LEN(TRIM(C_NAME))", 5},
      {"LEN('')", 0},            {"AT('C','ABCABC')", 3},     {"AT('X','ABC')", 0},
      {"AT('','ABC')", 0},       {"AT('ABCD','ABC')", 0},     {"ASC('A')", 65},
      {"ASC('')", 0},            {"ASC(CHR(200))", 200},      {"ABS(-2.5)", 2.5},
      {"INT(-2.7)", -2},         {"INT(2.7)", 2},             {"ROUND(2.675,2)", 2.68},
      {"ROUND(-2.5,0)", -3},     {"ROUND(1234.5,-2)", 1200},  {"MOD(7,3)", 1},
      {"MOD(-7,3)", 2},          {"MOD(7,-3)", -2},           {"MOD(7,0)", 0},
      {"MAX(2,C_SEQ)", 7},       {"MIN(2,C_SEQ)", 2},         {"C_RATE*8", 1},
      {"RECNO()", 1},            {"YEAR(C_DATE)", 2024},      {"MONTH(C_DATE)", 2},
      {"DAY(C_DATE)", 29},       {"DOW(C_DATE)", 5},          {"YEAR(C_DATE2)", 0},
      {"DOW(C_DATE2)", 0},       {"LEN(SPACE(1000000000))", 65535},   {"BCLINES->L_AMT*2", 160.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(eval(c.expr).number, c.value) << c.expr;
}

// A stored field has to be a number as a whole, apart from blanks around it: "12abc" reads as 0,
// although VAL('12AB') takes the leading digits and gives 12.
TEST_F(ExprEvaluation, NumberFieldsToleratePoorlyStoredText) {
  struct Case {
    const char* bytes;
    double value;
  } cases[] = {{"      12.5", 12.5}, {"          ", 0}, {"-3        ", -3},
               {"**********", 0},   {"  1.5E+02 ", 150}, {"12abc     ", 0}};
  for (const auto& c : cases) {
    // Writes the raw bytes directly, since setN takes a number and could not store text such as
    // asterisks. Each sample fills the field's 10 bytes.
    db.field("C_AMT").bytes = c.bytes;
    EXPECT_DOUBLE_EQ(eval("C_AMT").number, c.value) << c.bytes;
  }
}

// Adding a number moves a date by days, so the leap day plus 365 is 20250228. Text that is no
// valid date, and arithmetic that leaves the supported range, give a blank date of eight spaces
// and not an evaluation error. With the default context a two-digit year falls in the 1900s, so 23
// becomes 1923.
TEST_F(ExprEvaluation, DatesAndDateArithmetic) {
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"STOD('20240228')+1", "20240229"},
      {"STOD('20240228')+2", "20240301"},
      {"1+STOD('20231231')", "20240101"},
      {"STOD('20240301')-1", "20240229"},
      {"C_DATE+365", "20250228"},
      {"C_DATE2+1", "        "},          // a blank date stays blank
      {"STOD('00010101')-1", "        "},  // out of range becomes blank
      {"STOD('2024')", "        "},
      {"STOD('20240230')", "        "},
      {"STOD('20240101   ')", "20240101"},
      {"{01/05/2023}", "20230105"},
      {"{1/5/99}", "19990105"},
      {"{}", "        "},
      {"CTOD('01/05/23')", "19230105"},
      {"CTOD('01/05/2023')", "20230105"},
      {"CTOD('13/45/99')", "        "},     // not a date: blank
      {"CTOD('ab/cd/ef')", "        "},
      {"CTOD('')", "        "},
      {"CTOD('010523')", "19230105"},
      {"DATE()", "20240315"},
      {"DATE()-30", "20240214"},
      {"MAX(C_DATE,BCLINES->L_FROM)", "20240301"},
      {"IIF(EMPTY(C_DATE2),C_DATE,C_DATE2)", "20240229"},
      {"C_DATE", "20240229"},
  };
  for (const auto& c : cases) {
    const Outcome o = eval(c.expr);
    EXPECT_EQ(o.type, 'D') << c.expr;
    EXPECT_EQ(o.text, c.text) << c.expr;
  }

  // Subtracting two dates gives a signed count of days: from 28 February to 1 March 2024 is 2
  // because of the leap day. The numeric value of a date is its Julian day number.
  EXPECT_DOUBLE_EQ(eval("STOD('20240301')-STOD('20240228')").number, 2);
  EXPECT_DOUBLE_EQ(eval("C_DATE-BCLINES->L_FROM").number, -1);
  EXPECT_DOUBLE_EQ(eval("C_DATE").number, dbdate::julianFromText("20240229"));
  // A blank date sorts before real ones, both as a date and as DTOS text, where blanks come before
  // digits. Filters with a lower date bound therefore leave undated records out.
  for (const char* t : {"C_DATE>STOD('20000101')", "C_DATE2<C_DATE", "C_DATE={02/29/2024}",
                        "C_DATE>=STOD('20240229')", "DTOS(C_DATE)>='20240101'",
                        "DTOS(C_DATE2)<'20240101'", "C_DATE2=CTOD('')"})
    EXPECT_EQ(eval(t).truth, 1) << t;

  // The epoch is the first year of a 100-year window for two-digit years. Starting at 1950, 23
  // becomes 2023 and 51 becomes 1951.
  context.epochStart = 1950;
  EXPECT_EQ(eval("CTOD('01/05/23')").text, "20230105");
  EXPECT_EQ(eval("CTOD('01/05/51')").text, "19510105");
  // The context's format is applied during evaluation, but the length of DTOC is fixed when the
  // text is parsed. The ten-character result is therefore cut to eight here, leaving "02/29/20".
  context.dateFormat = "MM/DD/CCYY";
  EXPECT_EQ(eval("CTOD('01/05/2023')").text, "20230105");
  EXPECT_EQ(eval("DTOC(C_DATE)").text, "02/29/20");  // parsed with the 8-character default
  // Giving the same format to the parser makes DTOC ten characters long, so the full year
  // survives. A caller that changes the format has to set it in both ParseOptions and EvalContext.
  ParseOptions wide;
  wide.dateFormat = "MM/DD/CCYY";
  ParseError error;
  auto e = Expression::parse("DTOC(C_DATE)", db, error, wide);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->length(), 10);
  ASSERT_EQ(e->evaluate(db, context), 0);
  EXPECT_EQ(e->resultText(), "02/29/2024");
  context.dateFormat = "CCYY.MM.DD";
  EXPECT_EQ(eval("CTOD('2023.01.05')").text, "20230105");
  EXPECT_EQ(eval("CTOD('20230105')").text, "20230105");
}

// Four fields are blanked or zeroed and the rest keep their values from SetUp, so each type is
// seen both empty and filled. C_DATE2+1 also counts as empty, because arithmetic on a blank date
// leaves it blank.
TEST_F(ExprEvaluation, EmptyOfEveryType) {
  db.setC("C_NAME", "");
  db.setN("C_SEQ", 0);
  db.setD("C_DATE", "");
  db.setL("C_OK", ' ');
  struct Case {
    const char* expr;
    int truth;
  } cases[] = {
      {"EMPTY(C_NAME)", 1},   {"EMPTY(C_LOB)", 0},  {"EMPTY('')", 1},       {"EMPTY(' x')", 0},
      {"EMPTY(C_SEQ)", 1},    {"EMPTY(C_AMT)", 0},  {"EMPTY(C_DATE)", 1},   {"EMPTY(C_DATE2+1)", 1},
      {"EMPTY(C_OK)", 1},     {"EMPTY(.T.)", 0},    {"EMPTY(C_NOTES)", 0},  {"EMPTY(DATE())", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr).truth, c.truth) << c.expr;
}

// T and Y in either case are true; the other stored bytes tried here, including the blank and '?'
// of an undecided field, read as false.
TEST_F(ExprEvaluation, LogicalFieldsAndRecordState) {
  struct Stored {
    char byte;
    int truth;
  } stored[] = {{'T', 1}, {'t', 1}, {'Y', 1}, {'y', 1}, {'F', 0}, {'N', 0}, {'?', 0}, {' ', 0}};
  for (const auto& s : stored) {
    db.setL("C_OK", s.byte);
    EXPECT_EQ(eval("C_OK").truth, s.truth) << s.byte;
    EXPECT_EQ(eval("C_OK").text, s.truth ? "T" : "F");
  }
  // DELETED() and RECNO() take their values from the record view at evaluation and not from a
  // field. The record number is printed ten wide.
  db.isDeleted = true;
  db.recNo = 42;
  EXPECT_EQ(eval(".NOT. DELETED()").truth, 0);
  EXPECT_EQ(eval("DELETED() .AND. RECNO()=42").truth, 1);
  EXPECT_EQ(eval("RECNO()").text, "        42");
  // Asking a numeric expression for its truth gives a distinct code and not 0 or 1, so a caller
  // can tell a filter that says no from an expression that is no filter.
  EXPECT_EQ(eval("C_SEQ").truth, kExprNotLogical);
}

// A name without an alias is looked up in source 0, the table also reachable as BCCLAIM, while
// BCLINES is source 1. Letter case and blanks around the arrow make no difference.
TEST_F(ExprEvaluation, AliasReferences) {
  EXPECT_EQ(eval("BCLINES->L_HCPCS").text, "99213");
  EXPECT_EQ(eval("bclines->l_hcpcs='99213'").truth, 1);
  EXPECT_EQ(eval("BCCLAIM->C_LOB+bcclaim->C_TOB").text, "BC 111");
  EXPECT_EQ(eval("BCLINES -> L_HCPCS").text, "99213");
  auto e = parse("BCLINES->L_AMT>50 .AND. C_AMT>50 .AND. BCLINES->L_AMT<100");
  ASSERT_TRUE(e);
  // The list follows first use in the text: L_AMT from source 1, then C_AMT from source 0. The
  // second mention of L_AMT adds no entry.
  ASSERT_EQ(e->fields().size(), 2u);  // duplicates once
  EXPECT_EQ(e->fields()[0].source, 1);
  EXPECT_EQ(e->fields()[1].source, 0);
}

// A memo has no declared width, so its result is neither padded nor cut. One parsed expression is
// evaluated three times on purpose: it has to read the memo anew each time and pass a failed read
// on as an error code.
TEST_F(ExprEvaluation, MemoFields) {
  auto e = parse("UPPER(C_NOTES)");
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->fixedLength());
  ASSERT_EQ(e->evaluate(db, context), 0);
  EXPECT_EQ(e->resultText(), "PATIENT HAS AN X-RAY ON FILE");
  db.setC("C_NOTES", "");
  ASSERT_EQ(e->evaluate(db, context), 0);
  EXPECT_EQ(e->resultText(), "");
  db.failMemo = true;
  EXPECT_EQ(e->evaluate(db, context), kExprMemoRead);
}

// These properties come from parsing alone, since evaluate is not called. Character lengths are
// upper bounds: DTOS 8 + STR 10 + C_NAME 20 = 38, and TRIM keeps the full 20 because the record
// decides how much is cut. SUBSTR(C_NAME,18) leaves 20-18+1 = 3. A numeric sum is one place wider
// than its wider operand, so C_AMT+C_SEQ is 11.
TEST_F(ExprEvaluation, ResultTypeAndLength) {
  struct Case {
    const char* expr;
    char type;
    int length;
    int decimals;
    // False when no upper bound is known at parse time, as with a memo or a SPACE count taken from
    // a field. The length then covers just the part that is known: 3 for C_LOB+C_NOTES.
    bool fixed;
  } cases[] = {
      {"DTOS(C_DATE)+STR(C_AMT,10,2)+C_NAME", 'C', 38, 0, true},
      {"C_PCN", 'C', 20, 0, true},
      {"UPPER(C_NAME)", 'C', 20, 0, true},
      {"TRIM(C_NAME)+'X'", 'C', 21, 0, true},
      {"C_LOB-C_TOB", 'C', 6, 0, true},
      {"SUBSTR(C_NAME,3,5)", 'C', 5, 0, true},
      {"SUBSTR(C_NAME,18)", 'C', 3, 0, true},
      {"SUBSTR(C_NAME,C_SEQ,4)", 'C', 4, 0, true},
      {"SUBSTR(C_NAME,2,C_SEQ)", 'C', 19, 0, true},
      {"LEFT(C_NAME,30)", 'C', 20, 0, true},
      {"RIGHT(C_NAME,4)", 'C', 4, 0, true},
      {"STR(C_AMT)", 'C', 10, 0, true},
      {"STR(C_AMT,8,0)", 'C', 8, 0, true},
      {"DTOC(C_DATE)", 'C', 8, 0, true},
      {"SPACE(5)", 'C', 5, 0, true},
      {"REPLICATE('ab',3)", 'C', 6, 0, true},
      {"PADL(C_LOB,10)", 'C', 10, 0, true},
      {"IIF(C_OK,C_LOB,C_NAME)", 'C', 20, 0, true},
      {"CHR(65)", 'C', 1, 0, true},
      {"'abc'", 'C', 3, 0, true},
      {"C_NOTES", 'C', 0, 0, false},
      {"C_LOB+C_NOTES", 'C', 3, 0, false},
      {"SPACE(C_SEQ)", 'C', 0, 0, false},
      {"C_AMT", 'N', 10, 2, true},
      {"C_RATE", 'F', 12, 4, true},
      {"C_RATE+1", 'N', 13, 4, true},
      {"C_AMT+C_SEQ", 'N', 11, 2, true},
      {"C_AMT*C_SEQ", 'N', 15, 2, true},
      {"C_SEQ/2", 'N', 20, 2, true},
      {"12.50", 'N', 5, 2, true},
      {"-12.5", 'N', 5, 1, true},
      {"RECNO()", 'N', 10, 0, true},
      {"C_DATE", 'D', 8, 0, true},
      {"C_DATE-C_DATE2", 'N', 10, 0, true},
      {"C_OK", 'L', 1, 0, true},
      {"C_LOB='BC'", 'L', 1, 0, true},
  };
  for (const auto& c : cases) {
    auto e = parse(c.expr);
    ASSERT_TRUE(e) << c.expr;
    EXPECT_EQ(e->type(), c.type) << c.expr;
    EXPECT_EQ(e->length(), c.length) << c.expr;
    EXPECT_EQ(e->decimals(), c.decimals) << c.expr;
    EXPECT_EQ(e->fixedLength(), c.fixed) << c.expr;
  }
}

// The text is filled to the length settled at parse time, whatever the record holds, so that keys
// from different records line up. The blanks go at the end of the whole result: TRIM(C_NAME)+'X'
// gives SMITHX and then 15 blanks, 21 in all. Numbers are right-aligned with their declared
// decimals.
TEST_F(ExprEvaluation, ResultTextHasTheKeyLength) {
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"DTOS(C_DATE)+STR(C_AMT,10,2)+C_NAME", "20240229   1234.50SMITH               "},
      {"TRIM(C_NAME)+'X'", "SMITHX               "},
      {"ALLTRIM(C_LOB)", "BC "},
      {"C_AMT", "   1234.50"},
      {"C_AMT+1", "    1235.50"},
      {"C_SEQ/2", "                3.50"},
      {"C_DATE", "20240229"},
      {"C_LOB='BC'", "T"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr).text, c.text) << c.expr;
  // A character result also has a numeric value, read from its text.
  EXPECT_DOUBLE_EQ(eval("STR(C_AMT,10,2)").number, 1234.5);
}

// Positions are zero-based offsets into the source. An unknown name, a wrong argument count or an
// unclosed string is reported where the name, call or string starts; a mismatch between two
// operands at the operator; a wrong argument at that argument; and a missing parenthesis where it
// was expected. In C_LOB='A'.AND.C_FOO>1 the unknown field starts at offset 14.
TEST_F(ExprEvaluation, ErrorsGiveCodePositionAndMessage) {
  struct Case {
    // A std::string and not a pointer, because the deep nesting cases are built at run time. With
    // 300 levels they exceed kMaxNesting, and the error points at the first symbol over the limit.
    std::string expr;
    int code;
    int position;
  } cases[] = {
      {"C_FOO", kExprUnknownField, 0},
      {"C_LOB='A'.AND.C_FOO>1", kExprUnknownField, 14},
      {"BCLINES->C_PCN", kExprUnknownField, 0},
      {"XX->C_PCN", kExprUnknownAlias, 0},
      {"FOO(1)", kExprUnknownFunction, 0},
      {"SUBSTR('A')", kExprArgumentCount, 0},
      {"DATE(1)", kExprArgumentCount, 0},
      {"STR(1,2,3,4)", kExprArgumentCount, 0},
      {"DTOS('A')", kExprArgumentType, 5},
      {"SUBSTR(C_NAME,'1')", kExprArgumentType, 14},
      {"IIF(.T.,1,'a')", kExprArgumentType, 10},
      {"IIF(1,2,3)", kExprArgumentType, 4},
      {"MAX(C_DATE,1)", kExprArgumentType, 11},
      {"'A'+1", kExprTypeMismatch, 3},
      {"C_DATE+C_DATE", kExprTypeMismatch, 6},
      {"1-C_DATE", kExprTypeMismatch, 1},
      {"C_NAME*2", kExprTypeMismatch, 6},
      {"C_LOB=1", kExprTypeMismatch, 5},
      {"C_OK<.T.", kExprTypeMismatch, 4},
      {"1$'A'", kExprTypeMismatch, 1},
      {".NOT. 1", kExprTypeMismatch, 0},
      {"C_NAME .AND. .T.", kExprTypeMismatch, 7},
      {".T. .OR. 'A'", kExprTypeMismatch, 4},
      {"-'A'", kExprTypeMismatch, 0},
      {"'abc", kExprUnterminatedString, 0},
      {"C_LOB=\"BC", kExprUnterminatedString, 6},
      {"[abc", kExprUnterminatedString, 0},
      {"(1+2", kExprUnbalancedParentheses, 4},
      {"1+2)", kExprUnbalancedParentheses, 3},
      {"SUBSTR(C_NAME,1", kExprUnbalancedParentheses, 15},
      {"", kExprEmpty, 0},
      {"   ", kExprEmpty, 0},
      {std::string(300, '(') + "1" + std::string(300, ')'), kExprTooComplex, kMaxNesting},
      {std::string(300, '-') + "1", kExprTooComplex, kMaxNesting},
      {"{13/45/2023}", kExprBadDateLiteral, 0},
      {"{01/01/2023", kExprBadDateLiteral, 0},
      {"1 +", kExprSyntax, 3},
      {"1 2", kExprSyntax, 2},
      {".X.", kExprSyntax, 0},
      {"C_LOB @ 'A'", kExprSyntax, 6},
      {"()", kExprSyntax, 1},
      {"SUBSTR(C_NAME 1)", kExprSyntax, 14},
      {"BCLINES->", kExprSyntax, 9},
      {"C_LOB='A'.AND.", kExprSyntax, 14},
      {".AND..T.", kExprSyntax, 0},
  };
  for (const auto& c : cases) {
    ParseError error;
    auto e = Expression::parse(c.expr, db, error);
    EXPECT_FALSE(e) << c.expr;
    EXPECT_EQ(error.code, c.code) << c.expr;
    EXPECT_EQ(error.position, c.position) << c.expr;
    // Stops the test here if a code has no text, as the pointer is passed to rfind next.
    ASSERT_NE(exprErrorText(c.code), nullptr);
    // Searching backwards from offset 0 can match at the start alone, so this checks that the
    // message begins with the standard text. The position inside the message counts from 1, so
    // offset 14 reads as "(position 15)".
    EXPECT_EQ(error.message.rfind(exprErrorText(c.code), 0), 0u) << error.message;
    EXPECT_NE(error.message.find("(position " + std::to_string(c.position + 1) + ")"),
              std::string::npos)
        << error.message;

    // Quiet mode must differ in nothing but the missing message: the code and position stay the
    // same.
    ParseError quiet;
    ParseOptions options;
    options.quiet = true;
    EXPECT_FALSE(Expression::parse(c.expr, db, quiet, options));
    EXPECT_EQ(quiet.code, c.code);
    EXPECT_EQ(quiet.position, c.position);
    EXPECT_TRUE(quiet.message.empty());
  }

  ParseError error;
  Expression::parse("C_FOO", db, error);
  EXPECT_NE(error.message.find("C_FOO"), std::string::npos);
  Expression::parse("SUBSTR('A')", db, error);
  EXPECT_NE(error.message.find("SUBSTR takes 2 to 3 arguments, not 1"), std::string::npos)
      << error.message;
  EXPECT_EQ(exprErrorText(0), nullptr);
  EXPECT_EQ(exprErrorText(-50), nullptr);
}

// A flat chain of operators is not nesting. It has to parse and evaluate at thousands of terms,
// far past the 300 levels that are refused for parentheses, so it must neither count against
// kMaxNesting nor use stack for each term.
TEST_F(ExprEvaluation, LongChainsDoNotRecurse) {
  std::string filter = "C_SEQ=0";
  for (int i = 1; i < 5000; ++i) filter += ".OR.C_SEQ=" + std::to_string(i);
  EXPECT_EQ(eval(filter).truth, 1);
  std::string key = "C_LOB";
  for (int i = 0; i < 2000; ++i) key += "+C_LOB";
  auto e = parse(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->length(), 3 * 2001);
  // The 33001 terms of 65535 bytes add up to 2,162,720,535, more than a 32-bit signed int can
  // hold. The length is held at 1 << 30 instead. The expression is parsed but not evaluated, so
  // that much text is not built.
  std::string huge = "SPACE(65535)";
  for (int i = 0; i < 33000; ++i) huge += "+SPACE(65535)";
  auto h = parse(huge);  // the length sum must not overflow
  ASSERT_TRUE(h);
  EXPECT_EQ(h->length(), 1 << 30);
}

// With failMemo set, reading C_NOTES makes evaluate fail, so a return of 0 proves that the memo
// was left alone. The .F. settles the .AND., then .T. settles the .OR. before the last search is
// reached. IIF likewise evaluates just the chosen branch, and switching C_OK to 'F' brings the
// error out.
TEST_F(ExprEvaluation, ShortCircuitSkipsTheUndecidedSide) {
  db.failMemo = true;
  auto e = parse(".F. .AND. 'x'$C_NOTES .OR. .T. .OR. 'y'$C_NOTES");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->evaluate(db, context), 0);
  EXPECT_EQ(e->resultTruth(), 1);
  auto iif = parse("IIF(C_OK, 'ok', C_NOTES)");
  ASSERT_TRUE(iif);
  EXPECT_EQ(iif->evaluate(db, context), 0);
  db.setL("C_OK", 'F');
  EXPECT_EQ(iif->evaluate(db, context), kExprMemoRead);
}

// Evaluation runs once per record in a scan, so it should reuse its buffers. The first evaluate
// and resultText may allocate and stay outside the measured span. The 100 passes that follow,
// including the checks inside the loop, must leave the counter unchanged.
TEST_F(ExprEvaluation, EvaluationMakesNoAllocationsOnceWarm) {
  const char* exprs[] = {
      "DTOS(C_DATE)+STR(C_AMT,10,2)+UPPER(C_NAME)",
      "(C_LOB='BC').AND.(C_PAYER_I='12345'.OR.C_PAYER_I='')",
      "'|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|MA-11|BC-11|'",
      "C_AMT>1000.AND.C_DATE>=STOD('20240101').AND..NOT.DELETED()",
  };
  for (const char* text : exprs) {
    const long beforeParse = allocationCount();
    auto e = parse(text);
    ASSERT_TRUE(e);
    // Parsing creates at least the Expression on the heap, so the counter has to rise. Without
    // this check, a counter that was not hooked in would let the zero below pass for nothing.
    ASSERT_GT(allocationCount(), beforeParse);  // the counter is live
    ASSERT_EQ(e->evaluate(db, context), 0);
    (void)e->resultText();
    const long before = allocationCount();
    for (int i = 0; i < 100; ++i) {
      db.recNo = i;
      ASSERT_EQ(e->evaluate(db, context), 0);
      (void)e->resultText();
      (void)e->resultTruth();
    }
    EXPECT_EQ(allocationCount() - before, 0) << text;
  }
}

// Every tag key, filter, query and sort expression the system writes, with
// the fields typed as the tables declare them.
class ExprSystemExpressions : public ::testing::Test {
 protected:
  // Accepts whatever field name an expression uses, so the texts can be tested without building
  // the real tables. It binds the names and also supplies the record, which is blank throughout.
  class AnyTable : public Binder, public RecordView {
   public:
    // The alias is ignored and a name found in neither list becomes a 20-byte character field. A
    // new expression that passes a date field to DTOS or a number to STR needs that name added to
    // the matching list, or parsing stops with a type error. The index is the number of lookups so
    // far, so a repeated name gets a new one.
    Lookup resolve(std::string_view, std::string_view name, FieldInfo& out) override {
      static const char* const dates[] = {
          "C_SERVFROM", "C_SERVTHRU", "DT_ENTERED", "C_PROCDATE", "C_PAIDDATE", "C_ADMDATE",
          "T_ADDDT",    "T_SOC",      "T_CERTFR",   "T_CERTTO",   "T_CHGDT",    "M_ADDDT",
          "M_XMITDT",   "M_SRVFRDT",  "M_SRVTODT",  "R_SERVDATE", "E_SERVFROM"};
      static const char* const numbers[] = {
          "CLAIM",      "P_PROVSEQ", "P_RECSEQ", "RL_ROSTER", "R_ROSTER", "E_REQNUM", "M_MEDNUM",
          "E_IRIDSEQ",  "C_PROVID",  "C_BILLSEQ", "SUBBRK",   "CT_LINE"};
      out = {0, static_cast<int>(names_.size()), 'C', 20, 0};
      for (const char* d : dates)
        if (name == d) out.type = 'D', out.length = 8;
      for (const char* n : numbers)
        if (name == n) out.type = 'N', out.length = 10;
      names_.emplace_back(name);
      return Lookup::Found;
    }
    // Blanks suit each type used here, reading as empty text, zero or a blank date. The view
    // points at a literal, so it stays valid after the call.
    std::string_view fieldBytes(int, int) override { return "                    "; }
    bool memoText(int, int, std::string_view& out) override {
      out = {};
      return true;
    }
    std::int32_t recordNumber() override { return 1; }
    bool deleted() override { return false; }

   private:
    std::vector<std::string> names_;
  };
};

TEST_F(ExprSystemExpressions, AllParse) {
  // Adjacent literals with no comma between them form one expression. Dropping a comma between two
  // entries would silently join them into one text.
  const char* const expressions[] = {
      ".NOT. DELETED()",
      "(P_ROLEREND<>'N') .AND. .NOT. DELETED()",
      "(PAYUSAGE<>\"U\").AND.(PAYUSAGE<>\"H\")",
      "(PAYID>=\"12345\").AND.(PAYID<=\"12345ZZZZ\")",
      "\"BLUE\"$PAYFULDESC",
      "('|'+TRIM(PAYLOB)+'|'$'|MA|MB|BC|')",
      "(PAYLOB>='MA ').AND.(PAYLOB<='MB ')",
      "(P_ROLEREND<>'N').AND.(P_ROLEBILL='Y').AND.(P_TYPE='G').AND.(P_ID_LOB='MB').AND."
      "(P_ID_PAYER='12345').AND.(P_GRPNUM='G1')",
      "(P_ID_LOB='BC').AND.(P_ID_PAYER='00123'.OR.P_ID_PAYER='').AND.(P_ASSIGNED<>'N')",
      "P_PROVSEQ = 12.AND.P_RECSEQ <> 34",
      "\"CO\"$SUBSTR(CARC_CODE,1,2)",
      "\"KNEE\"$UPPER(CARC_DESC)",
      "\"SURG\"$UPPER(TX_CLASS+TX_SUBCLS)",
      "\"0450\"=REVL_REVCD",
      "((\"\"=REVL_LOB).OR.(\"MA\"=REVL_LOB)).AND.(\"0450\"=REVL_REVCD)",
      "REVL_LOB+IIF(REVL_TOB='IP'.OR.REVL_TOB='OP'.OR.REVL_TOB='','0','1')+REVL_TOB",
      "\"9\"=ICD_TYPE.AND.\"FRACTURE\"$ICD_DESC",
      "(BCRECNM->NM_TYPE='ATTC').AND.(BCRECNM->NM_LAST<>'')",
      "DTOS(BCCLAIM->C_SERVFROM)>='20240101'.AND.BCCLAIM->C_SERVFROM<=STOD('20241231')",
      "'20240101'>='20230101'",
      "DTOS(BSROSTER->R_SERVDATE)",
      "DTOS(BCPOC->T_CERTFR)",
      "LOCATION='CL'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL')",
      "((LOCATION='TR').OR.(LOCATION='PD')).AND.CLAIM>0.AND.STATUS='CLN'.AND.C_LOB='BC'"
      ".AND.C_PROCDATE>=STOD('20240101')",
      "C_PCN>='AB'.AND.C_PCN<='ABZZZZZZZZZZZZZZZZZZ'",
      "DTOS(C_SERVFROM)>='20240101'.AND.DTOS(DT_ENTERED)<='20241231'",
      "DTOS(C_PAIDDATE)>='20240101'",
      "(SUBSTR(C_TOB,1,2)='13')",
      "('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|BC-11|BC-12|')",
      "(.NOT.('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|BC-11|'))",
      "C_PROCDATE<STOD('20240101')",
      "(LOCATION='CL').AND.(.NOT.(C_PAYER_I='00123'))",
      "C_PATLNAME+C_PATFNAME+DTOS(C_PROCDATE)+DTOS(C_SERVFROM)",
      "C_PCN+DTOS(C_SERVFROM)",
      "DTOS(DT_ENTERED)+C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)",
      "(STATUS='UNP').AND.(DTOS(DT_ENTERED)>='20240101').AND.(DTOS(DT_ENTERED)<='20241231')"
      ".AND.(CLAIM>=100).AND.(CLAIM<=200)",
      "((PAYID='12345    ').AND.(PAYLOB='BC ')).OR.(PAYID='99999    ')",
      "P_ID_LOB='BC'.AND.(P_ID_PAYER='00123'.OR.P_ID_PAYER='').AND.(P_ASSIGNED<>'N')",
      "STR(CT_LINE)",
      "C_SORT+C_LOB+C_PAYER_I+C_BILLPROV+STR(C_PROVID,8,0)+C_TOB+C_PCN",
      "C_SORT+C_LOB+C_PAYER_I+C_BILLPROV+STR(C_BILLSEQ,8,0)+C_PCN",
      "C_LOB+C_PAYER_I+STR(SUBBRK)",
      "C_BILLPROV+STR(C_PROVID)",
      "LEFT(REV_DESC,15)",
      "E_LOCATION='EL'.AND.E_REQNUM>0.AND.E_STATUS='CLN'.AND.E_LOB='BC'",
      "E_PCN>='AB'.AND.E_PCN<='ABZZZZZZZZZZZZZZZZZZ'.AND.E_PTLNAME>='OBRIEN'",
      "E_PTLNAME>=\"O'BRIEN\".AND.E_PTFNAME>='JO'",
      "E_SORT+E_LOB+LEFT(E_ISID01,9)+LEFT(E_IRID01,15)+STR(E_IRIDSEQ,8,0)+E_REQTYPE+E_TRNTYPE"
      "+LEFT(E_SBLNAME,10)+LEFT(E_SBID01,15)+LEFT(E_PTLNAME,10)+LEFT(E_PTFNAME,5)+E_PCN",
      "E_LOB+E_ISID01+STR(SUBBRK)",
      "E_IRID01+STR(E_IRIDSEQ)",
      "P_ID_LOB='MCA'.AND.(P_ASSIGNED<>'N')",
      "T_PTLNAME+T_PTFNAME+T_PCNSEQ+DTOS(T_ADDDT)",
      "(M_LOCATION='CL').AND.(M_MEDNUM>0).AND.(M_STATUS='CLN').AND.M_TYPE='700'",
      "(M_LOCATION='CL').AND.(M_MEDNUM>0).AND.(.NOT.(SUBSTR(M_PTLNAME,1,2)>='AB'"
      ".AND.SUBSTR(M_PTLNAME,1,2)<='CD'))",
      "DTOS(M_SRVFRDT)>='20240101'.AND.DTOS(M_SRVTODT)<='20241231'",
      "SUBSTR(M_TOB,1,2)='13'",
      "DTOS(M_XMITDT)+M_PTLNAME+M_PTFNAME+M_PCNSEQ",
      "((P_TYPE='S').AND.(P_ROLEBILL<>'N')).OR.(P_TYPE='I')",
      "(RL_ROSTER=0000000012).AND.(RL_ERRMSG='')",
      "(RL_ROSTER=0000000012).AND.(RL_ERRMSG<>'')",
      "(R_LOCATION='CL').AND.(R_ROSTER>0).AND..NOT.R_STATUS='DEL'",
      "DTOS(R_SERVDATE)+R_PROVID+R_TYPE",
      ".T..AND.(BCCLAIM->C_LOB='BC ').AND.'20240105'>='        '",
      "STOD('        ')",
  };
  // A new table for each text starts the field indexes at 0 again. The check is that the types fit
  // and evaluation returns 0; the results are not compared. None of the texts calls DATE(), so a
  // default context is enough.
  for (const char* text : expressions) {
    AnyTable table;
    ParseError error;
    auto e = Expression::parse(text, table, error);
    ASSERT_TRUE(e) << text << ": " << error.message;
    EXPECT_EQ(e->evaluate(table, EvalContext{}), 0) << text;
  }
}

TEST_F(ExprEvaluation, SystemFiltersEvaluateAsTheirCallersExpect) {
  // Provider lookup filter, on stand-in fields: C_LOB the provider's line
  // of business, C_PAYER_I its payer, STATUS its assigned flag.
  struct Row {
    const char* lob;
    const char* payer;
    const char* assigned;
    int selected;
  } rowsTable[] = {
      {"BC", "00123", "Y", 1},  // the payer's own provider
      {"BC", "", "Y", 1},       // a provider for every payer
      {"BC", "00999", "Y", 0},  // another payer's
      {"MA", "", "Y", 0},       // another line of business
      {"BC", "", "N", 0},       // hidden
  };
  // Each row gets its own records, so nothing carries over from the row before. For the second row
  // the blank payer fails ='00123' but equals '', and the parentheses keep that .OR. from
  // bypassing the tests on C_LOB and STATUS.
  for (const auto& r : rowsTable) {
    TestRecords t;
    t.setC("C_LOB", r.lob);
    t.setC("C_PAYER_I", r.payer);
    t.setC("STATUS", r.assigned);
    ParseError error;
    auto e = Expression::parse(
        "C_LOB='BC'.AND.(C_PAYER_I='00123'.OR.C_PAYER_I='').AND.(STATUS<>'N')", t, error);
    ASSERT_TRUE(e) << error.message;
    ASSERT_EQ(e->evaluate(t, context), 0);
    EXPECT_EQ(e->resultTruth(), r.selected) << r.lob << "/" << r.payer << "/" << r.assigned;
  }

  // Roster lines split into those without and with an error message.
  db.setC("C_NAME", "");
  // Leading zeros do not change the number, so 0000000007 matches C_SEQ = 7. The tests on ='' and
  // <>'' are exact opposites, so each line lands in one of the two groups and not in both.
  EXPECT_EQ(eval("(C_SEQ=0000000007).AND.(C_NAME='')").truth, 1);
  EXPECT_EQ(eval("(C_SEQ=0000000007).AND.(C_NAME<>'')").truth, 0);
  db.setC("C_NAME", "INVALID NPI");
  EXPECT_EQ(eval("(C_SEQ=0000000007).AND.(C_NAME='')").truth, 0);
  EXPECT_EQ(eval("(C_SEQ=0000000007).AND.(C_NAME<>'')").truth, 1);
}

}  // namespace
}  // namespace platform::expr
