#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ansi_control_check.h"
#include "outside/x12responses/control_counter.h"
#include "platform/process/process.h"
#include "platform/testing/planted_files.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A UB-92 payer record (30) with the payer ID at position 26.
std::string PayerRecord(const std::string& payer) {
  std::string record = "3001PCN0000000000000001C" + std::string(1, ' ');
  record += payer + std::string(9 - payer.size(), ' ');
  return record + std::string(192 - record.size(), ' ');
}

class TranslatorStandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-xlate-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    fs::create_directories(folder / "out");
  }
  void TearDown() override { fs::remove_all(folder); }

  int Run(const std::string& program, std::vector<std::string> arguments = {}) {
    platform::SpawnOptions options;
    options.program = std::string(KESTR_PROGRAM_FOLDER) + "/" + program;
    options.arguments = std::move(arguments);
    options.workingFolder = folder.string();
    platform::SpawnResult spawned = platform::spawnProcess(options);
    if (!spawned.started()) return -1;
    const platform::ProcessStatus status = spawned.child.wait(30000);
    return status.state == platform::ProcessState::Exited ? status.exitCode : -2;
  }

  void WriteInput(const std::string& flat, bool goodControl) {
    { std::ofstream(folder / "TRANS.DAT", std::ios::binary) << flat; }
    const auto value = common::AnsiControlCheckValueOf((folder / "TRANS.DAT").string());
    ASSERT_TRUE(value);
    std::ofstream(folder / "ANSI.CTL", std::ios::binary) << common::AnsiControlFileBytes(*value + (goodControl ? 0 : 1));
  }

  fs::path folder;
};

TEST_F(TranslatorStandIns, TheTranslatorChecksItsControlFileAndWritesOneSetPerPayer) {
  const std::string flat = "01HEADER\r\n20PATIENT A\r\n" + PayerRecord("PAYA") + "\r\n40CLAIM A\r\n20PATIENT B\r\n" +
                           PayerRecord("PAYB") + "\r\n40CLAIM B\r\n" + PayerRecord("PAYA") + "\r\n99TRAILER\r\n";
  WriteInput(flat, false);
  EXPECT_EQ(Run("XLATE37U"), 2);
  EXPECT_FALSE(fs::exists(folder / "ANSI837.DAT"));
  fs::remove(folder / "ANSI.CTL");
  EXPECT_EQ(Run("XLATE37U"), 2);

  WriteInput(flat, true);
  ASSERT_EQ(Run("XLATE37U"), 0);
  const std::string x12 = ReadFile(folder / "ANSI837.DAT");
  EXPECT_EQ(x12.rfind("ISA*00*", 0), 0u);
  EXPECT_NE(x12.find("GS*HC*KESTR32*RECEIVER*"), std::string::npos);
  EXPECT_EQ(Count(x12, "ST*837*"), 2);
  EXPECT_EQ(Count(x12, "NM1*PR*2*PAYA"), 1);
  EXPECT_EQ(Count(x12, "NM1*PR*2*PAYB"), 1);
  EXPECT_EQ(Count(x12, "NTE*ADD*"), 9);  // every flat record carried through
  // The interchange trailer repeats the header's control number.
  const std::string isa13 = x12.substr(0, x12.find('~')).substr(x12.find("*00501*") + 7, 9);
  EXPECT_NE(x12.find("IEA*1*" + isa13 + "~"), std::string::npos);

  // A professional file's payers are in its DA0 records.
  const std::string da0 = "DA001PCN00000000000000PI  PAYC     " + std::string(150, ' ');
  WriteInput("AA0SUBMITTER\r\n" + da0 + "\r\nXA0\r\n", true);
  ASSERT_EQ(Run("XLATE37H"), 0);
  EXPECT_EQ(Count(ReadFile(folder / "ANSI837.DAT"), "NM1*PR*2*PAYC"), 1);
}

// A flat file is outside input: a tab or another control character planted
// in a record is blanked in the element as a separator is, never taken into
// the 837.
TEST_F(TranslatorStandIns, AControlCharacterInARecordIsBlanked) {
  WriteInput("01HEADER\r\n20PATIENT\tA*B\x0B" "C\r\n" + PayerRecord("PAYA") + "\r\n99TRAILER\r\n", true);
  ASSERT_EQ(Run("XLATE37U"), 0);
  const std::string x12 = ReadFile(folder / "ANSI837.DAT");
  EXPECT_EQ(Count(x12, "NTE*ADD*20PATIENT A B C~"), 1) << x12;
  EXPECT_EQ(x12.find('\t'), std::string::npos);
}

