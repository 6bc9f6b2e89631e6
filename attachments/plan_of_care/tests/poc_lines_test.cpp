/*
 * Tests the line entries and their arrays purely in memory, without tables or a document. It
 * settles when an entry counts as holding data, how the arrays grow and close gaps, and how values
 * pass between a control and an entry by field name. Counting, packing and saving of lines rest on
 * these rules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "attachments/plan_of_care/poc_lines.h"

namespace attachments::plan_of_care {
namespace {

TEST(PlanOfCareLines, HoldsDataByAnyValueButTheKeys) {
  struct Case {
    const char* name;
    std::function<void(TPocFreqDurRecord&)> set;
    bool holds;
  };
  // A record number alone is no data, and neither is a value of blanks. The codes at index 11 and
  // 24 are the last of their arrays, so a check that stops short would fail.
  const std::vector<Case> freq = {
      {"nothing", [](TPocFreqDurRecord& e) { e.RecNo = 5; }, false},
      {"blank discipline", [](TPocFreqDurRecord& e) { e.Discipline = "  "; }, false},
      {"discipline", [](TPocFreqDurRecord& e) { e.Discipline = "PT"; }, true},
      {"visits", [](TPocFreqDurRecord& e) { e.VisitsThisBill = 1; }, true},
      {"projected", [](TPocFreqDurRecord& e) { e.VisitsProjected = 3; }, true},
      {"last frequency code", [](TPocFreqDurRecord& e) { e.FreqDur[11] = "1W4"; }, true},
      {"last treatment code", [](TPocFreqDurRecord& e) { e.TreatCode[24] = "A1"; }, true},
  };
  for (const Case& c : freq) {
    TPocFreqDurRecord e;
    c.set(e);
    EXPECT_EQ(e.HoldsData(), c.holds) << c.name;
  }
  TPocNarrativeRecord n;
  n.RecNo = 3;
  EXPECT_FALSE(n.HoldsData());
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one list.
  for (auto set : {+[](TPocNarrativeRecord& e) { e.Form = "485"; }, +[](TPocNarrativeRecord& e) { e.Block = "10"; },
                   +[](TPocNarrativeRecord& e) { e.Text = "x"; }}) {
    TPocNarrativeRecord e;
    set(e);
    EXPECT_TRUE(e.HoldsData());
  }
}

TEST(PlanOfCareLines, ArraysGrowByWholeStepsAndCompactInOrder) {
  FreqDurLines f;
  f.Cover(0);
  EXPECT_EQ(f.size(), 2);
  f.Cover(4);
  EXPECT_EQ(f.size(), 6);
  NarrativeLines n;
  n.Cover(3);
  EXPECT_EQ(n.size(), 6);
  f[1].RecNo = 11;
  f[1].Discipline = "PT";
  f[4].RecNo = 14;
  f[4].Discipline = "ST";
  // Entries 1 and 4 move to 0 and 1 in their old order. The size stays 6, and the entries left
  // behind are reset.
  f.CompactRows();
  EXPECT_EQ(f.size(), 6);
  EXPECT_EQ(f[0].RecNo, 11);
  EXPECT_EQ(f[1].Discipline, "ST");
  EXPECT_EQ(f[4].RecNo, 0);
  EXPECT_FALSE(f[4].HoldsData());
  EXPECT_EQ(f.CountHoldingData(), 2);
  EXPECT_EQ(FreqDurFieldName(12), "TF_FRQDR12");
  EXPECT_EQ(TreatCodeFieldName(3), "TF_TREAT03");
}

TEST(PlanOfCareLines, ControlValuesGoIntoTheEntryByFieldName) {
  struct Case {
    const char* field;
    const char* value;
    bool stored;
    const char* shown;
  };
  // Text is trimmed. A count of "0" is accepted but shown as blank, while "123" and "1.5" are
  // refused. Frequency 13 and treatment 00 lie outside 1 to 12 and 1 to 25. A refused value leaves
  // the entry empty and Changed false.
  const std::vector<Case> cases = {
      {"TF_DISCIPL", " PT ", true, "PT"},  {"TF_VISITS", "12", true, "12"},   {"TF_VISITS", "0", true, ""},
      {"TF_PROJVST", "-3", true, "-3"},    {"TF_PROJVST", "123", false, ""}, {"TF_VISITS", "1.5", false, ""},
      {"TF_FRQDR12", "2W3 ", true, "2W3"}, {"TF_FRQDR13", "X", false, ""},   {"TF_TREAT25", "B1", true, "B1"},
      {"TF_TREAT00", "B1", false, ""},     {"TN_NARR", "x", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    TPocFreqDurRecord e;
    EXPECT_EQ(StoreLineValue(e, c.field, c.value), c.stored);
    EXPECT_EQ(e.Changed, c.stored);
    EXPECT_EQ(LineValue(e, c.field), c.shown);
  }
  TPocNarrativeRecord n;
  // The narrative text keeps its trailing blanks, whereas the form number below loses them.
  EXPECT_TRUE(StoreLineValue(n, "TN_NARR", "keyed text  "));
  EXPECT_TRUE(StoreLineValue(n, "TN_NARFRM", "485 "));
  EXPECT_FALSE(StoreLineValue(n, "TF_DISCIPL", "PT"));
  EXPECT_EQ(LineValue(n, "TN_NARR"), "keyed text  ");
  EXPECT_EQ(LineValue(n, "TN_NARFRM"), "485");
  EXPECT_TRUE(n.Changed);
}

}  // namespace
}  // namespace attachments::plan_of_care
