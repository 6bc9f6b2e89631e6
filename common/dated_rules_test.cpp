/*
 * Checks the rule-string parsers and builders, the lookups by LOB, payer and date, and the merging
 * of NPI rules through the public functions of the header. Most rule tests parse a literal string
 * into a list, inspect the sorted records, then build the string again and compare it. Lookup
 * tests put the lists through tables of cases that sit on the edges of a period or of a payer
 * match. Each test makes its own lists, so no state passes between tests, but steps within one
 * test often reuse a list or an out variable that an earlier step left filled.
 */
#include "common/dated_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace common;
using platform::delphi::EncodeDate;

// Gives a whole-day value without a time of day, so a case that needs a time adds the fraction
// itself.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The cases cover what reading a rule string field by field relies on: only the first separator
// splits, so " a : b : c " gives "a" and leaves "b : c" for the next call. Blanks around the
// remaining separator stay until a later call trims them.
TEST(CommonControlToken, SplitsAtTheFirstSeparatorAndTrims) {
  struct Case {
    const char* text;
    const char* separator;
    const char* token;
    const char* rest;
  } cases[] = {
      {" a : b : c ", ":", "a", "b : c"},
      {"abc", ":", "abc", ""},
      {"  ", ":", "", ""},
      {":x", ":", "", "x"},
      {"a||b", "||", "a", "b"},
      {"a:b", "", "a:b", ""},  // an empty separator never matches
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // A non-empty start value shows that the token is overwritten even when the result is empty,
    // as for "  " and ":x".
    std::string token = "old";
    ExtractControlToken(text, c.separator, token);
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// The rejected items sit one step beyond an accepted form: "1A+123" has a digit too few,
// "1A+12345" one too many, and "1A+1234ABC" a letter too many. "1A+-" and "1A#+" fail because one
// suffix is the limit, and "+" because the qualifier may not be missing.
TEST(CommonLegacyIdHandling, ItemAndListSyntax) {
  struct Case {
    const char* text;
    bool valid;
  } items[] = {
      {"1A", true},      {"G2", true},       {"ABC", true},     {"0", true},
      {"1A+@", true},    {"1A-@", true},     {"1A+#", true},    {"1A-#", true},
      {"1A@", true},     {"1A#", true},      {"1A+", true},     {"1A-", true},
      {"1A+1234", true}, {"1A-1234A", true}, {"1A+1234AB", true},
      {"", false},       {"ABCD", false},    {"1a", false},     {"+", false},
      {"1A+123", false}, {"1A+1234ABC", false}, {"1A+12345", false}, {"1A+1234a", false},
      {"1A @", false},   {"1A@@", false},    {"1A+-", false},   {"1A#+", false},
      {"A-B", false},    {" 1A", false},
  };
  for (const auto& c : items) EXPECT_EQ(IsValidLegacyIdHandlingItem(c.text), c.valid) << c.text;

  // One trailing comma is allowed, so "," counts as an empty list with that comma. "1A,," and
  // "1A,,G2" fail because an empty item would remain, and "1A, G2" because blanks are not trimmed
  // inside a list.
  Case lists[] = {
      {"", true},          {"1A", true},         {"1A,G2+1234AB,0B-", true}, {"1A,", true},
      {",", true},         {"1A,,G2", false},    {"1A, G2", false},          {"1A,ABCD", false},
      {"1A,,", false},     {"1a,G2", false},
  };
  for (const auto& c : lists) EXPECT_EQ(IsValidLegacyIdHandlingList(c.text), c.valid) << c.text;
}

TEST(CommonDatedRules, ParsesNpiEntriesAndDropsTheBadOnes) {
  TMandatedNPIControlList list;
  // Three of the entries survive: MCR, MCD and the default rule. 28672 is 4096 + 8192 + 16384, and
  // 252 is 4 + 8 + 16 + 32 + 64 + 128, so each sum proves several bits at once. The default entry
  // also has blanks around its fields to show the trimming.
  ParseMandatedNPIControlSettings(
      "|MCR:12345:20070523::28672:1A,G2+|"   // bits 12, 13, 14
      "BAD1:X:20070101::0:|"                 // LOB over 3 characters
      ":PAY:20070101::0:|"                   // payer without an LOB
      "BC::20080101:20071231:0:|"            // ends before it starts
      "BC::2008013x::0:|"                    // no valid start
      "BC::20080230::0:|"                    // 30 February
      "BC::20080101::x:|"                    // flags not a number
      "BC::20080101:::|"                     // flags missing
      "MCD::20090101:20091231:1:ABCD|"       // bad handling list: dropped, entry kept
      "||"
      ":: 20060101 ::252:|",                 // the default rule, bits 2-7
      list);
  // A fatal check, because the indexed reads below would throw on a shorter list.
  ASSERT_EQ(list.size(), 3u);
  // Sorted: the default rule first.
  const auto& def = list.at(0);
  EXPECT_EQ(def.LOB, "");
  EXPECT_EQ(def.StartDate, D(2006, 1, 1));
  EXPECT_TRUE(def.PrimaryReportLegacyIDsWithNPI && def.PrimaryReportLegacyIDsMissingNPI &&
              def.SecondaryReportLegacyIDsWithNPI && def.SecondaryReportLegacyIDsMissingNPI &&
              def.ReportAlternateIDs && def.TreatTaxIDsAsLegacyIDs);
  EXPECT_FALSE(def.RequiredStage3Primary);

  const auto& mcd = list.at(1);
  EXPECT_EQ(mcd.LOB, "MCD");
  EXPECT_EQ(mcd.EndDate, D(2009, 12, 31));
  EXPECT_EQ(mcd.LegacyIdHandling, "");
  // Flags 1 set both Stage 3 fields, and are written back as 12288.
  EXPECT_TRUE(mcd.RequiredStage3Primary && mcd.RequiredStage3Secondary);
  EXPECT_FALSE(mcd.RequiredStage4Primary || mcd.RequiredStage4Secondary);
  // 12288 is 4096 + 8192, bits 12 and 13. The old value 1 is understood on reading but replaced on
  // writing, so a rebuilt string need not equal the text it was read from.
  EXPECT_EQ(GetMandatedNPIControlFlags(mcd), 12288);

  const auto& mcr = list.at(2);
  EXPECT_EQ(mcr.PayerID, "12345");
  EXPECT_EQ(mcr.LegacyIdHandling, "1A,G2+");
  EXPECT_TRUE(mcr.RequiredStage3Primary && mcr.RequiredStage3Secondary && mcr.RequiredStage4Primary);
  EXPECT_FALSE(mcr.RequiredStage4Secondary);

  // The order is that of the keys, not of the input, and one "|" opens the string and closes each
  // entry. An empty handling list still leaves its ":" behind the flags.
  EXPECT_EQ(BuildMandatedNPIControlSettings(list),
            "|::20060101::252:|MCD::20090101:20091231:12288:|MCR:12345:20070523::28672:1A,G2+|");

  // Flags 2 set both Stage 4 fields.
  ParseMandatedNPIControlSettings("A::20000101::2:", list);
  // A size of 1 shows that parsing replaces the three earlier rules instead of adding to them. The
  // text also has no enclosing "|", which the parser accepts.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.at(0).RequiredStage4Primary && list.at(0).RequiredStage4Secondary);
  EXPECT_EQ(GetMandatedNPIControlFlags(list.at(0)), 49152);

  // A string that does not parse leaves the list empty, not as it was.
  ParseMandatedNPIControlSettings("garbage without any structure", list);
  EXPECT_TRUE(list.empty());
  ParseMandatedNPIControlSettings("", list);
  EXPECT_TRUE(list.empty());
  // An empty list builds an empty string, not a lone "|".
  EXPECT_EQ(BuildMandatedNPIControlSettings(list), "");
}

TEST(CommonDatedRules, SemicolonsMakeColonsOrdinaryText) {
  TPrepare5010ControlList list;
  // Flags 7 is 1 + 2 + 4, so all three switches of the record are set.
  ParsePrepare5010ControlSettings("|BC;PAY:01;20100101;;5A1;7|", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0).PayerID, "PAY:01");
  EXPECT_EQ(list.at(0).AnsiVersion, "005010A1");
  EXPECT_TRUE(list.at(0).SeparateFile && list.at(0).Dental && list.at(0).SeparateAddendaFiles);
  // Written with ";" so that the payer ID survives the next read.
  const std::string built = BuildPrepare5010ControlSettings(list);
  EXPECT_EQ(built, "|BC;PAY:01;20100101;;5A1;7|");
  TPrepare5010ControlList again;
  ParsePrepare5010ControlSettings(built, again);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.at(0), list.at(0));

  // Values that no rule string can hold are left out instead of turning
  // every other rule of the string unreadable.
  TMandatedNPIControlList npi;
  TMandatedNPIControlInfo good;
  good.LOB = "MCR";
  good.StartDate = D(2008, 1, 1);
  // A ";" in any field would change the separator for the whole string. The first record therefore
  // loses only its handling list and is still written, while the second, whose payer ID holds the
  // ";", is left out entirely.
  good.LegacyIdHandling = "1A;2B";
  npi.Add(good);
  TMandatedNPIControlInfo bad = good;
  bad.PayerID = "P;1";
  npi.Add(bad);
  EXPECT_EQ(BuildMandatedNPIControlSettings(npi), "|MCR::20080101::0:|");
}