// ISA15 follows the flat file's test indicator; every file gets control
// numbers of its own.
TEST_F(TranslatorStandIns, TheInterchangeFollowsTheTestFlagAndIsNumberedFromTheCounter) {
  const auto element = [](const std::string& x12, const std::string& segment, std::size_t n) {
    const std::size_t at = x12.find(segment + "*");
    std::vector<std::string> parts;
    std::stringstream elements(x12.substr(at, x12.find('~', at) - at));
    for (std::string part; std::getline(elements, part, '*');) parts.push_back(part);
    return parts.at(n);
  };
  // UB-92 record 01: the indicator in columns 143-146; NSF AA0: 254-257.
  const auto header = [](const std::string& head, std::size_t at, const char* flag) {
    std::string record = head + std::string(at - head.size(), ' ') + flag;
    return record + std::string(20, ' ');
  };
  const struct {
    const char* program;
    std::string head;
    std::size_t at;
  } kinds[] = {{"XLATE37U", "01", 142}, {"XLATE37H", "AA0", 253}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.program);
    std::vector<std::string> isa13, gs06;
    for (const char* flag : {"TEST", "PROD"}) {
      WriteInput(header(k.head, k.at, flag) + "\r\n" + PayerRecord("PAYA") + "\r\n", true);
      ASSERT_EQ(Run(k.program), 0);
      const std::string x12 = ReadFile(folder / "ANSI837.DAT");
      EXPECT_EQ(element(x12, "ISA", 15), std::string(flag) == "TEST" ? "T" : "P");
      isa13.push_back(element(x12, "ISA", 13));
      gs06.push_back(element(x12, "GS", 6));
      EXPECT_EQ(element(x12, "IEA", 2), isa13.back());
      EXPECT_EQ(element(x12, "GE", 2), gs06.back());
    }
    EXPECT_NE(isa13[0], isa13[1]);
    EXPECT_NE(gs06[0], gs06[1]);
  }
}

TEST_F(TranslatorStandIns, TheSplitWritesOneFilePerPayerAndClearsOnlyItsType) {
  const std::string flat = "01HEADER\r\n" + PayerRecord("PAYA") + "\r\n" + PayerRecord("PAYB") + "\r\n";
  WriteInput(flat, true);
  ASSERT_EQ(Run("XLATE37U"), 0);
  { std::ofstream(folder / "out" / "OLD.837I") << "old"; }
  { std::ofstream(folder / "out" / "KEEP.837P") << "keep"; }

  const std::string input = (folder / "ANSI837.DAT").string(), out = (folder / "out").string();
  EXPECT_EQ(Run("DIVIDE37", {input, out, "/CLEARINST"}), 0);
  EXPECT_FALSE(fs::exists(folder / "out" / "OLD.837I"));
  EXPECT_TRUE(fs::exists(folder / "out" / "KEEP.837P"));
  for (const char* payer : {"PAYA", "PAYB"}) {
    SCOPED_TRACE(payer);
    const std::string part = ReadFile(folder / "out" / (std::string(payer) + ".837I"));
    EXPECT_EQ(part.rfind("ISA*", 0), 0u);
    EXPECT_EQ(Count(part, "ST*837*"), 1);
    EXPECT_EQ(Count(part, std::string("NM1*PR*2*") + payer), 1);
    EXPECT_NE(part.find("GE*1*1~"), std::string::npos);
  }
  // Without an option nothing earlier is cleared.
  { std::ofstream(folder / "out" / "OLD.837I") << "old"; }
  EXPECT_EQ(Run("DIVIDE37", {input, out}), 0);
  EXPECT_TRUE(fs::exists(folder / "out" / "OLD.837I"));

  EXPECT_EQ(Run("DIVIDE37", {input}), 1);
  EXPECT_EQ(Run("DIVIDE37", {(folder / "MISSING").string(), out}), 2);
  EXPECT_EQ(Run("DIVIDE37", {input, out, "/OTHER"}), 1);
}

// The folders the stand-ins write in are shared: what another user planted
// at the name of a file they write (a link out, a FIFO, a link to a FIFO or
// to /dev/zero) is replaced by the file, never written through or waited on.
TEST_F(TranslatorStandIns, APlantAtTheNameOfAWrittenFileIsReplacedNeverWrittenThrough) {
  using platform::testing::Plant;
  const platform::testing::Outside outside((folder / "outside").string());
  WriteInput("01HEADER\r\n" + PayerRecord("PAYA") + "\r\n", true);
  ASSERT_EQ(Run("XLATE37U"), 0);
  const std::string x12 = ReadFile(folder / "ANSI837.DAT");
  const std::string input = (folder / "IN837.DAT").string(), out = (folder / "out").string();
  { std::ofstream(input, std::ios::binary) << x12; }
  { std::ofstream(folder / "PMRPH.MAP", std::ios::binary) << "PRINT.TXT\nFIELD PCN 1 6\nFIELD CHARGES 8 5\n"; }
  { std::ofstream(folder / "PRINT.TXT", std::ios::binary) << "PCN001 10.00\r\n"; }
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    fs::path written;
  } writers[] = {
      {"XLATE37U", {}, folder / "ANSI837.DAT"},
      {"DIVIDE37", {input, out}, folder / "out" / "PAYA.837I"},
      {"PMXLATER", {"PMRPH.MAP"}, folder / "PMRPH.OUT"},
      {"PMXLATER", {"PMRPH.MAP"}, folder / "PMRPH.STA"},
  };
  for (const auto& writer : writers) {
    for (const Plant plant : platform::testing::kAllPlants) {
      SCOPED_TRACE(writer.written.filename().string() + " " + std::string(platform::testing::PlantName(plant)));
      platform::testing::PlantAt(writer.written.string(), plant, outside);
      const auto ended = platform::testing::RunWithDeadline([&] { return Run(writer.program, writer.arguments); });
      ASSERT_TRUE(ended.has_value()) << "the write did not end";
      EXPECT_EQ(*ended, 0);
      EXPECT_TRUE(outside.Unchanged());
      const auto bytes = platform::testing::PlainFileBytes(writer.written.string());
      ASSERT_TRUE(bytes.has_value()) << "the plant still stands";
      EXPECT_FALSE(bytes->empty());
      fs::remove(writer.written);
    }
  }
}

