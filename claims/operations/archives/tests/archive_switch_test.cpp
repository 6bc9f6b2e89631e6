/*
 * Checks that an archive's tables can answer to the names of the current ones for the length of a
 * callback, and that the names come back afterwards. The fixture builds a small archive and opens
 * both headers; the tests then pass a callback to ClaimArchiveTableSwitch::Run and look at alias
 * lookups and at row counts in the archive and data folders. One test has the switch succeed, the
 * other makes it fail in several ways. Both run once per claim type, with a Kind supplying the
 * table names and the functions to call.
 */
#include <filesystem>

#include "claims/operations/archives/archive_table_switch.h"
#include "claims/operations/archives/arcutil.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "core/archive/claim_archive.h"
#include "core/recordsets/claim_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"

namespace claims::operations::archives {
namespace {

using testing::ArchiveTest;

// What differs between the claim types, so that one test body serves both. The header and lines
// strings are used as alias and, with .DBF added, as file name. The function pointers fit only
// while the functions of both types share a signature.
struct Kind {
  const char* name;
  bool institutional;
  const char* header;
  const char* payer;
  const char* lines;
  bool (*deleteClaim)(const core::recordsets::RecordSetContext&, long, DATA4, bool);
  bool (*unarchive)(const core::recordsets::RecordSetContext&, long, long, const std::string&, DATA4, long*);
  bool (*batchDelete)(const core::recordsets::RecordSetContext&, long, DATA4, core::recordsets::TClaimBatchInfo&);
};
const Kind kInstitutional{"Institutional", true, "BCCLAIM", "BCCPAYER", "BCLINES", core::recordsets::DeleteClaimUB92,
                          core::archive::UnarchiveClaimUB92, core::recordsets::BatchDeleteClaimsUB92};
const Kind kProfessional{"Professional", false, "BSCLAIM", "BSCPAYER", "BSLINES", core::recordsets::DeleteClaim1500,
                         core::archive::UnarchiveClaim1500, core::recordsets::BatchDeleteClaims1500};

// An archive holding claims 5, 7 and 8, the current tables claim 5, the
// current header open as the shared table and the archive's as the list
// opens it.
class ArchiveSwitch : public ArchiveTest, public ::testing::WithParamInterface<const Kind*> {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    const Kind& k = *GetParam();
    folder = data + "arch/";
    ASSERT_TRUE(CreateClaimArchive(services(), k.institutional, folder, TClaimArchiveDetails{1, 1, "1.0.0.0"}));
    // With claim 5 in both places, a delete that hit the wrong tables would show up in the row
    // counts.
    addClaim(k.institutional, 5, "TR");
    addClaim(k.institutional, 5, "PD", folder);
    addClaim(k.institutional, 7, "TR", folder);
    addClaim(k.institutional, 8, "PD", folder);
    current = d4open(code(), (data + k.header + ".DBF").c_str());
    archiveHeader = d4open(code(), (folder + k.header + ".DBF").c_str());
    ASSERT_NE(current, 0u);
    ASSERT_NE(archiveHeader, 0u);
    ASSERT_NE(i4open(current, nullptr), 0u);
    ASSERT_NE(i4open(archiveHeader, nullptr), 0u);
    // Both headers have the same file name, so the archive's needs an alias of its own; code4data
    // looks tables up by alias.
    d4aliasSet(archiveHeader, "BXCLAIM");
    // The context names the current data folder, even for the deletes made in the archive; those
    // get there through the switched aliases.
    ctx = core::recordsets::RecordSetContext{code(), data, "TESTER", c.get()};
  }
  void TearDown() override {
    d4close(archiveHeader);
    d4close(current);
    ArchiveTest::TearDown();
  }
  // Where a table of the main database opened by alias reads from.
  std::string fileBehind(const char* alias) {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbOrb";
    t.SetFileAlias(alias);
    t.Open();
    // The name belongs to the open table, so it is copied before Close.
    const std::string path = d4fileName(t.DataHandle());
    t.Close();
    return platform::folderOf(path);
  }

  std::string folder;
  DATA4 current = 0, archiveHeader = 0;
  core::recordsets::RecordSetContext ctx;
};
INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveSwitch, ::testing::Values(&kInstitutional, &kProfessional),
                         [](const auto& info) { return std::string(info.param->name); });

