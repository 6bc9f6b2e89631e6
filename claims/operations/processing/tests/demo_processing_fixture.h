// The demo installation's tables, LOB lists and rule base on a test data
// folder, the kind's claim header open in its shared slot and the edit
// engine open: what a processing run over the demo meets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/lob_lists.h"
#include "core/create_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/testing/test_paths.h"
#include "shell/startup/demo_data.h"

namespace claims::operations::processing::testing {

// The demo installation's tables with their rows on the data folder, and the
// files it brings there: the LOB lists, the attachment triggers and the NCCI
// pairs.
inline void LoadDemoTables(const std::string& data) {
  const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
  for (const auto& file : std::filesystem::directory_iterator(demo + "/data"))
    std::filesystem::copy_file(file.path(), data + file.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  common::ResetLobInfoCaches();
  ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
  const shell::DemoDataResult loaded = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "/tables");
  ASSERT_TRUE(loaded.ok) << loaded.message;
}

class DemoInstallation : public core::testing::MainDatabase {
 protected:
  explicit DemoInstallation(std::uint8_t headerSlot) : slot_(headerSlot) {}

  void SetUp() override {
    MainDatabase::SetUp();
    LoadDemoTables(data);
    if (HasFatalFailure()) return;
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
    const std::string rules = std::string(kestr::testing::kBinFolder) + "kestr_demo_rules " + data + " " +
                              kestr::testing::kInstallStru + " " + demo + "/edit_rules.txt > /dev/null";
    ASSERT_EQ(std::system(rules.c_str()), 0);
    core::core().folders = c->folders;
    ASSERT_TRUE(core::OpenSharedTable(slot_));
    core::core().CodeBaseSession = core::SharedTable(slot_)->EngineHandle();
    edits::ResetEditEngine();
    edits::OpenEditEngine("");
  }
  void TearDown() override {
    edits::CloseEditEngine();
    core::core().CodeBaseSession = 0;
    core::core().folders = {};
    MainDatabase::TearDown();
  }

 private:
  std::uint8_t slot_;
};

}  // namespace claims::operations::processing::testing
