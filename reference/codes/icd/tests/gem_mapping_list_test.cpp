// The mapping chooser's list: the header lines, the tick rule, the Select
// rule and the result, on mapping lists told here; and the rows read from
// ICDGEM and ICD10.
#include "reference/codes/icd/gem_mapping_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sharedtables/main_database_fixture.h"
#include "reference/codes/icd/tests/gem_rows.h"

namespace reference::codes {
namespace {

// Leaves Combination false, which makes the row a single mapping; the approximate flag later
// decides ExactMapping.
TGEMListItem Single(const char* code, bool approximate = false) {
  TGEMListItem i;
  i.Code = code;
  i.Approximate = approximate;
  return i;
}
// Scenario and choice list together place the row: codes with the same pair are alternatives to
// each other.
TGEMListItem Comb(const char* code, int scenario, int list) {
  TGEMListItem i;
  i.Code = code;
  i.Combination = true;
  i.Scenario = scenario;
  i.ChoiceList = list;
  return i;
}
TGEMListItem NoMap() {
  TGEMListItem i;
  i.NoMap = true;
  return i;
}

// Two blanks before a code tell code lines from header lines in the expected lists, so one vector
// checks order and kind together.
std::vector<std::string> Shown(const GEMMappingList& l) {
  std::vector<std::string> out;
  for (const GEMLine& line : l.Lines())
    out.push_back(line.Item < 0 ? line.Text : "  " + l.Items()[static_cast<std::size_t>(line.Item)].Code);
  return out;
}

// The line of an item's code.
int LineOf(const GEMMappingList& l, const char* code) {
  // Headers are passed over before Item is used as an index. The first match wins, so each test
  // list needs distinct codes.
  for (std::size_t i = 0; i < l.Lines().size(); ++i)
    if (l.Lines()[i].Item >= 0 && l.Items()[static_cast<std::size_t>(l.Lines()[i].Item)].Code == code)
      return static_cast<int>(i);
  return -1;
}

// Gives the codes in list order, not in the order of the clicks: ticking B3 and then B2 reads back
// as B2, B3.
std::vector<std::string> Ticked(const GEMMappingList& l) {
  std::vector<std::string> out;
  for (const TGEMListItem& i : l.Items())
    if (i.Checked) out.push_back(i.Code);
  return out;
}

TEST(GEMMappingList, TheHeaderLines) {
  struct Case {
    const char* what;
    std::vector<TGEMListItem> items;
    bool allowCombination;
    std::vector<std::string> lines;
  };
  // Combinations alone still bring the single header with a line saying there are none, while an
  // empty list or one of no-map rows shrinks to a single line. Where combinations are not
  // permitted their header stays, but one refusal line replaces all their scenarios and codes.
  const std::vector<Case> cases = {
      {"singles only", {Single("A1"), Single("A2")}, true,
       {"Single Code Mappings (Choose One)", "  A1", "  A2"}},
      {"combinations only", {Comb("B1", 1, 1), Comb("B2", 1, 2), Comb("C1", 2, 1)}, true,
       {"Single Code Mappings (Choose One)", "No Single Code Mappings Available", "Combination Code Mappings",
        "Scenario #1:  (Choose One From Each Choice List)", "Choice List #1:  (Choose One)", "  B1",
        "Choice List #2:  (Choose One)", "  B2", "Scenario #2:  (Choose One From Each Choice List)",
        "Choice List #1:  (Choose One)", "  C1"}},
      {"singles and combinations", {Single("A1"), Comb("B1", 1, 1)}, true,
       {"Single Code Mappings (Choose One)", "  A1", "Combination Code Mappings",
        "Scenario #1:  (Choose One From Each Choice List)", "Choice List #1:  (Choose One)", "  B1"}},
      {"no rows", {}, true, {"No Equivalent ICD-10 Code Available"}},
      {"no-map rows only", {NoMap(), NoMap()}, true, {"No Equivalent ICD-10 Code Available"}},
      {"combinations not allowed", {Single("A1"), Comb("B1", 1, 1), Comb("B2", 1, 2)}, false,
       {"Single Code Mappings (Choose One)", "  A1", "Combination Code Mappings",
        "Combination Code Selection Not Permitted In Context"}},
  };
  for (const Case& k : cases) {
    GEMMappingList l;
    l.Fill(k.items, k.allowCombination);
    EXPECT_EQ(Shown(l), k.lines) << k.what;
  }
  GEMMappingList l;
  // The case with A1 and B1 has a line at every depth: single header 0, A1 10, combination header
  // 0, scenario 10, choice list 20, B1 30.
  l.Fill(cases[2].items, true);
  const std::vector<int> indents = {0, 10, 0, 10, 20, 30};
  for (std::size_t i = 0; i < indents.size(); ++i) EXPECT_EQ(l.Indent(static_cast<int>(i)), indents[i]) << i;
}

TEST(GEMMappingList, TheTickRuleAndTheSelectRule) {
  GEMMappingList l;
  // B1 and B2 compete in list 1 of scenario 1, B3 fills its list 2, and C1 is the only code of
  // scenario 2.
  l.Fill({Single("A1", true), Single("A2"), Comb("B1", 1, 1), Comb("B2", 1, 1), Comb("B3", 1, 2), Comb("C1", 2, 1)},
         true);
  EXPECT_FALSE(l.SelectEnabled());
  struct Step {
    const char* tick;
    std::vector<std::string> ticked;
    bool select;
  };
  // The steps run on one list and build on each other, so their order matters. B1 alone leaves
  // Select off because scenario 1 has a second list; C1 alone turns it on because scenario 2 has
  // just one.
  const std::vector<Step> steps = {
      {"A1", {"A1"}, true},
      {"A2", {"A2"}, true},               // one single only
      {"B1", {"B1"}, false},              // a combination code clears the single; list 2 is empty
      {"B3", {"B1", "B3"}, true},         // one per choice list
      {"B2", {"B2", "B3"}, true},         // the second code of list 1 replaces the first
      {"C1", {"C1"}, true},               // scenario 2 clears scenario 1
      {"A1", {"A1"}, true},               // a single clears every combination code
      {"A1", {}, false},                  // ticked again: untied
  };
  for (const Step& s : steps) {
    l.Tick(LineOf(l, s.tick));
    EXPECT_EQ(Ticked(l), s.ticked) << s.tick;
    EXPECT_EQ(l.SelectEnabled(), s.select) << s.tick;
  }
  l.Tick(0);  // a header line ticks nothing
  EXPECT_TRUE(Ticked(l).empty());
}

TEST(GEMMappingList, TheResultRecord) {
  struct Case {
    std::vector<const char*> ticks;
    int count;
    bool single, exact;
  };
  // A1 is approximate and so not exact, while A2 is exact. B1 with B3 counts as neither single nor
  // exact, although neither row is marked approximate.
  for (const Case& k : {Case{{"A1"}, 1, true, false}, Case{{"A2"}, 1, true, true}, Case{{"B1", "B3"}, 2, false, false}}) {
    GEMMappingList l;
    l.Fill({Single("A1", true), Single("A2"), Comb("B1", 1, 1), Comb("B3", 1, 2)}, true);
    for (const char* t : k.ticks) l.Tick(LineOf(l, t));
    // Stops the case here if the ticks do not form a complete choice, since FillResults stands for
    // closing with Select.
    ASSERT_TRUE(l.SelectEnabled());
    TICDGEMSelectionResults r;
    ClearGEMResults(r);
    l.FillResults(r);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Count, k.count);
    for (std::size_t i = 0; i < k.ticks.size(); ++i) EXPECT_EQ(r.Codes[i], k.ticks[i]);
    // The slot after the last code must stay empty, which shows that nothing is written beyond
    // Count.
    EXPECT_EQ(r.Codes[k.ticks.size()], "");
    EXPECT_EQ(r.SingleCodeChosen, k.single);
    EXPECT_EQ(r.ExactMapping, k.exact);
  }
}

TEST(GEMMappingList, ChoiceListsBeyondWhatTheResultHolds) {
  // 21 choice lists, one code each: every tick can be made, but 21 codes do
  // not fit the result, so Select stays off.
  std::vector<TGEMListItem> many;
  std::vector<std::string> codes;
  for (int list = 1; list <= 21; ++list) codes.push_back("X" + std::to_string(list));
  for (int list = 1; list <= 21; ++list) many.push_back(Comb(codes[static_cast<std::size_t>(list - 1)].c_str(), 1, list));
  GEMMappingList l;
  l.Fill(many, true);
  // After twenty ticks Select is off because list 21 has no choice yet. The next tick serves every
  // list, but 21 codes exceed the 20 of kMaxGEMCodes, so it stays off for the other reason.
  for (int list = 1; list <= 20; ++list) l.Tick(LineOf(l, codes[static_cast<std::size_t>(list - 1)].c_str()));
  EXPECT_EQ(Ticked(l).size(), 20u);
  EXPECT_FALSE(l.SelectEnabled());
  l.Tick(LineOf(l, "X21"));
  EXPECT_EQ(Ticked(l).size(), 21u);
  EXPECT_FALSE(l.SelectEnabled());

  // Choice lists 0 and 101: shown, never ticked.
  for (int bad : {0, 101}) {
    GEMMappingList b;
    b.Fill({Comb("Y1", 1, 1), Comb("Y2", 1, bad)}, true);
    // The row must have a line before the tick is tried; otherwise the missing tick would prove
    // nothing.
    ASSERT_GE(LineOf(b, "Y2"), 0) << bad;
    b.Tick(LineOf(b, "Y2"));
    EXPECT_TRUE(Ticked(b).empty()) << bad;
    // The row that cannot be ticked must not keep its neighbour in the same scenario from being
    // ticked.
    b.Tick(LineOf(b, "Y1"));
    EXPECT_EQ(Ticked(b), std::vector<std::string>{"Y1"}) << bad;
    TICDGEMSelectionResults r;
    // Whether Select is on is left open here. Count starts at 0, so the limit below holds without
    // a fill and allows at most Y1 with one.
    if (b.SelectEnabled()) b.FillResults(r);
    EXPECT_LE(r.Count, 1) << bad;
  }
}

// Creates both tables anew for each test, after the base fixture has set up its database.
class GEMMappingRows : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"ICD-10 Codes", "ICD-9 to ICD-10 Mappings"});
  }
};

