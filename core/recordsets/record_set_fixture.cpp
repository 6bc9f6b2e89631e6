/*
 * Gives a test empty tables and two engine sessions, then fills and reads the tables for it.
 * useTables takes the tables from a template folder that buildTemplate makes at the first request
 * for a list, and copies them into the test's data folder. Rows are added and read back through
 * the reader session, while openCallerTable opens and locks in the session handed to the routines
 * through ctx. SetUp comes first, since it makes both sessions.
 */
#include "core/recordsets/record_set_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/testing/killed_edit.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/test_paths.h"

namespace core::recordsets::testing_support {

std::map<std::string, std::string> RecordSetTest::templates_;

// The map is emptied with its folders, so a later suite in the same process builds new templates
// rather than copying from deleted ones.
void RecordSetTest::TearDownTestSuite() {
  for (const auto& [names, dir] : templates_) std::filesystem::remove_all(dir);
  templates_.clear();
}

namespace {

std::string buildTemplate(const std::vector<std::string>& names) {
  char pattern[] = "/tmp/kestr-recordsets-template-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    ADD_FAILURE() << "mkdtemp";
    return "";
  }
  const std::string dir = std::string(pattern) + "/";
  // A process-wide setting, so ResetDefaults below puts it back once the tables are built.
  dbaccess::TCBEnv::Instance().ProgramFolder = dir;
  dbaccess::TCBEngine engine("cbeRecordSets");
  dbaccess::TCBDataBase db("cdbRecordSets");
  engine.SetLockAttempts(1);
  db.SetCBEngine(&engine);
  db.SetDataPath(dir);
  db.StruFile = kestr::testing::kInstallStru;
  {
    dbaccess::TCBDataDictionary dict("cbdRecordSets");
    dict.SetDataBaseName("cdbRecordSets");
    std::string failure;
    dict.OnFileException = [&](const std::exception& e) { failure += e.what(); };
    dict.LoadDictionary();
    for (const std::string& name : names) {
      const auto& files = dict.FileList();
      const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.Name == name; });
      if (it == files.end() || !dict.SelectDescription(it->Description)) ADD_FAILURE() << name << " not in Stru.txt";
    }
    dict.UpdateStructures();
    EXPECT_EQ(failure, "");
  }
  db.SetCBEngine(nullptr);
  dbaccess::TCBEnv::Instance().ResetDefaults();
  return dir;
}

}  // namespace

