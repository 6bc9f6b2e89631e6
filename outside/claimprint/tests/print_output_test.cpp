// What another user may plant at the names the print library writes in the
// private folder: the printed file, its old temporary name and the run log.
// The print ends in time, the file stands as the program's own, and the
// plant's target stays as it was.
#include "outside/claimprint/print_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/planted_files.h"

namespace outside::claimprint {
namespace {

using platform::testing::Plant;

TEST(PrintOutput, APlantAtAPrintNameIsReplacedOrRefusedNeverWrittenThrough) {
  const std::string root = std::filesystem::temp_directory_path().string() + "/claimprint_plants_" +
                           std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(root);
  const std::string print = root + "install/private/print/";
  std::filesystem::create_directories(print);
  platform::testing::Outside outside(root + "outside/");
  for (const char* name : {"CLAIM1.PDF", "CLAIM1.PDF.tmp", "PRINTRUN.LOG"}) {
    for (const Plant plant : platform::testing::kAllPlants) {
      SCOPED_TRACE(std::string(name) + " " + std::string(platform::testing::PlantName(plant)));
      platform::testing::PlantAt(print + name, plant, outside);
      const auto ended = platform::testing::RunWithDeadline([&] {
        PrintedFile file;
        file.installDir = root + "install/";
        file.name = "CLAIM1.PDF";
        file.logLine = "claim 1";
        return PublishPrintedFile(file, "%PDF-1.4 printed claim\n") ? 0 : 1;
      });
      ASSERT_TRUE(ended.has_value()) << "the print did not end";
      EXPECT_EQ(*ended, 0);
      EXPECT_EQ(platform::testing::PlainFileBytes(print + "CLAIM1.PDF"), "%PDF-1.4 printed claim\n");
      EXPECT_TRUE(outside.Unchanged());
      std::filesystem::remove(print + name);
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace outside::claimprint
