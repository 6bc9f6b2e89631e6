// A line's extended and attachment rows through the form's saves: a claim
// whose lines hold no such values gets no rows there at all, and one that
// holds them keeps exactly the rows that carry them.
#include <gtest/gtest.h>

#include <string>

#include "claims/professional/document/tests/saved_claim_fixture.h"

namespace claims::professional::document {
namespace {

using namespace testing_support;

class CompanionRows : public SavedClaimTest {
 protected:
  // A stored claim of two lines, opened afresh.
  bool openTwoLines() {
    return openAfresh({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}},
                      {{"BSCPAYER",
                        {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MCB"}}},
                       {"BSLINES", Line(1)},
                       {"BSLINES", Line(2)}});
  }
};

TEST_F(CompanionRows, ASaveOfLinesWithoutTheirValuesLeavesNoRowsThere) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ASSERT_TRUE(openTwoLines());
    EXPECT_EQ(count("BSLINES"), 2);
    save(silent);
    EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "CLN");
    for (const char* table : {"BSLINESA", "BSATTACH", "BSATTCHD"}) EXPECT_EQ(count(table), 0) << table;
  }
}

TEST_F(CompanionRows, AnExtendedValueTypedOnALineIsSavedInItsOwnRowAlone) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ASSERT_TRUE(openTwoLines());
    typeAndLeave({"tabLines", "tabLineDetailExt"}, "SalesTax", "3.25", "ShippedDate");
    save(silent);
    ASSERT_EQ(count("BSLINESA"), 1);
    expectRow("BSLINESA", 1, {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_SALETAX", "3.25"}});
    EXPECT_EQ(count("BSATTACH"), 0);
  }
}

}  // namespace
}  // namespace claims::professional::document
