/*
 * Checks the process table's structure and index key, the test for payer information sources, and
 * the choice of the ANSI version for a request. The table tests create real files in a scratch
 * folder through a CodeBase session that is opened before a test and undone after it. The version
 * tests fill a SUBMIT table and a rule list, hand both to RequestAnsiVersion and compare the
 * version and the two flags it returns.
 */
#include "eligibility/library/process_table.h"

#include <gtest/gtest.h>

#include <string>

#include "eligibility/library/ansi_version.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace eligibility {
namespace {

using prepcore::testing::CreateDictionaryTable;
using prepcore::testing::ScratchFolder;

class ProcessTableTest : public ::testing::Test {
 protected:
  void SetUp() override { session_ = code4initP(); }
  // Undoing the session also closes a table left open by a failed ASSERT, which leaves the test
  // before its d4close.
  void TearDown() override { code4initUndo(session_); }

  CODE4 session_ = 0;
  ScratchFolder folder_;
};

TEST_F(ProcessTableTest, TheTableIsCreatedWithItsFieldsAndAnIndexKeyOfAtMostOneHundred) {
  const DATA4 d = d4create(session_, (folder_.path() + EligibilityProcessTableName(true)).c_str(),
                           EligibilityProcessFields(), EligibilityProcessTags());
  // code4errorCode with 0 returns the pending error and clears it, so a refused creation is
  // reported with its CodeBase number.
  ASSERT_NE(d, 0) << code4errorCode(session_, 0);
  ASSERT_EQ(d4numFields(d), 37);
  // d4fieldJ counts from 1, so 37 is the last field. A field moved or inserted in the middle
  // shifts the later positions and fails here even when the total still matches.
  const struct {
    int j;
    const char* name;
    char type;
    unsigned len;
  } fields[] = {{1, "E_SORT", 'C', 3},     {7, "E_ISID01", 'C', 30},   {8, "ISPAYER", 'L', 1},
                {10, "E_IRIDSEQ", 'N', 8}, {12, "E_RECNO", 'N', 8},    {13, "E_REQNUM", 'N', 10},
                {20, "E_PTDOB", 'D', 8},   {30, "LOCKED", 'L', 1},     {32, "REQUESTED", 'L', 1},
                {36, "ERRCODE", 'N', 8},   {37, "ERRTEXT", 'C', 128}};
  for (const auto& f : fields) {
    const FIELD4 field = d4fieldJ(d, f.j);
    EXPECT_STREQ(f4name(field), f.name);
    EXPECT_EQ(f4type(field), f.type) << f.name;
    EXPECT_EQ(f4len(field), f.len) << f.name;
  }
  const TAG4 tag = d4tag(d, kEligibilityProcessTag);
  ASSERT_NE(tag, 0);
  // The length comes from the tag's own expression parsed against this table, so it reflects the
  // real field widths.
  const EXPR4 key = expr4parse(d, t4exprCB(tag));
  EXPECT_EQ(expr4lenCB(key), 100);
  expr4free(key);

  // Two requests differing only after the 18th PCN character keep record order.
  for (const char* pcn : {"PCN-0000000000000-B", "PCN-0000000000000-A", "PCN-00000000000000"}) {
    // d4blank empties the new record, so nothing carries over from the one appended before;
    // d4append then writes the record and its key.
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    f4assign(d4field(d, "E_SORT"), "000");
    f4assign(d4field(d, "E_PCN"), pcn);
    ASSERT_EQ(d4append(d), 0);
  }
  d4tagSelect(d, tag);
  // The first two PCNs share 18 characters up to the second hyphen and differ in the 19th, B
  // against A. A key reaching that character would put record 2 first and give 213. The third has
  // a 0 where they have the hyphen and sorts behind them.
  std::string order;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) order += std::to_string(d4recNo(d));
  EXPECT_EQ(order, "123");
  d4close(d);
}

// The key as first specified is two characters too long for the index format.
TEST_F(ProcessTableTest, TheKeyEndingInTheWholePcnIsRefused) {
  const TAG4INFO longKey[] = {
      {"ELIST",
       "E_SORT+E_LOB+LEFT(E_ISID01,9)+LEFT(E_IRID01,15)+STR(E_IRIDSEQ,8,0)+E_REQTYPE+E_TRNTYPE+LEFT(E_SBLNAME,10)+"
       "LEFT(E_SBID01,15)+LEFT(E_PTLNAME,10)+LEFT(E_PTFNAME,5)+E_PCN",
       nullptr, 0, 0},
      {nullptr, nullptr, nullptr, 0, 0}};
  // The refusal shows as a null handle, and the error code read next names the tag definition as
  // the cause.
  EXPECT_EQ(d4create(session_, (folder_.path() + "LONGKEY").c_str(), EligibilityProcessFields(), longKey), 0u);
  EXPECT_EQ(code4errorCode(session_, 0), e4tagDef);
}

