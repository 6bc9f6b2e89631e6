// Test fixture of the run's table work: the main database with the claim,
// attachment, submitter and transmission log tables of the structure
// dictionary, a request of a fixed run start, rows appended by field text,
// and the rows of the built process table read back.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/date_time.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/process_table.h"
#include "prepare/run/tests/recording_prepare_messages.h"

namespace prepare::run::testing {

using Row = std::map<std::string, std::string>;

class PrepareRunFixture : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Professional Claims", "Institutional Medical Attachments", "Submitters",
                  "Institutional Transmission Log", "Professional Transmission Log"});
    std::memset(&request, 0, sizeof request);
    request.Head.DataDir.Set(data);
    request.Head.ServerDir.Set(server);
    request.RunDateTime = platform::delphi::EncodeDate(2025, 1, 4) + 0.5;
    request.OutputFormat = 'E';
  }
  void TearDown() override {
    shared = {};
    MainDatabase::TearDown();
  }

  // Appends a row; values are the fields' texts as stored ("20250104" for dates).
  void Append(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) ASSERT_EQ(f4assign(t.GetFieldHandle(field), value.c_str()), 0) << field;
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // An eligible claim of the kind: number n, with fields replaced or added.
  void AddClaim(const PrepareFamily& family, int n, const core::testing::FieldValues& changes = {}) {
    core::testing::FieldValues values = {
        {"CLAIM", std::to_string(n)}, {"STATUS", "CLN"},        {"LOCATION", "CL"},       {"MEDIA", "E"},
        {"SOURCE", "K"},              {"C_LOB", "COM"},         {"C_PAYER_I", "12345"},   {"C_PAYER_S", "P1"},
        {"C_BILLPROV", "PROV1"},      {"C_BILLNPI", "1234567893"}, {"C_PCN", "PCN" + std::to_string(n)},
        {"C_PATLNAME", "LASTNAME"},   {"C_PATFNAME", "FIRST"},  {"C_PATINIT", "Q"},       {"C_SERVFROM", "20241201"},
        {"C_SERVTHRU", "20241205"},   {"C_TOTCHGS", "100.50"},  {"CLERK", "ANNE"},        {"STATUS2", ""}};
    values.emplace_back(family.providerSeqField, "7");
    if (family.institutional) values.emplace_back("C_TOB", "131");
    Append(family.institutional ? "BCCLAIM" : "BSCLAIM", core::testing::Changed(std::move(values), changes));
  }

  void AddAttachment(int n, const core::testing::FieldValues& changes = {}) {
    core::testing::FieldValues values = {
        {"M_MEDNUM", std::to_string(n)}, {"M_TYPE", "700"},       {"M_STATUS", "CLN"},   {"M_LOCATION", "CL"},
        {"M_MEDIA", "E"},                {"M_PAYLOB", "COM"},     {"M_PAYID", "12345"},  {"M_PROVID", "PROV1"},
        {"M_PROVRSQ", "7"},              {"M_PCN", "APCN" + std::to_string(n)}, {"M_PTLNAME", "ALAST"},
        {"M_PTFNAME", "AFIRST"},         {"M_PTMI", "Z"},         {"M_SRVFRDT", "20241101"},
        {"M_SRVTODT", "20241102"},       {"M_HIC", "HIC" + std::to_string(n)}};
    for (const auto& change : changes)
      for (auto& value : values)
        if (std::string(value.first) == change.first) value.second = change.second;
    Append("BCMEDAT", values);
  }

  // Empties a table between the cases of a table of cases.
  void Empty(const char* alias) {
    core::FreeSharedTables();
    shared = {};
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    if (t.RecCount() > 0) t.Zap(1, t.RecCount());
    t.Close();
  }

  bool Build(const PrepareFamily& family) {
    messages = {};
    return BuildPrepareProcessTable(*c, family, messages, request, info, shared, result);
  }

  // The rows of the process table in CLIST order, every field trimmed.
  std::vector<Row> ProcessRowsInTagOrder(const PrepareFamily& family) {
    std::vector<Row> rows;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.processTable);
    t.Open();
    t.SetTag("CLIST");
    const DATA4 d = t.DataHandle();
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      Row row;
      for (int j = 1; j <= d4numFields(d); ++j) {
        const FIELD4 f = d4fieldJ(d, j);
        row[f4name(f)] = common::Trim(std::string(f4ptr(f), f4len(f)));
      }
      rows.push_back(std::move(row));
    }
    t.Close();
    return rows;
  }

  std::vector<std::string> Column(const std::vector<Row>& rows, const char* field) {
    std::vector<std::string> values;
    for (const Row& row : rows) values.push_back(row.at(field));
    return values;
  }

  common::TPrepareClaimsRequest request;
  TLocalPrepareClaimsInfo info;
  PrepareSharedTablesState shared;
  PrepareProcessTableResult result;
  RecordingPrepareMessages messages;
};

}  // namespace prepare::run::testing
