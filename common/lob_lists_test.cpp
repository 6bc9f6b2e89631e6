/*
 * Checks the LOB lists against control files written to a temporary data folder. Before each test
 * the fixture moves the settings to a private folder, stores the data folder there and empties the
 * caches; afterwards it undoes this. The resets matter because the caches outlive a test and would
 * carry its codes into the next one. Tests write files, load through the public functions and
 * compare codes or whole records.
 */
#include "common/lob_lists.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/usersettings/user_settings.h"

namespace {

using namespace common;

// A line in the file's columns: code 1-3, second code 4-6, name 23-42,
// description 44-80, line limit 82-85.
std::string lobLine(const std::string& code, const std::string& second, const std::string& name,
                    const std::string& description, const std::string& limit) {
  // Positions are the 1-based columns less one: the name at column 23 starts at 22, the limit at
  // column 82 at 81.
  std::string line(85, ' ');
  line.replace(0, code.size(), code);
  line.replace(3, second.size(), second);
  // Fills columns 7-22 exactly, so a second code or name read from the wrong columns shows up in
  // the comparison.
  line.replace(6, 16, "not read here...");
  line.replace(22, name.size(), name);
  line.replace(43, description.size(), description);
  line.replace(81, limit.size(), limit);
  // Ends the line right after the limit. An empty limit leaves 81 characters, so column 82 doesn't
  // exist and the default applies.
  line.resize(81 + limit.size());
  return line;
}

class CommonLobLists : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/common_lob_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    root_ = made;
    data_ = root_ + "/data/";
    std::filesystem::create_directories(data_);
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    if (old != nullptr) savedXdg_ = std::make_unique<std::string>(old);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    // The folder as the settings hold it: '\' separators, no trailing one.
    std::string windowsStyle = data_;
    windowsStyle.pop_back();
    for (char& c : windowsStyle)
      if (c == '/') c = '\\';
    // Comes after setenv, so that the setting goes to the test's own configuration and not the
    // user's.
    platform::UserSettings().writeString("General", "DataDirectory", windowsStyle);
    ResetLobInfoCaches();
  }
  void TearDown() override {
    ResetLobInfoCaches();
    if (savedXdg_) {
      setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root_);
  }

  // Each call replaces the file. Binary mode keeps the line ends exactly as given, so tests can
  // choose CR LF, LF or CR.
  void write(const std::string& name, const std::vector<std::string>& lines, const char* eol = "\r\n") {
    std::ofstream out(data_ + name, std::ios::binary);
    for (const auto& l : lines) out << l << eol;
  }

  static std::vector<std::string> codes(const TSystemLOBInfoList& list) {
    std::vector<std::string> out;
    for (const auto& i : list) out.push_back(i.Code);
    return out;
  }

  std::string root_;
  std::string data_;
  // Null when the variable was not set before the test; TearDown then removes it instead of
  // restoring a value.
  std::unique_ptr<std::string> savedXdg_;
};

TEST_F(CommonLobLists, ReadsTheColumnsOfEachLine) {
  struct Case {
    std::string line;
    TSystemLOBInfo expected;
  } cases[] = {
      {lobLine("MCA", "MA", "Medicare Part A", "Medicare institutional", "  45"),
       {"MCA", "MA", "MEDICARE PART A", "MEDICARE INSTITUTIONAL", 45}},
      {lobLine(" bc", "", "blue cross", "", "12"), {"BC", "", "BLUE CROSS", "", 12}},
      {lobLine("COM", "", "Commercial", "x", "ab"), {"COM", "", "COMMERCIAL", "X", 23}},
      {lobLine("COM", "", "Commercial", "x", "12 "), {"COM", "", "COMMERCIAL", "X", 23}},
      {lobLine("COM", "", "Commercial", "x", ""), {"COM", "", "COMMERCIAL", "X", 23}},
      {"HMO", {"HMO", "", "", "", 23}},
      {"HMOXY", {"HMO", "XY", "", "", 23}},
      {std::string("T\x01\x02", 3), {"T", "", "", "", 23}},  // control characters trim away
  };
  for (const auto& c : cases) {
    const auto info = ParseLobControlLine(c.line);
    ASSERT_TRUE(info.has_value()) << c.line;
    EXPECT_EQ(*info, c.expected) << c.line;
  }
  // Text further along doesn't make up for an empty code: "   MCA" has its letters in columns 4-6,
  // and the last line has only control characters in columns 1-3.
  for (const char* noCode : {"", "   ", "   MCA", "\x01\x02\x03 rest of a garbage line"})
    EXPECT_FALSE(ParseLobControlLine(noCode).has_value()) << noCode;
}

