/*
 * Checks the plan of care list's rules that need neither a window nor a table: filter and sort
 * expressions, the checked set, the enabled actions and the row steps. The filter tests compare
 * whole expression strings, so a change in brackets or quoting shows up here. The query handover
 * and the checked set keep state between calls, and the order of the checks in their tests
 * matters.
 */
#include "attachments/plan_of_care/list/poc_list_state.h"

#include <gtest/gtest.h>

namespace attachments::plan_of_care::list {
namespace {

TEST(PocListQuery, BaseInvertAndPcn) {
  advanced::SelectionValues none;
  EXPECT_EQ(PocListFilterExpression(none), "(T_POCNUM>0)");
  none.invert = true;  // alone: no filter, base only
  EXPECT_EQ(PocListFilterExpression(none), "(T_POCNUM>0)");
  EXPECT_FALSE(advanced::FilterActive(advanced::SelectionDialog::PlanOfCare, none));

  advanced::SelectionValues pcn = PocListFilterOfPcn("O'BRIEN1");
  EXPECT_TRUE(advanced::FilterActive(advanced::SelectionDialog::PlanOfCare, pcn));
  EXPECT_EQ(PocListFilterExpression(pcn), "(T_POCNUM>0).AND.T_PCN=\"O'BRIEN1\"");
  pcn.invert = true;
  // Inverting negates the user's condition alone. The base condition stands outside .NOT., so
  // plans with negative numbers stay hidden in both directions. The apostrophe needs no escape, as
  // the value is in double quotes.
  EXPECT_EQ(PocListFilterExpression(pcn), "((T_POCNUM>0)).AND.(.NOT.(T_PCN=\"O'BRIEN1\"))");
  EXPECT_FALSE(advanced::FilterActive(advanced::SelectionDialog::PlanOfCare, PocListFilterOfPcn("")));
}

TEST(PocListQuery, SortExpressionsHaveTheirTags) {
  const std::pair<PocListSort, const char*> sorts[] = {
      {PocListSort::PatientName, "T_PTLNAME+T_PTFNAME+T_PCNSEQ+DTOS(T_ADDDT)"},
      {PocListSort::Pcn, "T_PCN+T_PCNSEQ+DTOS(T_ADDDT)"},
      {PocListSort::EntryDate, "DTOS(T_ADDDT)+T_PTLNAME+T_PTFNAME+T_PCNSEQ"},
      {PocListSort::SocDate, "DTOS(T_SOC)+T_PTLNAME+T_PTFNAME+T_PCNSEQ"}};
  // DTOS turns a date into yyyymmdd text, so dates joined to other fields still sort by time. Each
  // sort must also name a tag.
  for (const auto& [sort, expr] : sorts) {
    EXPECT_EQ(PocListSortExpression(sort), expr);
    EXPECT_FALSE(PocListSortTag(sort).empty());
  }
}

TEST(PocListQuery, HandedOverOnlyWhenChangedOrForced) {
  PocQueryHandover h;
  EXPECT_TRUE(h.ShouldHandOver("(T_POCNUM>0)", false));  // the first time always
  // The handover remembers the last expression it let through: the same text again is refused
  // unless forced, and a different one passes and becomes Last().
  EXPECT_FALSE(h.ShouldHandOver("(T_POCNUM>0)", false));
  EXPECT_TRUE(h.ShouldHandOver("(T_POCNUM>0)", true));
  EXPECT_TRUE(h.ShouldHandOver("(T_POCNUM>0).AND.T_USERID='A'", false));
  EXPECT_EQ(h.Last(), "(T_POCNUM>0).AND.T_USERID='A'");
}

TEST(PocListChecks, SortedAsDecimalTextWithoutDuplicates) {
  PocCheckedSet s;
  EXPECT_TRUE(s.Toggle(9));
  s.Add(10);
  s.Add(10);
  s.Add(100);
  EXPECT_EQ(s.Count(), 3);
  // The order is that of the decimal text, not of the values: "10" comes before "100", and both
  // before "9". Adding 10 twice keeps one entry. Toggle returns whether the number is checked
  // afterwards.
  EXPECT_EQ(s.Numbers(), (std::vector<long>{10, 100, 9}));
  EXPECT_FALSE(s.Toggle(9));
  EXPECT_FALSE(s.Contains(9));
  s.Clear();
  EXPECT_TRUE(s.Empty());
}

TEST(PocListActions, RightsReadOnlyAndCaptions) {
  const PocListRights all{true, true, true};
  struct Case {
    bool hasRow, readOnly;
    PocListRights rights;
    int checked;
    bool create, copy, del, deleteChecked;
    const char* caption;
  };
  // Read-only overrides all rights. Without a row only New remains, and the caption falls back to
  // "&View" even with full rights. Deleting checked plans takes both the right and at least one
  // check: two checks without the right, or the right with no checks, give false.
  const Case cases[] = {
      {true, false, all, 1, true, true, true, true, "&View/Update"},
      {true, true, all, 1, false, false, false, false, "&View"},
      {false, false, all, 0, true, false, false, false, "&View"},
      {true, false, {true, false, false}, 2, true, true, false, false, "&View"},
      {true, false, {false, true, true}, 0, false, false, true, false, "&View/Update"},
  };
  for (const Case& c : cases) {
    const PocListActionStates s = ComputePocListActions(c.hasRow, c.readOnly, c.rights, c.checked, false);
    EXPECT_EQ(s.create, c.create);
    EXPECT_EQ(s.copy, c.copy);
    EXPECT_EQ(s.del, c.del);
    EXPECT_EQ(s.deleteChecked, c.deleteChecked);
    EXPECT_EQ(s.viewUpdate, c.hasRow);
    // Printing checked plans depends on the checks alone, so it stays available in a read-only
    // list.
    EXPECT_EQ(s.printChecked, c.checked > 0);
    EXPECT_EQ(s.buttonCaption, c.caption);
    EXPECT_TRUE(s.refresh);
    EXPECT_TRUE(s.advanced);
  }
  // Clearing filters follows the last argument, even with no row, no rights and read-only set.
  EXPECT_TRUE(ComputePocListActions(false, true, {}, 0, true).clearFilters);
  EXPECT_EQ(ComputePocListActions(true, false, all, 0, false).menuCaption, "View/Update Selected Plan of Care");
}

TEST(PocListActions, QuickSaveNeedsShiftRightAndAnOpenStatus) {
  EXPECT_TRUE(PocQuickSaveWanted(true, true, "UNP"));
  EXPECT_TRUE(PocQuickSaveWanted(true, true, "ERF"));
  // Shift and the right are both present here, so the RDY status alone rules quick save out. The
  // last two checks each take away one of the other conditions.
  EXPECT_FALSE(PocQuickSaveWanted(true, true, "RDY"));
  EXPECT_FALSE(PocQuickSaveWanted(false, true, "ERR"));
  EXPECT_FALSE(PocQuickSaveWanted(true, false, "ERR"));
}

TEST(PocListPlace, ScreenStepsAndFallback) {
  // The values agree with 20 - 2 - 3 = 15, and with a result held at 0 when the row is already at
  // the end, as 20 - 2 - 19 would be -1.
  EXPECT_EQ(ScreenPlaceSteps(20, 3), 15);
  EXPECT_EQ(ScreenPlaceSteps(20, 19), 0);
  EXPECT_EQ(CheckAllRestoreSteps(20, 2), 16);   // below half - 1: forward then back
  EXPECT_EQ(CheckAllRestoreSteps(20, 15), -15);  // above: back then forward
  EXPECT_EQ(CheckAllRestoreSteps(20, 9), 0);
  // When both flags are set the first one wins; the remembered record is used when neither is set.
  EXPECT_EQ(ChooseRequeryFallback(true, true), RequeryFallback::FirstRow);
  EXPECT_EQ(ChooseRequeryFallback(false, true), RequeryFallback::LastRow);
  EXPECT_EQ(ChooseRequeryFallback(false, false), RequeryFallback::RememberedRecord);
  EXPECT_EQ(PocListDateText(0), "");
  EXPECT_EQ(PocListHas486Text(true), "Yes");
}

}  // namespace
}  // namespace attachments::plan_of_care::list
