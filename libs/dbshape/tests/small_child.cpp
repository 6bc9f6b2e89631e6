/*
 * Keeps one child starter alive for the whole test program through a global gtest environment and
 * passes each request on to it.
 */
#include "libs/dbshape/tests/small_child.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

namespace dbshape::testing {
namespace {

// Made after the program's static set-up, before any case.
class SmallStarter : public ::testing::Environment {
 public:
  void SetUp() override { starter = std::make_unique<platform::testing::ChildStarter>(); }
  void TearDown() override { starter.reset(); }
  std::unique_ptr<platform::testing::ChildStarter> starter;
};

SmallStarter* const small = static_cast<SmallStarter*>(::testing::AddGlobalTestEnvironment(new SmallStarter));

}  // namespace

int RunInSmallChild(void (*work)(const ChildRequest&), long what, long at, const std::string& config) {
  // Before SetUp and after TearDown there is no starter, so a call made then gives -1.
  if (!small->starter) return -1;
  return small->starter->run(what, at, config, work);
}

}  // namespace dbshape::testing