// The file name is in capitals while the loader asks for "bclob.ctl", so finding it regardless of
// case is covered too. If the byte-order mark weren't skipped, its three bytes would fill the code
// columns of the first line.
TEST_F(CommonLobLists, FileOrderFirstLineWinsAndShortOrGarbageLinesAreHarmless) {
  // Saved as UTF-8 with a byte-order mark, and ended with a DOS end mark.
  write("BCLOB.CTL", {"\xEF\xBB\xBF" + lobLine("mca", "", "First", "", "  40"), "", "   ", std::string("\x00\x01\x02", 3),
                      lobLine("BC", "", "Blue", "", "10"), lobLine("MCA", "", "Second", "", "99"), "ZZ", "\x1a"});
  TSystemLOBInfoList list;
  LoadInstitutionalLobInfoList(list);
  ASSERT_EQ(codes(list), (std::vector<std::string>{"MCA", "BC", "ZZ"}));
  EXPECT_EQ(list[0].Name, "FIRST");
  EXPECT_EQ(list[0].MaxClaimLines, 40);
  EXPECT_EQ(list[2].MaxClaimLines, 23);
  EXPECT_TRUE(IsActiveLob(" mca ", true));
  EXPECT_TRUE(IsDefinedLob("bc", true));
  EXPECT_FALSE(IsActiveLob("MCA", false));  // the professional file is missing
  EXPECT_FALSE(IsActiveLob("", true));
  EXPECT_FALSE(IsActiveLob("   ", true));
  // The whole code must match; the start of "MCA" is not enough.
  EXPECT_FALSE(IsActiveLob("MC", true));
  ClearInstitutionalLobInfoList(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(CommonLobLists, MedigapGoesInCodeOrder) {
  struct Case {
    std::vector<std::string> file;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {"GAP"}},
      {{"A1", "ZZ"}, {"A1", "GAP", "ZZ"}},
      {{"ZZ", "A1"}, {"GAP", "ZZ", "A1"}},  // before the first code that sorts after it
      {{"A1", "B2"}, {"A1", "B2", "GAP"}},
  };
  for (const auto& c : cases) {
    // Without this the codes of the previous case would still be served from the cache.
    ResetLobInfoCaches();
    // The first case has no lines and writes no file, so it runs with the file missing.
    std::filesystem::remove(data_ + "bslob.ctl");
    if (!c.file.empty()) write("bslob.ctl", c.file, "\n");
    std::vector<std::string> got;
    GetProfessionalLobCodes(got, true);
    EXPECT_EQ(got, c.expected);
    GetProfessionalLobCodes(got, false);
    // The call before asked for GAP; the plain count here shows that it was not left in the cache.
    EXPECT_EQ(got.size(), c.file.size());
  }
  TSystemLOBInfoList list;
  LoadProfessionalLobInfoList(list, true);
  // The cache still holds the last case, "A1" and "B2", so GAP is at the end.
  EXPECT_EQ(list.back(), MedigapLobInfo());
  EXPECT_EQ(MedigapLobInfo(), (TSystemLOBInfo{"GAP", "GAP", "MEDIGAP", "MEDIGAP", 23}));
  EXPECT_FALSE(IsActiveLob("GAP", false));  // a pseudo LOB, in no file
}

TEST_F(CommonLobLists, AllCodesAreMergedSortedAndUnique) {
  write("bclob.ctl", {"MCA", "BC", "COM"});
  // Ends its lines with a lone CR, and shares "COM" with the other file to give the merge a
  // duplicate.
  write("bslob.ctl", {"MCB", "BS", "COM"}, "\r");
  std::vector<std::string> all;
  GetAllLobCodes(all, false);
  EXPECT_EQ(all, (std::vector<std::string>{"BC", "BS", "COM", "MCA", "MCB"}));
  GetAllLobCodes(all, true);
  EXPECT_EQ(all, (std::vector<std::string>{"BC", "BS", "COM", "GAP", "MCA", "MCB"}));
}

TEST_F(CommonLobLists, ACacheIsKeptForTheRunButAMissingFileIsTriedAgain) {
  std::vector<std::string> got;
  // Finds no file and leaves the cache empty, which is why the file written next is picked up
  // without a reset.
  GetInstitutionalLobCodes(got);
  EXPECT_TRUE(got.empty());
  write("bclob.ctl", {"MCA"});
  GetInstitutionalLobCodes(got);
  EXPECT_EQ(got, std::vector<std::string>{"MCA"});
  write("bclob.ctl", {"BC"});
  GetInstitutionalLobCodes(got);
  EXPECT_EQ(got, std::vector<std::string>{"MCA"});  // changes show at the next start
  ResetLobInfoCaches();
  GetInstitutionalLobCodes(got);
  EXPECT_EQ(got, std::vector<std::string>{"BC"});
}

TEST_F(CommonLobLists, NoDataFolderOrAnUnreadableFileGivesAnEmptyList) {
  write("bclob.ctl", {"MCA"});
  platform::UserSettings().writeString("General", "DataDirectory", "");
  // Starts with an old entry to show that a failed load clears the caller's vector.
  std::vector<std::string> got{"stale"};
  GetInstitutionalLobCodes(got);
  EXPECT_TRUE(got.empty());

  // No reset is needed: the cache is still empty, so the next call reads the setting again. This
  // time the folder is stored with '/' and a trailing separator.
  platform::UserSettings().writeString("General", "DataDirectory", data_);
  std::filesystem::remove(data_ + "bclob.ctl");
  std::filesystem::create_directory(data_ + "bclob.ctl");  // a folder where the file should be
  got = {"stale"};
  GetInstitutionalLobCodes(got);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(ReadLobControlFile(data_ + "bclob.ctl").has_value());
  EXPECT_FALSE(ReadLobControlFile(data_ + "missing.ctl").has_value());
}

}  // namespace
