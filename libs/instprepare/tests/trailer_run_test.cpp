// The intermediary blocks of the trailers of a whole run follow the
// receiver in hand as each trailer is written: that of the claim that opens
// the next batch or group, or of the last claim the run wrote.
#include <gtest/gtest.h>

#include "libs/instprepare/tests/institutional_fixture.h"

namespace instprepare::testing {
namespace {

using TrailerRun = InstitutionalSite;

std::string recordOf(const std::string& file, const std::string& id) {
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    if (file.compare(at, id.size(), id) == 0) return file.substr(at, end - at);
    at = end + 2;
  }
  return {};
}

// A locked paper row finds its receiver too: the last row looked at
// decides the blocks of the trailers written after the loop.
TEST_F(TrailerRun, ALastPaperRowOfAnotherReceiverDecidesTheTrailerBlocks) {
  addSubmit({.lob = "MCA", .payer = "P1", .inter = "00380", .id = "SUB380"});
  addSubmit({.lob = "MCA", .payer = "P2", .inter = "00400", .id = "SUB400"});
  Row paper{"2", "MCA", "P2"};
  paper.media = "P";
  makeProcessRows({{"1", "MCA", "P1"}, paper});
  ASSERT_EQ(prepare(), 0);
  const std::string file = readFile(outputPath());
  EXPECT_EQ(recordSequence(), "01 10 C=1 95 99");
  // 00400: 115 zeros in record 99 (an MCA claim), blanks in record 95.
  EXPECT_EQ(recordOf(file, "99").substr(77, 115), std::string(115, '0'));
  EXPECT_EQ(recordOf(file, "95").substr(84, 24), std::string(24, ' '));
}

TEST_F(TrailerRun, EachGroupsTrailerFollowsTheReceiverInHand) {
  addSubmit({.lob = "MCA", .payer = "P1", .inter = "00380", .id = "SUB380"});
  addSubmit({.lob = "MCA", .payer = "P2", .inter = "00400", .id = "SUB400"});
  makeProcessRows({{"1", "MCA", "P1"}, {"2", "MCA", "P2"}});
  ASSERT_EQ(prepare(), 0);
  const std::string file = readFile(outputPath());
  ASSERT_EQ(recordSequence(), "01 10 C=1 95 99 01 10 C=2 95 99");
  // The first group closes as the 00400 claim opens the next: blanks in
  // record 95, 115 zeros in record 99 (an MCA claim).
  EXPECT_EQ(recordOf(file, "95").substr(84, 24), std::string(24, ' '));
  EXPECT_EQ(recordOf(file, "99").substr(77, 115), std::string(115, '0'));
  // The last group under the last claim's 00400 likewise.
  const std::string second = file.substr(file.rfind("99          "));
  EXPECT_EQ(second.substr(77, 115), std::string(115, '0'));
}

TEST_F(TrailerRun, TheFirstGroupsTrailerTakesTheNextClaimsSubmitterRule) {
  addSubmit({.lob = "MCA", .payer = "P1", .inter = "00400", .id = "SUB400"});
  addSubmit({.lob = "MCA", .payer = "P2", .inter = "00380", .id = "SUB380"});
  makeProcessRows({{"1", "MCA", "P1"}, {"2", "MCA", "P2"}});
  ASSERT_EQ(prepare(), 0);
  const std::string file = readFile(outputPath());
  ASSERT_EQ(recordSequence(), "01 10 C=1 95 99 01 10 C=2 95 99");
  // Closed with 00380 in hand: the MCA sums in record 95, and in record 99
  // the submitter code of the group being closed.
  EXPECT_EQ(recordOf(file, "95").substr(84, 24), std::string(24, '0'));
  EXPECT_EQ(recordOf(file, "99").substr(77, 9), "SUB400   ");
}

}  // namespace
}  // namespace instprepare::testing
