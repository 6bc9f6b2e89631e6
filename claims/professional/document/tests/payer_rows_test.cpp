// The payer rows through the form's saves: a claim without a secondary
// payer gets no row for one, whatever its check passes look at, and a value
// typed for that payer is kept in a row of its own.
#include <gtest/gtest.h>

#include <string>

#include "claims/professional/document/tests/saved_claim_fixture.h"

namespace claims::professional::document {
namespace {

using namespace testing_support;

class PayerRows : public SavedClaimTest {
 protected:
  // A stored claim of one line and its primary payer, opened afresh.
  bool openWithPrimaryPayer(const char* payerId) {
    return openAfresh({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}},
                      {{"BSCPAYER",
                        {{"CP_CLAIM", S(kClaim)},
                         {"CP_PAYSEQ", "01"},
                         {"CP_PAYID", payerId},
                         {"CP_PAYNAME", "MEDICARE B"},
                         {"CP_PAYLOB", "MCB"}}},
                       {"BSLINES", Line(1)}});
  }
};

TEST_F(PayerRows, ASaveOfAClaimWithoutASecondPayerLeavesNoRowThere) {
  struct Case {
    bool silent;
    // Blank: a fatal finding. The run's save then does only the short
    // clean-up, which keeps empty payers, and leaves the status to the run.
    const char* payerId;
    const char* status;
  };
  for (const Case& c : {Case{true, "111", "CLN"}, Case{false, "111", "CLN"}, Case{true, "", "UNP"},
                        Case{false, "", "ERF"}}) {
    SCOPED_TRACE(std::string(c.silent ? "the run's save" : "Save With Errors") + ", payer ID '" + c.payerId + "'");
    ASSERT_TRUE(openWithPrimaryPayer(c.payerId));
    save(c.silent);
    EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), c.status);
    EXPECT_EQ(count("BSCPAYER"), 1);
    expectRow("BSCPAYER", 1, {{"CP_PAYSEQ", "01"}, {"CP_PAYID", c.payerId}});
  }
}

TEST_F(PayerRows, AValueTypedForTheSecondPayerIsSavedInItsOwnRowAlone) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ASSERT_TRUE(openWithPrimaryPayer("111"));
    typeAndLeave({"tabPayer"}, "InsID2", "W123456", "InsPatRel2");
    save(silent);
    ASSERT_EQ(count("BSCPAYER"), 2);
    expectRow("BSCPAYER", 2,
              {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "02"}, {"CP_ANSICVT", "A"}, {"CP_INSID", "W123456"}});
    expectRow("BSCPAYER", 1, {{"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_INSID", ""}});
  }
}

}  // namespace
}  // namespace claims::professional::document
