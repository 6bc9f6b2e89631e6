// The selection list over real rows: the start key that misses goes to the
// next higher key, the start record sequence among equal keys, the start
// record number, the extra filter across a change of sort, and what a pick
// returns by kind.
#include "reference/parties/providers/provider_list.h"

#include <gtest/gtest.h>

#include "dbaccess/datasets/ww_sets.h"
#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::providers {
namespace {

// Adds five provider rows before each test; PickedNumber and PickedText then compare what a pick
// returns with them. Names, ids and sequences ascend together, so the expected row is the same
// number in the cases below.
class ProviderListTest : public testing::ProviderDatabase {
 protected:
  void SetUp() override {
    ProviderDatabase::SetUp();
    // The three SMITH rows give the equal keys, and rows 3 and 5 are the two COM rows the filter
    // test expects.
    const char* rows[][4] = {{"1", "BAKER", "B1", "MCA"},  {"2", "SMITH", "S1", "MCA"}, {"3", "SMITH", "S2", "COM"},
                             {"4", "SMITH", "S3", "MCA"}, {"5", "YOUNG", "Y1", "COM"}};
    for (const auto& r : rows)
      AddProvider("BCPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_NAME", r[1]}, {"P_ID", r[2]},
                             {"P_ID_LOB", r[3]}});
  }
  std::int32_t RecSeq(ProviderList& l) { return l.DataSet().FieldAsInteger("P_RECSEQ"); }
};

TEST_F(ProviderListTest, StartPositions) {
  struct Case {
    const char* what;
    std::string key;
    std::int32_t recSeq, recNo, expected;
  };
  // MILLER sorts between BAKER and SMITH, so it lands on row 2. ZZZ sorts after YOUNG, so the key
  // gives no position and the start record decides. Sequence 5 belongs to YOUNG, outside the SMITH
  // rows, so the list stays on row 2.
  const Case cases[] = {
      {"a key found", "SMITH", 0, 0, 2},
      {"a missed key goes to the next higher", "MILLER", 0, 0, 2},
      {"the start sequence among equal keys", "SMITH", 4, 0, 4},
      {"a start sequence not among them stays at the key", "SMITH", 5, 0, 2},
      {"nothing higher: the first row", "ZZZ", 0, 0, 1},
      {"nothing higher, then the start record", "ZZZ", 0, 3, 3},
      {"no key: the start record", "", 0, 5, 5},
      {"nothing at all: the first row", "", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderList list(false);
    TProviderSelectionOptions o;
    o.StartKey = c.key;
    o.StartRecSeq = c.recSeq;
    o.StartRecNo = c.recNo;
    o.ReturnKind = 1;
    list.SetOptions(o);
    list.Open();
    ASSERT_TRUE(list.OnValidRow());
    EXPECT_EQ(RecSeq(list), c.expected);
    EXPECT_EQ(PickedNumber(list.Result()), c.expected);
  }
}

TEST_F(ProviderListTest, TheExtraFilterHoldsFromTheStartAndAcrossSorts) {
  ProviderList list(false);
  TProviderSelectionOptions o;
  o.FilterExpression = "P_ID_LOB='COM'";
  o.ReturnKind = 3;
  list.SetOptions(o);
  list.Open();
  std::vector<std::string> ids;
  // Result follows the current row, so reading it before each Next collects the id of every row
  // the filter lets through.
  for (; !list.DataSet().Eof(); list.DataSet().Next()) ids.push_back(PickedText(list.Result()));
  EXPECT_EQ(ids, (std::vector<std::string>{"S2", "Y1"}));
  // Changing the sort must keep the filter, now in parentheses, and leave a valid row: by id the
  // COM rows are S2 and Y1, so S2 comes first.
  list.ChangeSort(1);
  EXPECT_EQ(list.Order().Tag, "PROVID");
  EXPECT_EQ(list.Order().Filter, "(P_ID_LOB='COM')");
  EXPECT_EQ(PickedText(list.Result()), "S2");
}

TEST_F(ProviderListTest, ResultsByKindAndThePresets) {
  ProviderList list(true);
  TProvider1500SelectionOptions o;
  // Preset is read without opening the list: kinds 0 to 2 give the number -1, kinds 3 and 4 an
  // empty string.
  for (std::uint8_t kind : {0, 1, 2}) {
    o.ReturnKind = kind;
    list.SetOptions(o);
    EXPECT_EQ(PickedNumber(list.Preset()), -1);
  }
  for (std::uint8_t kind : {3, 4}) {
    o.ReturnKind = kind;
    list.SetOptions(o);
    ASSERT_TRUE(std::holds_alternative<std::string>(list.Preset()));
    EXPECT_EQ(PickedText(list.Preset()), "");
  }
  ProviderList ub(false);
  TProviderSelectionOptions u;
  u.ReturnKind = 4;  // not a kind of this list
  ub.SetOptions(u);
  EXPECT_EQ(PickedNumber(ub.Preset()), -1);
}

TEST(ProviderListTexts, TypeAndNpiColumns) {
  EXPECT_EQ(ProviderTypeText("G"), "Group");
  EXPECT_EQ(ProviderTypeText("I"), "Indiv");
  EXPECT_EQ(ProviderTypeText("S"), "Solo");
  EXPECT_EQ(ProviderTypeText("X"), "");
  // The check digit is computed with the standard 80840 prefix: 123456789 sums to 43, the prefix
  // adds 24, and 67 needs 3 to reach 70. So a final 3 passes and a final 0 does not.
  EXPECT_EQ(ProviderNpiText("", "XX", "1234567893"), "1234567893");
  EXPECT_EQ(ProviderNpiText("1234567893", "", "A1"), "1234567893");
  EXPECT_EQ(ProviderNpiText("1234567890", "", "A1"), "");  // fails the check digit
}

}  // namespace
}  // namespace reference::parties::providers
