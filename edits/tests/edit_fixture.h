// Test fixture of the edit engine: a data folder with the edit rule table,
// the institutional claim tables and the types of bill built from the
// structure dictionary, the process's settings and folders pointing into
// it, and helpers that add rules and claim rows.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/activity_log.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/document_handles.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_session.h"
#include "edits/ncci_state.h"
#include "edits/reference_tables.h"

namespace edits::testing {

// One row for AddRule, with defaults that let a test name just the parts it cares about. The level
// member goes to the FF_LEVEL column and ruleLevel to LEVEL, so the two must not be mixed up.
struct Rule {
  std::string file, field;
  char level = 'F';
  int seq = 0;
  std::string name;
  std::string edit;
  std::string select;
  std::string message;
  bool fatal = false;
  bool stopHere = false;
  bool onceOnly = false;
  std::string cSelect;
  std::string status = "P";
  std::string ruleLevel = "9";
};

class EditEngineDatabase : public core::testing::MainDatabase {
 protected:
  // The base creates the database first, as the tables are added to it. Folders, settings, engine
  // state and NCCI loader state belong to the process rather than the fixture, so they are set
  // here to keep one test's values from reaching the next.
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Edit Rules", "Institutional Claims", "Institutional Claim Lines", "Institutional Claim Payers",
                  "Institutional Claim Codes", "Institutional Claim Provider Names",
                  "Institutional Claim Provider IDs", "Institutional Claim COB Adjustments",
                  "Institutional Claim Line Adjudications", "Types of Bill", "Professional Claims",
                  "Professional Claim Lines"});
    core::core().folders = c->folders;
    core::core().settings = core::Settings();
    ResetEditEngine();
    ResetNcciLoaderState();
    ui.clear();
  }

  // The session ends and the tables close before MainDatabase::TearDown runs, so nothing of this
  // test still holds the database when the base takes it down.
  void TearDown() override {
    EndClaimEditSession();
    CloseEditReferenceTables(true);
    for (auto& t : open_) t->Close();
    open_.clear();
    WithdrawAllDocumentTables();
    ResetEditEngine();
    ResetNcciLoaderState();
    core::core().settings = core::Settings();
    core::core().folders = core::Folders();
    MainDatabase::TearDown();
  }

  // Writes through a table object of its own that is closed again at the end, so open tables of
  // the test are not moved. A failed append ends this helper only; the calling test runs on.
  void AddRule(const Rule& r, bool deleted = false) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    t.AppendStart();
    t.ReplaceString("FILE", r.file);
    t.ReplaceString("FIELD", r.field);
    t.ReplaceString("FF_LEVEL", std::string(1, r.level));
    t.ReplaceInteger("SEQ", r.seq);
    t.ReplaceString("NAME", r.name);
    t.ReplaceString("LEVEL", r.ruleLevel);
    t.ReplaceString("STATUS", r.status);
    t.ReplaceBoolean("FATAL", r.fatal);
    t.ReplaceBoolean("STOPHERE", r.stopHere);
    t.ReplaceBoolean("ONCEONLY", r.onceOnly);
    t.ReplaceMemo("SELECT", r.select);
    t.ReplaceMemo("C_SELECT", r.cSelect);
    t.ReplaceMemo("EDIT", r.edit);
    t.ReplaceMemo("MESSAGE", r.message);
    ASSERT_TRUE(t.AppendEnd());
    // A row must exist before it can be marked deleted, so the rule is first appended like any
    // other, then locked, marked and flushed.
    if (deleted) {
      t.RecordLock();
      t.Delete();
      t.Flush();
    }
    t.Close();
  }

  // A row of these values by the fields' types (numbers and "YYYYMMDD"
  // dates as text, logicals "T"/"F").
  void AddRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      // The table decides the conversion, not the caller: "9.25" becomes a number in an N field
      // but stays text in a C field.
      switch (t.FieldType(field)) {
        case 'N':
        case 'F':
          t.ReplaceFloat(field, dbaccess::NumberFromText(value));
          break;
        case 'D':
          t.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
          break;
        case 'L':
          // Anything other than exactly "T" stores false, including "t" and "Y".
          t.ReplaceBoolean(field, value == "T");
          break;
        case 'M':
          t.ReplaceMemo(field, value);
          break;
        default:
          t.ReplaceString(field, value);
      }
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // An open table positioned on a new row with these values (C, N, D as
  // text, L as "T"/"F").
  dbaccess::TCBTable& OpenWithRow(const char* alias, const core::testing::FieldValues& values) {
    AddRow(alias, values);
    auto t = std::make_unique<dbaccess::TCBTable>();
    t->DataBaseName = core::kMainDataBaseName;
    t->SetFileAlias(alias);
    t->Open();
    // The row just added is the last one in the table and no index is selected, so the bottom
    // record is the new row.
    t->GoBottom();
    open_.push_back(std::move(t));
    // The vector holds pointers, so this reference stays valid when later calls add tables; it
    // ends with TearDown.
    return *open_.back();
  }

  dbaccess::TCBTable& OpenTable(const char* alias) {
    auto t = std::make_unique<dbaccess::TCBTable>();
    t->DataBaseName = core::kMainDataBaseName;
    t->SetFileAlias(alias);
    t->Open();
    open_.push_back(std::move(t));
    return *open_.back();
  }

  // Binary mode keeps the line ends as written. If the log does not exist, the result is an empty
  // string.
  std::string ReadLog() {
    std::ifstream in(install + "BCCLMACT.LOG", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Tables in the order they were opened; a test may rely on that order, for example by taking
  // front().
  std::vector<std::unique_ptr<dbaccess::TCBTable>> open_;
};

}  // namespace edits::testing
