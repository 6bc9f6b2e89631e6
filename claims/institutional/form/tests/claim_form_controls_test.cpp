#include "claims/institutional/form/claim_form_controls.h"

#include <gtest/gtest.h>

#include "claims/framework/linked_field.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::form {
namespace {

using framework::ControlClass;
const framework::ControlTable& T() { return InstitutionalClaimControls(); }

TEST(InstitutionalClaimControls, PassTheTableCheckAgainstTheInstalledStructures) {
  framework::testing::ExpectControlTablePasses(T(), framework::InstitutionalPrefixes(), "BCCLAIM");
}

TEST(InstitutionalClaimControls, TypedControlsTakeTheirFieldsDecimalsAndWidths) {
  framework::testing::ExpectTypedWidthsAgreeWithFields(T(), framework::InstitutionalPrefixes(), "BCCLAIM");
}

TEST(InstitutionalClaimControls, NinePagesWithTheirSubPagesInOrder) {
  const std::vector<std::string> expected = {
      "tabPatient",    "tabLines",          "tabLineDetail",        "tabLineDetailExt",
      "tabLineDetailExt2", "tabLineCOB",    "tabPayer",             "tabDiagnosis",
      "tabDiagnosis2", "tabExtPatient",     "tabExtPatient2",       "tabPayerExt",
      "tabPayerExtPrimary", "tabPayerExtSecondary", "tabPayerExtTertiary", "tabExtPayerPrimaryMedicare",
      "tabExtPayerSecondaryMedicare", "tabHomeHealth"};
  EXPECT_EQ(AllPages(), expected);
  EXPECT_EQ(T().find("tabPatient")->caption, "Patient Info && Codes");
  EXPECT_EQ(PageControlOf("tabLineCOB"), "PageControlLines");
  EXPECT_EQ(PageControlOf("tabPayerExtTertiary"), "PageControlExtPayer");
  EXPECT_EQ(PageControlOf("tabHomeHealth"), "PageControl1");
  // The trigger that shows the Home Health tab is not on it.
  EXPECT_NE(T().find("AnsiHHTrig")->parent, "tabHomeHealth");
}

// Bindings and tags other units key on.
TEST(InstitutionalClaimControls, BindingsAndTagsOfTheNamedControls) {
  using core::forms::GetControlTagValue;
  struct Case {
    const char* control;
    const char* binding;  // FieldName or LinkedField
    int group, lookup;
  };
  const Case cases[] = {
      {"LOB", "C_LOB", 0, 0},          {"PCN", "C_PCN", 0, 1},           {"TOB", "C_TOB", 0, 20},
      {"PayerID1", "CP_PAYID(1)", 21, 5}, {"PayerName3", "CP_PAYNAME(3)", 23, 6},
      {"Provider2", "CP_PROVID(2)", 22, 9}, {"ExtPayerAddr13", "CP_PADDR1(3)", 26, 0},
      {"Revcd1", "L_REVCD(1)", 200, 14}, {"Units8", "L_UNITS(8)", 207, 0}, {"Mod48", "L_MOD4(8)", 207, 19},
      {"CondCode16", "CD_CODE(16),C", 11, 12}, {"OccDate9", "CD_DATE(9),O", 12, 0},
      {"SpanThru10", "CD_DATE2(10),S", 13, 0}, {"ValueAmt13", "CD_AMOUNT(13),V", 14, 0},
      {"ClmPwkType", "RE_PWRTC(1),PWC", 400, 0}, {"ClmNoteNarrative", "RE_NRTVA(1),NKC", 420, 0},
      {"AttPhysID", "ID_ID(1),ATTC", 440, 17}, {"LinePwkACN3", "RE_NRTVA(3),PWL", 322, 0},
      {"PatPhone", "C_PATPHONE", 0, 0}, {"FLMemo38", "C_FL38", 0, 0}, {"TotalUnitsDays", "C_TOTUNITS", 0, 0},
      // The hidden LOB and provider fields are extended payer fields, not
      // the main group that tells whether a payer is there.
      {"PayerLOB1", "CP_PAYLOB(1)", 24, 0}, {"ProvRec2", "CP_PROVREC(2)", 25, 0}, {"ProvNPI3", "CP_PROVNPI(3)", 26, 0},
      // The home-health trigger is outside the group its "N" empties.
      {"AnsiHHTrig", "C_HHTRIGR", 0, 0}, {"hhStartOfCare", "C_SOC", 31, 0}, {"hhPrognosis", "C_PRGNOSIS", 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const framework::ControlSpec* s = T().find(c.control);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->linkedField.empty() ? s->fieldName : s->linkedField, c.binding);
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsGroup), c.group);
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsLookupKind), c.lookup);
    EXPECT_EQ((s->handlers & framework::hrLookup) != 0, c.lookup != 0);
  }
}

TEST(InstitutionalClaimControls, FlagsOfTheTag) {
  using core::forms::ControlTagHas;
  using core::forms::TControlTagSelector;
  struct Case {
    const char* control;
    TControlTagSelector flag;
    bool set;
  };
  const Case cases[] = {
      {"FLMemo1", core::forms::tsHideWhenEditEmpty, true},   {"FLMemo2", core::forms::tsHideWhenEditEmpty, true},
      {"FLMemo38", core::forms::tsHideWhenEditEmpty, true},  {"FLMemo84", core::forms::tsHideWhenEditEmpty, false},
      {"CondCode1", core::forms::tsEditOnlyWhenFilled, true}, {"ValueAmt12", core::forms::tsEditOnlyWhenFilled, true},
      {"PCN", core::forms::tsEditOnlyWhenFilled, false},      {"PatDOB", core::forms::tsNoCenturyExpansion, true},
      {"ExtInsDOB2", core::forms::tsNoCenturyExpansion, true}, {"StmtFrom", core::forms::tsNoCenturyExpansion, false},
      {"OccDate3", core::forms::tsFutureDateAllowed, true},   {"ServDateThru5", core::forms::tsFutureDateAllowed, true},
      {"ServDate5", core::forms::tsFutureDateAllowed, false}, {"AssessmentDate", core::forms::tsFutureDateAllowed, true},
      {"HHCertFrom", core::forms::tsFutureDateAllowed, true}, {"CondCode1", core::forms::tsFirstRowOfGroup, true},
      {"CondCode2", core::forms::tsFirstRowOfGroup, false},   {"Revcd1", core::forms::tsFirstRowOfGroup, true},
      {"Revcd2", core::forms::tsFirstRowOfGroup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_NE(T().find(c.control), nullptr);
    EXPECT_EQ(ControlTagHas(T().find(c.control)->tag, c.flag), c.set);
  }
}

}  // namespace
}  // namespace claims::institutional::form