// What another user of the folder may put at an input's name: a FIFO or a
// link to one or to /dev/zero is refused with the program's exit code for
// an input it cannot read, never waited on nor read without end; a link
// out is refused too, but where the input is the site's own (the import
// folder's map and print files) it is followed, as the import follows it.
TEST_F(TranslatorStandIns, APlantAtAnInputsNameIsRefusedAndEndsInTime) {
  using platform::testing::Plant;
  const platform::testing::Outside outside((folder / "outside").string());
  const auto keepInputs = [&] {
    WriteInput("01HEADER\r\n" + PayerRecord("PAYA") + "\r\n", true);
    ASSERT_EQ(Run("XLATE37U"), 0);
    fs::copy_file(folder / "ANSI837.DAT", folder / "IN837.DAT", fs::copy_options::overwrite_existing);
    { std::ofstream(folder / "PMRPH.MAP", std::ios::binary) << "PRINT.TXT\nFIELD PCN 1 6\nFIELD CHARGES 8 5\n"; }
    { std::ofstream(folder / "PRINT.TXT", std::ios::binary) << "PCN001 10.00\r\n"; }
    { std::ofstream(folder / "XLATE276.REQ", std::ios::binary) << "not read"; }
  };
  const std::string input = (folder / "IN837.DAT").string(), out = (folder / "out").string();
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* read;
    int refused, linkOut;  // exit codes
  } readers[] = {
      {"XLATE37U", {}, "TRANS.DAT", 1, 1},
      {"XLATE37H", {}, "ANSI.CTL", 2, 2},
      {"DIVIDE37", {input, out}, "IN837.DAT", 2, 2},
      {"PMXLATER", {"PMRPH.MAP"}, "PMRPH.MAP", 2, 2},
      {"PMXLATER", {"PMRPH.MAP"}, "PRINT.TXT", 3, 0},
      {"XLATE276", {}, "XLATE276.REQ", 2, 2},
  };
  for (const auto& reader : readers) {
    for (const Plant plant : platform::testing::kAllPlants) {
      SCOPED_TRACE(std::string(reader.program) + " " + reader.read + " " +
                   std::string(platform::testing::PlantName(plant)));
      keepInputs();
      platform::testing::PlantAt((folder / reader.read).string(), plant, outside);
      const auto ended = platform::testing::RunWithDeadline([&] { return Run(reader.program, reader.arguments); },
                                                            std::chrono::seconds(10));
      EXPECT_TRUE(ended.has_value()) << "the program did not end";
      if (ended) EXPECT_EQ(*ended, plant == Plant::linkOut ? reader.linkOut : reader.refused);
      EXPECT_TRUE(outside.Unchanged());
      fs::remove(folder / reader.read);
    }
  }
}

// The translators' control-number counter lies in the shared program
// folder: it counts on in a file of its own, and what another user put at
// its name (a link out, a FIFO, a link to one or to /dev/zero, a hard link
// to a file elsewhere) gives no number, never written through or waited on.
TEST_F(TranslatorStandIns, TheControlCounterCountsOnlyInAFileOfItsOwn) {
  using platform::testing::Plant;
  const std::string counter = (folder / "XLATE37.CNT").string();
  EXPECT_EQ(outside::x12::NextControlNumber(counter), 1);
  EXPECT_EQ(outside::x12::NextControlNumber(counter), 2);
  EXPECT_EQ(ReadFile(counter), "000000002");
  fs::remove(counter);

  const platform::testing::Outside outside((folder / "outside").string());
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(counter, plant, outside);
    const auto number = platform::testing::RunWithDeadline(
        [&] { return static_cast<int>(outside::x12::NextControlNumber(counter)); });
    ASSERT_TRUE(number.has_value()) << "the counter did not end";
    EXPECT_EQ(*number, 0);
    EXPECT_TRUE(outside.Unchanged());
    fs::remove(counter);
  }
  ASSERT_EQ(::link(outside.file().c_str(), counter.c_str()), 0);
  EXPECT_EQ(outside::x12::NextControlNumber(counter), 0);
  EXPECT_TRUE(outside.Unchanged());
}

}  // namespace