void RecordSetTest::useTables(const std::vector<std::string>& names) {
  // The key keeps the order of the names: A and B give "A,B,", so B and A get a template of their
  // own.
  std::string listKey;
  for (const auto& n : names) listKey += n + ",";
  auto it = templates_.find(listKey);
  if (it == templates_.end()) it = templates_.emplace(listKey, buildTemplate(names)).first;
  // Overwriting means that a second call puts the listed tables back to empty.
  for (const auto& entry : std::filesystem::directory_iterator(it->second))
    std::filesystem::copy_file(entry.path(), data + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

void RecordSetTest::useTables(std::span<const TDatabaseFileIndexInfo> tables) {
  std::vector<std::string> names;
  for (const auto& t : tables) names.emplace_back(t.TableName);
  useTables(names);
}

void RecordSetTest::SetUp() {
  Installation::SetUp();
  useFolders();
  code = code4initP();
  reader = code4initP();
  // With enforcement on, changing a row without holding its lock is an error, so a routine that
  // forgets a lock shows up. One attempt makes a contested lock fail at once instead of waiting.
  code4lockEnforce(code, 1);
  code4lockAttempts(code, 1);
  code4lockAttempts(reader, 1);
  ctx = RecordSetContext{code, data, "TESTER", c.get()};
  // The failure counter belongs to the process, so a setting left by an earlier test is switched
  // off.
  recordsets::testing::FailAfter(-1);
}

void RecordSetTest::TearDown() {
  recordsets::testing::FailAfter(-1);
  code4initUndo(code);
  code4initUndo(reader);
  Installation::TearDown();
}

namespace {

// Appends one row to an open table (see addRow).
void appendRow(DATA4 d, const char* table, long number, int seed, const std::map<std::string, std::string>& values) {
  // Field 1 holds the document number; the others take the value given by name or one worked out
  // from seed and field position.
  ASSERT_EQ(d4appendBlank(d), 0) << table;
  ASSERT_EQ(f4assignLong(d4fieldJ(d, 1), number), 0);
  for (int j = 2; j <= d4numFields(d); ++j) {
    const FIELD4 f = d4fieldJ(d, j);
    const auto given = values.find(f4name(f));
    if (given != values.end()) {
      ASSERT_EQ(f4type(f) == 'M' ? f4memoAssign(f, given->second.c_str()) : f4assign(f, given->second.c_str()), 0)
          << table << "." << f4name(f);
      continue;
    }
    const std::string tag = std::string(table).substr(2) + std::to_string(seed) + "-" + std::to_string(j);
    switch (f4type(f)) {
      case 'N':
      case 'F':
        // One digit: seed 77 and field 3 give 542 % 10, which is 2.
        f4assignDouble(f, (seed * 7 + j) % 10);
        break;
      case 'D':
        // The day runs from 10 to 27, so it has two digits and exists in January: seed 77 and
        // field 3 give 20240118.
        f4assign(f, ("202401" + std::to_string(10 + (seed + j) % 18)).c_str());
        break;
      case 'L':
        f4assign(f, (seed + j) % 2 ? "T" : "F");
        break;
      case 'M': {
        std::string memo;
        while (memo.size() < 700) memo += "memo " + tag + " ";
        f4memoAssign(f, memo.c_str());
        break;
      }
      default:
        f4assign(f, tag.c_str());
    }
  }
  ASSERT_GE(d4writeLow(d, d4recNoLow(d), 0, 0), 0);
}

}  // namespace

void RecordSetTest::addRow(const char* table, long number, int seed, const std::map<std::string, std::string>& values) {
  const DATA4 d = d4open(reader, (data + table).c_str());
  ASSERT_NE(d, 0u) << table;
  appendRow(d, table, number, seed, values);
  d4close(d);
}

// Each table opened once for all its rows.
void RecordSetTest::addSet(std::span<const TDatabaseFileIndexInfo> tables, long number, int seed, int rowsPerChild) {
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const char* table = tables[i].TableName;
    const DATA4 d = d4open(reader, (data + table).c_str());
    ASSERT_NE(d, 0u) << table;
    const int rows = i == 0 ? 1 : rowsPerChild;
    // Child seeds differ by table and row: seed 1, table 3 and row 1 give 131. An ASSERT in
    // appendRow leaves just that function, so the loop asks for a fatal failure itself and the
    // table is still closed.
    for (int r = 0; r < rows && !::testing::Test::HasFatalFailure(); ++r)
      appendRow(d, table, number, i == 0 ? seed : seed * 100 + static_cast<int>(i) * 10 + r, {});
    d4close(d);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

Rows RecordSetTest::rows(const char* table, const char* tag, long number) const {
  Rows out = LiveRowsAt(reader, data, table, tag, number);
  code4errorCode(reader, 0);
  return out;
}

std::map<std::string, Rows> RecordSetTest::set(std::span<const TDatabaseFileIndexInfo> tables, long number) const {
  // The row texts leave out the document number, so the set at n can be compared with the one at
  // -n.
  std::map<std::string, Rows> out;
  for (const auto& t : tables) out[t.TableName] = rows(t.TableName, t.TagName, number);
  return out;
}

std::string RecordSetTest::field(const char* table, const char* tag, long number, const char* name) const {
  std::string value;
  const DATA4 d = d4open(reader, (data + table).c_str());
  if (d == 0) return value;
  d4tagSelect(d, d4tag(d, tag));
  if (SeekFirstLiveRow(d, RecordSetKey(number))) {
    const FIELD4 f = d4field(d, name);
    if (f != 0) value = f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f));
  }
  d4close(d);
  code4errorCode(reader, 0);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
  return value;
}

// The handle stays open with the row locked, and the test closes it when the session should let
// go.
long RecordSetTest::openCallerTable(const char* table, const char* tag, long number) {
  caller = d4open(code, (data + table).c_str());
  EXPECT_NE(caller, 0u);
  d4tagSelect(caller, d4tag(caller, tag));
  EXPECT_TRUE(SeekFirstLiveRow(caller, RecordSetKey(number)));
  const long rec = d4recNoLow(caller);
  EXPECT_EQ(d4lockInternal(caller, rec, 0, 1), 0);
  return rec;
}

std::string RecordSetTest::activityLog(bool institutional) const {
  return core::test_support::readFile(install + (institutional ? "BCCLMACT.LOG" : "BSCLMACT.LOG"));
}

std::vector<std::string> RecordSetTest::journals() const {
  std::vector<std::string> out;
  // Names ending in .tmp count too, so a check for no journals also catches a temporary left
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(data))
    if (entry.path().extension() == ".JNL" || entry.path().extension() == ".tmp")
      out.push_back(entry.path().filename().string());
  return out;
}

}  // namespace core::recordsets::testing_support
