#include "claims/save/save_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace claims::save {
namespace {

struct RunCase {
  const char* name;
  std::vector<std::uint8_t> results;
  bool stop;
  bool clean;      // after all results
  bool messages;   // a plain Save is refused
  int passEndsAt;  // index of the first result that ends a pass, -1 none
};

TEST(SaveRun, ResultsDecideTheRunAndThePass) {
  const RunCase cases[] = {
      {"clean controls stay clean", {0, 0, 0}, true, true, false, -1},
      {"informational blocks Save but keeps going", {0, 1, 0}, true, true, true, -1},
      {"an error ends the clean run", {0, 2}, true, false, true, 1},
      {"fatal likewise", {3}, true, false, true, 0},
      {"an evaluation failure ends the pass only", {4, 0}, true, true, false, 0},
      // A clean control after the first must not stop an interactive run
      // before it reaches the control in error.
      {"clean first, error later", {0, 0, 0, 2}, true, false, true, 3},
      {"without stop nothing ends a pass", {2, 3, 4}, false, false, true, -1},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRun run(c.stop);
    int endsAt = -1;
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      run.Note(c.results[i], c.results[i] >= 1 && c.results[i] <= 3 ? "msg" : "");
      if (endsAt < 0 && run.EndsPass(c.results[i])) endsAt = static_cast<int>(i);
    }
    EXPECT_EQ(run.Clean(), c.clean);
    EXPECT_EQ(!run.Messages().empty(), c.messages);
    EXPECT_EQ(endsAt, c.passEndsAt);
    EXPECT_EQ(run.MayRunPass(), !c.stop || c.clean);
  }
}

TEST(SaveRun, MessagesJoinedByLineBreaks) {
  SaveRun run;
  run.Note(2, "First");
  run.Note(4, "not counted");
  run.Note(1, "Second");
  EXPECT_EQ(run.Messages(), "First\r\nSecond");
}

}  // namespace
}  // namespace claims::save
