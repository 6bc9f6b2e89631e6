// The program started with "/BACKUPLITEQUIET" over a demo installation,
// without a screen to answer anything: it writes the lite archive into the
// private folder, logs the run and ends by itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QCoreApplication>

#include "platform/testing/test_paths.h"
#include "shell/startup/single_instance.h"
#include "platform/zip/zip_stream.h"

namespace admin::utilities {
namespace {

namespace fs = std::filesystem;

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, output};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A demo installation with the program linked into its install folder, and
// a start of it as a shortcut or a scheduler would make one.
struct LiteBackupStart : ::testing::Test {
  std::string demo, server, install, data;

  void SetUp() override {
    char pattern[] = "/tmp/lite_backup_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    demo = pattern, server = demo + "/server/", install = demo + "/install/", data = server + "datazen/";
    const auto made = run(shellQuoted(kestr::testing::kDemoInstall) + " " + shellQuoted(demo) + " " +
                          shellQuoted(kestr::testing::kBinFolder));
    ASSERT_EQ(made.first, 0) << made.second;
    // Started from its install folder, as a shortcut does: the program file
    // linked there (a copy where a link cannot be made), not copied, for it
    // is large.
    const std::string program = std::string(kestr::testing::kBinFolder) + "KESTR32";
    std::error_code linked;
    fs::create_hard_link(program, install + "KESTR32", linked);
    if (linked) fs::copy_file(program, install + "KESTR32");
    // Its own temporary folder holds its running-copy socket, so a copy of
    // the program a user has open on this machine is not met.
    fs::create_directories(demo + "/tmp");
  }
  void TearDown() override { fs::remove_all(demo); }

  std::pair<int, std::string> start(const std::string& switches) const {
    return run("cd " + shellQuoted(install) + " && XDG_CONFIG_HOME=" + shellQuoted(demo + "/config") +
               " TMPDIR=" + shellQuoted(demo + "/tmp") + " QT_QPA_PLATFORM=offscreen timeout 120 ./KESTR32 " +
               switches);
  }
};

TEST_F(LiteBackupStart, WritesThePrivateArchiveLogsItAndAsksNobody) {
  // A claim archive and an acknowledgment archive: a lite backup leaves both out.
  writeAll(data + "archub92/ARC00001.DBF", "an archived claim");
  writeAll(server + "ansi997/ackub92/archive/A0001.997", "an archived acknowledgment");
  const auto started = start("/BACKUPLITEQUIET");
  // A box would wait for an answer until the timeout ends the program.
  ASSERT_EQ(started.first, 0) << started.second;

  const std::string archive = install + "private/KESTRPBK.ZIP";
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
  bool tables = false;
  for (const auto& e : reader.Entries()) {
    tables = tables || e.name == "datazen/BCCLAIM.DBF";
    EXPECT_EQ(e.name.find("archub92"), std::string::npos) << e.name;
    EXPECT_EQ(e.name.find("ansi997"), std::string::npos) << e.name;
  }
  EXPECT_TRUE(tables);
  const auto map = reader.Find("BACKMAP.TXT");
  ASSERT_TRUE(map.has_value());
  std::string text;
  ASSERT_TRUE(reader.StreamEntry(*map, [&](std::string_view piece) {
    text.append(piece);
    return true;
  }, &error)) << error.message;
  EXPECT_NE(text.find("COMPLETE=0"), std::string::npos) << text;
  reader.Close();
  for (const char* other : {"KESTRCBK.ZIP", "KESTRSBK.ZIP"}) EXPECT_FALSE(fs::exists(install + "private/" + other));

  const std::string log = readAll(install + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Starting unattended backup operation [lite]."), std::string::npos) << log;
  EXPECT_NE(log.find("Unattended backup operation completed successfully."), std::string::npos) << log;
  EXPECT_NE(log.find("Ending unattended backup operation."), std::string::npos) << log;
}

// The same user has the program open: the scheduled backup is not made, and
// the log and the exit status say so, where the interactive start would
// quietly bring the open copy to the front.
TEST_F(LiteBackupStart, MeetingARunningCopyIsLoggedAndEndsNonZero) {
  setenv("TMPDIR", (demo + "/tmp").c_str(), 1);
  int argc = 1;
  char name[] = "lite-backup-test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  shell::SingleInstance running;
  ASSERT_TRUE(running.Listen(QStringLiteral("Kestr32 Claims Processing System")));
  const auto started = start("/BACKUPLITEQUIET");
  EXPECT_EQ(started.first, 2) << started.second;
  EXPECT_FALSE(fs::exists(install + "private/KESTRPBK.ZIP"));
  const std::string log = readAll(install + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Unattended backup operation not performed"), std::string::npos) << log;
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace admin::utilities
