// Test fixture of whole prepare runs: the demo data set in a data folder of
// its own, a program folder of the build's real prepare libraries,
// translators and split program, and a run under a fixed clock whose fatal
// end only marks the fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "core/create_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/testing/test_paths.h"
#include "prepare/run/prepare_run.h"
#include "prepare/run/process_table.h"
#include "prepare/run/tests/program_session_request.h"
#include "prepare/run/tests/recording_prepare_messages.h"
#include "shell/startup/demo_data.h"

namespace prepare::run::testing {

class FullPrepareRunFixture : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    MainDatabase::SetUp();
    ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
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
    common::TPrepareClaimsRequest r = ProgramSessionRequest(family, *c, output, format);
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

  std::string program;
  RecordingPrepareMessages messages;
  RecordingProgress progress;
  bool halted = false;
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2025, 1, 4) + 0.5};
};

}  // namespace prepare::run::testing
