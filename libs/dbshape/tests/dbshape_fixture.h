// A scratch installation for the structure update tests: server, install
// and data folders with two claim-archive folders, the per-user settings
// pointing at them, tables created by the structure dictionary from the
// project's structure file (old structures live, new ones in a clone
// folder), and the synthetic step table that runs over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine4.h"
#include "libs/dbshape/update_step.h"

namespace dbshape::testing {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// The DEFINEFILE block of a table in the project's structure file.
std::string struBlock(const std::string& table);
// The block with fields added behind the last one.
std::string withFields(const std::string& block, const std::vector<std::string>& fieldLines);
// The block with a field's width changed.
std::string withWidth(const std::string& block, const std::string& field, int width);

// Every file below a folder (relative path -> bytes).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshotOf(const std::string& folder);
// The path of an entry that a directory iterator over `folder` gave, relative
// to it.
std::string relativeTo(const std::string& folder, const std::filesystem::path& entry);

// Every row of a table as text (deleted rows marked), memos included, and
// its field list.
std::vector<std::string> rowsOf(const std::string& dbf);
std::string fieldsOf(const std::string& dbf);
std::vector<std::string> tableRows(DATA4 d);
// fieldsOf and every row of rowsOf, a line each, from one open of the table.
std::string tableText(const std::string& dbf);
std::string tableFields(DATA4 d);

// A folder that `build` fills once per program under `key`; later cases
// copy it instead of building it again. Empty, with the failure, when the
// build fails (it is tried again by the next case).
using FolderBuild = std::function<bool(const std::string& folder, std::string& error)>;
std::string BuiltOnce(const std::string& key, const FolderBuild& build, std::string& error);

// The version whose first update number is 0150.
inline constexpr const char* kFrom150 = "1.89.0.200";

class Installation : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the tables of the blocks in a folder through the dictionary.
  void createTables(const std::string& folder, const std::vector<std::string>& blocks);
  // Appends rows with values made from the row number (every third row
  // deleted), through the engine.
  void fillRows(const std::string& dbf, int rows);

  // Runs the update over the steps with a version text; the result and the
  // failure text.
  static int runUpdate(const std::vector<StepDescription>& steps, const std::string& version,
                       std::string* failure = nullptr);

  std::string root, server, install, data, config;
};

// The synthetic installation: old tables in the data folder and in
// archub92/A/ and arch1500/B/ (B's claim table already new), their new
// structures in the clone folder updt0050, and one step of each kind.
class SyntheticInstallation : public Installation {
 protected:
  void SetUp() override;
  // Also clears the hooks a test set.
  void TearDown() override;
  static std::vector<StepDescription> steps();
  // The live tables (data and archive folders).
  Snapshot liveTables() const;
  // The whole installation kept aside and put back, for cases that each
  // start from the same tables.
  void saveTemplate();
  void restoreTemplate();
  // Builds it in this case's folders.
  void build();
  std::string archiveA() const { return data + "archub92/A/"; }
  std::string archiveB() const { return data + "arch1500/B/"; }
};

}  // namespace dbshape::testing
