/*
 * Checks the build of the claim status process table: which queued claims get a row, what a row
 * holds, and what the build finds out about Medicare payers, restricted combinations and ANSI
 * versions that need separate files. A test sets the settings and rules, stores claims, queues
 * their numbers and then calls Build, which leaves its findings in the fixture's rowsWritten,
 * multipleMedicare, violation and split. The later tests also call the version and restriction
 * lookups for one claim directly, and make a build fail to see how it is reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/dated_rules.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request {
namespace {

using testing::FieldValues;
using testing::Row;

// ClaimsInRecordOrder opens the table without choosing an index, so it shows the order in which
// the rows were written. The fixture's Rows gives them sorted instead, by line of business first.
class StatusProcessTable : public testing::StatusRequestFixture {
 protected:
  // The claim numbers of the rows in the order they were written.
  std::vector<std::string> ClaimsInRecordOrder(const StatusRequestFamily& family) {
    std::vector<std::string> claims;
    dbaccess::TCBTable t;
    t.DataBaseName = kPrivateDataBaseName;
    t.SetFileAlias(family.processTable);
    t.Open();
    for (t.GoTop(); !t.Eof(); t.Skip(1)) claims.push_back(common::Trim(t.FieldAsString("C_CLAIM")));
    t.Close();
    return claims;
  }
};

TEST_F(StatusProcessTable, WhichQueuedClaimsGetRowsAndWhatTheRunChecksFind) {
  using Claims = std::vector<std::pair<int, FieldValues>>;
  // One case holds the stored claims, the queued numbers, a step that changes settings or request,
  // and the expected findings. An empty violation or split means that the build must find none.
  struct Case {
    const char* name;
    Claims claims;
    std::vector<int> queue;
    std::function<void(core::Core&, TClaimStatusPrepareRequest&)> setUp;
    std::vector<std::string> rows;  // claim numbers in record order
    bool multipleMedicare;
    TRestrictedPrepareViolationInfo violation;
    TSeparateFilePrepareAnsiVersionInfo split;
  };
  const auto none = [](core::Core&, TClaimStatusPrepareRequest&) {};
  // Restricts the run to one line of business and one payer. While the payer extension is ignored,
  // 12345AB counts as 12345 and passes; 54321 fails on the payer and a COM claim on the line of
  // business.
  const auto mcaFilter = [](core::Core&, TClaimStatusPrepareRequest& r) {
    r.LobFilter.Set("MCA");
    r.PayerFilter.Set("12345");
  };
  const FieldValues mca = {{"C_LOB", "MCA"}};
  // A rule reads as line of business, payer, a date, an empty field, version and flags. In the
  // flags 1 asks for a separate file, 2 limits the rule to dental claims and 4 is the addenda
  // flag, so 3 is a dental rule with a separate file. The returned step fills the list when the
  // case runs, not when the table of cases is made.
  const auto rules = [](const char* text) {
    return [text](core::Core&, TClaimStatusPrepareRequest&) {
      common::ParsePrepare5010ControlSettings(text, core::globalLists().MasterUB92Prepare5010ControlList276);
    };
  };
  // In the case with a separate file, claim 10 matches the rule for 11111 and is 005010A1, while
  // claim 11 has no rule and falls back to 004010A1. The two may not share a file, so claim 11
  // alone keeps its row and split names 004010A1. With flag 0 in the same rule both rows stay.
  const Case cases[] = {
      {"only the transmitted claim", {{1, {{"LOCATION", "CL"}}}, {2, {}}}, {1, 2}, none, {"2"}, false, {}, {}},
      {"a claim queued twice, one not on file", {{3, {}}}, {3, 99, 3}, none, {"3"}, false, {}, {}},
      {"claim-number order whatever the queue order",
       {{30, {{"C_PCN", "A"}}}, {10, {{"C_PCN", "C"}}}, {20, {{"C_PCN", "B"}}}},
       {30, 10, 20}, none, {"10", "20", "30"}, false, {}, {}},
      {"payer extension ignored",
       {{5, {{"C_LOB", "MCA"}}}, {6, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345AB"}}},
        {7, {{"C_LOB", "MCA"}, {"C_PAYER_I", "54321"}}}, {8, {}}},
       {5, 6, 7, 8}, mcaFilter, {"5", "6"}, false, {}, {}},
      {"payer extension counted",
       {{5, {{"C_LOB", "MCA"}}}, {6, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345AB"}}}},
       {5, 6},
       [&](core::Core& c, TClaimStatusPrepareRequest& r) {
         // Once the extension counts, 12345AB is no longer the payer 12345 of the filter, and
         // claim 6 drops out.
         mcaFilter(c, r);
         c.settings.IgnoreUB92PayerExtensionOnPrepare = false;
       },
       {"5"}, false, {}, {}},
      {"Medicare payers alike in their first five",
       {{11, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345AA"}}}, {12, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345BB"}}}},
       {11, 12}, none, {"11", "12"}, false, {}, {}},
      {"Medicare payers that differ",
       {{11, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345AA"}}}, {12, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345BB"}}}},
       {11, 12}, [](core::Core& c, auto&) { c.settings.IgnoreUB92PayerExtensionOnPrepare = false; },
       {"11", "12"}, true, {}, {}},
      {"4010 and 5010 without a flag", {{10, {{"C_PAYER_I", "11111"}}}, {11, {{"C_PAYER_I", "22222"}}}},
       {10, 11}, rules("COM:11111:20240101::5A1:0"), {"10", "11"}, false, {}, {}},
      {"4010 and 5010 with a separate file", {{10, {{"C_PAYER_I", "11111"}}}, {11, {{"C_PAYER_I", "22222"}}}},
       {10, 11}, rules("COM:11111:20240101::5A1:1"), {"11"}, false, {}, {true, "004010A1"}},
      {"the 4010 claim's separate file from the setting",
       {{10, {{"C_PAYER_I", "11111"}}}, {11, {{"C_PAYER_I", "22222"}}}},
       {11, 10},
       [&](core::Core& c, TClaimStatusPrepareRequest& r) {
         rules("COM:11111:20240101::5A1:0")(c, r);  // the rule's own flags replace the setting's
         // Claim 11 matches no rule, so the setting decides for it and asks for the separate file.
         c.settings.Ansi5010PrepareSeparateFileInst = true;
       },
       {"11"}, false, {}, {true, "004010A1"}},
      {"5010A1 and 5010A2, addenda flag on the lowest claim",
       {{13, {{"C_PAYER_I", "11111"}}}, {12, {{"C_PAYER_I", "22222"}}}, {14, {{"C_PAYER_I", "11111"}}}},
       {13, 14, 12}, rules("COM:11111:20240101::5A1:0|COM:22222:20240101::5A2:4"), {"12"}, false, {},
       {true, "005010A2"}},
      {"restricted combination outside the filter", {{15, mca}}, {15},
       [](core::Core& c, auto&) { c.settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA|12345|A|"; }, {"15"},
       false, {true, "MCA", "12345"}, {}},
      {"restricted combination chosen by the filter", {{15, mca}}, {15},
       [&](core::Core& c, TClaimStatusPrepareRequest& r) {
         // The restriction names the same line of business and payer as the filter. A run made for
         // just that combination breaks no restriction, so nothing may be reported.
         c.settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA|12345|A|";
         mcaFilter(c, r);
       },
       {"15"}, false, {}, {}},
      {"a restriction of the flat-file format only", {{15, mca}}, {15},
       [](core::Core& c, auto&) { c.settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA|12345|E|"; }, {"15"},
       false, {}, {}},
  };
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Claims of the case before would otherwise still be on file and could answer to a number
    // queued in this one.
    Empty("BCCLAIM");
    c->settings = core::Settings();
    // The rule list is global and outlives a case; left filled, it would give versions to the
    // claims of a case that sets no rules.
    core::globalLists().MasterUB92Prepare5010ControlList276.Clear();
    request.LobFilter.Set("");
    request.PayerFilter.Set("");
    violation = {};  // the build clears only its Found flag
    split = {};
    // This has to follow the resets above, which would wipe out what the case sets, and come
    // before the build, which reads it.
    test.setUp(*c, request);
    for (const auto& [n, fields] : test.claims) AddClaim(inst, n, fields);
    Queue(inst, test.queue);
    ASSERT_TRUE(Build(inst));
    EXPECT_EQ(ClaimsInRecordOrder(inst), test.rows);
    EXPECT_EQ(rowsWritten, static_cast<int>(test.rows.size()));
    // The build reports the number of rows twice, in its own result and in the request passed on
    // to the library, and the two must agree.
    EXPECT_EQ(static_cast<std::int32_t>(request.RowCount), rowsWritten);
    EXPECT_EQ(multipleMedicare, test.multipleMedicare);
    EXPECT_EQ(violation.Found, test.violation.Found);
    EXPECT_EQ(violation.Lob, test.violation.Lob);
    EXPECT_EQ(violation.Payer, test.violation.Payer);
    EXPECT_EQ(split.Found, test.split.Found);
    EXPECT_EQ(split.AnsiVersion, test.split.AnsiVersion);
  }
}

TEST_F(StatusProcessTable, RowsOfBothKindsHoldTheClaimsFieldsAndTheLockTaken) {
  // Claim 20 is stored first and so is record 1 of the claim table, which explains C_RECNO in the
  // expected row and the record tested for a lock further down.
  for (const StatusRequestFamily* family : {&InstitutionalStatusRequest(), &ProfessionalStatusRequest()}) {
    SCOPED_TRACE(family->kindWord);
    AddClaim(*family, 20, {{"C_TRACENO", "TRACE20"}});
    AddClaim(*family, 3, {{"C_LOB", "AAA"}, {"C_PATDOB", ""}});
    Queue(*family, {20, 3});
    ASSERT_TRUE(Build(*family));
    EXPECT_EQ(request.ProcessTableName.Get(), family->processTable);
    EXPECT_TRUE(std::filesystem::exists(install + "private/" + family->processTable + ".MDX"));
    EXPECT_EQ(messages.logs.front(),
              std::string("Creating ") + family->kindWord + " claim status request process table");

    const std::vector<Row> rows = Rows(*family);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Column(rows, "C_CLAIM"), (std::vector<std::string>{"3", "20"}));  // AAA sorts first
    EXPECT_EQ(rows[0].at("C_PATDOB"), "");                                     // blank stays blank
    // The whole row is compared, so a column that is added, missing or filled differently fails
    // the test. These 29 columns are common to both kinds; three more make 32 for the
    // institutional table and four more make 33 for the professional one.
    Row expected = {{"C_SORT", "000"},        {"C_LOB", "COM"},         {"C_PAYER_I", "12345"},
                    {"C_BILLPROV", "PROV1"},  {"C_BILLNPI", "1234567893"}, {"C_PCN", "PCN20"},
                    {"C_RECNO", "1"},         {"C_CLAIM", "20"},        {"C_TRACENO", "TRACE20"},
                    {"C_LOC", "TR"},          {"C_STATUS", "CLN"},      {"C_MEDIA", "E"},
                    {"C_PATLNAME", "LASTNAME"}, {"C_PATFNAME", "FIRST"}, {"C_PATINIT", "Q"},
                    {"C_PATDOB", "19600214"}, {"C_PATSEX", "F"},        {"C_SERVFROM", "20241201"},
                    {"C_SERVTHRU", "20241205"}, {"C_PROCDATE", "20241210"}, {"C_TOTCHGS", "100.50"},
                    {"REQDATE", "20250104"},  {"LOCKED", "T"},          {"REQUESTED", "F"},
                    {"ICNDCN", ""},           {"SUBBRK", "0"},          {"PRVBRK", "0"},
                    {"ERRCODE", "0"},         {"ERRTEXT", ""}};
    if (family->institutional) {
      expected.insert({{"C_PROVID", "7"}, {"C_TOB", "131"}, {"C_CERT", "CERT20"}});
      EXPECT_EQ(rows[1].size(), 32u);
    } else {
      expected.insert({{"C_BILLSEQ", "7"}, {"C_INSID", "INS20"}, {"C_DENTAL", "N"}, {"REPORT", ""}});
      EXPECT_EQ(rows[1].size(), 33u);
    }
    EXPECT_EQ(rows[1], expected);
    // The build leaves its record locks on the shared claim table for the run.
    EXPECT_EQ(d4lockTest(core::SharedTable(family->claimSlot)->DataHandle(), 1), 1);
    // Closes the shared tables, and with them the locks just tested, before the other kind is
    // built.
    core::FreeSharedTables();
  }
}

TEST_F(StatusProcessTable, AClaimLockedElsewhereIsWrittenUnlocked) {
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  AddClaim(inst, 1);
  AddClaim(inst, 2);
  Queue(inst, {1, 2});
  // Another process's lock: an engine context of its own on the claim table.
  const CODE4 elsewhere = code4initP();
  const DATA4 other = d4open(elsewhere, (data + "BCCLAIM").c_str());
  ASSERT_NE(other, 0u);
  // Record 2 is claim 2, the second one added. The lock is held until the rows have been checked.
  ASSERT_EQ(d4lock(other, 2), 0);
  ASSERT_TRUE(Build(inst)) << (messages.messages.empty() ? "" : messages.messages[0].text);
  // A claim that cannot be locked neither stops the build nor loses its row; LOCKED at F is what
  // marks it for the steps after.
  EXPECT_EQ(Column(Rows(inst), "LOCKED"), (std::vector<std::string>{"T", "F"}));
  code4initUndo(elsewhere);
}

TEST_F(StatusProcessTable, TheProfessionalBuildUsesItsOwnRulesSettingsAndMedicareLob) {
  const StatusRequestFamily& prof = ProfessionalStatusRequest();
  // In the professional run MCB is the Medicare line of business, where the institutional cases
  // use MCA. The claim's payer 12345AA meets this restriction through its first five characters.
  c->settings.Prepare1500RestrictedLOBsAndPayers = "|MCB|12345|A|";
  common::ParsePrepare5010ControlSettings("COM:11111:20240101::5A1:1|COM:22222:20240101::5:3",
                                          core::globalLists().Master1500Prepare5010ControlList276);
  AddClaim(prof, 1, {{"C_LOB", "MCB"}, {"C_PAYER_I", "12345AA"}});
  AddClaim(prof, 2, {{"C_LOB", "MCB"}, {"C_PAYER_I", "99999"}});
  AddClaim(prof, 3, {{"C_PAYER_I", "22222"}, {"C_DENTAL", "Y"}});  // a dental rule: 005010, separate
  AddClaim(prof, 4, {{"C_PAYER_I", "33333"}});                        // the default 004010A1
  Queue(prof, {4, 3, 2, 1});
  ASSERT_TRUE(Build(prof));
  // The payers 12345AA and 99999 differ even in their first five characters, so ignoring the
  // extension does not make them one.
  EXPECT_TRUE(multipleMedicare);
  EXPECT_TRUE(violation.Found);
  EXPECT_EQ(violation.Lob, "MCB");
  EXPECT_EQ(violation.Payer, "12345");
  EXPECT_TRUE(split.Found);  // the dental claim's separate-file flag keeps 4010 alone
  EXPECT_EQ(split.AnsiVersion, "004010A1");
  // Claim 3 is left out because of its version. Claims 1 and 2 have no rule and share the default
  // version with claim 4, which comes first because COM sorts before MCB.
  EXPECT_EQ(Column(Rows(prof), "C_CLAIM"), (std::vector<std::string>{"4", "1", "2"}));
}

TEST_F(StatusProcessTable, TheAnsiVersionOfOneClaimReadsTheStatusRequestVersion) {
  // The two version columns differ on purpose: an answer of 005010A2 would show that the column of
  // the ordinary prepare had been read.
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_PAYID", "12345"}, {"S_ANSIVER", "005010A2"},
                    {"S_ANSIV276", "005010"}});
  // This row has neither line of business nor payer, so it serves the claims for which no closer
  // submitter row is found.
  AddRow("SUBMIT", {{"S_TYPE", "1"}, {"S_LOB", ""}, {"S_PAYID", ""}, {"S_ANSIV276", ""}});
  TPrepareRequestAnsiInfoRecord info;
  FindUB92ClaimStatusAnsiVersion(*c, request, "MCA", "12345XY", info);
  EXPECT_EQ(info.AnsiVersion, "005010");  // S_ANSIV276, through the first five of the payer
  Find1500ClaimStatusAnsiVersion(*c, request, "MCA", "12345", false, info);
  EXPECT_EQ(info.AnsiVersion, "004010A1");  // the default submitter's empty version
  common::ParsePrepare5010ControlSettings("MCA:12345:20240101::5A1:2",
                                          core::globalLists().Master1500Prepare5010ControlList276);
  Find1500ClaimStatusAnsiVersion(*c, request, "MCA", "12345", true, info);
  EXPECT_EQ(info.AnsiVersion, "005010A1");  // the dental rule
  Find1500ClaimStatusAnsiVersion(*c, request, "MCA", "12345", false, info);
  EXPECT_EQ(info.AnsiVersion, "004010A1");  // not for a claim that is not dental
  // The prepare rules and the prepare setting's list are not the 276's.
  common::ParsePrepare5010ControlSettings("MCA:12345:20240101::5A2:0",
                                          core::globalLists().MasterUB92Prepare5010ControlList);
  // The rule just added would give 005010A2 if it were consulted. The answer stays 005010 from the
  // submitter row.
  FindUB92ClaimStatusAnsiVersion(*c, request, "MCA", "12345", info);
  EXPECT_EQ(info.AnsiVersion, "005010");

  TRestrictedPrepareViolationInfo restricted;
  // An empty payer restricts the whole line of business, so payer 777 is caught. What is reported
  // is the restriction's own payer, which is empty, and not the claim's.
  c->settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA||A|";
  CheckUB92ClaimStatusRestriction(*c, request, "MCA", "777", restricted);
  EXPECT_TRUE(restricted.Found);
  EXPECT_EQ(restricted.Payer, "");
  // Cleared so that a Found left over from the check before cannot pass for a result of the next
  // one.
  restricted = {};
  request.LobFilter.Set("MCA");
  CheckUB92ClaimStatusRestriction(*c, request, "MCA", "777", restricted);
  EXPECT_FALSE(restricted.Found);  // the whole LOB is this run's
  Check1500ClaimStatusRestriction(*c, request, "MCA", "777", restricted);
  EXPECT_FALSE(restricted.Found);  // the professional list is empty
}

TEST_F(StatusProcessTable, AFailedBuildIsReportedAsADatabaseError) {
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  // The tables are closed before the file is removed, so that the build has to open the claim
  // table again and fails there instead of going on with an open handle.
  core::FreeSharedTables();
  std::filesystem::remove(data + "BCCLAIM.DBF");
  Queue(inst, {1});
  EXPECT_FALSE(Build(inst));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_TRUE(messages.messages[0].markDatabaseError);
  EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::error);
  // A search that may match only at position 0 tests how the text begins. The end is looked for
  // separately because the text of the error itself stands in between and is not fixed here.
  EXPECT_EQ(messages.messages[0].text.rfind("An unexpected exception error has occurred during claim status request "
                                            "process table creation. ",
                                            0),
            0u);
  EXPECT_NE(messages.messages[0].text.find(" The claim status request file has not been created."),
            std::string::npos);
}

}  // namespace
}  // namespace responses::status_request
