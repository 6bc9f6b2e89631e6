/*
 * Checks how the treatment code picker builds its keys and which row it stands on. The fixture
 * adds six HHTRTMT rows out of key order and points a dataset at them. The tests move that dataset
 * through TreatCodeSelection and also read it directly, so both share one position, and each
 * picker is closed before it is opened again.
 */
#include <gtest/gtest.h>

#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "attachments/plan_of_care/treat_code_list.h"
#include "dbaccess/datasets/ww_sets.h"

namespace attachments::plan_of_care {
namespace {

class TreatCodePicker : public testing::PocFixture {
 protected:
  void SetUp() override {
    PocFixture::SetUp();
    for (const auto& [disc, code] : std::vector<std::pair<const char*, const char*>>{
             {"PT", "C2"}, {"PT", "A1"}, {"PT", "B3"}, {"PT", "B1"}, {"ST", "A1"}, {"SN", "B2"}})
      db->AddRow("HHTRTMT", {{"HHDISC", disc}, {"HHCODE", code}, {"HHDESC", std::string(disc) + " " + code}});
    set.SetDataBaseName("cdbOrb");
    set.SetFileAlias("Hhtrtmt");
  }
  // The rows the dataset shows, from its first, as discipline + code.
  std::vector<std::string> shown() {
    std::vector<std::string> rows;
    // The walk moves the dataset the picker stands on, so its record number is kept and gone back
    // to afterwards, unless it was 0 or less.
    const std::int32_t at = set.GetActiveRecNo();
    for (set.GoTop(); !set.Eof() && set.IsValidRecord(); set.Skip(1)) rows.push_back(set.FieldAsString("HHDISC") + set.FieldAsString("HHCODE"));
    if (at > 0) set.GoToRecNo(at);
    return rows;
  }
  dbaccess::TwwCBTSet set;
};

TEST(TreatCodeKeys, StartKeyAndDisciplineScope) {
  EXPECT_EQ(TreatCodeStartKey(" PT ", "B1"), "PTB1 ");
  // The discipline is padded to 2 characters and the code to 3, so a short discipline still leaves
  // the code starting at the third place.
  EXPECT_EQ(TreatCodeStartKey("P", "B"), "P B  ");
  EXPECT_EQ(TreatCodeStartKey("PT", ""), "");
  EXPECT_EQ(TreatCodeStartKey("", "B1"), "");
  EXPECT_EQ(TreatCodeScopeLow("PT"), "PT   ");
  EXPECT_EQ(TreatCodeScopeHigh("S"), "S ZZZ");
}

TEST_F(TreatCodePicker, StandsOnTheTypedCodeWithinTheDiscipline) {
  TreatCodeSelection picker(set);
  picker.Open({"PT", "B1"});
  EXPECT_EQ(set.FieldAsString("HHCODE"), "B1");
  EXPECT_TRUE(picker.SelectEnabled());
  EXPECT_EQ(shown(), (std::vector<std::string>{"PTA1", "PTB1", "PTB3", "PTC2"}));
  picker.FirstActivation();
  EXPECT_TRUE(picker.SelectEnabled());
  EXPECT_EQ(picker.Result(true), "B1");
  picker.Close();
  picker.Open({"PT", "B2"});  // no such code: the next one
  EXPECT_EQ(set.FieldAsString("HHCODE"), "B3");
  picker.Close();
  picker.Open({"", "B2"});  // no discipline: every row, from the first
  EXPECT_EQ(shown().size(), 6u);
  EXPECT_EQ(set.FieldAsString("HHDISC") + set.FieldAsString("HHCODE"), "PTA1");
  picker.Close();
}

TEST_F(TreatCodePicker, PastTheLastCodeSelectStaysOffButAChosenRowCounts) {
  TreatCodeSelection picker(set);
  // Z9 sorts after C2, the last PT code, so the soft seek finds nothing and leaves the dataset at
  // its end.
  picker.Open({"PT", "Z9"});
  EXPECT_FALSE(picker.SelectEnabled());
  EXPECT_FALSE(picker.CanChoose());
  EXPECT_EQ(picker.Result(true), "");
  picker.FirstActivation();
  EXPECT_FALSE(picker.SelectEnabled());
  // A double click puts the dataset on a row, even the last one it stood
  // on at its end: it is chosen, and Select is not judged again.
  const std::int32_t last = set.GetActiveRecNo();
  picker.MoveTo(last);
  EXPECT_TRUE(picker.CanChoose());
  EXPECT_FALSE(picker.SelectEnabled());
  EXPECT_EQ(picker.Result(true), "C2");
  picker.Close();
}

TEST_F(TreatCodePicker, EmptyDisciplineListAndCancelGiveNoCode) {
  TreatCodeSelection picker(set);
  picker.Open({"XX", "A1"});
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(picker.SelectEnabled());
  EXPECT_EQ(picker.Result(false), "");
  picker.Close();
  // Without a typed code there is no start key, so Open stays on the first row of the scope, ST
  // A1.
  picker.Open({"ST", ""});
  EXPECT_TRUE(picker.CanChoose());
  EXPECT_EQ(picker.Result(false), "");  // Cancel or Esc
  picker.Close();
  EXPECT_FALSE(set.Active());
}

}  // namespace
}  // namespace attachments::plan_of_care
