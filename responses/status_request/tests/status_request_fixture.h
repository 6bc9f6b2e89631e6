// Test fixture of the 276 request: the main database with the claim and
// submitter tables of the structure dictionary, the private database of the
// process tables, claims appended by field text, the kind's queue, a
// request of a fixed run start, and the built rows read back.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/text_util.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/date_time.h"
#include "prepare/run/tests/recording_prepare_messages.h"
#include "responses/status_request/status_process_table.h"
#include "responses/status_request/status_request_records.h"

namespace responses::status_request::testing {

using Row = std::map<std::string, std::string>;
using core::testing::FieldValues;

using core::testing::Changed;

// Ties the private database and the request record to the same engine, and keeps what a build
// yields. Build passes multipleMedicare, rowsWritten, violation and split to the builder, so a
// test reads them after the call. GoogleTest makes a new fixture object for each test, but a test
// that builds twice reuses these members.
class StatusRequestFixture : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Professional Claims", "Submitters"});
    engine.Start();
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
    privateDb.StruFile = kestr::testing::kInstallStru;
    // Zeroes the whole record before any field is set; moved below the setters, it would wipe the
    // folders and the engine handle.
    std::memset(&request, 0, sizeof request);
    request.Head.DataDir.Set(data);
    request.Head.ServerDir.Set(server);
    request.Head.InstallDir.Set(install);
    request.Head.ProgramDir.Set(install);
    request.Head.CodeBaseHandle = static_cast<std::int32_t>(engine.Handle());
    // A Delphi date counts whole days and keeps the time as a fraction, so adding 0.5 gives noon
    // on 4 January 2025.
    request.RunStart = platform::delphi::EncodeDate(2025, 1, 4) + 0.5;
    request.UserId.Set("ANNE");
    request.RequestFileName.Set("BCREQ276.DAT");
  }
  void TearDown() override {
    // The shared tables are freed and the private database is detached from the engine before the
    // base class tears down its own part.
    core::FreeSharedTables();
    privateDb.SetCBEngine(nullptr);
    MainDatabase::TearDown();
  }

  // A claim of the kind at "TR", number n, with fields replaced or added.
  void AddClaim(const StatusRequestFamily& family, int n, const FieldValues& changes = {}) {
    // The number n runs through several values, so claims can be told apart: n = 3 gives CLAIM 3
    // and C_PCN PCN3.
    FieldValues values = {
        {"CLAIM", std::to_string(n)},  {"STATUS", "CLN"},           {"LOCATION", "TR"},
        {"MEDIA", "E"},                {"C_LOB", "COM"},            {"C_PAYER_I", "12345"},
        {"C_BILLPROV", "PROV1"},       {"C_BILLNPI", "1234567893"}, {"C_PCN", "PCN" + std::to_string(n)},
        {"C_PATLNAME", "LASTNAME"},    {"C_PATFNAME", "FIRST"},     {"C_PATINIT", "Q"},
        {"C_PATDOB", "19600214"},      {"C_PATSEX", "F"},           {"C_SERVFROM", "20241201"},
        {"C_SERVTHRU", "20241205"},    {"C_PROCDATE", "20241210"},  {"C_TOTCHGS", "100.50"}};
    if (family.institutional) {
      values.insert(values.end(), {{"C_PROVID", "7"}, {"C_TOB", "131"}, {"C_CERT", "CERT" + std::to_string(n)}});
    } else {
      values.insert(values.end(), {{"C_BILLSEQ", "7"}, {"C_INSID", "INS" + std::to_string(n)}, {"C_DENTAL", "N"}});
    }
    // The changes are applied last, so they can also replace the fields that only one kind has.
    values = Changed(std::move(values), changes);
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.institutional ? "BCCLAIM" : "BSCLAIM");
    t.Open();
    t.AppendStart();
    // A failed ASSERT leaves only this helper; the calling test goes on with the claim not
    // appended.
    for (const auto& [field, value] : values) ASSERT_EQ(f4assign(t.GetFieldHandle(field), value.c_str()), 0) << field;
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // The kind's queue: "n|C_PROCDATE" for each claim number.
  void Queue(const StatusRequestFamily& family, const std::vector<int>& claims) {
    auto& queue = core::globalLists().*family.queue;
    queue.clear();
    // Claim 4 becomes "4|12/10/2024", the default C_PROCDATE of AddClaim. A claim added with
    // another C_PROCDATE would no longer agree with its queue entry.
    for (int n : claims) queue.push_back(std::to_string(n) + "|12/10/2024");
  }

  void Empty(const char* alias) {
    // The table is opened for exclusive use below, which cannot work while a shared table still
    // has it open.
    core::FreeSharedTables();
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    // An empty table has no record 1 to start from, so it is not zapped.
    if (t.RecCount() > 0) t.Zap(1, t.RecCount());
    t.Close();
  }

  bool Build(const StatusRequestFamily& family) {
    // Clears the messages of earlier calls, so a test sees those of this build alone.
    messages = {};
    request.ProcessTableName.Set(family.processTable);
    return BuildClaimStatusProcessTable(*c, family, messages, request, multipleMedicare, rowsWritten, violation,
                                        split);
  }

  // The rows of the process table in CLIST order, every field trimmed.
  std::vector<Row> Rows(const StatusRequestFamily& family) {
    std::vector<Row> rows;
    dbaccess::TCBTable t;
    t.DataBaseName = kPrivateDataBaseName;
    t.SetFileAlias(family.processTable);
    t.Open();
    t.SetTag("CLIST");
    const DATA4 d = t.DataHandle();
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      Row row;
      for (int j = 1; j <= d4numFields(d); ++j) {
        const FIELD4 f = d4fieldJ(d, j);
        // A field's bytes are not ended by a null, so the length must be given; the trim then
        // removes the padding.
        row[f4name(f)] = common::Trim(std::string(f4ptr(f), f4len(f)));
      }
      rows.push_back(std::move(row));
    }
    t.Close();
    return rows;
  }

  static std::vector<std::string> Column(const std::vector<Row>& rows, const char* field) {
    std::vector<std::string> values;
    // at() throws for a field name the table does not have, where operator[] could not be used on
    // a const row.
    for (const Row& row : rows) values.push_back(row.at(field));
    return values;
  }

  dbaccess::TCBDataBase privateDb{kPrivateDataBaseName};
  TClaimStatusPrepareRequest request;
  bool multipleMedicare = false;
  int rowsWritten = 0;
  TRestrictedPrepareViolationInfo violation;
  TSeparateFilePrepareAnsiVersionInfo split;
  prepare::run::testing::RecordingPrepareMessages messages;
};

}  // namespace responses::status_request::testing
