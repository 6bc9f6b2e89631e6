/*
 * Runs integer parsing and TRwtIniFile against real files in a throwaway folder, from typed reads
 * and length limits to writes, erasures and refusals. A test puts exact bytes on disk with
 * writeFile, opens an ini object on the path and compares what its reads return. The object keeps
 * what it has read, so a test that changes the file behind its back calls UpdateFile before
 * reading again, while the object's own writes need no such call.
 */
#include "common/rwt_ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Owns a uniquely named folder and deletes it with its contents when the test ends, also when an
// ASSERT leaves the test early.
class TempFolder {
 public:
  TempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/common_tests_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the whole file and closes it on return, so the next reader sees all of the text. Binary
// mode keeps the CR LF pairs as given.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommonIntegerText, ReadsIntegerTextLikeTheSettingsFileClass) {
  // An empty expected value means the text is refused. Blanks may lead but not trail, and hex may
  // wrap where decimal may not: $FFFFFFFF gives -1, but 2147483648 is one past the int range and
  // gives nothing.
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"0", 0},           {"1", 1},          {"-3", -3},          {"+7", 7},
      {"  42", 42},       {"42 ", {}},       {"", {}},            {"abc", {}},
      {"1.5", {}},        {"$FF", 255},      {"0x10", 16},        {"0XfF", 255},
      {"$FFFFFFFF", -1},  {"2147483647", 2147483647},             {"2147483648", {}},
      {"-2147483648", -2147483647 - 1},      {"99999999999", {}}, {"-", {}},
      {"$", {}},          {"0x", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::TryStrToInt(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CommonRwtIniFile, TypedReadsGiveTheDefaultForMissingOrUnreadableValues) {
  TempFolder dir;
  const auto path = dir.file("KESTR32.INI");
  // The malformed lines matter as much as the good ones: orphan belongs to no section, and [broken
  // lacks its closing bracket yet still opens a section named broken.
  writeFile(path,
            "garbage line without equals\r\n"
            "orphan=before any section\r\n"
            "[General]\r\n"
            "One=1\r\nZero=0\r\nSeven=7\r\nMinus=-1\r\nWord=abc\r\nEmpty=\r\n"
            "Quoted=\"  padded  \"\r\n"
            "[broken\r\n"
            "Key=in broken section\r\n");
  common::TRwtIniFile ini(path);

  // Word and Missing are read with both defaults, so a result that follows the default can only
  // come from it.
  struct BoolCase {
    const char* key;
    bool defaultValue;
    bool expected;
  } bools[] = {
      {"One", false, true},  {"Zero", true, false}, {"Seven", false, true}, {"Minus", false, true},
      {"Word", true, true},  {"Word", false, false}, {"Empty", true, true}, {"Missing", true, true},
      {"Missing", false, false},
  };
  for (const auto& c : bools) {
    EXPECT_EQ(ini.ReadBool("General", c.key, c.defaultValue), c.expected) << c.key;
  }
  EXPECT_EQ(ini.ReadInteger("general", "SEVEN", 0), 7);
  EXPECT_EQ(ini.ReadInteger("General", "Word", 12), 12);
  EXPECT_EQ(ini.ReadString("General", "Quoted", ""), "  padded  ");
  // An empty value is still a present key, so the text read gives it back instead of the default,
  // whereas ReadBool above falls back because it is no integer.
  EXPECT_EQ(ini.ReadString("General", "Empty", "dflt"), "");
  EXPECT_EQ(ini.ReadString("General", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("broken", "Key", ""), "in broken section");
  EXPECT_FALSE(ini.ValueExists("General", "orphan"));
}

TEST(CommonRwtIniFile, OrdinaryReadCutsAt2047AndLongReadAt32767) {
  TempFolder dir;
  const auto path = dir.file("rules.ini");
  const std::string longValue(40000, 'R');
  // 5,000 characters lie between the two limits, so the long read must return this value whole,
  // while 40,000 exceeds both.
  const std::string mediumValue(5000, 'M');
  writeFile(path, "[Claim]\r\nLong=" + longValue + "\r\nMedium=" + mediumValue + "\r\n");
  common::TRwtIniFile ini(path);

  EXPECT_EQ(ini.ReadString("Claim", "Long", "").size(), 2047u);
  EXPECT_EQ(ini.ReadLongString("Claim", "Long", "").size(), 32767u);
  EXPECT_EQ(ini.ReadLongString("Claim", "Medium", ""), mediumValue);
  std::string out = "stale";
  ini.ReadLongString("Claim", "Missing", "fallback", out);
  EXPECT_EQ(out, "fallback");
}

TEST(CommonRwtIniFile, KeyWithTrailingBlankIsFoundByItsOwnSpelling) {
  TempFolder dir;
  const auto path = dir.file("KESTR32.INI");
  writeFile(path, "[General]\r\nSkipRunReportManagerSilentEmptyMailboxAnsi271 =0\r\n");
  common::TRwtIniFile ini(path);
  EXPECT_FALSE(ini.ReadBool("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271 ", true));
  EXPECT_TRUE(ini.ValueExists("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271 "));

  // Without its blank it is another key, which the name with the blank does not find.
  writeFile(path, "[General]\r\nSkipRunReportManagerSilentEmptyMailboxAnsi271=0\r\n[general]\r\nX =1\r\n");
  // writeFile changed the disk only; the object still holds the text it read first.
  ini.UpdateFile();
  // The stored 0 would read as false, so true can only be the default.
  EXPECT_TRUE(ini.ReadBool("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271 ", true));
  EXPECT_FALSE(ini.ValueExists("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271 "));
  EXPECT_EQ(ini.ReadString("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271 ", "dflt  "), "dflt");
  EXPECT_FALSE(ini.ReadBool("General", "SkipRunReportManagerSilentEmptyMailboxAnsi271", true));
  EXPECT_FALSE(ini.ValueExists("General", "X "));  // only the first section of a name is read
}

TEST(CommonRwtIniFile, WritesKeepOtherLinesAndAreSeenByTheNextRead) {
  TempFolder dir;
  const auto path = dir.file("KESTR32.INI");
  writeFile(path, "; comment\r\n[General]\r\nA=1\r\nB=2\r\n[Claim]\r\nC=3\r\n");
  common::TRwtIniFile ini(path);
  // Loads the file before the writes, so that the later reads would show the old 1 if a write left
  // the loaded text in place.
  EXPECT_EQ(ini.ReadInteger("General", "A", 0), 1);

  ASSERT_TRUE(ini.WriteInteger("General", "A", 5));
  ASSERT_TRUE(ini.WriteBool("Claim", "Flag", true));
  ASSERT_TRUE(ini.WriteString("New", "Text", "hello"));
  EXPECT_EQ(ini.ReadInteger("General", "A", 0), 5);
  EXPECT_TRUE(ini.ReadBool("Claim", "Flag", false));
  // A changed key stays in its place, a new key goes to the end of its section and a new section
  // to the end of the file.
  EXPECT_EQ(readFile(path),
            "; comment\r\n[General]\r\nA=5\r\nB=2\r\n[Claim]\r\nC=3\r\nFlag=1\r\n[New]\r\nText=hello\r\n");

  std::vector<std::string> keys, sections, lines;
  ini.ReadSection("general", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "B"}));
  ini.ReadSections(sections);
  EXPECT_EQ(sections, (std::vector<std::string>{"General", "Claim", "New"}));
  ini.ReadSectionValues("Claim", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"C=3", "Flag=1"}));

  ASSERT_TRUE(ini.DeleteKey("General", "B"));
  EXPECT_FALSE(ini.ValueExists("General", "B"));
  ASSERT_TRUE(ini.EraseSection("Claim"));
  EXPECT_FALSE(ini.SectionExists("Claim"));
  EXPECT_TRUE(ini.SectionExists("General"));
}

