/*
 * Gives the import tests a working environment: a database with the claim tables of both kinds, a
 * counter row, the two import folders and an INI file. SetUp builds these in order and also points
 * the program-wide Core at them; TearDown detaches it again. Tests put their input in place with
 * the write helpers, start an import through run() or environment(), and read the outcome back
 * from the tables, the INI file and the activity log.
 */
#include "claims/operations/import/tests/import_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "claims/operations/import/import_folder.h"
#include "claims/operations/import/import_run.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/scheduled/scheduled_runs.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/testing/folder_build_cache.h"

namespace claims::operations::import::testing {

// One claim as the intermediate file holds it, fields parted by bars. The patient control number
// stands between two of them, so a search for "|P5|" cannot hit a longer number such as P51.
std::string ClaimLine(const std::string& pcn, const std::string& charges, const std::string& lob) {
  return "CLM|" + lob + "|00301|PROV1|131|" + pcn + "|DOE|JANE|Q|20260105|20260107|" + charges + "\r\n";
}

void ImportTest::SetUp() {
  MainDatabase::SetUp();
  // The claim tables of both kinds and the counters, built once per program.
  engine.Start();  // as a build leaves it
  kestr::testing::BuildFolderOnce(data, db.StruFile + "\nclaim tables and counters", [&] {
    dbaccess::TCBDataDictionary dict("cbdImportTests");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    std::vector<std::string> names{"UTILMAST"};
    // Collects the tables of both kinds, since a test may switch between institutional and the
    // other kind within the same database.
    for (const auto tables : {core::recordsets::kClaimTablesUB92, core::recordsets::kClaimTables1500})
      for (const auto& table : tables) names.emplace_back(table.TableName);
    for (const auto& file : dict.FileList()) {
      if (std::find(names.begin(), names.end(), file.Name) != names.end()) {
        EXPECT_TRUE(dict.SelectDescription(file.Description));
      }
    }
    dict.UpdateStructures();
    // An ASSERT cannot be used in a function that returns a value, so the build uses EXPECT and
    // reports through HasFailure; the check after the call then stops the set-up.
    return !HasFailure();
  });
  ASSERT_FALSE(HasFailure());
  {
    dbaccess::TCBTable counters;
    counters.DataBaseName = core::kMainDataBaseName;
    counters.SetFileAlias("UTILMAST");
    counters.Open();
    counters.AppendStart();
    // Counter 3 starts at 100 and counter 7 at 500, the others at 0. The distinct starts keep
    // claim numbers predictable: the first institutional claim is 101.
    for (int i = 1; i <= 15; ++i) counters.ReplaceInteger("ID_" + std::to_string(i), i == 3 ? 100 : i == 7 ? 500 : 0);
    ASSERT_TRUE(counters.AppendEnd());
    counters.Close();
  }
  c->CodeBaseSession = engine.Handle();
  ASSERT_NE(c->CodeBaseSession, 0u);
  programDir = kestr::testing::kBinFolder;
  c->environment.programPath = programDir + "KESTR32";
  c->folders.ProgramDir = programDir;
  std::filesystem::create_directories(server + "IMPUB92");
  std::filesystem::create_directories(server + "IMP1500");
  core::test_support::writeFile(server + "KESTR32.INI", "[Claim]\r\n");
  // Code that reaches for the program-wide Core instead of the test's own must see the same
  // folders and database session.
  core::Core& program = core::core();
  program.folders = c->folders;
  program.CodeBaseSession = c->CodeBaseSession;
  // Built last, from a Core whose folders and session are already set.
  request = core::BuildScheduledImportRequest(*c, true);
}

void ImportTest::TearDown() {
  core::recordsets::testing::FailAfter(-1);
  // This object outlives the test, so the session handle and folders are taken out before the
  // database goes down.
  core::Core& program = core::core();
  program.CodeBaseSession = 0;
  program.folders = {};
  MainDatabase::TearDown();
}

// The path ends in a separator; callers append a bare file name to it.
std::string ImportTest::folder(bool institutional) const { return ImportFolder(*c, kind(institutional)); }

void ImportTest::writeImportFile(const std::string& name, const std::string& text, bool institutional) {
  core::test_support::writeFile(folder(institutional) + name, text);
}

// Writes a matching pair: the map names the print file on its first line, then gives start column
// and width of each field, and extra comes last. Changing a column here means changing the text
// line below as well.
void ImportTest::writeMapAndPrint(const std::string& map, const std::string& print,
                                  const std::vector<std::string>& pcns, const std::string& extra,
                                  bool institutional) {
  writeImportFile(map,
                  print + "\r\nFIELD PCN 1 10\r\nFIELD CHARGES 11 10\r\nFIELD LOB 21 3\r\nFIELD PAYER 24 5\r\n"
                          "FIELD BILLPROV 29 5\r\nFIELD TOB 34 3\r\nFIELD LAST 37 8\r\nFIELD FROM 45 8\r\n"
                          "FIELD THRU 53 8\r\n" +
                      extra,
                  institutional);
  std::string text = "* PRACTICE CLAIM PRINT\r\n";
  for (const std::string& pcn : pcns) {
    std::string line = pcn;
    // Pads or cuts the number to exactly 10 characters, so that the rest starts at column 11: the
    // charges fill 11 to 20, MCA 21 to 23, the payer 24 to 28, up to the last date at 53 to 60.
    line.resize(10, ' ');
    line += "  125.00  MCA00301PROV1131DOE     2026010520260107";
    text += line + "\r\n";
  }
  writeImportFile(print, text, institutional);
}

bool ImportTest::exists(const std::string& name, bool institutional) const {
  return std::filesystem::exists(folder(institutional) + name);
}

ImportEnvironment ImportTest::environment(bool institutional, bool interactive) {
  ImportEnvironment env(*c, kind(institutional), ui, interactive, host);
  // Copied at this point, so a later change of translatorStall does not reach an environment
  // already made.
  env.translatorStallSeconds = translatorStall;
  return env;
}

bool ImportTest::run(const std::string& file, bool institutional, bool interactive) {
  const ImportEnvironment env = environment(institutional, interactive);
  return ImportClaimFile(env, file, request);
}

// Reads through an engine session of its own, leaving the record position of the tested session
// alone. Deleted rows are skipped and the numbers sorted. A table that cannot be opened gives an
// empty list, just like one without claims.
std::vector<long> ImportTest::claims(bool institutional) const {
  std::vector<long> numbers;
  const CODE4 code = code4initP();
  const std::string table = data + kind(institutional).HeaderTable;
  const DATA4 d = d4open(code, table.c_str());
  if (d != 0) {
    for (int r = d4top(d); r == 0; r = d4skip(d, 1))
      if (!d4deleted(d)) numbers.push_back(f4long(d4field(d, "CLAIM")));
    d4close(d);
  }
  code4initUndo(code);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Each row becomes "claim|imported|error text" in table order; unlike claims(), deleted rows are
// not filtered out. Without a process table the list is empty.
std::vector<std::string> ImportTest::processRows(bool institutional) const {
  std::vector<std::string> rows;
  if (!processTableExists(institutional)) return rows;
  const CODE4 code = code4initP();
  const std::string table = data + kind(institutional).ProcessTable;
  const DATA4 d = d4open(code, table.c_str());
  if (d != 0) {
    for (int r = d4top(d); r == 0; r = d4skip(d, 1)) {
      std::string err = f4str(d4field(d, "ERRTEXT"));
      while (!err.empty() && err.back() == ' ') err.pop_back();
      rows.push_back(std::to_string(f4long(d4field(d, "C_CLAIM"))) + "|" + f4str(d4field(d, "IMPORTED")) + "|" +
                     err);
    }
    d4close(d);
  }
  code4initUndo(code);
  return rows;
}

bool ImportTest::processTableExists(bool institutional) const {
  return platform::resolveCaseInsensitive(data, std::string(kind(institutional).ProcessTable) + ".DBF").has_value();
}

// Joins start date, first and last claim with bars. Keys that are not there read as empty, so with
// no run recorded the result is "||".
std::string ImportTest::recordedRun(bool institutional) const {
  const std::string ini = server + "KESTR32.INI";
  const ClaimImportKind& k = kind(institutional);
  return platform::readProfileString(ini, "Claim", k.StartDateKey, "") + "|" +
         platform::readProfileString(ini, "Claim", k.FirstClaimKey, "") + "|" +
         platform::readProfileString(ini, "Claim", k.LastClaimKey, "");
}

std::string ImportTest::activityLog(bool institutional) const {
  // The log wraps long messages: each message is put back on one line.
  const std::string text = core::test_support::readFile(install + kind(institutional).ActivityLog);
  std::string joined;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    // Cuts off what stands before the first ": ". If the remainder begins with two blanks it
    // continues the message above and is joined by one blank: "x: is" and "x:   hung" become "is
    // hung". Otherwise a new line begins, so the result starts with a line break.
    const std::size_t colon = line.find(": ");
    const std::string piece = colon == std::string::npos ? line : line.substr(colon + 2);
    if (piece.rfind("  ", 0) == 0) {
      joined += " " + piece.substr(2);
    } else {
      joined += "\n" + piece;
    }
  }
  return joined;
}

}  // namespace claims::operations::import::testing