// Each code is decoded and its result encoded again. Unknown codes do not survive the trip: "6"
// becomes "004010A1" and comes back as "4A1".
TEST(CommonDatedRules, VersionCodesBothWays) {
  struct Case {
    const char* code;
    const char* version;
    const char* back;
  } cases[] = {{"4A1", "004010A1", "4A1"}, {"5", "005010", "5"},   {"5A1", "005010A1", "5A1"},
               {"5A2", "005010A2", "5A2"}, {"6", "004010A1", "4A1"}, {"", "004010A1", "4A1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiVersionFromCode(c.code), c.version) << c.code;
    EXPECT_EQ(AnsiVersionCode(c.version), c.back) << c.code;
  }
  EXPECT_EQ(AnsiVersionCode("005011"), "4A1");
}

TEST(CommonDatedRules, BuildThenParseGivesTheSameLists) {
  TPrepare5010ControlList p;
  // The entries are deliberately out of order. "bc" must come before "MCR", which holds only when
  // case is ignored, since lower-case letters follow upper-case ones in ASCII. Three MCR entries
  // share a start date, but the one with flags 2 is dental and so has a different key; the other
  // two tie and must stay in input order.
  ParsePrepare5010ControlSettings(
      "MCR:99:20110101::5:0|MCR:99:20110101::5A1:2|MCR:99:20100101:20101231:4A1:1|"
      "MCR:99:20110101::5A2:0|::20000101::4A1:4|bc:x:20120101::5:0",
      p);
  ASSERT_EQ(p.size(), 6u);
  // Equal keys keep their order; the dental entry sorts after the others of its payer.
  EXPECT_EQ(p.at(0).LOB, "");
  EXPECT_EQ(p.at(1).LOB, "bc");
  EXPECT_EQ(p.at(2).StartDate, D(2010, 1, 1));
  EXPECT_EQ(p.at(3).AnsiVersion, "005010");
  EXPECT_EQ(p.at(4).AnsiVersion, "005010A2");
  EXPECT_TRUE(p.at(5).Dental);
  TPrepare5010ControlList again;
  ParsePrepare5010ControlSettings(BuildPrepare5010ControlSettings(p), again);
  ASSERT_EQ(again.size(), p.size());
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(again.at(i), p.at(i)) << i;

  TIcdVersionControlList icd;
  // The dental flag precedes the date in the key, so the MCR rule of 2015 sorts before the dental
  // one of 2013. "X" is read as ICD-10 and written as "0", so the rebuilt text differs from this
  // input, yet must stay the same on a second pass.
  ParseIcdVersionControlSettings("|MCR::20131001:20150930:9:2|MCR::20151001::X:0|::20000101::9:0|", icd);
  ASSERT_EQ(icd.size(), 3u);
  EXPECT_TRUE(icd.at(0).UseIcd9);
  EXPECT_FALSE(icd.at(1).UseIcd9);
  EXPECT_TRUE(icd.at(2).Dental && icd.at(2).UseIcd9);
  const std::string built = BuildIcdVersionControlSettings(icd);
  EXPECT_EQ(built, "|::20000101::9:0|MCR::20151001::0:0|MCR::20131001:20150930:9:2|");
  TIcdVersionControlList icdAgain;
  ParseIcdVersionControlSettings(built, icdAgain);
  EXPECT_EQ(BuildIcdVersionControlSettings(icdAgain), built);

  TMandatedNPIControlList npi;
  TMandatedNPIControlInfo info;
  info.LOB = "MCR";
  info.PayerID = "ABCDEFGHIJK";  // longer than the 9 characters of the key
  info.StartDate = D(2008, 5, 23);
  info.RequiredStage4Secondary = true;
  info.ReportAlternateIDs = true;
  info.LegacyIdHandling = "1A,0B+1234";
  npi.Add(info);
  // The key cuts the payer to "ABCDEFGHI", but the record keeps all 11 characters. Two payers
  // alike in their first 9 characters would share a key, so a key alone does not identify a payer.
  EXPECT_EQ(npi[0].key, "MCRABCDEFGHI20080523");
  TMandatedNPIControlList npiAgain;
  ParseMandatedNPIControlSettings(BuildMandatedNPIControlSettings(npi), npiAgain);
  ASSERT_EQ(npiAgain.size(), 1u);
  // Equality compares every field, including the end date left at 0 and the switches left off.
  EXPECT_EQ(npiAgain.at(0), info);
}

TEST(CommonDatedRules, LookupPicksTheMostSpecificGroupThenTheDate) {
  TMandatedNPIControlList list;
  // Every rule carries a different single bit, so the flag that answers tells which rule was
  // chosen.
  ParseMandatedNPIControlSettings(
      "|::20050101::4:|"                    // default, bit 2
      "MCR::20070523::8:|"                  // LOB-wide, bit 3
      "MCR:PAYER1:20080101:20081231:16:|"   // one payer, bit 4, 2008 only
      "MCR:PAYER1:20090101::32:|"           // same payer from 2009, bit 5
      "MCR:ABC123:20080101::64:|"           // written for 6 characters, bit 6
      "MCR:ABCD:20080101::128:|"            // written for 4 characters, bit 7
      "BCB:XYZ:20080101::4096:|",
      list);
  ASSERT_EQ(list.size(), 7u);
  struct Case {
    const char* lob;
    const char* payer;
    TDateTime date;
    bool found;
    int flag;  // the flag expected set (mask = all bits)
  } cases[] = {
      {"MCR", "PAYER1", D(2008, 6, 1), true, 16},
      {" MCR ", " PAYER1 ", D(2008, 12, 31), true, 16},  // trimmed; the end day counts
      {"MCR", "PAYER1", D(2009, 3, 1), true, 32},
      // Before the payer's first rule: False, not the LOB-wide rule.
      {"MCR", "PAYER1", D(2007, 12, 31), false, 0},
      {"MCR", "OTHER", D(2007, 12, 31), true, 8},
      {"MCR", "OTHER", D(2007, 5, 22), false, 0},  // before the LOB-wide rule
      {"MCR", "ABC1234", D(2010, 1, 1), true, 64},  // 7-character payer, 6-character rule
      {"MCR", "ABCDE", D(2010, 1, 1), true, 8},     // 5 characters: no prefix match
      {"MCR", "ABCD", D(2010, 1, 1), true, 128},
      {"ZZZ", "ANY", D(2010, 1, 1), true, 4},       // the default rule
      {"", "", D(2010, 1, 1), true, 4},
      {"ZZZ", "ANY", D(2004, 12, 31), false, 0},
      {"BCB", "XYZ", D(2008, 1, 1), true, 4096},
  };
  for (const auto& c : cases) {
    // Starting from true makes a missing reset visible: when no rule applies the flag must come
    // back false. When one does, the full mask hits its single bit, so the flag equals the found
    // state.
    bool flagSet = true;
    EXPECT_EQ(FindMandatedNPIControl(list, 0xFFFF, c.lob, c.payer, c.date, flagSet), c.found)
        << c.lob << "/" << c.payer;
    EXPECT_EQ(flagSet, c.found) << c.lob << "/" << c.payer;
    // The rule in force is the one whose flags answered.
    const TMandatedNPIControlInfo* rule = FindMandatedNPIControlRule(list, c.lob, c.payer, c.date);
    ASSERT_EQ(rule != nullptr, c.found) << c.lob << "/" << c.payer;
    if (rule) {
      EXPECT_NE(GetMandatedNPIControlFlags(*rule) & c.flag, 0) << c.lob << "/" << c.payer;
    }
    if (c.found) {
      bool only = false;
      EXPECT_TRUE(FindMandatedNPIControl(list, c.flag, c.lob, c.payer, c.date, only) && only);
      // With the rule's own bit masked out the call still returns True but the flag is false: the
      // return value tells that a rule applies, the out value whether it has a masked bit.
      EXPECT_TRUE(FindMandatedNPIControl(list, 0xFFFF & ~c.flag, c.lob, c.payer, c.date, only));
      EXPECT_FALSE(only) << c.lob << "/" << c.payer;
    }
  }
  // A time of day on the end date still falls in the period.
  bool flagSet = false;
  EXPECT_TRUE(FindMandatedNPIControl(list, 16, "MCR", "PAYER1", D(2008, 12, 31) + 0.75, flagSet) && flagSet);
}

TEST(CommonDatedRules, FiveThousandTenAndIcdLookupsKeepToTheirDentalKind) {
  TPrepare5010ControlList p;
  // The two rules differ in kind and switches: 1 is a separate file, while 6 is 2 + 4, dental with
  // separate addenda files. The out variables are reused below, so each call must overwrite what
  // the last one left.
  ParsePrepare5010ControlSettings("|MCR::20110101::5A1:1|MCR::20110101::5A2:6|", p);
  std::string version = "x";
  bool separate = true;
  bool addenda = true;
  EXPECT_TRUE(FindPrepare5010Control(p, "MCR", "P", false, D(2012, 1, 1), version, separate, addenda));
  EXPECT_EQ(version, "005010A1");
  EXPECT_TRUE(separate);
  EXPECT_FALSE(addenda);
  EXPECT_TRUE(FindPrepare5010Control(p, "MCR", "P", true, D(2012, 1, 1), version, separate, addenda));
  EXPECT_EQ(version, "005010A2");
  EXPECT_FALSE(separate);
  EXPECT_TRUE(addenda);
  // There is neither a BC rule nor a default rule, so the version is reset to empty. The next
  // check fails for another reason: the MCR rule exists but starts one day later.
  EXPECT_FALSE(FindPrepare5010Control(p, "BC", "P", false, D(2012, 1, 1), version, separate, addenda));
  EXPECT_EQ(version, "");
  EXPECT_FALSE(FindPrepare5010Control(p, "MCR", "P", false, D(2010, 12, 31), version, separate, addenda));

  TIcdVersionControlList icd;
  bool icd9 = true;
  // Empty list: False before the ICD-10 date, ICD-10 from that day on.
  EXPECT_FALSE(FindIcdVersionControl(icd, "MCR", "", false, D(2015, 9, 30), icd9));
  EXPECT_TRUE(FindIcdVersionControl(icd, "MCR", "", false, D(2015, 10, 1), icd9));
  EXPECT_FALSE(icd9);
  // The non-dental rule runs past 2015-10-01, so its ICD-9 answer shows that a matching rule wins
  // over the built-in date.
  ParseIcdVersionControlSettings("|MCR::20100101:20161231:9:0|MCR::20100101::9:2|", icd);
  EXPECT_TRUE(FindIcdVersionControl(icd, "MCR", "", false, D(2016, 6, 1), icd9));
  EXPECT_TRUE(icd9);
  EXPECT_TRUE(FindIcdVersionControl(icd, "MCR", "", true, D(2020, 1, 1), icd9));
  EXPECT_TRUE(icd9);
  // The non-dental rule has ended: nothing applies, so ICD-10.
  EXPECT_TRUE(FindIcdVersionControl(icd, "MCR", "", false, D(2017, 1, 1), icd9));
  EXPECT_FALSE(icd9);
}

TEST(CommonDatedRules, MergeReplacesTheRulesOfEachLobAndPayer) {
  TMandatedNPIControlList list;
  // Two rules have LOB MCR without a payer and one has payer P1. An empty payer ID is matched
  // literally here, not as "all payers" as in a lookup, so the merge removes the first two and
  // keeps P1. BC has nothing to replace and is simply added.
  ParseMandatedNPIControlSettings("|::20050101::4:|MCR::20070101::8:|MCR::20080101::8:|MCR:P1:20070101::8:|",
                                  list);
  TMandatedNPIControlList entries;
  ParseMandatedNPIControlSettings("|MCR::20090101::16:|BC::20090101::16:|", entries);
  MergeMandatedNPIControlEntries(list, entries);
  EXPECT_EQ(BuildMandatedNPIControlSettings(list),
            "|::20050101::4:|BC::20090101::16:|MCR::20090101::16:|MCR:P1:20070101::8:|");
  // Removing the merged entries does not bring back the two MCR rules they replaced.
  RemoveMandatedNPIControlEntries(list, entries);
  EXPECT_EQ(BuildMandatedNPIControlSettings(list), "|::20050101::4:|MCR:P1:20070101::8:|");
  ClearMandatedNPIControlList(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