TEST_P(ArchiveSwitch, TheRecordSetsAndTablesByAliasWorkOnTheArchiveWhileSwitched) {
  const Kind& k = *GetParam();
  ClaimArchiveTableSwitch sw(code(), k.institutional, folder, archiveHeader);
  bool ran = false;
  ASSERT_TRUE(sw.Run([&] {
    ran = true;
    // While switched, the archive header goes from BXCLAIM to the usual name, and the current
    // header is parked under BZCLAIM.
    EXPECT_EQ(code4data(code(), k.header), archiveHeader);
    EXPECT_EQ(code4data(code(), "BZCLAIM"), current);
    EXPECT_EQ(fileBehind(k.header), folder);
    EXPECT_EQ(fileBehind(k.payer), folder);
    EXPECT_EQ(fileBehind(k.lines), folder);
    // The purges of the list in archive view: the selected claim, and the
    // checked claims in one batch.
    EXPECT_TRUE(k.deleteClaim(ctx, 5, 0, true));
    core::recordsets::TClaimBatchInfo batch;
    // The same batch object goes through the steps, so what one step leaves in it reaches the
    // next. The rows of claim 8 are counted after Run.
    for (std::uint8_t step : {0, 1, 3}) {
      batch.Step = step;
      EXPECT_TRUE(k.batchDelete(ctx, 8, 0, batch)) << int(step);
    }
  }));
  EXPECT_EQ(rowsOf(folder, k.header, "CLAIM", 8), 0);
  EXPECT_EQ(rowsOf(folder, k.payer, "CP_CLAIM", 8), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(rowsOf(folder, k.header, "CLAIM", 5), 0);
  EXPECT_EQ(rowsOf(folder, k.lines, "CLAIM", 5), 0);
  // Claim 7 was not asked for and has to survive; the unarchive below needs it too.
  EXPECT_EQ(rowsOf(folder, k.header, "CLAIM", 7), 1);
  EXPECT_EQ(rowsOf(data, k.header, "CLAIM", 5), 1);
  EXPECT_EQ(rowsOf(data, k.lines, "CLAIM", 5), 1);

  // Switched back: the names are the list's again and no archive child is open.
  EXPECT_EQ(code4data(code(), k.header), current);
  EXPECT_EQ(code4data(code(), "BXCLAIM"), archiveHeader);
  EXPECT_EQ(code4data(code(), "BZCLAIM"), 0u);
  // Asked before fileBehind, which opens the payer table itself.
  EXPECT_EQ(code4data(code(), k.payer), 0u);
  EXPECT_EQ(fileBehind(k.payer), data);

  // Unarchive runs on the open archive header, which it is handed, without
  // a switch.
  long live = 0;
  ASSERT_TRUE(k.unarchive(ctx, 900, 7, folder, archiveHeader, &live))
      << core::test_support::readFile(install + (k.institutional ? "BCCLMACT.LOG" : "BSCLMACT.LOG"));
  EXPECT_EQ(live, 900);
  EXPECT_EQ(rowsOf(folder, k.header, "CLAIM", 7), 0);
  EXPECT_EQ(rowsOf(data, k.header, "CLAIM", 900), 1);
  EXPECT_EQ(rowsOf(data, k.lines, "CLAIM", 900), 1);
}

TEST_P(ArchiveSwitch, AFailedSwitchRunsNothingAndSwitchesBack) {
  const Kind& k = *GetParam();
  struct Case {
    const char* what;
    std::function<DATA4(CODE4, const std::string&)> opener;
    bool liveChildOpen;
  } cases[] = {
      {"a child table cannot be opened",
       [&](CODE4 c4, const std::string& path) -> DATA4 {
         // Only the lines table fails while other child tables open normally, so the switch must
         // also give up what it had opened by then; the payer name is checked for that below.
         return platform::fileNameOf(path) == std::string(k.lines) + ".DBF" ? 0 : d4open(c4, path.c_str());
       },
       false},
      {"a current child table is open under its name", {}, true},
  };
  for (const Case& cs : cases) {
    // Takes the lines alias before the switch can. This handle, or 0 when no table was opened, is
    // what the alias must still give afterwards.
    DATA4 liveChild = cs.liveChildOpen ? d4open(code(), (data + k.lines + ".DBF").c_str()) : 0;
    ClaimArchiveTableSwitch sw(code(), k.institutional, folder, archiveHeader);
    if (cs.opener) sw.openTable = cs.opener;
    bool ran = false;
    EXPECT_FALSE(sw.Run([&] { ran = true; })) << cs.what;
    EXPECT_FALSE(ran) << cs.what;
    EXPECT_FALSE(sw.Switched());
    EXPECT_EQ(code4data(code(), k.header), current) << cs.what;
    EXPECT_EQ(code4data(code(), "BXCLAIM"), archiveHeader) << cs.what;
    EXPECT_EQ(code4data(code(), k.payer), 0u) << cs.what;
    EXPECT_EQ(code4data(code(), k.lines), liveChild) << cs.what;
    if (liveChild) d4close(liveChild);
  }
  // A header handle of 0 makes Run return false without calling back; FAIL reports it if the
  // callback runs after all.
  ClaimArchiveTableSwitch noHeader(code(), k.institutional, folder, 0);
  EXPECT_FALSE(noHeader.Run([] { FAIL() << "ran without an archive header"; }));
  EXPECT_EQ(code4data(code(), k.header), current);
}

}  // namespace
}  // namespace claims::operations::archives
