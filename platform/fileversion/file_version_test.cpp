#include "platform/fileversion/file_version.h"

#include "platform/testing/planted_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

// Built at run time so that the test binary itself holds no marker but its own.
std::string marker(std::string_view version) { return std::string(kFileVersionMarker) + std::string(version); }

class FileVersionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-fileversion-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string dir_;
};

TEST(FileVersionTest, FindsTheFirstWellFormedMarker) {
  struct Case {
    std::string bytes;
    std::optional<FileVersion> expected;
  };
  const FileVersion v1234{1, 2, 3, 4};
  const Case cases[] = {
      {marker("1.2.3.4") + '\0', v1234},
      {"\x7f" "ELF junk" + marker("1.2.3.4"), v1234},  // the end of the bytes ends the number
      {marker("65535.0.65535.0") + '\n', FileVersion{65535, 0, 65535, 0}},
      {marker("01.2.3.4") + '\0', v1234},
      {"", std::nullopt},
      {"no marker here", std::nullopt},
      {marker("") + '\0', std::nullopt},
      {marker("1.2.3") + '\0', std::nullopt},
      {marker("1.2.3.") + '\0', std::nullopt},
      {marker("1..3.4") + '\0', std::nullopt},
      {marker("1.2.3.4.5") + '\0', std::nullopt},
      {marker("1.2.3.65536") + '\0', std::nullopt},
      {marker("1.2.3.100000") + '\0', std::nullopt},
      {marker("a.b.c.d") + '\0', std::nullopt},
      {marker(" 1.2.3.4") + '\0', std::nullopt},
      {std::string(kFileVersionMarker.substr(0, 10)).append("1.2.3.4"), std::nullopt},
      // A malformed one (like the reader's own constant) does not hide a later good one.
      {marker("") + '\0' + marker("1.2") + '\0' + marker("1.2.3.4") + '\0' + marker("9.9.9.9"), v1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(findVersionMarker(c.bytes), c.expected);
  }
}

TEST(FileVersionTest, ParseFormatAndCompare) {
  EXPECT_EQ(parseVersion("4.2.0.7"), (FileVersion{4, 2, 0, 7}));
  for (const char* bad : {"", "4.2", "4.2.0.7.", " 4.2.0.7", "4.2.0.7 ", "4.2.0.70000", "4.2.x.7"}) {
    EXPECT_EQ(parseVersion(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(formatVersion({4, 2, 0, 0}), "4.2.0.0");
  EXPECT_EQ(formatVersion({65535, 10, 0, 65535}), "65535.10.0.65535");

  struct Order {
    FileVersion a, b;
    int expected;
  };
  const Order orders[] = {
      {{4, 2, 0, 0}, {4, 2, 0, 0}, 0},   {{4, 2, 0, 0}, {4, 10, 0, 0}, -1},
      {{5, 0, 0, 0}, {4, 99, 99, 99}, 1}, {{4, 2, 0, 7}, {4, 2, 1, 0}, -1},
      {{4, 2, 3, 8}, {4, 2, 3, 7}, 1},
  };
  for (const Order& o : orders) {
    EXPECT_EQ(compareVersions(o.a, o.b), o.expected) << formatVersion(o.a) << " vs " << formatVersion(o.b);
    EXPECT_EQ(compareVersions(o.b, o.a), -o.expected);
    EXPECT_EQ(o.a < o.b, o.expected < 0);
  }
}

TEST_F(FileVersionFileTest, MarkerIsFoundWhereverTheChunksCutIt) {
  const std::string tail = marker("12.345.6.7");
  for (std::size_t chunk : {1, 2, 3, 7, 19, 20, 29, 64}) {
    for (std::size_t offset = 0; offset < 2 * chunk + tail.size(); ++offset) {
      SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " offset " << offset);
      // A broken marker just before the real one, so the carry-over is exercised too.
      std::string bytes = std::string(offset, 'K') + marker("1.2") + tail;
      bytes.push_back(offset % 2 == 0 ? '\0' : '\n');
      bytes += std::string(chunk, 'x');
      const std::string path = write("f.bin", bytes);
      ASSERT_EQ(readFileVersion(path, chunk), (FileVersion{12, 345, 6, 7}));
      // At the very end of the file, the end of file ends the number.
      const std::string atEnd = write("g.bin", std::string(offset, '=') + tail);
      ASSERT_EQ(readFileVersion(atEnd, chunk), (FileVersion{12, 345, 6, 7}));
      // A number cut by the chunk end must not be taken as a shorter one.
      const std::string longer = write("h.bin", std::string(offset, '.') + tail + "8");
      ASSERT_EQ(readFileVersion(longer, chunk), (FileVersion{12, 345, 6, 78}));
    }
  }
}

TEST_F(FileVersionFileTest, FilesWithoutVersion) {
  const std::string big(300 * 1024, 'K');  // several default-size chunks of near-misses
  for (const std::string& bytes : {std::string(), big, big + marker("1.2.3") + '\0', marker("1.2.3.4.5")}) {
    EXPECT_EQ(readFileVersion(write("none.bin", bytes)), std::nullopt);
  }
  EXPECT_EQ(readFileVersion(dir_ + "/missing.dll"), std::nullopt);
  EXPECT_EQ(readFileVersion(dir_), std::nullopt);  // a folder cannot be read
  EXPECT_EQ(readFileVersion(write("late.bin", big + marker("3.1.4.1") + '\0')), (FileVersion{3, 1, 4, 1}));
}

// The program files whose versions are read lie in the shared folders: a
// link the site made to a program file is followed, but a FIFO, a link to
// one or to /dev/zero at the name gives no version at once.
TEST_F(FileVersionFileTest, APlantAtAProgramFilesNameGivesNoVersionAndNeverHolds) {
  using platform::testing::Plant;
  const platform::testing::Outside outside(dir_ + "/outside");
  const std::string program = dir_ + "/KESTR32";
  for (const Plant plant : {Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero}) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(program, plant, outside);
    const auto code = platform::testing::RunWithDeadline([&] { return readFileVersion(program) ? 1 : 0; });
    ASSERT_TRUE(code.has_value()) << "the read did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside.Unchanged());
  }
  const std::string real = write("KESTR32.real", "ELF" + marker("4.2.0.9") + '\0');
  std::filesystem::remove(program);
  std::filesystem::create_symlink(real, program);
  EXPECT_EQ(readFileVersion(program), (FileVersion{4, 2, 0, 9}));
}

TEST(FileVersionTest, OurOwnBinaryCarriesTheBuildVersion) {
  const auto expected = parseVersion(KESTR_TEST_PROJECT_VERSION);
  ASSERT_TRUE(expected.has_value()) << KESTR_TEST_PROJECT_VERSION;
  EXPECT_EQ(programFileVersion(), expected);
  EXPECT_EQ(readFileVersion(KESTR_TEST_BINARY_PATH), expected);
}

}  // namespace
}  // namespace platform
