// The quick form's control table passes the check every form passes, and
// holds what the rules read from it: the date tags and the error positions.
#include "eligibility/quick/form/quick_controls.h"

#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"

namespace eligibility::quick {
namespace {

// One control table serves both kinds, so the check runs twice, each time with the prefixes and
// header table of that kind. A field that only one kind's header lacks fails with that table's
// name in front.
TEST(EligReqEntryLiteControls, EveryControlBindsAFieldOfItsKindsHeader) {
  for (const bool institutional : {true, false}) {
    const document::RequestKind& kind = document::RequestKindOf(institutional);
    for (const auto& p : claims::framework::CheckControlTable(EligReqEntryLiteControls(), LitePrefixes(kind),
                                                              kind.HeaderTable,
                                                              claims::framework::testing::InstalledStructures()))
      ADD_FAILURE() << kind.HeaderTable << " " << p.control << ": " << p.text;
    // ADD_FAILURE does not leave the loop, so one run reports the findings of both checks for both
    // kinds.
    for (const auto& p : claims::framework::CheckTypedWidths(EligReqEntryLiteControls(), LitePrefixes(kind),
                                                             kind.HeaderTable,
                                                             claims::framework::testing::InstalledStructures()))
      ADD_FAILURE() << kind.HeaderTable << " " << p.control << ": " << p.text;
  }
}

// Compares for equality, so it fails both when one of the two dates loses the tag and when another
// control gains it.
TEST(EligReqEntryLiteControls, FutureDatesOnlyForTheEligibilityDates) {
  for (const auto& c : EligReqEntryLiteControls().controls()) {
    const bool future = core::forms::ControlTagHas(c.tag, core::forms::tsFutureDateAllowed);
    EXPECT_EQ(future, c.name == "PatSubEligDateFrom1" || c.name == "PatSubEligDateThru1") << c.name;
  }
}

// A position is the base of the container plus the tab order of the control shown on screen.
// InfoSrcPrimaryID therefore gets the same position as cbPayer.
TEST(EligReqEntryLiteControls, ErrorPositionsByContainerAndHiddenEditsUnderTheirBox) {
  const auto& t = EligReqEntryLiteControls();
  struct Case {
    const char* control;
    std::int64_t base;
    const char* shownAt;
  };
  const Case cases[] = {{"cbPayer", 1'000'000, "cbPayer"},          {"InfoSrcPrimaryID", 1'000'000, "cbPayer"},
                        {"InfoRcvrProvRec", 1'000'000, "cbProvider"}, {"EligServiceType", 1'000'000, "cbEligibilityType"},
                        {"EligFacilityType", 1'000'000, "cbFacilityType"}, {"SubDOB", 2'000'000, "SubDOB"},
                        {"PatGender", 3'000'000, "PatGender"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    EXPECT_EQ(ShownControlOf(k.control), k.shownAt);
    EXPECT_EQ(LiteScreenPosition(k.control), k.base + t.find(k.shownAt)->tabOrder);
  }
  // An unknown control lands far above the three container bases, so in ascending order its errors
  // come last.
  EXPECT_EQ(LiteScreenPosition("NoSuchControl"), 999'000'000);
}

}  // namespace
}  // namespace eligibility::quick
