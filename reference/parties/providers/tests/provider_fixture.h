// Test fixture of the provider forms and routines: the party form database
// with both provider tables and the system counters (one row, all zero),
// and helpers that add provider rows and read them back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dbaccess/cb_table.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::providers::testing {

class ProviderDatabase : public parties::testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    CreateTables({"Institutional Providers", "Professional Providers", "System Counters"});
    AddRow("UTILMAST", {{"ID_1", "0"}});
  }

  // Adds a row and returns its physical record number.
  std::int32_t AddProvider(const char* alias, const core::testing::FieldValues& values) {
    AddRow(alias, values);
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    const std::int32_t n = t.RecCount();
    t.Close();
    return n;
  }

  void SetCounter(const char* field, const std::string& value) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("UTILMAST");
    t.Open();
    t.GoTop();
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceFloat(field, std::stod(value));
    t.FlushRecord();
    t.Unlock();
    t.Close();
  }

  bool Deleted(const char* alias, std::int32_t recNo) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.Go(recNo);
    const bool d = d4deleted(t.DataHandle()) != 0;
    t.Close();
    return d;
  }

  bool Shown(const std::string& text) {
    for (const auto& call : ui.calls())
      if (call.text.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace reference::parties::providers::testing
