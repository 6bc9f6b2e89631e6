// expr4... through the C interface: binding to fields, memo fields and
// other tables by alias; results as text, number and truth; errors.
#include <gtest/gtest.h>

#include <string>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

class EngineExpr : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing assigns NODATE and EMPTYC below, so they stay blank for the cases on empty dates and
    // empty text. The entry with a null name ends the list.
    const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {"LOB", 'C', 3, 0},   {"AMOUNT", 'N', 10, 2},
                                 {"BORN", 'D', 8, 0},  {"NODATE", 'D', 8, 0}, {"OK", 'L', 1, 0},
                                 {"NOTE", 'M', 10, 0}, {"EMPTYC", 'C', 5, 0}, {nullptr, 0, 0, 0}};
    d = d4create(c4, dir.file("claim").c_str(), fields, nullptr);
    ASSERT_NE(d, 0u);
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "NAME"), "Smith");
    f4assign(d4field(d, "LOB"), "BC");
    f4assignDouble(d4field(d, "AMOUNT"), 12.5);
    f4assign(d4field(d, "BORN"), "20200131");
    f4assign(d4field(d, "OK"), "T");
    f4memoAssign(d4field(d, "NOTE"), "memo text");
    // The append leaves claim on record 1, the row that every expression in these tests reads
    // first and the value RECNO() is expected to give.
    ASSERT_EQ(d4append(d), 0);
    const FIELD4INFO payerFields[] = {{"PAYID", 'C', 9, 0}, {nullptr, 0, 0, 0}};
    payer = d4create(c4, dir.file("payer").c_str(), payerFields, nullptr);
    ASSERT_NE(payer, 0u);
    // The only field is assigned right away, so this row needs no d4blank. PAYID is 9 wide and
    // reads back as P1 followed by seven blanks.
    d4appendStart(payer, 0);
    f4assign(d4field(payer, "PAYID"), "P1");
    ASSERT_EQ(d4append(payer), 0);
  }
  TempDir dir;
  Context c4;
  DATA4 d = 0, payer = 0;
};

TEST_F(EngineExpr, ResultsOfTheUsualExpressions) {
  // An empty str means the text is not checked. For logical cases number holds the expected truth,
  // 1 or 0.
  struct Case {
    const char* text;
    int type;
    const char* str;  // expr4str
    double number;    // expr4double, checked for N and D
  };
  // LOB is 3 wide and holds BC plus a blank, so = matches 'BC' while == does not. BORN is
  // 20200131: one day more is 20200201, Julian day 2458881, and 20200101 lies 30 days before it.
  // STR without a width gives ten characters and no decimals, so 12.5 becomes 13.
  const Case cases[] = {
      {"LOB = 'BC'", 'L', "T", 1},
      {"LOB == 'BC'", 'L', "F", 0},
      {"LOB <> ''", 'L', "T", 1},
      {"EMPTYC = ''", 'L', "T", 1},
      {"'C' $ LOB", 'L', "T", 1},
      {"'' $ LOB", 'L', "F", 0},
      {"BORN + 1", 'D', "20200201", 2458881},
      {"BORN - {01/01/2020}", 'N', "        30", 30},
      {"IIF(OK, 'yes', 'no')", 'C', "yes", 0},
      {"STR(AMOUNT, 8, 1)", 'C', "    12.5", 0},
      {"STR(AMOUNT)", 'C', "        13", 0},
      {"VAL('12AB') + 1", 'N', "", 13},
      {"DTOS(NODATE)", 'C', "        ", 0},
      {"STOD('')", 'D', "        ", 0},
      {"DTOS(STOD('20200229'))", 'C', "20200229", 0},
      {"UPPER(NOTE)", 'C', "MEMO TEXT", 0},
      {"PAYER->PAYID", 'C', "P1       ", 0},
      {"payer->payid = 'P1' .and. claim->lob = 'BC'", 'L', "T", 1},
      {"RECNO()", 'N', "", 1},
  };
  for (const Case& c : cases) {
    EXPR4 e = expr4parseLow(d, c.text, nullptr);
    ASSERT_NE(e, 0u) << c.text << ": " << code4errorCode(c4, 0);
    EXPECT_EQ(expr4typeCB(e), c.type) << c.text;
    if (*c.str) {
      EXPECT_STREQ(expr4str(e), c.str) << c.text;
    }
    if (c.type == 'N' || c.type == 'D') {
      // No case expects -1, so a call that returns 0 without storing a result still fails the
      // comparison.
      double v = -1;
      EXPECT_EQ(expr4double2(e, &v), 0) << c.text;
      EXPECT_DOUBLE_EQ(v, c.number) << c.text;
    }
    if (c.type == 'L') {
      EXPECT_EQ(expr4true(e), static_cast<int>(c.number)) << c.text;
    }
    // The declared length must equal the length of the text, 9 for PAYER->PAYID. The memo case is
    // left out, as its text need not fill the declared length.
    if (c.type == 'C' && *c.str && std::string(c.text).find("NOTE") == std::string::npos) {
      EXPECT_EQ(expr4lenCB(e), static_cast<int>(std::string(c.str).size())) << c.text;
    }
    EXPECT_EQ(expr4freeCB(e), 0);
    EXPECT_EQ(expr4freeCB(e), e4param);  // freed handles stay dead
  }
  // The second free of each handle returned e4param, yet it must leave the context's code at 0.
  EXPECT_EQ(code4errorCode(c4, 0), 0);
}

