// Child processes for the kill tests, forked from a small process that the
// program starts before its first case. A fork of the test process itself
// copies the page tables of all it has grown and write-protects every page
// on both sides; under the sanitizers that costs about as much as the
// child's run. The child is the same program, so it runs the same code.
#pragma once

#include <string>

namespace dbshape::testing {

// What a child needs from its case: the case's settings folder and two
// numbers the case gives a meaning to.
struct ChildRequest {
  int what = 0;
  int at = 0;
  char config[512] = {};
};

// Runs in the child, which then leaves with _exit(0) (or dies where the
// work kills it).
using ChildWork = void (*)(const ChildRequest&);

// Runs work in a child with XDG_CONFIG_HOME set to config and waits for it:
// its wait status. Forks from the calling process when the small one is
// not there.
int RunInSmallChild(ChildWork work, int what, int at, const std::string& config);

}  // namespace dbshape::testing
