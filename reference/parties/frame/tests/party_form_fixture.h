// Test fixture of the party forms: the edit engine's database (its rule
// table among the tables) with the payers and their matching strings added,
// right 17 granted, the line-of-business lists, and helpers that add payers
// and read rows back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/core_state.h"
#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/edit_fixture.h"

namespace reference::parties::testing {

using edits::testing::Rule;

class PartyFormDatabase : public edits::testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    CreateTables({"Payers", "Payer Matching Strings"});
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "TESTER";
    // Institutional MCA and COM, professional MCB and COM (and GAP).
    WriteLobFile("bclob.ctl", {"MCA", "BCA", "COM"});
    WriteLobFile("bslob.ctl", {"MCB", "BSA", "COM"});
    common::ResetLobInfoCaches();
  }
  void TearDown() override {
    core::core().SessionRights.fill(false);
    core::core().SessionUserID.clear();
    EditEngineDatabase::TearDown();
  }

  void AddPayer(const std::string& id, const std::string& lob, const std::string& usage,
                const std::string& name = "A PAYER") {
    EditEngineDatabase::AddRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYUSAGE", usage}, {"PAYFULDESC", name}});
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

// A row locked by another workstation (an engine of its own) while it lives.
class HeldRow {
 public:
  HeldRow(const std::string& dataFolder, const char* alias, std::int32_t recNo) {
    db_.SetCBEngine(&engine_);
    db_.SetDataPath(dataFolder);
    engine_.Start();
    table_.DataBaseName = "cdbOther";
    table_.SetFileAlias(alias);
    table_.Open();
    table_.Go(recNo);
    locked = table_.RecordLock();
  }
  ~HeldRow() {
    table_.Unlock();
    table_.Close();
    db_.CloseAll();
    db_.SetCBEngine(nullptr);
  }
  HeldRow(const HeldRow&) = delete;
  HeldRow& operator=(const HeldRow&) = delete;
  bool locked = false;

 private:
  dbaccess::TCBEngine engine_{"cbeOther"};
  dbaccess::TCBDataBase db_{"cdbOther"};
  dbaccess::TCBTable table_;
};

}  // namespace reference::parties::testing
