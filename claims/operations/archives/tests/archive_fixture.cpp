/*
 * Builds empty claim tables once per suite in a temporary template folder and copies them into
 * each test's data folder, which saves generating them from the structure dictionary every time.
 * Tests write through the engine's session, while the row counters read through a second session
 * opened and closed with each test. Set-up and tear-down mirror each other, so a new resource
 * needs its release at the matching place.
 */
#include "claims/operations/archives/tests/archive_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "core/recordsets/record_set_helpers.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::archives::testing {

namespace {

namespace fs = std::filesystem;

// A function-level static lets the suite set-up, each test's copying and the final removal share
// one path.
std::string& TemplateDir() {
  static std::string dir;
  return dir;
}

}  // namespace

// mkdtemp writes the final name into its argument, hence a local array and not a literal. The
// slash is added because paths here are formed by plain concatenation.
void ArchiveTest::SetUpTestSuite() {
  char pattern[] = "/tmp/claim_archives_template_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  TemplateDir() = std::string(pattern) + "/";
  dbaccess::TCBEngine e("cbeArchiveTemplate");
  dbaccess::TCBDataBase d("cdbArchiveTemplate");
  d.SetCBEngine(&e);
  d.SetDataPath(TemplateDir());
  d.StruFile = kestr::testing::kInstallStru;
  dbaccess::TCBDataDictionary dict("cbdArchiveTemplate");
  dict.SetDataBaseName("cdbArchiveTemplate");
  std::string failure;
  // Structure errors arrive through this handler, so the text is kept and checked after the
  // update.
  dict.OnFileException = [&](const std::exception& ex) { failure = ex.what(); };
  dict.LoadDictionary();
  for (bool institutional : {true, false})
    for (const char* table : ArchiveTableNames(institutional))
      for (const auto& f : dict.FileList()) {
        if (f.Name == table) {
          ASSERT_TRUE(dict.SelectDescription(f.Description)) << f.Name;
        }
      }
  dict.UpdateStructures();
  ASSERT_EQ(failure, "");
  d.SetCBEngine(nullptr);
}

void ArchiveTest::TearDownTestSuite() { fs::remove_all(TemplateDir()); }

void ArchiveTest::SetUp() {
  Installation::SetUp();
  useFolders();
  // Text files in the template are left behind; the other files become the test's current tables.
  for (const auto& entry : fs::directory_iterator(TemplateDir()))
    if (entry.path().extension() != ".txt") fs::copy_file(entry.path(), data + entry.path().filename().string());
  engine.SetLockAttempts(1);
  db.SetCBEngine(&engine);
  db.SetDataPath(data);
  db.StruFile = kestr::testing::kInstallStru;
  engine.Start();
  reader = code4initP();
  uiScope = std::make_unique<platform::ScopedInteraction>(ui);
}

// Undoes the set-up in reverse: both users of the tables are closed before the engine stops, and
// the folders go last.
void ArchiveTest::TearDown() {
  uiScope.reset();
  code4initUndo(reader);
  db.CloseAll();
  if (engine.Started()) engine.Stop();
  db.SetCBEngine(nullptr);
  Installation::TearDown();
}

// Adds the same key to each table of the kind. The first table in the list is the header, the only
// one given location and status; comparing addresses works because the loop binds by reference.
// Passing null to i4open opens the index named after the table, so the append updates its tags
// too.
void ArchiveTest::addClaim(bool institutional, long number, const char* location, std::string dir) {
  if (dir.empty()) dir = data;
  const auto& tables = institutional ? core::recordsets::kClaimTablesUB92 : core::recordsets::kClaimTables1500;
  for (const auto& info : tables) {
    const char* table = info.TableName;
    DATA4 d = d4open(code(), (dir + table + ".DBF").c_str());
    ASSERT_NE(d, 0u) << table;
    ASSERT_NE(i4open(d, nullptr), 0u) << table;
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    f4assignLong(d4field(d, info.KeyField), number);
    if (&info == &tables.front()) {
      f4assign(d4field(d, "LOCATION"), location);
      f4assign(d4field(d, "STATUS"), "OK");
    }
    ASSERT_EQ(d4append(d), 0) << table;
    d4close(d);
  }
}

// Returns -1 when the table cannot be opened, which keeps that apart from 0 for a table without
// matching rows.
long ArchiveTest::rowsOf(const std::string& dir, const char* table, const char* keyField, long number) {
  DATA4 d = d4open(reader, (dir + table + ".DBF").c_str());
  if (!d) return -1;
  long n = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (!d4deleted(d) && f4long(d4field(d, keyField)) == number) ++n;
  d4close(d);
  code4errorCode(reader, 0);
  return n;
}

// Selecting no tag walks the file in record order, so an index filter cannot hide deleted rows
// from the count.
long ArchiveTest::deletedRows(const std::string& dir, const char* table) {
  DATA4 d = d4open(reader, (dir + table + ".DBF").c_str());
  if (!d) return -1;
  long n = 0;
  d4tagSelect(d, 0);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (d4deleted(d)) ++n;
  d4close(d);
  code4errorCode(reader, 0);
  return n;
}

// A folder that cannot be read gives an empty list instead of an exception.
std::vector<std::string> ArchiveTest::filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Removing a file that does not exist is no error, so tables without a memo file need no special
// case.
void ArchiveTest::removeCurrentTable(const char* name) {
  for (const char* ext : {".DBF", ".MDX", ".DBT"}) fs::remove(data + name + ext);
}

}  // namespace claims::operations::archives::testing
