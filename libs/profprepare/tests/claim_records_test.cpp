// The claim data, service line, line attachment and trailer records of
// whole prepare runs, by receiver and output kind.
#include <gtest/gtest.h>

#include "libs/profprepare/tests/claim_records_fixture.h"

namespace profprepare::testing {
namespace {

class ClaimRecords : public ClaimRecordsSite {};

TEST_F(ClaimRecords, Smoke) {
  for (const bool ansi : {false, true}) {
    reset();
    receiver("", ansi);
    ProcessRow row;
    row.pcn = "PCN1";
    row.claim = 501;
    claim(row, {{"C_DIAG1", "4019"}}, {{}, {{"L_CHARGES", "20.5"}}, {}});
    run();
    std::cout << "ANSI " << ansi << " size " << file_.size() << " err " << rowField("PCN1", "ERRCODE") << rowField("PCN1", "ERRTEXT") << "\n" << file_;
  }
}

}  // namespace
}  // namespace profprepare::testing