TEST_F(GEMMappingRows, TheRowsOfOneCodeInKeyOrderWithTheirDescriptions) {
  AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "A020"}, {"ICD_DESC", "SALMONELLA ENTERITIS"}});
  // A021 exists only as a procedure code, so a lookup that ignored the type would find this text
  // instead of the placeholder.
  AddRow("ICD10", {{"ICD_TYPE", "2"}, {"ICD_CODE", "A021"}, {"ICD_DESC", "WRONG TYPE"}});
  // Appended out of order; another code and the other type around it.
  testing::AddGEMRow({.icd9 = "0030", .seq = "000000002", .icd10 = "A021", .aprox = 1});
  testing::AddGEMRow({.icd9 = "0030", .seq = "000000001", .icd10 = "A020"});
  testing::AddGEMRow({.icd9 = "0031", .seq = "000000001", .icd10 = "A022"});
  // Shares the ICD-9 code and sequence with a wanted row and differs only in type, so it shows
  // that the type is part of the key.
  testing::AddGEMRow({.type = "2", .icd9 = "0030", .seq = "000000001", .icd10 = "0016070"});
  testing::AddGEMRow({.icd9 = "0030", .seq = "000000003", .icd10 = "", .nomap = 1});
  GEMMappingList l;
  // Diagnosis keeps its default of true, so the rows of type 1 are read.
  TICDGEMSelectionOptions o;
  o.Icd9Code = "0030";
  l.Build(o);
  ASSERT_EQ(l.Items().size(), 3u);  // the no-map row is read, not shown
  EXPECT_EQ(l.Items()[0].Code, "A020");
  EXPECT_EQ(l.Items()[0].Description, "SALMONELLA ENTERITIS");
  EXPECT_EQ(l.Items()[1].Code, "A021");
  EXPECT_TRUE(l.Items()[1].Approximate);
  EXPECT_EQ(l.Items()[1].Description, kGEMNoDescription);  // looked up with the diagnosis type
  // ListIndex counts from 0 in key order, so the row with sequence 2 has 1 although it was added
  // first.
  EXPECT_EQ(l.Items()[1].ListIndex, 1);
  // One header and two code lines; the no-map row adds no line of its own.
  EXPECT_EQ(l.Lines().size(), 3u);
  o.Icd9Code = "9999";
  // Builds again on the same object, so rows or lines left from the first code would show up in
  // the comparison.
  l.Build(o);
  EXPECT_EQ(Shown(l), std::vector<std::string>{"No Equivalent ICD-10 Code Available"});
}

}  // namespace
}  // namespace reference::codes
