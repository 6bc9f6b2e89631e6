// The packed format round trip, the damage it must detect, and the
// program's exit codes and its target.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outside/RUNPACK/runpack_format.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"

namespace outside::runpack {
namespace {

namespace fs = std::filesystem;

// Builds strings with zero bytes and bytes above 127, which a plain C string literal would cut
// short or make hard to read.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(RunpackFormat, RoundTripsEveryKindOfRun) {
  const std::vector<std::string> originals = {
      "",
      "A",
      "AB",
      "AAA",
      std::string(130, 'x'),
      std::string(131, 'x'),
      std::string(1000, '\0'),
      std::string("HEADER").append(300, ' ').append("TRAILER\r\n"),
      std::string(129, 'a').append("bc"),
      Bytes({0, 255, 128, 127, 0x80, 0x80, 0x80, 26}),
  };
  for (const std::string& original : originals) {
    SCOPED_TRACE(original.size());
    // The old content must be gone afterwards, even for the empty original, whose archive is a
    // header without any records.
    std::string back = "left over";
    ASSERT_EQ(Unpack(Pack(original), back), UnpackStatus::Ok);
    EXPECT_EQ(back, original);
  }
  // Literal runs longer than one record: every byte differs from the next.
  std::string varied;
  // Neighbouring bytes differ by 7 modulo 256, so no repeat record arises: 1000 bytes become seven
  // literal records of 128 and one of 104.
  for (int i = 0; i < 1000; ++i) varied.push_back(static_cast<char>(i * 7));
  std::string back;
  ASSERT_EQ(Unpack(Pack(varied), back), UnpackStatus::Ok);
  EXPECT_EQ(back, varied);
  // 4000 blanks make 30 runs of 130 and one of 100, so 31 records of two bytes and the 17-byte
  // header come to 79 bytes.
  EXPECT_LT(Pack(std::string(4000, ' ')).size(), 100u);
}

TEST(RunpackFormat, RefusesWhatIsNotWholeAndSound) {
  // The original has 60 bytes and its body three records: 7 literals, a run of 50 and 3 literals.
  // The damage below is aimed at these places.
  const std::string good = Pack("ABCDEFG" + std::string(50, '-') + "HIJ");
  // The last record still announces three literals but has only two left.
  std::string truncated = good.substr(0, good.size() - 1);
  std::string flipped = good;
  // Offset 17 holds the first control byte and 18 the 'A', so this turns the 'B' into a 'C'.
  // Records and size still fit, and only the checksum can tell.
  flipped[kPackedHeaderSize + 2] ^= 0x01;
  // The added record is well formed, but its one literal brings the output to 61 bytes against a
  // stated 60.
  std::string longer = good + Bytes({0x00, 'Z'});
  std::string sizeLie = good;
  // The low byte of the size goes from 60 to 61, which the body never reaches.
  sizeLie[5] = static_cast<char>(sizeLie[5] + 1);
  std::string wrongVersion = good;
  wrongVersion[4] = 2;
  std::string hugeSize = good;
  // A size with all bits set has to be refused before Unpack reserves memory for it.
  for (int i = 5; i < 13; ++i) hugeSize[i] = static_cast<char>(0xFF);
  const struct {
    const char* what;
    std::string packed;
    UnpackStatus expected;
  } cases[] = {
      {"a zip archive", "PK\x03\x04rest of it", UnpackStatus::NotPacked},
      {"too short for a header", "KRPK", UnpackStatus::NotPacked},
      {"truncated body", truncated, UnpackStatus::Damaged},
      {"changed byte", flipped, UnpackStatus::Damaged},
      {"bytes past the size", longer, UnpackStatus::Damaged},
      {"size that does not match", sizeLie, UnpackStatus::Damaged},
      {"unknown version", wrongVersion, UnpackStatus::Damaged},
      {"size no body could give", hugeSize, UnpackStatus::Damaged},
      {"repeat record without its byte", good.substr(0, kPackedHeaderSize) + Bytes({0x80}), UnpackStatus::Damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused archive must empty the caller's string, not leave the earlier bytes in it.
    std::string original = "stale";
    EXPECT_EQ(Unpack(c.packed, original), c.expected);
    EXPECT_TRUE(original.empty());
  }
}

// Gives each test a temporary folder of its own and runs the real program on files in it, so exit
// codes are seen as a caller would see them.
class RunpackProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/kestr-runpack-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Returns the exit code, or -1 when the program did not start and -2 when it ended in another
  // way than by exiting; neither can be mistaken for one of the codes 0 to 4.
  int Run(std::vector<std::string> arguments) {
    platform::SpawnOptions options;
    options.program = KESTR_RUNPACK;
    options.arguments = std::move(arguments);
    platform::SpawnResult spawned = platform::spawnProcess(options);
    if (!spawned.started()) return -1;
    const platform::ProcessStatus status = spawned.child.wait(-1);
    return status.state == platform::ProcessState::Exited ? status.exitCode : -2;
  }
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(platform::replaceFileAtomically(dir + name, bytes).status, platform::ProfileStatus::ok);
  }
  std::string Read(const std::string& name) {
    std::string bytes;
    platform::readWholeFile(dir + name, bytes);
    return bytes;
  }
  // Ends with a slash, so file names are appended to it directly.
  std::string dir;
};

TEST_F(RunpackProgram, UnpacksOverTheTargetAndReportsEachFailure) {
  const std::string original = "01 FLAT FILE" + std::string(200, ' ') + "\r\n99 END\r\n";
  Write("GOOD.ARC", Pack(original));
  std::string damaged = Pack(original);
  // The last packed byte is the closing line feed of a literal record, so the records stay well
  // formed and the checksum has to find the change.
  damaged.back() ^= 0x20;
  Write("BAD.ARC", damaged);
  Write("TARGET.DAT", "older file");
  fs::create_directories(dir + "FOLDER");

  EXPECT_EQ(Run({"-E", dir + "GOOD.ARC", dir + "TARGET.DAT"}), 0);
  EXPECT_EQ(Read("TARGET.DAT"), original);

  // The old content is put back so that each failing case below can show that it left the target
  // alone.
  Write("TARGET.DAT", "older file");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int code;
  } cases[] = {
      {"no option", {dir + "GOOD.ARC", dir + "TARGET.DAT"}, 1},
      {"other option", {"-X", dir + "GOOD.ARC", dir + "TARGET.DAT"}, 1},
      {"missing archive", {"-E", dir + "NONE.ARC", dir + "TARGET.DAT"}, 2},
      {"damaged archive", {"-E", dir + "BAD.ARC", dir + "TARGET.DAT"}, 3},
      {"target is a folder", {"-E", dir + "GOOD.ARC", dir + "FOLDER"}, 4},
      {"target folder missing", {"-E", dir + "GOOD.ARC", dir + "NOWHERE/TARGET.DAT"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.arguments), c.code);
    EXPECT_EQ(Read("TARGET.DAT"), "older file");
  }
  // Nothing but the files written here is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  // A temporary file left behind by a failed replacement would show up here as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BAD.ARC", "FOLDER", "GOOD.ARC", "TARGET.DAT"}));
}

}  // namespace
}  // namespace outside::runpack
