// Whole runs over the demo data set with the real prepare libraries, the
// translator and the split program of the build's program folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/clock.h"
#include "platform/profile/profile.h"
#include "platform/testing/test_paths.h"
#include "platform/zip/zip_archive.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/prepare_run.h"
#include "prepare/run/tests/prepare_run_fixture.h"
#include "prepare/run/tests/program_session_request.h"
#include "shell/startup/create_tables.h"
#include "shell/startup/demo_data.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FullPrepareRun : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    ASSERT_TRUE(shell::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo/";
    for (const auto& file : fs::directory_iterator(demo + "data"))
      fs::copy_file(file.path(), data + file.path().filename().string(), fs::copy_options::overwrite_existing);
    const shell::DemoDataResult loaded = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "tables");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    // A program folder of the build's programs.
    program = root + "/program/";
    fs::create_directories(program);
    for (const char* name : {"RWTBCPRE.so", "RWTBSPRE.so", "XLATE37U", "XLATE37H", "DIVIDE37"})
      fs::create_symlink(std::string(kestr::testing::kBinFolder) + name, program + name);
    { std::ofstream(program + "KESTR32") << "program"; }
    { std::ofstream(install + "KESTR32") << "program KESTR-FILE-VERSION=4.1.0.7 end"; }  // the libraries read it
    c->environment.programPath = program + "KESTR32";
    c->folders.ProgramDir = program;
    c->settings.Allow837PayerSplitFeature = true;
    c->settings.EnableUB92Divide37ByLobPayerFeature = true;
    c->settings.Enable1500Divide37ByLobPayerFeature = true;
    messages.progress = &progress;
  }

  common::TPrepareClaimsRequest Request(const PrepareFamily& family, const char* output, char format) {
    common::TPrepareClaimsRequest r = testing::ProgramSessionRequest(family, *c, output, format);
    r.UserID.Set("DEMO");
    r.TestRun = 1;
    return r;
  }

  bool Run(const PrepareFamily& family, common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info) {
    PrepareRunServices services{messages, progress, program, [this] { halted = true; }, {}};
    return PerformClaimPrepare(*c, family, services, request, info);
  }

  // LOCATION, C_SERIAL and C_TRACENO of every claim of the table, by number.
  std::map<long, std::vector<std::string>> Claims(const char* table) {
    std::map<long, std::vector<std::string>> claims;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      claims[t.FieldAsInteger("CLAIM")] = {common::Trim(t.FieldAsString("LOCATION")),
                                           common::Trim(t.FieldAsString("C_SERIAL")),
                                           common::Trim(t.FieldAsString("C_TRACENO"))};
    t.Close();
    return claims;
  }

  std::string Trace(long claim, char letter) { return "20250104" + std::string(10 - std::to_string(claim).size(), '0') + std::to_string(claim) + letter; }

  std::string program;
  testing::RecordingPrepareMessages messages;
  testing::RecordingProgress progress;
  bool halted = false;
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2025, 1, 4) + 0.5};
};

std::string AllLogs(const testing::RecordingPrepareMessages& m) {
  std::string all;
  for (const auto& l : m.logs) all += l + "\n";
  return all;
}

TEST_F(FullPrepareRun, AnInstitutionalNsfRunMarksTheCleanClaimsAndArchivesTheFile) {
  common::TPrepareClaimsRequest request = Request(InstitutionalPrepare(), "BCTRANS.DAT", 'E');
  TLocalPrepareClaimsInfo info;
  const auto before = Claims("BCCLAIM");
  ASSERT_TRUE(Run(InstitutionalPrepare(), request, info)) << AllLogs(messages);
  EXPECT_FALSE(halted);
  EXPECT_GT(request.PreparedCount, 0) << AllLogs(messages);
  const auto after = Claims("BCCLAIM");
  int transmitted = 0;
  for (const auto& [claim, fields] : after) {
    // The demo's own transmitted and paid claims stay as they were.
    if (fields[0] != "TR" || before.at(claim)[0] != "CL") {
      EXPECT_EQ(fields, before.at(claim)) << claim;
      continue;
    }
    ++transmitted;
    EXPECT_FALSE(fields[1].empty());
    EXPECT_EQ(fields[2], Trace(claim, 'U'));
  }
  EXPECT_EQ(transmitted, request.PreparedCount);
  const std::string archive = data + "XBCLOG/BC250104.001";
  std::string entry;
  ASSERT_TRUE(platform::ReadZipMember(archive, "BCTRANS.DAT", "", entry).ok());
  EXPECT_EQ(entry, ReadFile(server + "BCTRANS.DAT"));
  EXPECT_TRUE(fs::exists(data + "XBCLOG/DETAIL/BC250104.D01"));
  EXPECT_TRUE(fs::exists(install + "private/BCPREPPR.DBF"));
  EXPECT_EQ(platform::readProfileString(server + "KESTR32.INI", "Claim", "LastUB92PrepareDate", ""),
            std::to_string(static_cast<int>(platform::delphi::EncodeDate(2025, 1, 4))));
  EXPECT_FALSE(fs::exists(data + "BCPREPPR.CFG"));
}

