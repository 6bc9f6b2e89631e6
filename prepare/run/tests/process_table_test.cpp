/*
 * Fills claim and attachment tables, runs the process table build over them, and checks the
 * counts, rows, messages and record locks it leaves behind. A test adds its rows, adjusts the
 * request, settings and info, calls Build, then reads result, request.ProcessRowCount and the rows
 * in tag order. These objects belong to the fixture and stay as they are between two builds of one
 * test, so a loop over cases has to undo what an earlier case changed. The lock tests look from
 * outside, through a second engine session or a forked child, because a lock does not show as a
 * conflict to the session that owns it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/testing/wait_until.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

using testing::Row;
using FieldValues = core::testing::FieldValues;

class PrepareProcessTable : public testing::PrepareRunFixture {};

// Each case builds from a single claim, so both counts must be 1 or 0. A case differs from the
// eligible default by the claim's fields, by the request, settings or info, or by both.
TEST_F(PrepareProcessTable, EligibilityTestsOfEachClaim) {
  struct Case {
    const char* name;
    FieldValues claim;
    // Runs after the reset and before the claim is added, so whatever it sets is in force for that
    // build only.
    std::function<void(core::Core&, common::TPrepareClaimsRequest&, TLocalPrepareClaimsInfo&)> setUp;
    bool eligible;
  };
  const auto none = [](core::Core&, common::TPrepareClaimsRequest&, TLocalPrepareClaimsInfo&) {};
  const Case cases[] = {
      {"clean", {}, none, true},
      {"error claim", {{"STATUS", "ERR"}}, none, false},
      {"error claim with errors included", {{"STATUS", "ERR"}},
       [](auto&, auto& r, auto&) { r.IncludeErrors = 1; }, true},
      {"held", {{"STATUS", "HLD"}}, [](auto&, auto& r, auto&) { r.IncludeErrors = 1; }, false},
      {"paper", {{"MEDIA", "P"}}, none, false},
      {"transmitted", {{"LOCATION", "TR"}}, none, false},
      {"frozen", {{"STATUS2", "FRZ"}}, [](auto& c, auto&, auto&) { c.settings.EnableUB92AltStatusClaimFreeze = true; },
       false},
      {"frozen, freeze off", {{"STATUS2", "FRZ"}}, none, true},
      {"other clerk", {}, [](auto& c, auto&, auto& i) {
         // The filter works only with this setting on: "user filter off" asks for BOB as well, and
         // the claim still goes in.
         c.settings.EnableUserIDPrepareClaimsFilter = true;
         i.UserIDFilter = "BOB";
       }, false},
      {"same clerk", {}, [](auto& c, auto&, auto& i) {
         c.settings.EnableUserIDPrepareClaimsFilter = true;
         i.UserIDFilter = "ANNE";
       }, true},
      {"user filter off", {}, [](auto&, auto&, auto& i) { i.UserIDFilter = "BOB"; }, true},
      {"other LOB", {}, [](auto&, auto& r, auto&) { r.Lob.Set("MCA"); }, false},
      {"same LOB", {}, [](auto&, auto& r, auto&) { r.Lob.Set("COM"); }, true},
      {"payer extension ignored", {{"C_PAYER_I", "12345AB"}}, [](auto&, auto& r, auto&) { r.PayerID.Set("12345"); },
       true},
      {"payer extension counted", {{"C_PAYER_I", "12345AB"}}, [](auto& c, auto& r, auto&) {
         // With default settings 12345AB matches a request for 12345, as the case before shows.
         // With the extension counted the whole texts are compared, and they differ.
         c.settings.IgnoreUB92PayerExtensionOnPrepare = false;
         r.PayerID.Set("12345");
       }, false},
      {"other payer", {{"C_PAYER_I", "54321"}}, [](auto&, auto& r, auto&) { r.PayerID.Set("12345"); }, false},
      {"in the provider list", {}, [](auto&, auto& r, auto&) { r.ProviderList.Set("prov9; prov1 ;"); }, true},
      {"not in the provider list", {}, [](auto&, auto& r, auto&) {
         // PROV1 with sequence 7 would match by itself, as the next case shows. A provider list
         // that lacks PROV1 still keeps the claim out, so the list is not an alternative to the
         // single provider. The case before shows that letter case, blanks and a trailing
         // semicolon in the list do not matter.
         r.ProviderList.Set("PROV9");
         r.ProviderID.Set("PROV1");
         r.ProviderRecordSequence = std::int32_t{7};
       }, false},
      {"same provider sequence", {}, [](auto&, auto& r, auto&) {
         r.ProviderID.Set("PROV1");
         r.ProviderRecordSequence = std::int32_t{7};
       }, true},
      {"other provider sequence", {}, [](auto&, auto& r, auto&) {
         // The provider's name alone is not enough: the claim carries sequence 7, so a request for
         // PROV1 with sequence 8 leaves it out.
         r.ProviderID.Set("PROV1");
         r.ProviderRecordSequence = std::int32_t{8};
       }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Empty("BCCLAIM");
    c->settings = core::Settings();
    // Only the request fields that some case sets are put back here. A new case that sets another
    // one needs its reset in this list, or the value leaks into the cases after it.
    request.IncludeErrors = 0;
    request.Lob.Set("");
    request.PayerID.Set("");
    request.ProviderID.Set("");
    request.ProviderList.Set("");
    request.ProviderRecordSequence = std::int32_t{0};
    info = {};
    test.setUp(*c, request, info);
    AddClaim(InstitutionalPrepare(), 1, test.claim);
    ASSERT_TRUE(Build(InstitutionalPrepare()));
    EXPECT_EQ(result.ClaimsAdded, test.eligible ? 1 : 0);
    EXPECT_EQ(static_cast<std::int32_t>(request.ProcessRowCount), test.eligible ? 1 : 0);
  }
}

// Runs the same three claims through both kinds. Claim 9 is in error and drops out, which leaves
// two rows. One of them is compared whole, so a missing, extra or changed column fails the test.
TEST_F(PrepareProcessTable, RowsOfBothKindsHoldTheClaimsFieldsInTagOrder) {
  for (const PrepareFamily* family : {&InstitutionalPrepare(), &ProfessionalPrepare()}) {
    SCOPED_TRACE(family->kindWord);
    // The insured ID has 33 characters and its column is expected to keep the first 25, which end
    // at LONGER. These fields are given for the professional kind only, whose rows have columns
    // for them.
    const FieldValues extra = family->institutional
                                  ? FieldValues{}
                                  : FieldValues{{"C_INSID", "INSURED-ID-THAT-IS-LONGER-THAN-25"},
                                                {"C_DENTAL", "N"},
                                                {"C_FREQTYPE", "1"}};
    FieldValues second = extra;
    second.emplace_back("C_LOB", "AAA");
    AddClaim(*family, 20, extra);
    // Claim 3 is the second record of the table, so finding it first in the process table shows
    // that the rows come by the tag and not in record order.
    AddClaim(*family, 3, second);
    AddClaim(*family, 9, {{"STATUS", "ERR"}});
    ASSERT_TRUE(Build(*family));
    EXPECT_EQ(result.ClaimsAdded, 2);
    EXPECT_EQ(request.ProcessTableName.Get(), family->processTable);
    EXPECT_EQ(info.AnsiVersion, "040A1");
    EXPECT_TRUE(std::filesystem::exists(data + family->processTable + ".MDX"));

    const std::vector<Row> rows = ProcessRowsInTagOrder(*family);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Column(rows, "C_CLAIM"), (std::vector<std::string>{"3", "20"}));  // AAA sorts first
    // The row of claim 20: C_RECNO is 1 because it was appended first, and LOCKED is T because the
    // build got its record lock.
    Row expected = {{"C_SORT", "000"},       {"C_LOB", "COM"},        {"C_PAYER_I", "12345"},
                    {"C_BILLPROV", "PROV1"}, {"C_BILLNPI", "1234567893"}, {"C_PCN", "PCN20"},
                    {"C_RECNO", "1"},        {"C_CLAIM", "20"},       {"C_LOC", "CL"},
                    {"C_STATUS", "CLN"},     {"C_SOURCE", "K"},       {"C_MEDIA", "E"},
                    {"C_PAYER_S", "P1"},     {"C_PATLNAME", "LASTNAME"}, {"C_PATFNAME", "FIRST"},
                    {"C_PATINIT", "Q"},      {"C_SERVFROM", "20241201"}, {"C_SERVTHRU", "20241205"},
                    {"C_TOTCHGS", "100.50"}, {"LOCKED", "T"},         {"SERIAL", ""},
                    {"BATCH", ""},           {"PREPARED", "F"},       {"SUBBRK", "0"},
                    {"PRVBRK", "0"},         {"ERRCODE", "0"},        {"ERRTEXT", ""}};
    if (family->institutional) {
      // The value 7 is expected under C_PROVID here and under C_BILLSEQ in the professional row.
      // IP_OP is 00 for a claim; attachments get other codes.
      expected.insert({{"C_PROVID", "7"}, {"C_TOB", "131"}, {"CP_CERT", ""}, {"IP_OP", "00"}});
    } else {
      expected.insert({{"C_BILLSEQ", "7"},
                       {"C_INSID", "INSURED-ID-THAT-IS-LONGER"},
                       {"C_DENTAL", "N"},
                       {"C_FREQTYPE", "1"},
                       {"REPORT", ""}});
    }
    EXPECT_EQ(rows[1], expected);
    // The removal works with the shared state of this run, so it comes before the shared tables
    // are freed and shared is reset for the other kind.
    RemovePrepareProcessTable(*c, *family, messages, request, shared);
    EXPECT_FALSE(std::filesystem::exists(data + family->processTable + ".DBF"));
    core::FreeSharedTables();
    shared = {};
  }
}

// A claim table of an older structure, without STATUS2, CLERK and C_BILLNPI:
// the missing fields read as empty and the claim prepares.
TEST_F(PrepareProcessTable, AnOlderClaimTableWithoutTheLaterFieldsStillPrepares) {
  // Done before the files are deleted: on this platform a handle left open would go on reading the
  // deleted file instead of the new one.
  core::FreeSharedTables();
  std::filesystem::remove(data + "BCCLAIM.DBF");
  std::filesystem::remove(data + "BCCLAIM.MDX");
  {
    // The older table is derived from the current dictionary by leaving things out, so its other
    // fields keep the types and lengths in use today.
    dbaccess::TCBDataDictionary dictionary("cbdOlderClaims");
    dictionary.SetDataBaseName(core::kMainDataBaseName);
    dictionary.LoadDictionary();
    const auto& files = dictionary.FileList();
    const auto entry = std::find_if(files.begin(), files.end(),
                                    [](const dbaccess::TFileNode& f) { return f.Name == "BCCLAIM"; });
    ASSERT_NE(entry, files.end());
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCLAIM");
    const char* const later[] = {"STATUS2", "CLERK", "C_BILLNPI"};
    // Looks for a later field anywhere in a text, since a tag's expression and filter can hold a
    // field name among other things. A tag that names a field the table lacks could not be built.
    // The field loop below compares whole names instead.
    const auto names = [&](const std::string& text) {
      return std::any_of(std::begin(later), std::end(later),
                         [&](const char* field) { return text.find(field) != std::string::npos; });
    };
    for (const auto& f : entry->Fields)
      if (std::none_of(std::begin(later), std::end(later), [&](const char* field) { return f.Name == field; }))
        t.AddFieldDef(f.Name, f.FieldType, f.Len, f.Dec);
    // The tags of its time: none on the later fields.
    for (const auto& tag : entry->Tags)
      if (!names(tag.Expression + " " + tag.Filter))
        t.AddTagDef(tag.Name, tag.Expression, tag.Filter, tag.Unique, tag.Descending);
    t.CreateFile();
    t.Close();
  }
  // Appended field by field, because a claim from AddClaim comes with a C_BILLNPI (the 1234567893
  // of the rows test above), which this table does not have.
  Append("BCCLAIM", {{"CLAIM", "4"},           {"STATUS", "CLN"},    {"LOCATION", "CL"},     {"MEDIA", "E"},
                     {"SOURCE", "K"},          {"C_LOB", "COM"},     {"C_PAYER_I", "12345"}, {"C_BILLPROV", "PROV1"},
                     {"C_PROVID", "7"},        {"C_TOB", "131"},     {"C_PCN", "PCN4"},      {"C_TOTCHGS", "10.00"}});
  // Shows the first recorded message when the build fails, and guards against there being none.
  ASSERT_TRUE(Build(InstitutionalPrepare())) << (messages.messages.empty() ? "" : messages.messages[0].text);
  EXPECT_EQ(result.ClaimsAdded, 1);
  const std::vector<Row> rows = ProcessRowsInTagOrder(InstitutionalPrepare());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("C_CLAIM"), "4");
  // The process table keeps its full structure: the column is there and blank, although the claim
  // table has no such field.
  EXPECT_EQ(rows[0].at("C_BILLNPI"), "");
  EXPECT_EQ(rows[0].at("C_PCN"), "PCN4");
}

// Both claims share the first five characters of the payer. With the extension ignored 12345AA and
// 12345BB are one payer; with it counted they are two. The last two cases show that the LOB
// matters by kind: MCB raises the flag for professional claims but not for institutional ones.
TEST_F(PrepareProcessTable, MedicarePayersOfOneFileAreComparedOnTheirFirstFiveCharacters) {
  struct Case {
    const PrepareFamily* family;
    const char* lob;
    bool ignoreExtension;
    bool multiple;
  } cases[] = {{&InstitutionalPrepare(), "MCA", true, false},
               {&InstitutionalPrepare(), "MCA", false, true},
               {&InstitutionalPrepare(), "MCB", false, false},
               {&ProfessionalPrepare(), "MCB", false, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.family->kindWord) + " " + test.lob);
    Empty(test.family->institutional ? "BCCLAIM" : "BSCLAIM");
    // Both settings get the same value, so a case need not say which of them belongs to its kind.
    c->settings.IgnoreUB92PayerExtensionOnPrepare = test.ignoreExtension;
    c->settings.Ignore1500PayerExtensionOnPrepare = test.ignoreExtension;
    AddClaim(*test.family, 1, {{"C_LOB", test.lob}, {"C_PAYER_I", "12345AA"}});
    AddClaim(*test.family, 2, {{"C_LOB", test.lob}, {"C_PAYER_I", "12345BB"}});
    ASSERT_TRUE(Build(*test.family));
    EXPECT_EQ(result.MultipleMedicarePayers, test.multiple);
  }
}

TEST_F(PrepareProcessTable, AttachmentRowsTheirKindsAndTheirBlankFields) {
  c->settings.EnableUB92MedicalAttachments = true;
  // The four types come out as IP_OP 01, 02, 03 and 04 in this order. Attachment 15 differs only
  // in its medium, P, and is left out, just as a paper claim is.
  AddAttachment(11, {{"M_TYPE", "700"}});
  AddAttachment(12, {{"M_TYPE", "701"}});
  AddAttachment(13, {{"M_TYPE", "AMB"}});
  AddAttachment(14, {{"M_TYPE", "XYZ"}});
  AddAttachment(15, {{"M_MEDIA", "P"}});
  AddClaim(InstitutionalPrepare(), 1);
  ASSERT_TRUE(Build(InstitutionalPrepare()));
  // This count covers attachments only. The row count below includes the claim: 4 + 1 = 5.
  EXPECT_EQ(result.EligibleAttachments, 4);
  EXPECT_EQ(static_cast<std::int32_t>(request.ProcessRowCount), 5);

  const std::vector<Row> rows = ProcessRowsInTagOrder(InstitutionalPrepare());
  ASSERT_EQ(rows.size(), 5u);
  // Attachments keep a blank sort code and come before the claims.
  EXPECT_EQ(Column(rows, "IP_OP"), (std::vector<std::string>{"01", "02", "03", "04", "00"}));
  // The row of attachment 12, the second record of its table. C_SOURCE, C_PAYER_S and C_BILLNPI
  // stay blank although claim rows fill them, while CP_CERT is filled here and blank in a claim's
  // row.
  const Row expected = {{"C_SORT", ""},           {"C_LOB", "COM"},        {"C_PAYER_I", "12345"},
                        {"C_BILLPROV", "PROV1"},  {"C_PROVID", "7"},       {"C_BILLNPI", ""},
                        {"C_TOB", "Z3M"},         {"C_PCN", "APCN12"},     {"C_RECNO", "2"},
                        {"C_CLAIM", "12"},        {"C_LOC", "CL"},         {"C_STATUS", "CLN"},
                        {"C_SOURCE", ""},         {"C_MEDIA", "E"},        {"C_PAYER_S", ""},
                        {"C_PATLNAME", "ALAST"},  {"C_PATFNAME", "AFIRST"}, {"C_PATINIT", "Z"},
                        {"C_SERVFROM", "20241101"}, {"C_SERVTHRU", "20241102"}, {"C_TOTCHGS", "0.00"},
                        {"LOCKED", "T"},          {"CP_CERT", "HIC12"},    {"IP_OP", "02"},
                        {"SERIAL", ""},           {"BATCH", ""},           {"PREPARED", "F"},
                        {"SUBBRK", "0"},          {"PRVBRK", "0"},         {"ERRCODE", "0"},
                        {"ERRTEXT", ""}};
  EXPECT_EQ(rows[1], expected);
}

TEST_F(PrepareProcessTable, AttachmentsExcludedOrHeldBack) {
  struct Case {
    const char* name;
    const char* lob;
    char format;
    bool withClaim;
    // The two numbers can differ. In format A with a claim present, the attachment counts as
    // eligible but adds no row, giving 1 and 1; in format E the same data gives 1 and 2. An
    // excluded Medicare attachment is not counted at all, so only the claim's row remains, if
    // there is one.
    int eligible, rows;
    bool medicareExcluded;
  } cases[] = {
      {"Medicare attachment excluded", "MCA", 'E', false, 0, 0, true},
      {"Medicare Part B attachment excluded", "MEA", 'E', true, 0, 1, true},
      {"held back in an ANSI run, still counted", "COM", 'A', true, 1, 1, false},
      {"alone in an ANSI run", "COM", 'A', false, 1, 1, false},
      {"with claims in an NSF run", "COM", 'E', true, 1, 2, false},
  };
  c->settings.EnableUB92MedicalAttachments = true;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Empty("BCCLAIM");
    Empty("BCMEDAT");
    // Set by each case, so it needs no reset between them.
    request.OutputFormat = test.format;
    AddAttachment(1, {{"M_PAYLOB", test.lob}});
    if (test.withClaim) AddClaim(InstitutionalPrepare(), 1);
    ASSERT_TRUE(Build(InstitutionalPrepare()));
    EXPECT_EQ(result.EligibleAttachments, test.eligible);
    EXPECT_EQ(static_cast<std::int32_t>(request.ProcessRowCount), test.rows);
    EXPECT_EQ(result.MedicareAttachmentsExcluded, test.medicareExcluded);
  }
}

TEST_F(PrepareProcessTable, RestrictedCombinationRefusesARunThatDoesNotKeepToIt) {
  c->settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA|12345|E|";
  // The claim's payer 12345XY falls under the restricted payer 12345 in spite of its extension.
  // The request names neither LOB nor payer, so the run does not keep to the combination. Build
  // still returns true: the finding is reported in result, with the LOB and payer as the setting
  // spells them.
  AddClaim(InstitutionalPrepare(), 1, {{"C_LOB", "MCA"}, {"C_PAYER_I", "12345XY"}});
  ASSERT_TRUE(Build(InstitutionalPrepare()));
  EXPECT_TRUE(result.Restricted.Found);
  EXPECT_EQ(result.Restricted.Lob, "MCA");
  EXPECT_EQ(result.Restricted.Payer, "12345");

  // Now the request is limited to the restricted LOB and payer, and the same claim goes through. A
  // requested payer with its extension satisfies the restriction too.
  request.Lob.Set("MCA");
  request.PayerID.Set("12345XY");
  ASSERT_TRUE(Build(InstitutionalPrepare()));
  EXPECT_EQ(result.ClaimsAdded, 1);
  EXPECT_FALSE(result.Restricted.Found);
}

TEST_F(PrepareProcessTable, VersionsOfTheClaimsDecideTheFile) {
  // A reference and not a copy, because the build reads its version rules from this global list.
  auto& rules = core::globalLists().MasterUB92Prepare5010ControlList;
  struct Case {
    const char* name;
    const char* rules;  // LOB:payer:start::version:flags (bit 0 separate file, bit 2 addenda)
    // How the cases work out: claim 1 is AAA and falls under version 5, and claim 2 as CCC has no
    // rule and goes as 4010. Without flags both stay and the version is MIXED. With flag 1 on AAA,
    // claim 1 gives way and claim 2 stays. In the last case claim 2 is BBB, whose flag 4 (bit 2)
    // keeps only version 5A1, so claim 1 gives way.
    std::vector<std::string> keptClaims;
    bool split;
    const char* version;
  } cases[] = {
      {"4010 and 5010 without flags mix", "AAA::20200101::5:0", {"1", "2"}, false, "MIXED"},
      {"a separate-file claim keeps only 4010", "AAA::20200101::5:1", {"2"}, true, "040A1"},
      {"an addenda claim keeps only its version", "AAA::20200101::5:0|BBB::20200101::5A1:4", {"2"}, true, "050A1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Empty("BCCLAIM");
    common::ParsePrepare5010ControlSettings(test.rules, rules);
    AddClaim(InstitutionalPrepare(), 1, {{"C_LOB", "AAA"}});
    // The case's name picks the LOB of the second claim: BBB has a rule in the addenda case, CCC
    // has none in the others. Renaming a case can therefore change its data.
    AddClaim(InstitutionalPrepare(), 2, {{"C_LOB", std::string(test.name).find("addenda") != std::string::npos ? "BBB" : "CCC"}});
    ASSERT_TRUE(Build(InstitutionalPrepare()));
    EXPECT_EQ(Column(ProcessRowsInTagOrder(InstitutionalPrepare()), "C_CLAIM"), test.keptClaims);
    EXPECT_EQ(result.VersionSplit.Found, test.split);
    EXPECT_EQ(info.AnsiVersion, test.version);
  }
}

TEST_F(PrepareProcessTable, AClaimLockedElsewhereIsWrittenUnlockedAndNoLockOutlivesTheRun) {
  AddClaim(InstitutionalPrepare(), 1);
  AddClaim(InstitutionalPrepare(), 2);
  // A session of its own stands for another workstation, so its locks conflict with those of the
  // build. With one lock attempt, d4lock answers at once instead of waiting.
  const CODE4 other = code4initP();
  code4lockAttempts(other, 1);
  const DATA4 claims = d4open(other, (data + "BCCLAIM").c_str());
  ASSERT_NE(claims, 0u);
  ASSERT_EQ(d4lock(claims, 2), 0);
  ASSERT_TRUE(Build(InstitutionalPrepare()));
  // The claim held elsewhere is neither skipped nor an error; its row is written with LOCKED set
  // to F.
  EXPECT_EQ(Column(ProcessRowsInTagOrder(InstitutionalPrepare()), "LOCKED"), (std::vector<std::string>{"T", "F"}));
  d4unlock(claims);
  EXPECT_NE(d4lock(claims, 1), 0);  // the run holds it
  // The locks last beyond Build and end with the removal of the process table, after which the
  // other session can take both records.
  ASSERT_TRUE(RemovePrepareProcessTable(*c, InstitutionalPrepare(), messages, request, shared));
  EXPECT_EQ(d4lock(claims, 1), 0);
  EXPECT_EQ(d4lock(claims, 2), 0);
  code4initUndo(other);
}

TEST_F(PrepareProcessTable, AFailedBuildReportsAndReleasesItsLocksAtOnce) {
  // An attachment table of a site's own making that lacks the fields the
  // run reads: the attachment pass fails after the claims were locked.
  Empty("BCMEDAT");
  std::filesystem::remove(data + "BCMEDAT.DBF");
  std::filesystem::remove(data + "BCMEDAT.MDX");
  {
    // This table opens and has a tag, so the failure comes only when fields are read: M_TYPE,
    // M_MEDIA and M_PAYLOB, among others, are missing.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCMEDAT");
    t.AddFieldDef("M_MEDNUM", 'N', 10, 0);
    t.AddFieldDef("M_LOCATION", 'C', 2, 0);
    t.AddTagDef("CL_ONLY", "M_MEDNUM", "M_LOCATION=\"CL\"", false, false);
    t.CreateFile();
    t.Close();
  }
  c->settings.EnableUB92MedicalAttachments = true;
  AddClaim(InstitutionalPrepare(), 1);
  EXPECT_FALSE(Build(InstitutionalPrepare()));
  ASSERT_EQ(messages.messages.size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so this tests how the
  // text begins. The part between start and end is left unchecked.
  EXPECT_EQ(messages.messages[0].text.rfind(
                "An unexpected exception error has occurred during prepare process table creation. ", 0),
            0u);
  EXPECT_TRUE(messages.messages[0].markDatabaseError);
  // 47 is the length of the expected ending, including its leading blank; the two have to change
  // together.
  EXPECT_EQ(messages.messages[0].text.substr(messages.messages[0].text.size() - 47),
            " No claims have been prepared for transmission.");

  const CODE4 other = code4initP();
  code4lockAttempts(other, 1);
  const DATA4 claims = d4open(other, (data + "BCCLAIM").c_str());
  // No removal was called, so a successful lock shows that the failing build let go of the claim
  // itself.
  EXPECT_EQ(d4lock(claims, 1), 0);
  // The shared claim table must also stand on the tag recorded in shared after a failure.
  EXPECT_EQ(core::SharedTable(core::kSharedBCClaim)->GetTagName(), shared.claimTag);
  code4initUndo(other);
}

}  // namespace
}  // namespace prepare::run

namespace prepare::run {
namespace {

// Whether any handle holds record rec of the table, as the engine locks it
// (one byte a record, from 2^40 up), asked without taking the lock.
bool RecordHeldElsewhere(const std::string& dbf, long rec) {
  // A descriptor opened here owns no locks, so the query reports a lock held through any other
  // one, even by this same process. False also covers a failed open or query; only true is proof.
  const int fd = ::open(dbf.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl {};
  // An exclusive lock conflicts with shared and exclusive ones alike, so asking for it finds both.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // Record 4 is the single byte at 2^40 + 4. The cast comes before the shift because an int is too
  // narrow for it.
  fl.l_start = (off_t(1) << 40) + rec;
  fl.l_len = 1;
  // The kernel sets l_type to F_UNLCK when the lock could be granted; otherwise it fills in the
  // conflicting lock.
  const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

TEST_F(PrepareProcessTable, ABuildKilledWhileFillingLeavesNoIndexAndTheNextBuildStartsAfresh) {
  for (int n = 1; n <= 5; ++n) AddClaim(InstitutionalPrepare(), n);
  // Freed before the fork so that the child opens its own tables. An inherited descriptor shares
  // its open file description with the parent, and a lock bound to that description would outlive
  // the killed child.
  core::FreeSharedTables();
  // Another workstation holds claim 4: the child's build waits on it with
  // two rows appended, and is killed there.
  const CODE4 other = code4initP();
  const DATA4 claims = d4open(other, (data + "BCCLAIM").c_str());
  ASSERT_EQ(d4lock(claims, 4), 0);
  // Tries the probe on both answers first. Record 3 must be free now, or the wait below could end
  // before the child has reached it.
  ASSERT_TRUE(RecordHeldElsewhere(data + "BCCLAIM.DBF", 4));
  ASSERT_FALSE(RecordHeldElsewhere(data + "BCCLAIM.DBF", 3));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // -1 makes the engine wait without end, so the child stops at claim 4 instead of writing it
    // unlocked and going on. The fork gave the child its own memory, so the parent's engine keeps
    // its setting.
    engine.SetLockAttempts(-1);
    Build(InstitutionalPrepare());
    // Reached only if the build did not wait. It leaves without running the test framework's exit
    // code a second time, and the WIFSIGNALED check below then fails.
    _exit(0);
  }
  // Killed once it holds claim 3, the last it can take before the one it
  // waits on: the table is being filled and has no index yet.
  EXPECT_TRUE(platform::testing::WaitUntil([&] { return RecordHeldElsewhere(data + "BCCLAIM.DBF", 3); }));
  EXPECT_TRUE(std::filesystem::exists(data + "BCPREPPR.DBF"));
  // SIGKILL cannot be caught, so none of the child's cleanup runs and the half-filled table stays
  // on disk.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(std::filesystem::exists(data + "BCPREPPR.MDX"));
  // Released before the rebuild, which would otherwise meet the foreign lock on claim 4 again.
  d4unlock(claims);
  code4initUndo(other);

  // Exactly five rows are expected: those the killed child had appended must not show up a second
  // time.
  ASSERT_TRUE(Build(InstitutionalPrepare()));
  EXPECT_EQ(Column(ProcessRowsInTagOrder(InstitutionalPrepare()), "C_CLAIM"),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

}  // namespace
}  // namespace prepare::run
