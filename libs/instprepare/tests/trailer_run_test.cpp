// The trailers of a whole run follow the receiver of the claims they close,
// not that of the row after them.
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

TEST_F(TrailerRun, ALastPaperRowOfAnotherReceiverLeavesTheTrailersAlone) {
  addSubmit({.lob = "MCA", .payer = "P1", .inter = "00380", .id = "SUB380"});
  addSubmit({.lob = "MCA", .payer = "P2", .inter = "00400", .id = "SUB400"});
  Row paper{"2", "MCA", "P2"};
  paper.media = "P";
  makeProcessRows({{"1", "MCA", "P1"}, paper});
  ASSERT_EQ(prepare(), 0);
  const std::string file = readFile(outputPath());
  EXPECT_EQ(recordSequence(), "01 10 C=1 95 99");
  // 00380 prints the submitter code in record 99; 00400 would print zeros.
  const std::string trailer = recordOf(file, "99");
  EXPECT_EQ(trailer.substr(77, 9), "SUB380   ");
  // and record 95 of an MCA batch its sums, where 00400 leaves blanks.
  EXPECT_EQ(recordOf(file, "95").substr(84, 24), std::string(24, '0'));
}

TEST_F(TrailerRun, EachGroupsTrailerFollowsItsOwnReceiver) {
  addSubmit({.lob = "MCA", .payer = "P1", .inter = "00380", .id = "SUB380"});
  addSubmit({.lob = "MCA", .payer = "P2", .inter = "00400", .id = "SUB400"});
  makeProcessRows({{"1", "MCA", "P1"}, {"2", "MCA", "P2"}});
  ASSERT_EQ(prepare(), 0);
  const std::string file = readFile(outputPath());
  ASSERT_EQ(recordSequence(), "01 10 C=1 95 99 01 10 C=2 95 99");
  EXPECT_EQ(recordOf(file, "99").substr(77, 9), "SUB380   ");
  const std::string second = file.substr(file.rfind("99          "));
  EXPECT_EQ(second.substr(77, 115), std::string(115, '0'));
}

}  // namespace
}  // namespace instprepare::testing
