/*
 * Starts the RPTVIEWR program once for each option list and compares its exit code: known options,
 * in upper or lower case or none at all, end in 0, and a list holding an unknown option ends in 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/program_command.h"
#include "platform/process/process.h"
#include "platform/testing/test_paths.h"

namespace {

std::uint32_t run(const std::vector<std::string>& arguments) {
  platform::SpawnOptions options;
  options.program = std::string(kestr::testing::kBinFolder) + "RPTVIEWR";
  options.arguments = arguments;
  // The refused case makes the program name its unknown option on standard error, which would only
  // clutter the test output.
  options.standardError.mode = platform::OutputMode::Discard;
  std::string line = options.program;
  for (const std::string& a : arguments) line += " " + a;
  return platform::runAndWait(line, options, 10000).exitCode;
}

TEST(ReportManagerStandIn, TakesTheProgramsOptionsInAnyCaseAndRefusesOthers) {
  struct Case {
    std::vector<std::string> arguments;
    std::uint32_t exitCode;
  };
  const Case cases[] = {
      {{}, 0},
      {{core::kReportManagerEditionSwitch}, 0},
      {{"/ZENTA", "/EXCLUSIVE", "/UB92_ONLY"}, 0},
      {{"/zenta", "/1500_only"}, 0},
      {{"/ZENTA", "/SILENTARCHIVE", "/UB92_ONLY"}, 0},
      {{"/ZENTA", "/NOSUCH"}, 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(run(c.arguments), c.exitCode) << shown;
  }
}

}  // namespace
