// The request tables of both kinds and the system counters in a test data
// folder of their own, typed rows written into them, and readers that see
// what another workstation sees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "claims/framework/cycle/edit_cycle.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"
#include "eligibility/document/request_document.h"

namespace eligibility::entry::testing_support {

class RequestTables : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"System Counters", "Institutional Eligibility Requests", "Institutional Eligibility Request Lines",
                  "Professional Eligibility Requests", "Professional Eligibility Request Lines"});
    // The rule table and the tables the rules read at a save.
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    addRow("UTILMAST", {{"ID_14", "100"}, {"ID_15", "200"}});
    WriteLobFile("bclob.ctl", {"MCA", "MCD"});
    WriteLobFile("bslob.ctl", {"MCB", "MCD"});
    common::ResetLobInfoCaches();
    other = code4initP();
    code4lockAttempts(other, 1);
  }
  void TearDown() override {
    code4initUndo(other);
    MainDatabase::TearDown();
  }

  void addRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      if (t.FieldType(field) == 'N') t.ReplaceFloat(field, std::stod(value));
      else if (t.FieldType(field) == 'D') t.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
      else if (t.FieldType(field) == 'L') t.ReplaceBoolean(field, value == "T");
      else t.ReplaceString(field, value);
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // A stored request with lines 1, 2 and 5.
  void addRequest(const document::RequestKind& kind, long n, const char* status, const char* name = "DOE") {
    addRow(kind.HeaderTable, {{"E_REQNUM", std::to_string(n)}, {"E_LOCATION", "EL"}, {"E_STATUS", status},
                              {"E_PTLNAME", name}, {"E_PCN", "DEMO0001"}, {"E_DTADD", "20260301"},
                              {"E_LOB", "MCD"}});
    for (const char* line : {"1", "2", "5"})
      addRow(kind.LinesTable, {{"EL_REQNUM", std::to_string(n)}, {"EL_LINE", line}, {"EL_SVTYPE", "30"}});
  }
  // A field of the live rows keyed n, read by another workstation.
  std::vector<std::string> rows(const char* table, const char* key, long n, const char* field) {
    const DATA4 d = d4open(other, (data + table).c_str());
    std::vector<std::string> out;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      if (d4deleted(d) || f4long(d4field(d, key)) != n) continue;
      std::string v = f4str(d4field(d, field));
      v.erase(v.find_last_not_of(' ') + 1);
      v.erase(0, std::min(v.size(), v.find_first_not_of(' ')));
      out.push_back(v);
    }
    d4close(d);
    return out;
  }

  CODE4 other = 0;
};

// A request kind as a test parameter.
struct Kind {
  const char* name;
  bool institutional;
};
inline void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// The tables with the header table of each kind open, and the edit cycle's
// environment over them for the kind's entry points; the fixture adds the
// form the cycle makes.
class RequestKindTables : public RequestTables, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    RequestTables::SetUp();
    c->SessionUserID = "CLERK1";
    c->settings.CheckRecordLockAttempts = 1;
    openHeaders();
  }
  void TearDown() override {
    closeHeaders();
    RequestTables::TearDown();
  }
  void openHeaders() {
    for (const bool inst : {true, false}) {
      dbaccess::TCBTable& h = header(inst);
      h.DataBaseName = core::kMainDataBaseName;
      h.SetFileAlias(document::RequestKindOf(inst).HeaderTable);
      h.Open();
      h.SetTag("E_REQNUM");
    }
  }
  void closeHeaders() {
    for (auto& h : headers)
      if (h.IsOpen()) h.Close();
  }

  claims::framework::ClaimCycleEnvironment environment(bool inst) {
    claims::framework::ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return *c; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return core::recordsets::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()}; };
    env.sharedHeader = [this, inst] {
      dbaccess::TCBTable& h = header(inst);
      return claims::framework::ClaimHeaderHandle{h.EngineHandle(), h.DataHandle()};
    };
    env.listHeader = [] { return claims::framework::ClaimHeaderHandle{}; };
    return env;
  }

  bool inst() const { return GetParam().institutional; }
  const document::RequestKind& kind() const { return document::RequestKindOf(inst()); }
  dbaccess::TCBTable& header(bool institutional) { return headers[institutional ? 0 : 1]; }

  dbaccess::TCBTable headers[2];
};

}  // namespace eligibility::entry::testing_support
