#include "common/control_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/planted_files.h"

namespace common {
namespace {

TEST(CommonControlFile, FirstLineOfANameCountsWhateverItsCase) {
  NameValueFile file;
  file.LoadText("[PREPARE]\r\nZero_Fill_Zip_Codes=yes\r\nzero_fill_zip_codes=NO\r\n"
                "no equals sign here\r\n Padded_Name =Value with = sign \r\nEmpty=\r\n");
  EXPECT_EQ(file.Value("ZERO_FILL_ZIP_CODES"), "yes");
  EXPECT_EQ(file.UpperValue("Zero_Fill_Zip_Codes"), "YES");
  EXPECT_EQ(file.Value("Padded_Name"), "Value with = sign ");
  EXPECT_EQ(file.Value("Empty"), "");
  EXPECT_FALSE(file.Value("[PREPARE]"));
  EXPECT_FALSE(file.Value("Missing"));
}

// What another user of a shared folder may plant at a control file's name:
// a link to a file (the site's own links among its folders) reads as that
// file; a FIFO, a link to one or to /dev/zero is never waited on or read
// without end, and reads as no file.
TEST(CommonControlFile, APlantAtItsNameIsNeverWaitedOnNorReadWithoutEnd) {
  using platform::testing::Plant;
  const std::string root = std::filesystem::temp_directory_path().string() + "/control_plants_" +
                           std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(root + "server");
  platform::testing::Outside outside(root + "outside/");
  const std::string path = root + "server/BCLOB.CTL";
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(path, plant, outside);
    const auto ended = platform::testing::RunWithDeadline([&] {
      const auto text = ReadFileText(path);
      NameValueFile file;
      file.Load(path);
      return text.has_value() == (plant == Plant::linkOut) ? 0 : 1;
    });
    ASSERT_TRUE(ended.has_value()) << "the read did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(root);
}

TEST(CommonControlFile, AMissingFileHasNoEntries) {
  NameValueFile file;
  EXPECT_FALSE(file.Load("/nonexistent/BSPREP.CTL"));
  EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace common
