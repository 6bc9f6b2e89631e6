/*
 * Checks how a version text is parsed, which first update step a version gives, and what a whole
 * run makes of it. The first two tests call the parser and the lookup directly with tables of
 * cases. The last one runs the update on a restored template for each case and compares snapshots
 * of the live tables from before and after.
 */
#include <filesystem>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/version_table.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

// Blanks around the text and around the dots are accepted. A part may be 65535 but not 70000, and
// an empty part, a sign, a letter or a fifth part refuses the whole text.
TEST(DbshapeVersionText, ParsesFourPartsAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<platform::FileVersion> version;
  };
  const std::vector<Case> cases{
      {" 1.65.0.100 ", platform::FileVersion{1, 65, 0, 100}},
      {"\t4.2.0.0\r\n", platform::FileVersion{4, 2, 0, 0}},
      {"1 . 2 . 3 . 4", platform::FileVersion{1, 2, 3, 4}},
      {"65535.0.0.65535", platform::FileVersion{65535, 0, 0, 65535}},
      {"1.65.0", std::nullopt},
      {"1.65.0.70000", std::nullopt},
      {"1.6a.0.100", std::nullopt},
      {"1.65.0.100.5", std::nullopt},
      {"", std::nullopt},
      {"1..0.100", std::nullopt},
      {"-1.65.0.100", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionText(c.text), c.version) << c.text;
}

TEST(DbshapeVersionTable, GivesTheFirstUpdateNumberOfEveryListedVersion) {
  using K = FirstUpdate::Kind;
  struct Case {
    platform::FileVersion v;
    K kind;
    int first;
  };
  const std::vector<Case> cases{
      {{1, 65, 0, 100}, K::from, 91},  {{1, 65, 0, 200}, K::from, 91},  {{1, 83, 0, 300}, K::from, 139},
      {{1, 83, 0, 100}, K::from, 136}, {{2, 45, 0, 300}, K::from, 201}, {{2, 24, 0, 200}, K::from, 192},
      {{2, 60, 0, 100}, K::from, 202}, {{2, 7, 0, 0}, K::from, 202},    {{4, 2, 0, 0}, K::from, 203},
      {{3, 5, 0, 0}, K::nothingToDo, 0}, {{3, 2, 0, 0}, K::nothingToDo, 0},
      {{1, 66, 0, 200}, K::invalid, 0}, {{1, 65, 1, 100}, K::invalid, 0}, {{2, 10, 0, 100}, K::invalid, 0},
      {{2, 59, 0, 100}, K::invalid, 0}, {{1, 65, 0, 0}, K::invalid, 0},  {{3, 5, 0, 100}, K::invalid, 0},
      {{1, 0, 0, 0}, K::invalid, 0},    {{4, 3, 0, 0}, K::invalid, 0},
  };
  for (const Case& c : cases) {
    const FirstUpdate f = FirstUpdateNumber(c.v);
    EXPECT_EQ(f.kind, c.kind) << platform::formatVersion(c.v);
    EXPECT_EQ(f.number, c.first) << platform::formatVersion(c.v);
  }
  EXPECT_EQ(InvalidVersionText({1, 66, 0, 200}), "Invalid KESTR32.EXE version number [1.66.0.200].");
}

class DbshapeUpdateRun : public SyntheticInstallation {};

TEST_F(DbshapeUpdateRun, TheVersionDecidesWhetherAndWhereTheRunBegins) {
  const std::string program = server + "KESTR32";
  struct Case {
    const char* what;
    std::string file;  // the main program's version marker ("" no program file)
    std::string text;  // the record's version text
    int result;
    std::string failure;
    std::set<std::string> changed;  // live tables the run replaced
  };
  const std::vector<Case> cases{
      {"nothing to do", "", "3.5.0.0", 0, "", {}},
      {"invalid build", "", "1.66.0.200", -1, "Invalid KESTR32.EXE version number [1.66.0.200].", {}},
      {"malformed text", "", "1.2", -1, "Unable to determine (or invalid) KESTR32.EXE version number.", {}},
      {"no program file", "", "", -1, "Unable to determine (or invalid) KESTR32.EXE version number.", {}},
      {"program file without version", "ELF", "", -1,
       "Unable to determine (or invalid) KESTR32.EXE version number.", {}},
      {"program file version", "KESTR-FILE-VERSION=2.45.0.300", "", 0, "", {"BCCPYMNT.DBF"}},
      {"text over the file", "KESTR-FILE-VERSION=1.65.0.100", " 4.0.0.0 ", 0, "", {"BCCPYMNT.DBF"}},
  };
  // Only 0203 may run from 2.45.0.300 (first 0201) or 4.0.0.0 (first 0203).
  std::vector<StepDescription> table = steps();
  // The copy keeps the first entry's table and test, so a run that gets to 203 replaces the
  // payments table.
  table[5] = table[0];
  table[5].number = 203;
  for (const Case& c : cases) {
    restoreTemplate();
    if (!c.file.empty()) writeFile(program, "\x7f" + c.file + "\n");
    const Snapshot before = liveTables();
    int operations = 0;
    // Set only once the template and the marker file are in place, so the count begins with the
    // run.
    SetFileOperationHook([&](const char*, const std::string&) { ++operations; });
    std::string failure;
    EXPECT_EQ(runUpdate(table, c.text, &failure), c.result) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    // The hook refers to this pass's counter and must be gone before the counter is.
    SetFileOperationHook(nullptr);
    const Snapshot after = liveTables();
    std::set<std::string> changed;
    // Catches tables that vanished or differ; the second loop catches those that are new.
    for (const auto& [name, bytes] : before)
      if (after.count(name) == 0 || after.at(name) != bytes) changed.insert(name);
    for (const auto& [name, bytes] : after)
      if (before.count(name) == 0) changed.insert(name);
    // Memo and index are swapped with their table, so the .dbf alone stands for it.
    changed.erase("BCCPYMNT.DBT");
    changed.erase("BCCPYMNT.MDX");
    EXPECT_EQ(changed, c.changed) << c.what;
    if (c.changed.empty()) {
      // Equal bytes are not enough here: the run must end before it reports a single file
      // operation.
      EXPECT_EQ(operations, 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace dbshape::testing
