// The identifier lists of the supplemental names, the legacy and tax-ID
// rules over them and the line item control number.
#include <gtest/gtest.h>

#include <cmath>

#include "libs/prepcore/legacy_id_rules.h"
#include "libs/prepcore/line_item_control.h"
#include "libs/prepcore/rec_id_list.h"
#include "platform/delphi/date_time.h"

namespace prepcore {
namespace {

RecIdList ids(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* owner = "REFC") {
  RecIdList list;
  // The size is read before the entry goes in, so the sequence numbers run 1, 2, 3 as the rules
  // expect of a loaded list.
  for (const auto& [id, q] : pairs) list.push_back({owner, static_cast<int>(list.size()) + 1, id, q, ""});
  return list;
}

TEST(RecIdList, AddRecIdInfoAbsorbsOrAppends) {
  struct Case {
    const char* name;
    const char* firstQualifier;
    const char* secondQualifier;
    std::vector<std::string> qualifiers;
  } cases[] = {
      {"no qualifier after 1D adds nothing", "1D", "", {"1D"}},
      {"1C after no qualifier fills it in", "", "1C", {"1C"}},
      {"1C after 1D is a second entry", "1D", "1C", {"1D", "1C"}},
      {"the same pair again", "1D", " 1D ", {"1D"}},
      {"E is normalised to 24", "24", "E", {"24"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecIdList list;
    // The blanks around the identifier matter: the second call gives it bare and must still find
    // this entry, so identifiers are compared and stored trimmed.
    AddRecIdInfo(list, "REFC", " A12345 ", c.firstQualifier, "");
    AddRecIdInfo(list, "REFC", "A12345", c.secondQualifier, "");
    AddRecIdInfo(list, "REFC", "  ", "1G", "");  // an empty identifier adds nothing
    std::vector<std::string> got;
    for (const auto& r : list) got.push_back(r.Qualifier);
    EXPECT_EQ(got, c.qualifiers);
    // A call that was absorbed must not use up a sequence number: the last entry's number stays
    // equal to the size of the list.
    EXPECT_EQ(list.back().Sequence, static_cast<int>(list.size()));
    EXPECT_EQ(list.front().Id, "A12345");
  }
  RecIdList payers;
  AddRecIdInfo(payers, "MSCP", "X1", "1D", "P1");
  AddRecIdInfo(payers, "MSCP", "X1", "1D", "P2");
  EXPECT_EQ(payers.size(), 2u) << "another payer's number is another entry";
}

TEST(RecIdList, PickRecIdsOfThePartsCases) {
  // The qualifier decides the place: XX goes to the primary, the number without a qualifier to the
  // legacy one, and 24 to the tax ID, whose type is given as E.
  const PickedRecIds a = PickRecIds(ids({{"1234567893", "XX"}, {"A12345", ""}, {"123456789", "24"}}));
  EXPECT_EQ(a.Primary, "1234567893");
  EXPECT_EQ(a.PrimaryQualifier, "XX");
  EXPECT_EQ(a.Legacy, "A12345");
  EXPECT_EQ(a.LegacyQualifier, "");
  EXPECT_EQ(a.TaxId, "123456789");
  EXPECT_EQ(a.TaxIdType, "E");

  // Without an XX entry the 1D number takes the primary place and the 1B number is left as the
  // legacy one. SY marks a tax ID of type S.
  const PickedRecIds b = PickRecIds(ids({{"MCD77", "1D"}, {"BS88", "1B"}, {"111223333", "SY"}}));
  EXPECT_EQ(b.Primary, "MCD77");
  EXPECT_EQ(b.Legacy, "BS88");
  EXPECT_EQ(b.LegacyQualifier, "1B");
  EXPECT_EQ(b.TaxIdType, "S");

  const PickedRecIds none = PickRecIds({});
  EXPECT_TRUE(none.Primary.empty() && none.Legacy.empty() && none.TaxId.empty());
}

TEST(RecIdList, FindDeleteAndSetForNameType) {
  RecIdList list = ids({{"A1", "1D"}, {"A2", "1B"}, {"A3", "1D"}});
  std::string q;
  EXPECT_TRUE(FindRecIdQualifier(list, " A2 ", q));
  EXPECT_EQ(q, "1B");
  // The qualifier argument is read as well as written: A2 is held under 1B, so a 1D left over in q
  // makes the search fail. Empty it before each search.
  q = "1D";
  EXPECT_FALSE(FindRecIdQualifier(list, "A2", q));
  q = "";
  EXPECT_FALSE(FindRecIdQualifier(list, "", q));
  std::string id;
  // Both A1 and A3 carry 1D; the one nearer the front of the list is returned.
  EXPECT_TRUE(FindRecIdByQualifier(list, id, "1D"));
  EXPECT_EQ(id, "A1");
  // The index counts from 0, unlike Sequence, which counts from 1: A2 has sequence 2 and index 1.
  // An owner without a match gives -1.
  EXPECT_EQ(FindRecIdIndex(list, "REFC", "1B"), 1);
  EXPECT_EQ(FindRecIdIndex(list, "FACC", "1B"), -1);
  // Both 1D entries must go, not just the one a search would return, which leaves A2 alone.
  DeleteRecIdsByQualifier(list, "1D");
  ASSERT_EQ(list.size(), 1u);

  // Two supervising entries: each that lacks the identifier receives it.
  RecNameList names(3);
  names[0].Type = "SUPL";
  names[1].Type = "RNDL";
  names[2].Type = "SUPL";
  // This entry already holds the number without a qualifier, so the call below must fill in 1G and
  // not add a second entry.
  names[2].Ids = ids({{"B12345", ""}}, "SUPL");
  EXPECT_TRUE(SetRecIdForNameType(&names, "SUPL", "SUPL", "B12345", "1G", "", true, true));
  ASSERT_EQ(names[0].Ids.size(), 1u);
  EXPECT_EQ(names[0].Ids[0].Qualifier, "1G");
  EXPECT_TRUE(names[1].Ids.empty());
  ASSERT_EQ(names[2].Ids.size(), 1u);
  EXPECT_EQ(names[2].Ids[0].Qualifier, "1G");
  // False tells the caller that nothing was set: here no name has the type ORDL, and below there
  // is no list at all.
  EXPECT_FALSE(SetRecIdForNameType(&names, "ORDL", "ORDL", "B12345", "1G", "", true, true));
  EXPECT_FALSE(SetRecIdForNameType(nullptr, "SUPL", "SUPL", "B12345", "1G", "", true, true));
  EXPECT_EQ(FindRecNameInfo(&names, "SUPL"), &names[0]);
  EXPECT_EQ(FindRecNameInfo(nullptr, "SUPL"), nullptr);
}

TEST(LegacyIdRules, TaxIdLegacyDecision) {
  struct Case {
    const char* name;
    const char* qualifier;
    bool taxIdsAreLegacy;
    const char* handling;
    const char* legacyList;
    const char* notLegacyList;
    const char* code;
    bool expected;
  } cases[] = {
      {"not a tax qualifier", "1G", true, "", "", "", "", false},
      {"the rule's switch", "24", true, "", "", "", "", true},
      {"neither switch nor list", "24", false, "", "", "", "", false},
      {"LOB and payer listed", "34", false, "", "|MCB|PAYER12|", "", "", true},
      {"LOB and the payer's first five listed", "EI", false, "", "|MCB|PAYER|", "", "", true},
      {"LOB for all payers", "E", false, "", "|MCB||", "", "", true},
      {"not-legacy list wins", "24", true, "", "", "|MCB||", "", false},
      {"handling list forces it out", "24", false, "EI-", "", "", "", true},
      {"handling list reports it", "24", true, "EI+", "", "", "", false},
      {"AV receivers: legacy unless listed otherwise", "24", false, "", "", "", "AVCMN", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaxIdLegacyQuery q;
    q.Qualifier = c.qualifier;
    // The LOB has blanks around it and both it and the payer are in lower case, while the lists
    // hold MCB and PAYER12: the rule has to trim and ignore case to match them.
    q.Lob = " mcb ";
    q.Payer = "payer12";
    q.IntermediaryCode = c.code;
    q.TaxIdsAreLegacy = c.taxIdsAreLegacy;
    // The handling list names the tax qualifiers as EI even when the query holds 24. EI- makes the
    // number legacy with the switch off, and EI+ keeps it from being legacy with the switch on.
    q.HandlingList = c.handling;
    q.LoopId = "2310A";
    q.Secondary = true;
    // A list entry reads as LOB, then payer, between bars. For payer12 the payer part may be
    // PAYER12, its first five characters PAYER, or empty, which stands for all payers of the LOB.
    q.LegacyList = c.legacyList;
    q.NotLegacyList = c.notLegacyList;
    EXPECT_EQ(IsTaxIdLegacyForPayer(q), c.expected);
  }
}

TEST(LegacyIdRules, MaskDropsLegacyQualifiersUnlessTheListReportsThem) {
  // 1C is the payer qualifier here, so MCR, stored under it, is absent from the kept list of each
  // case, whatever the level or the handling list.
  const std::vector<std::string> payers = {"1C", "", ""};
  struct Case {
    const char* name;
    const char* handling;
    bool level5010;
    std::vector<std::string> kept;  // the identifiers left
  } cases[] = {
      {"payer qualifier and UPIN dropped", "", false, {"NPI", "MCD", "TAX", ""}},
      {"5010 legacy qualifiers dropped too", "", true, {"NPI", "TAX", ""}},
      {"the list reports 1G", "1G+", false, {"NPI", "UPIN", "MCD", "TAX", ""}},
      {"the list forces 1D out", "1D-", false, {"NPI", "TAX", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecIdList list = ids({{"NPI", "XX"}, {"UPIN", "1G"}, {"MCR", "1C"}, {"MCD", "1D"}, {"TAX", "24"}});
    list.push_back({"FACC", 6, "OTHER", "1G", ""});  // another owner
    MaskLegacyIds(list, {"REFC", c.handling, "2310A", false, c.level5010, payers});
    std::vector<std::string> kept;
    // An entry whose identifier was emptied counts as dropped, so the test does not depend on
    // whether masking removes entries or only blanks them.
    for (const auto& r : list)
      if (!r.Id.empty() && r.OwnerType == "REFC") kept.push_back(r.Id);
    // Each expected list ends in an empty text, which this matches.
    kept.push_back("");
    EXPECT_EQ(kept, c.kept);
    // It carries 1G like UPIN, yet must stay in each case: masking is confined to the owner type
    // it is given.
    EXPECT_EQ(list.back().Id, "OTHER");
  }
}

TEST(LineItemControlNumber, LineTwelveOfClaimSeven) {
  // The fraction is the time of day, 0.75 being 18:00, and must not show in the number. The text
  // is the line as 012, the letter H, the claim as 0000000007 and the date as 03092026: 3 + 1 + 10
  // + 8 = 22 characters.
  const auto runDate = platform::delphi::EncodeDate(2026, 3, 9) + 0.75;
  EXPECT_EQ(BuildLineItemControlNumber(12, 'H', 7, runDate), "012H000000000703092026");
  EXPECT_EQ(BuildLineItemControlNumber(12, 'H', 7, runDate).size(), 22u);
}

TEST(LineItemControlNumber, EachFieldAtAndPastItsWidthAsPrintfWritesIt) {
  const auto runDate = platform::delphi::EncodeDate(2026, 12, 31);
  const struct {
    int line;
    double claim;
    const char* number;
  } cases[] = {
      {0, 0, "000U000000000012312026"},
      {999, 9999999999.0, "999U999999999912312026"},
      {1000, 1, "1000U000000000112312026"},          // a line past three digits keeps them all
      {-5, 1, "-005U000000000112312026"},
      {1, 12345678901.0, "001U1234567890112312026"},  // a claim past ten digits
      {1, -42, "001U-000000004212312026"},
  };
  // The widths are least counts of digits, so nothing is cut off, and a minus sign comes on top of
  // them: line -5 gives -005. Numbers past their width make the whole text longer than 22.
  for (const auto& c : cases) EXPECT_EQ(BuildLineItemControlNumber(c.line, 'U', c.claim, runDate), c.number) << c.line;
  // Day 0 of the calendar the run dates count from.
  EXPECT_EQ(BuildLineItemControlNumber(7, 'H', 3, 0), "007H000000000312301899");
}

TEST(LineItemControlNumber, EachCallTakesItsOwnRunDate) {
  // The run's date is decoded once for many lines: another date (one
  // outside the calendar as well) is decoded again.
  const auto march = platform::delphi::EncodeDate(2026, 3, 9), april = platform::delphi::EncodeDate(2026, 4, 1);
  // The order of the rows is the test. March comes back last, after a date too large and a NaN
  // that both give eight zeros, so a date kept wrongly from the row before would show. NaN is also
  // unequal to itself, which a plain comparison with the kept date has to survive.
  const struct {
    double runDate;
    const char* number;
  } cases[] = {{march, "001H000000000103092026"}, {march + 0.5, "001H000000000103092026"},
               {april, "001H000000000104012026"}, {1e9, "001H000000000100000000"},
               {std::nan(""), "001H000000000100000000"}, {march, "001H000000000103092026"}};
  for (const auto& c : cases) EXPECT_EQ(BuildLineItemControlNumber(1, 'H', 1, c.runDate), c.number) << c.runDate;
}

}  // namespace
}  // namespace prepcore