TEST_F(EngineExpr, ErrorsAreCodesWithTextsAndCanBeSilenced) {
  struct Case {
    const char* text;
    int code;
  };
  const Case cases[] = {{"NAME + 1", -405}, {"NOSUCH", -401},  {"NOBODY->NAME", -408},
                        {"SUBSTR(NAME)", -403}, {"'open", -406}, {"(NAME", -407},
                        {"", -409},         {"NAME ++", -400}, {"FOO(1)", -402}};
  // A code that has no text yields the fallback message. Every code in the table must have a text
  // that differs from it.
  const std::string unknown = error4text(c4, -12345);
  for (const Case& c : cases) {
    EXPECT_EQ(expr4parse(d, c.text), 0u) << c.text;
    // Reading with 0 also clears the code, so each case starts clean and cannot pass on the error
    // of the one before.
    EXPECT_EQ(code4errorCode(c4, 0), c.code) << c.text;
    EXPECT_NE(error4text(c4, c.code), unknown) << c.text;
  }
  // expr4true of a value that is not logical: below 0, not a crash.
  EXPR4 name = expr4parse(d, "NAME");
  ASSERT_NE(name, 0u);
  EXPECT_EQ(expr4true(name), -412);
  EXPECT_EQ(code4errorCode(c4, 0), -412);

  // Switched off: the same failures, but the context's code stays clear.
  EXPECT_EQ(code4errExpr(c4, 0), 1);
  EXPECT_EQ(expr4parse(d, "NOSUCH"), 0u);
  // Only the context's code is silenced; the return value still carries -412.
  EXPECT_EQ(expr4true(name), -412);
  EXPECT_EQ(code4errorCode(c4, -5), 0);
  code4errExpr(c4, 1);

  // A table closed under an expression: its own table gone is an invalid
  // handle; an aliased table gone reads as blanks.
  EXPR4 viaPayer = expr4parse(d, "PAYER->PAYID = ''");
  ASSERT_NE(viaPayer, 0u);
  EXPECT_EQ(expr4true(viaPayer), 0);
  d4close(payer);
  // PAYID held P1, so the comparison was false; the blanks that now stand in for it equal '' and
  // make it true.
  EXPECT_EQ(expr4true(viaPayer), 1);
  d4close(d);
  EXPECT_EQ(expr4true(name), e4param);
  EXPECT_STREQ(expr4str(name), "");
  // The expression's handle outlives its table and can still be freed.
  EXPECT_EQ(expr4free(name), 0);
}

TEST_F(EngineExpr, EvaluationFollowsTheCurrentRecord) {
  d4appendStart(d, 0);
  d4blank(d);
  f4assign(d4field(d, "NAME"), "Jones");
  ASSERT_EQ(d4append(d), 0);
  EXPR4 e = expr4parse(d, "TRIM(NAME) + '/' + LTRIM(STR(RECNO(), 3))");
  // One parsed expression serves all the evaluations below; moving the table or changing its
  // buffer needs no new parse.
  ASSERT_NE(e, 0u);
  // Fixed length: TRIM keeps its argument's width, so the text is padded.
  EXPECT_EQ(expr4lenCB(e), 14);
  EXPECT_STREQ(expr4str(e), "Jones/2       ");
  d4go(d, 1);
  EXPECT_STREQ(expr4str(e), "Smith/1       ");
  f4assign(d4field(d, "NAME"), "Brown");  // the unsaved buffer counts
  EXPECT_STREQ(expr4str(e), "Brown/1       ");
  expr4free(e);
}

}  // namespace