TEST(CommonRwtIniFile, SeesChangesMadeByOthersAfterUpdateFile) {
  TempFolder dir;
  const auto path = dir.file("KESTR32.INI");
  writeFile(path, "[General]\r\nA=1\r\n");
  common::TRwtIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("General", "A", 0), 1);
  writeFile(path, "[General]\r\nA=2\r\n");
  ini.UpdateFile();
  EXPECT_EQ(ini.ReadInteger("General", "A", 0), 2);
}

TEST(CommonRwtIniFile, MissingFileReadsDefaultsAndRefusedWritesReportFailure) {
  TempFolder dir;
  common::TRwtIniFile missing(dir.file("none.ini"));
  EXPECT_EQ(missing.ReadString("General", "X", "d"), "d");
  EXPECT_FALSE(missing.SectionExists("General"));
  EXPECT_FALSE(missing.Unreadable());

  // A write does not create missing folders, so it has to fail.
  common::TRwtIniFile inMissingFolder(dir.file("no/such/folder/KESTR32.INI"));
  EXPECT_FALSE(inMissingFolder.WriteString("General", "X", "1"));
  EXPECT_FALSE(inMissingFolder.LastError().ok());

  common::TRwtIniFile ini(dir.file("ok.ini"));
  // A line break inside a value would split it over two lines of the file, so the write is
  // refused.
  EXPECT_FALSE(ini.WriteString("General", "X", "line\r\nbreak"));
  EXPECT_EQ(ini.LastError().status, platform::ProfileStatus::invalidArgument);
}

}  // namespace