TEST_F(FullPrepareRun, AProfessionalAnsiRunIsTranslatedAndSplitByPayer) {
  common::TPrepareClaimsRequest request = Request(ProfessionalPrepare(), "BSTRANS.DAT", 'A');
  TLocalPrepareClaimsInfo info;
  info.SplitByPayer = true;
  const auto before = Claims("BSCLAIM");
  ASSERT_TRUE(Run(ProfessionalPrepare(), request, info)) << AllLogs(messages);
  EXPECT_GT(request.PreparedCount, 0) << AllLogs(messages);
  const std::string x12 = ReadFile(server + "BSTRANS.DAT");
  EXPECT_EQ(x12.rfind("ISA*", 0), 0u) << x12.substr(0, 200);
  EXPECT_TRUE(fs::exists(server + "SAVENSFH.DAT"));
  int parts = 0;
  for (const auto& file : fs::directory_iterator(server + "mailbox/outgoing"))
    parts += file.path().extension() == ".837P" ? 1 : 0;
  EXPECT_GT(parts, 0);
  int transmitted = 0;
  for (const auto& [claim, fields] : Claims("BSCLAIM"))
    if (fields[0] == "TR" && before.at(claim)[0] == "CL") {
      ++transmitted;
      EXPECT_EQ(fields[2], Trace(claim, 'H'));
    }
  EXPECT_EQ(transmitted, request.PreparedCount);
  std::string entry;
  ASSERT_TRUE(platform::ReadZipMember(data + "XBSLOG/BS250104.001", "BSTRANS.DAT", "", entry).ok());
  EXPECT_EQ(entry, x12);
}

// Killed at every row change and file step of a whole run, the run leaves
// either nothing, or its marker with what the recovery needs: the serial and
// file sequence the run started from, once a claim is marked or the log row
// is written the log file name, and while claims are marked but the run is
// not logged, the process table.
TEST_F(FullPrepareRun, KilledAtAnyStepTheMarkerCarriesWhatTheRecoveryNeeds) {
  const auto before = Claims("BCCLAIM");
  core::FreeSharedTables();
  const std::string snapshot = root + "/snapshot/";
  fs::create_directories(snapshot);
  fs::copy(server, snapshot + "server", fs::copy_options::recursive);
  fs::copy(install, snapshot + "install", fs::copy_options::recursive);
  const auto restore = [&] {
    core::FreeSharedTables();
    fs::remove_all(server);
    fs::remove_all(install);
    fs::copy(snapshot + "server", server, fs::copy_options::recursive);
    fs::copy(snapshot + "install", install, fs::copy_options::recursive);
  };
  // The child's run; killAt 0 counts the steps of a whole run instead.
  const auto runChild = [&](long killAt) {
    const pid_t child = fork();
    if (child == 0) {
      core::recordsets::testing::KillAfter(killAt);
      common::TPrepareClaimsRequest request = Request(InstitutionalPrepare(), "BCTRANS.DAT", 'E');
      TLocalPrepareClaimsInfo info;
      const bool ok = Run(InstitutionalPrepare(), request, info);
      std::ofstream(root + "/steps") << core::recordsets::testing::CountedChanges();
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  ASSERT_EQ(runChild(0), 0);
  const long steps = std::stol(ReadFile(root + "/steps"));
  ASSERT_GT(steps, 10);
  const auto after = Claims("BCCLAIM");

  for (long n = 1; n <= steps; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n));
    restore();
    const int status = runChild(n);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto now = Claims("BCCLAIM");
    int marked = 0;
    for (const auto& [claim, fields] : now) {
      ASSERT_TRUE(fields == before.at(claim) || fields == after.at(claim)) << claim;
      marked += fields != before.at(claim) ? 1 : 0;
    }
    dbaccess::TCBTable log;
    log.DataBaseName = core::kMainDataBaseName;
    log.SetFileAlias("XBCLOG");
    log.Open();
    const int logRows = log.RecCount();
    log.Close();
    const std::string marker = data + "BCPREPPR.CFG";
    if (!fs::exists(marker)) {
      // Not started, or finished: all or nothing.
      EXPECT_TRUE((marked == 0 && logRows == 0) || (marked > 0 && logRows == 1));
      continue;
    }
    const auto key = [&](const char* k) { return platform::readProfileString(marker, kRecoverySection, k, ""); };
    EXPECT_EQ(key("PrepareType"), "UB92");
    EXPECT_EQ(key("SerialNo"), "1");
    EXPECT_EQ(key("FileSeq"), "1");
    if (marked > 0 || logRows > 0) {
      EXPECT_EQ(key("TransmitLogFileName"), "BC250104.001");
    }
    // Marked but not logged: the process table tells which rows were sent.
    if (marked > 0 && logRows == 0) {
      EXPECT_TRUE(fs::exists(data + "BCPREPPR.DBF"));
    }
  }
}

}  // namespace
}  // namespace prepare::run
