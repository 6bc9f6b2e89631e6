/*
 * Checks the text format of a claim line and the rules that refuse a claim. Both tests start from
 * the same acceptable claim and change one field at a time, so a failure points at a single rule.
 */
#include "outside/claimimport/claim_file_format.h"

#include <gtest/gtest.h>

namespace outside::claimimport {
namespace {

ClaimLine goodClaim() {
  return {"MCA", "00301", "PROV1", "131", "PCN-1", "DOE", "JANE", "Q", "20260105", "20260107", "125.50"};
}

// A bar inside a value would shift the fields after it, so it comes back as a blank: DOE|SMITH is
// read as DOE SMITH and the charges stay in their place.
TEST(ClaimFileFormat, ALineRoundTripsAndABarInAFieldCannotAddAField) {
  ClaimLine claim = goodClaim();
  EXPECT_EQ(FormatClaimLine(claim), "CLM|MCA|00301|PROV1|131|PCN-1|DOE|JANE|Q|20260105|20260107|125.50");
  claim.LastName = "DOE|SMITH";
  const auto parsed = ParseClaimLine(FormatClaimLine(claim));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->LastName, "DOE SMITH");
  EXPECT_EQ(parsed->Charges, "125.50");
  EXPECT_FALSE(ParseClaimLine("CLM|MCA|too|few").has_value());
  EXPECT_FALSE(ParseClaimLine("EMC|5010").has_value());
}

TEST(ClaimFileFormat, RejectReasons) {
  struct Case {
    void (*change)(ClaimLine&);
    bool institutional;
    const char* reason;
  };
  // An empty reason means the claim is accepted. February 30 fails as a date, while 20260101 is a
  // real date that fails because it lies before the from date 20260105.
  const Case cases[] = {
      {[](ClaimLine&) {}, true, ""},
      {[](ClaimLine& c) { c.Tob.clear(); }, false, ""},
      {[](ClaimLine& c) { c.Tob.clear(); }, true, "Type of bill missing"},
      {[](ClaimLine& c) { c.Pcn.clear(); }, true, "Patient control number missing"},
      {[](ClaimLine& c) { c.ServFrom = "20260230"; }, true, "Invalid service from date"},
      {[](ClaimLine& c) { c.ServThru = "20260101"; }, true, "Invalid service through date"},
      {[](ClaimLine& c) { c.Charges = "12,50"; }, true, "Invalid total charges"},
      {[](ClaimLine& c) { c.Charges = "-5"; }, true, "Invalid total charges"},
  };
  for (const Case& k : cases) {
    ClaimLine claim = goodClaim();
    k.change(claim);
    EXPECT_EQ(RejectReason(claim, k.institutional), k.reason) << k.reason;
  }
}

}  // namespace
}  // namespace outside::claimimport
