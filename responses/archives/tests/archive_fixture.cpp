/*
 * Gives the archive tests a disposable installation and the means to read back what happened in
 * it. SetUp builds on the base fixture's database, adds folders and program links, then wraps
 * services.run so that runs records the split arguments before the real call goes ahead. Archive
 * makes a new object per call from the current settings and services, so a test changes a hook or
 * setting first and calls Archive afterwards. FilesIn, Log and Runs then read the results.
 */
#include "responses/archives/tests/archive_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/activity_log.h"
#include "platform/process/command_line.h"
#include "platform/testing/test_paths.h"

namespace responses::testing {

namespace fs = std::filesystem;

std::string TestDataFile(const std::string& name) {
  return std::string(kestr::testing::kSourceDir) + "/responses/testdata/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string WithGroupDate(const std::string& fixture, const std::string& yyyymmdd) {
  std::string text = ReadText(TestDataFile(fixture));
  // The segment must begin a line of the fixture, and yyyymmdd must have eight characters. From
  // "GS", four steps past a '*' land on GS04, whose eight characters are overwritten.
  const std::size_t gs = text.find("\nGS*");
  std::size_t at = gs + 1;
  for (int i = 0; i < 4; ++i) at = text.find('*', at) + 1;
  text.replace(at, 8, yyyymmdd);
  return text;
}

void ArchiveTest::SetUp() {
  MainDatabase::SetUp();
  CreateTables({"Usage Statistics"});
  fs::create_directories(c->folders.PrivateDir);
  for (const char* program : {"ACKRPT97", "ADVRPT24", "STARPT77", "ELGRPT71", "RPTVIEWR"})
    fs::create_symlink(std::string(kestr::testing::kBinFolder) + program, install + program);
  for (const char* folder : {"ansi997/ackub92", "ansi997/ack1500", "ansi277/statub92", "ansi277/stat1500"})
    fs::create_directories(server + folder + "/archive/detail");
  services = archiveServices();
  // Copied before the member is replaced; a wrapper that called services.run would call itself
  // without end.
  const auto real = services.run;
  services.run = [this, real](const core::Core& core, const std::string& line, std::uint32_t wait,
                              std::uint32_t& code) {
    runs.push_back(platform::splitCommandLine(line));
    return real(core, line, wait, code);
  };
}

void ArchiveTest::TearDown() {
  core::settings().EnableAdvancedStatistics = false;
  MainDatabase::TearDown();
}

ResponseArchive ArchiveTest::Archive(ResponseKind kind, bool institutional) {
  return ResponseArchive(*c, ui, services, kind, institutional);
}

void ArchiveTest::Stage(ResponseKind kind, const std::string& name, const std::string& text, bool institutional) {
  WriteText(Archive(kind, institutional).StagingFolder() + name, text);
}

std::vector<std::string> ArchiveTest::FilesIn(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ArchiveTest::Log(bool institutional) const {
  // The messages, with the lines the log wraps joined again.
  std::istringstream in(
      ReadText(install + (institutional ? core::kInstitutionalActivityLog : core::kProfessionalActivityLog)));
  std::string line, messages;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Text after the first ": " that begins with two blanks continues the message before it:
    // "Unable to" and then "  load" become "Unable to load".
    const std::size_t at = line.find(": ");
    const std::string text = at == std::string::npos ? line : line.substr(at + 2);
    if (text.rfind("  ", 0) == 0)
      messages += " " + text.substr(2);
    else
      messages += (messages.empty() ? "" : "\n") + text;
  }
  return messages;
}

int ArchiveTest::Runs(const std::string& option) const {
  // The program itself is argument 0, so a run without an option has three entries and an option
  // is the fourth.
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [&](const std::vector<std::string>& a) {
    return option.empty() ? a.size() == 3 : a.size() == 4 && a[3] == option;
  }));
}

}  // namespace responses::testing
