// The reference hub's Medicare eligibility request loop.
#include "menus/hets_request_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace claims::operations::menus {
namespace {

// An entry that returns false ends the loop, while an answer that returns false sends it back to
// an entry. With enters {true, false} and shows {false} the calls are enter("PCN1"), show,
// enter(""), and the cancelled entry ends the loop after one show.
TEST(HetsRequestLoopTest, CorrectionsAskAgainWithAnEmptyPcnUntilDoneOrCancelled) {
  struct Case {
    std::vector<bool> enters, shows;
    std::vector<std::string> pcns;  // what each entry was called with
    int showsCalled;
    bool testMode = false;  // the loop starts at the answer
  } cases[] = {
      {{}, {true}, {}, 1, true},
      {{true}, {false, true}, {""}, 2, true},
      {{false}, {}, {"PCN1"}, 0},
      {{true}, {true}, {"PCN1"}, 1},
      {{true, true}, {false, true}, {"PCN1", ""}, 2},
      {{true, false}, {false}, {"PCN1", ""}, 1},
      {{true, true, true}, {false, false, true}, {"PCN1", "", ""}, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pcns;
    std::size_t e = 0, s = 0;
    const eligibility::TMedicareHETSRequestInfo* first = nullptr;
    // The address seen first is kept by whichever callback runs first, because test mode begins
    // with the answer; a fresh record in a later round would clear this flag.
    bool sameRecord = true;
    RunHetsRequestLoop(
        "PCN1",
        [&](const std::string& pcn, eligibility::TMedicareHETSRequestInfo& info) {
          pcns.push_back(pcn);
          if (!first) first = &info;
          sameRecord = sameRecord && first == &info;
          // at() throws when the loop asks more often than the case scripts, so an extra round
          // fails the test.
          return c.enters.at(e++);
        },
        [&](eligibility::TMedicareHETSRequestInfo& info) {
          if (!first) first = &info;
          sameRecord = sameRecord && first == &info;
          return c.shows.at(s++);
        },
        c.testMode);
    EXPECT_EQ(pcns, c.pcns);
    EXPECT_EQ(static_cast<int>(s), c.showsCalled);
    EXPECT_TRUE(sameRecord);
  }
}

}  // namespace
}  // namespace claims::operations::menus
