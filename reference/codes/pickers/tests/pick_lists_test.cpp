// The four list builders over real tables, as a table of cases: which codes
// each option set lists, where it opens, and that every build takes a fresh
// work table that is gone once the picker closes.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/sharedtables/submitter_lists.h"
#include "reference/codes/assignments/tests/assignment_fixture.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/codes/pickers/pick_lists.h"

namespace reference::codes::pickers {
namespace {

class PickLists : public assignments::testing::CodeTables {
 protected:
  void SetUp() override {
    CodeTables::SetUp();
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    // 0100 no detail; 0110 detail, no rows; 0120 most specific row invalid;
    // 0130 only the class row; 0140 no charges; 0150 all-LOB row invalid.
    Rev("0100", false, 10);
    Rev("0110", true, 10);
    Rev("0120", true, 10);
    Rev("0130", true, 10);
    Rev("0140", false, 0);
    Rev("0150", true, 10);
    Rev("0200", false, 5);
    Rev("0210", false, 5);
    Revl("MC", "0120", "11", false);
    Revl("", "0120", "11", true);
    Revl("MC", "0130", "IP", false);
    Revl("", "0150", "", false);
    Revl("MC", "0150", "13", true);
    AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
    AddTypedRow("POS", {{"POS_CODE", "21"}, {"POS_DESC", "INPATIENT HOSPITAL"}});
    AddTypedRow("POS", {{"POS_CODE", "31"}, {"POS_DESC", "NURSING FACILITY"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "21"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "99"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MCR"}, {"POSL_CODE", "11"}});
    AddTypedRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SEPARATE E/M"}});
    AddTypedRow("MODL", {{"MODL_LOB", "MC"}, {"MODL_MOD", "25"}, {"MODL_UB92", "T"}, {"MODL_1500", "F"}});
    AddTypedRow("MODL", {{"MODL_LOB", "MC"}, {"MODL_MOD", "59"}, {"MODL_UB92", "F"}, {"MODL_1500", "T"}});
    AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "01"}, {"CD_DESC", "MILITARY"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "01"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "07"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "12"}, {"TOB_CODE", "02"}});
  }
  void Rev(const char* code, bool detail, double charges) {
    AddTypedRow("REVCODE", {{"REV_CODE", code}, {"REV_DESC", std::string("REV ") + code}, {"REV_DETAIL", detail ? "T" : "F"},
                    {"REV_CHGS", std::to_string(charges)}});
  }
  void Revl(const char* lob, const char* code, const char* tob, bool valid) {
    AddTypedRow("REVL", {{"REVL_LOB", lob}, {"REVL_REVCD", code}, {"REVL_TOB", tob}, {"REVL_VALID", valid ? "T" : "F"}});
  }
  // The codes listed and the one the list stands on.
  static std::pair<std::string, std::string> Listed(DynaWorkTable& work, const char* field) {
    auto& set = work.Set();
    const std::string current = set.IsValidRecord() ? dbaccess::TrimBlanks(set.FieldAsString(field)) : "";
    std::string all;
    for (set.First(); !set.Eof(); set.Next()) all += (all.empty() ? "" : ",") + dbaccess::TrimBlanks(set.FieldAsString(field));
    return {all, current};
  }
};

TEST_F(PickLists, RevenueCodesFollowTheMostSpecificAssignment) {
  struct Case {
    const char* lob;
    const char* tob;
    bool onlyWithAmount;
    const char* start;
    const char* listed;
    const char* current;
  } cases[] = {
      // TOB 11 is inpatient for MC: 0120's MC row (invalid) wins over the
      // all-LOB one; 0130's IP row hides it; 0150's all-LOB row hides it.
      {"MC", "11", false, "", "0100,0110,0140,0200,0210", "0100"},
      // 13 is outpatient: 0150's own row allows it, 0130's IP row is not tried.
      {"MC", "13", false, "0125", "0100,0110,0120,0130,0140,0150,0200,0210", "0130"},
      // A TOB in neither list skips the class keys: 0130 is listed.
      {"MC", "99", true, "", "0100,0110,0120,0130,0200,0210", "0100"},
      {"", "", false, "9", "0100,0110,0120,0130,0140,0200,0210", "0210"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.lob) + "/" + k.tob);
    DynaWorkTable work;
    BuildRevenueCodeList(work, {k.lob, k.tob, k.start, k.onlyWithAmount});
    EXPECT_EQ(Listed(work, "REV_CODE"), std::make_pair(std::string(k.listed), std::string(k.current)));
  }
}

TEST_F(PickLists, TheLargestStoredChargeIsListedWhole) {
  Rev("0300", false, 12345678.91);
  DynaWorkTable work;
  BuildRevenueCodeList(work, {"MC", "11", "0300", true});
  ASSERT_EQ(dbaccess::TrimBlanks(work.Set().FieldAsString("REV_CODE")), "0300");
  EXPECT_DOUBLE_EQ(work.Set().FieldAsFloat("REV_CHGS"), 12345678.91);
}

TEST_F(PickLists, TheOtherListsReadOnlyTheirLobsAssignments) {
  DynaWorkTable work;
  BuildPosList(work, {"", "12"});
  EXPECT_EQ(Listed(work, "POS_CODE"), std::make_pair(std::string("11,21,31"), std::string("21")));
  BuildPosList(work, {"MC", ""});
  EXPECT_EQ(Listed(work, "POS_CODE"), std::make_pair(std::string("21,99"), std::string("21")));
  work.Set().First();
  EXPECT_EQ(dbaccess::TrimBlanks(work.Set().FieldAsString("POS_DESC")), "INPATIENT HOSPITAL");
  work.Set().Last();
  EXPECT_EQ(dbaccess::TrimBlanks(work.Set().FieldAsString("POS_DESC")), "*** Description Not Available ***");
  BuildModifierList(work, {true, "MC", ""});
  EXPECT_EQ(Listed(work, "MOD_MOD").first, "25");
  BuildModifierList(work, {false, "MC", ""});
  EXPECT_EQ(Listed(work, "MOD_MOD").first, "59");
  BuildCodeList(work, {"MC", "C", "11", "05"});
  EXPECT_EQ(Listed(work, "CODE"), std::make_pair(std::string("01,07"), std::string("07")));
  // 12 has a CTOB row but is no TOB of MC: nothing is listed.
  BuildCodeList(work, {"MC", "C", "12", ""});
  EXPECT_EQ(Listed(work, "CODE").first, "");
  EXPECT_EQ(CodeSelectionCaption("S"), "Span Codes Selection");
  EXPECT_EQ(CodeSelectionCaption("X"), "Codes Selection");
}

TEST_F(PickLists, EveryBuildTakesAFreshWorkTableAndNoneIsLeft) {
  std::string first, second;
  {
    DynaWorkTable a;
    BuildPosList(a, {"", ""});
    first = a.FileName();
    DynaWorkTable b;
    BuildPosList(b, {"", ""});
    second = b.FileName();
    EXPECT_NE(first, second);
    BuildPosList(b, {"MC", ""});  // a rebuild removes the table it replaces
    EXPECT_FALSE(std::filesystem::exists(second));
  }
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

TEST_F(PickLists, TypingFiltersByCodeAndF3SwitchesToTheDescriptionOrder) {
  DynaWorkTable work;
  BuildRevenueCodeList(work, {"", "", "", false});
  RevenueFilterPanel panel(work);
  ASSERT_TRUE(panel.TypedInGrid());
  panel.CodeTextChanged("0");
  panel.CodeTextChanged("02");
  EXPECT_EQ(Listed(work, "REV_CODE").first, "0200,0210");
  panel.Choose(RevenueFilter::ContainingDesc);
  panel.ApplyContaining("\"1\"");  // a quote cannot end the literal
  EXPECT_EQ(Listed(work, "REV_CODE").first, "");
  panel.ApplyContaining("V 01");
  EXPECT_EQ(Listed(work, "REV_CODE").first, "0100,0110,0120,0130,0140");
  panel.SwitchOrder();
  EXPECT_EQ(panel.Option(), RevenueFilter::ShowAll);
  EXPECT_FALSE(panel.ByCode());
  EXPECT_FALSE(panel.TypedInGrid());
  TRevCodeSelection picked;
  codes::FillRevenueCodeSelection(work.Set(), picked);
  EXPECT_TRUE(picked.Found);
  EXPECT_EQ(picked.Description, "REV " + picked.Code);
}

}  // namespace
}  // namespace reference::codes::pickers
