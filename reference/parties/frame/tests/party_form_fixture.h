// Test fixture of the party forms: the main database with the edit rule
// table, the payers and their matching strings built from the structure
// dictionary, the process's folders and settings pointing into it, right 17
// granted, and helpers that add rules and rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"

namespace reference::parties::testing {

struct Rule {
  std::string file = "PAYER", field;
  char level = 'F';
  int seq = 1;
  std::string name, edit, message;
  bool fatal = false;
};

class PartyFormDatabase : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Edit Rules", "Payers", "Payer Matching Strings"});
    core::core().folders = c->folders;
    core::core().settings = core::Settings();
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "TESTER";
    edits::ResetEditEngine();
    ui.clear();
  }
  void TearDown() override {
    edits::ResetEditEngine();
    core::core().SessionRights.fill(false);
    core::core().settings = core::Settings();
    core::core().folders = core::Folders();
    MainDatabase::TearDown();
  }

  void AddRule(const Rule& r) {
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
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceBoolean("FATAL", r.fatal);
    t.ReplaceMemo("EDIT", r.edit);
    t.ReplaceMemo("MESSAGE", r.message);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  void AddPayer(const std::string& id, const std::string& lob, const std::string& usage,
                const std::string& name = "A PAYER") {
    AddRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYUSAGE", usage}, {"PAYFULDESC", name}});
  }

  // Rows in a tag (the tags leave deleted rows out), through a handle of its own.
  int ValidRows(const char* alias, const char* tag) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag(tag);
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.ValidRecord()) ++n;
    t.Close();
    return n;
  }

  std::string FieldOfRow(const char* alias, std::int32_t recNo, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.Go(recNo);
    std::string v = t.FieldAsString(field);
    t.Close();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
};

}  // namespace reference::parties::testing
