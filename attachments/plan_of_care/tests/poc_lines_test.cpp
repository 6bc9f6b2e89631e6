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

}  // namespace
}  // namespace attachments::plan_of_care