TEST(InformationSourceTest, PayerSourcesByEntityCodeAndQualifier) {
  // Code and qualifier must both fit: 36 with PI fails on the code, PR with FI on the qualifier.
  // Both may be empty, and a blank after PR does not matter.
  const struct {
    const char* code;
    const char* qualifier;
    bool payer;
  } cases[] = {{"", "", true},    {"PR", "PI", true}, {"PR ", "NI", true}, {"", "PI", true},
               {"2B", "", false}, {"PR", "FI", false}, {"36", "PI", false}, {"PR", "XV", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsPayerInformationSource(c.code, c.qualifier), c.payer) << c.code << "/" << c.qualifier;
}

class RequestVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = code4initP();
    submit_ = CreateDictionaryTable(session_, folder_.path(), "SUBMIT");
    d4tagSelect(submit_, d4tag(submit_, "BY_TYLOBPY"));
  }
  // Runs before folder_ is destroyed, so SUBMIT is closed while its folder still exists.
  void TearDown() override { code4initUndo(session_); }

  // A failed ASSERT in here leaves only this helper; the calling test goes on without the row.
  void addSubmitter(const char* type, const char* lob, const char* payer, const char* version) {
    ASSERT_EQ(d4appendStart(submit_, 0), 0);
    d4blank(submit_);
    f4assign(d4field(submit_, "S_TYPE"), type);
    f4assign(d4field(submit_, "S_LOB"), lob);
    f4assign(d4field(submit_, "S_PAYID"), payer);
    f4assign(d4field(submit_, "S_ANSIV270"), version);
    ASSERT_EQ(d4append(submit_), 0);
    d4unlock(submit_);
  }

  CODE4 session_ = 0;
  ScratchFolder folder_;
  DATA4 submit_ = 0;
};

TEST_F(RequestVersionTest, RuleFirstThenSubmitterKeysThenTheDefault) {
  addSubmitter("U", "", "", "");
  addSubmitter("U", "MCA", "", "005010");
  addSubmitter("U", "BC", "12345", "005010A1");
  addSubmitter("U", "", "99999", "005010A2");
  addSubmitter("1", "BC", "", "005010A1");
  common::TPrepare5010ControlList rules;
  common::ParsePrepare5010ControlSettings("|CI:77777:20200101::5A1:5|", rules);
  EligibilityVersionSources sources;
  sources.rules = &rules;
  // Set against the rule's own flag, so the first case can get its separate file only from the
  // rule.
  sources.separateFile = false;
  sources.separateAddenda = true;
  sources.submit = submit_;
  sources.submitterType = 'U';
  const double runDate = 45200;  // October 2023
  // CI with 55555 misses the rule, which is for 77777, and has no row of its own, so it ends at
  // the row with blank LOB and payer.
  const struct {
    const char* lob;
    const char* source;
    const char* version;
    bool separateFile, separateAddenda;
  } cases[] = {
      {"CI", "77777", "005010A1", true, true},      // the rule: flags 5 = separate file + addenda
      {"BC", "12345", "005010A1", false, true},     // (a)
      {"BC", "1234567", "005010A1", false, true},   // (b) first five
      {"MCD", "99999", "005010A2", false, true},    // (c) payer alone
      {"MCA", "55555", "005010", false, true},      // LOB alone
      {"CI", "55555", "004010A1", false, true},     // the default row has no version
  };
  for (const auto& c : cases) {
    const TPrepareRequestAnsiInfoRecord info = RequestAnsiVersion(sources, c.lob, c.source, runDate);
    EXPECT_EQ(info.AnsiVersion, c.version) << c.lob << "/" << c.source;
    EXPECT_EQ(info.SeparateFile, c.separateFile) << c.lob << "/" << c.source;
    EXPECT_EQ(info.SeparateAddenda, c.separateAddenda) << c.lob << "/" << c.source;
  }
  // Without a submitter table even BC with 12345, which found its row above, gets 004010A1.
  sources.submit = 0;
  EXPECT_EQ(RequestAnsiVersion(sources, "BC", "12345", runDate).AnsiVersion, "004010A1");
  EXPECT_TRUE(IsAnsi5010Version("005010A2"));
  EXPECT_FALSE(IsAnsi5010Version("004010A1"));
}

}  // namespace
}  // namespace eligibility
