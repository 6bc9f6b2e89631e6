/*
 * Checks which writes the gate lets through for each kind of session, and that opening a session
 * resets it.
 */
#include "claims/framework/cycle/claim_write_gate.h"

#include <gtest/gtest.h>

namespace claims::framework {
namespace {

TEST(ClaimWriteGate, ProtectedSessionsTakeOnlyPaidFieldsUntilGranted) {
  struct Case {
    bool readOnly, listTable, granted;
    bool claimData, paidFields;
  };
  const Case cases[] = {
      {false, false, false, true, true}, {true, false, false, false, true}, {false, true, false, false, true},
      {true, true, false, false, true},  {true, false, true, true, true},   {false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readOnly << c.listTable << c.granted);
    ClaimWriteGate gate;
    gate.Open(c.readOnly, c.listTable);
    if (c.granted) gate.GrantModifyTransmitted();
    EXPECT_EQ(gate.Allows(ClaimWrite::ClaimData), c.claimData);
    EXPECT_EQ(gate.Allows(ClaimWrite::PaymentPaidFields), c.paidFields);
    int ran = 0;
    // The comma expression counts the run and returns true, so Write gives true just when the
    // write ran.
    EXPECT_EQ(gate.Write(ClaimWrite::ClaimData, [&] { return ++ran, true; }), c.claimData);
    EXPECT_EQ(ran, c.claimData ? 1 : 0);  // a refused write never runs
    // Asking Allows is not counted: the count is 1 although ClaimData was refused twice above.
    EXPECT_EQ(gate.Refused(), c.claimData ? 0 : 1);
  }
}

TEST(ClaimWriteGate, ANewSessionDropsTheGrant) {
  ClaimWriteGate gate;
  gate.Open(true, false);
  gate.GrantModifyTransmitted();
  // Opened with the same flags, so the refusal below can only come from the dropped grant.
  gate.Open(true, false);
  EXPECT_FALSE(gate.Allows(ClaimWrite::ClaimData));
  EXPECT_FALSE(gate.ModifyTransmittedGranted());
}

}  // namespace
}  // namespace claims::framework
