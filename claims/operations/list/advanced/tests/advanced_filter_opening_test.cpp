/*
 * Checks the rules applied when the advanced filter dialog is accepted, with FakeHost standing in
 * for the claim list window. Each case fills a fresh set of criteria, passes it to
 * AcceptAdvancedCriteria, then reads back what the host now holds: the stored criteria and the
 * active flag. One further test checks the location texts that let the unpaid age be edited.
 */
#include <gtest/gtest.h>

#include "claims/operations/list/advanced/advanced_filter_opening.h"
#include "claims/operations/list/advanced/tests/fake_advanced_filter_host.h"

namespace claims::operations::list::advanced {
namespace {

// The two locations that answer true are those where AdvancedFilterExpression adds the unpaid age
// condition.
TEST(AdvancedFilterOpening, UnpaidAgeIsEditableOnlyWhereTransmittedClaimsAreListed) {
  EXPECT_FALSE(UnpaidAgeEditable("CL -- to be transmitted"));
  EXPECT_TRUE(UnpaidAgeEditable("TR/PD -- transmitted + paid"));
  EXPECT_TRUE(UnpaidAgeEditable("TR -- transmitted only"));
  EXPECT_FALSE(UnpaidAgeEditable("PD -- paid only"));
}

// The table's last two columns are the expected results. With a limit of 45000, a transmit from of
// 44999 is stored as entered but leaves the filter inactive, while 45001 makes it active.
TEST(AdvancedFilterOpening, AcceptedCriteriaBecomeTheListsWithTheTransmitLimitRule) {
  constexpr TDateTime kLimit = 45000;
  struct Case {
    const char* what;
    TDateTime limit;
    bool archive;
    void (*set)(ClaimListAdvancedCriteria&);
    TDateTime transmitFrom;
    bool active;
  } cases[] = {
      {"both transmit dates cleared bring the limit back", kLimit, false, [](ClaimListAdvancedCriteria&) {}, kLimit,
       false},
      {"not in archive view", kLimit, true, [](ClaimListAdvancedCriteria&) {}, 0, false},
      {"no limit", 0, false, [](ClaimListAdvancedCriteria&) {}, 0, false},
      {"a transmit thru alone leaves transmit from empty", kLimit, false,
       [](ClaimListAdvancedCriteria& c) { c.transmitThru = kLimit + 10; }, 0, true},
      {"invert alone narrows nothing", kLimit, false, [](ClaimListAdvancedCriteria& c) { c.invert = true; }, kLimit,
       false},
      {"a transmit from before the limit narrows nothing", kLimit, false,
       [](ClaimListAdvancedCriteria& c) { c.transmitFrom = kLimit - 1; }, kLimit - 1, false},
      {"a transmit from after the limit narrows", kLimit, false,
       [](ClaimListAdvancedCriteria& c) { c.transmitFrom = kLimit + 1; }, kLimit + 1, true},
      {"unpaid age narrows", kLimit, false, [](ClaimListAdvancedCriteria& c) { c.unpaidAgeDays = 30; }, kLimit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.limit = c.limit;
    host.archive = c.archive;
    // Starts from the opposite of the expected value, so a command that never sets the flag fails
    // the case.
    host.active = !c.active;
    ClaimListAdvancedCriteria accepted;
    c.set(accepted);
    AcceptAdvancedCriteria(host, accepted);
    EXPECT_EQ(host.criteria.transmitFrom, c.transmitFrom);
    EXPECT_EQ(host.active, c.active);
  }
}

// The provider alone narrows the list, so the filter is active for both kinds of list even when
// the sequence is dropped to 0.
TEST(AdvancedFilterOpening, OnlyTheProfessionalListKeepsARecordSequence) {
  for (bool professional : {false, true}) {
    FakeHost host;
    host.professional = professional;
    ClaimListAdvancedCriteria accepted;
    accepted.provider = "P1";
    accepted.billingProviderRecordSequence = 9;
    AcceptAdvancedCriteria(host, accepted);
    EXPECT_EQ(host.criteria.billingProviderRecordSequence, professional ? 9 : 0);
    EXPECT_EQ(host.criteria.provider, "P1");
    EXPECT_TRUE(host.active);
  }
}

}  // namespace
}  // namespace claims::operations::list::advanced
