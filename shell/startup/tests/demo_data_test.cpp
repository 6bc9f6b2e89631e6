// The demo data set of install/demo loads through the engine into empty
// tables only, and the counters then lie past the keys it brought.
#include "shell/startup/demo_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "claims/operations/archives/arcutil.h"
#include "common/npi_check.h"
#include "common/system_counters.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "engine4.h"
#include "platform/zip/zip_archive.h"
#include "core/create_tables.h"
#include "platform/testing/test_paths.h"

namespace shell {

using core::CreateTablesDatabase;
using core::CreateTablesFromDictionary;
namespace {

class ShellStartupDemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell_demo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    dbaccess::TCBEnv::Instance().ResetDefaults();
    ASSERT_TRUE(CreateTablesFromDictionary(dir, kestr::testing::kInstallStru).ok);
  }
  void TearDown() override {
    dbaccess::TCBEnv::Instance().ResetDefaults();
    std::filesystem::remove_all(dir);
  }

  int Rows(const char* table) {
    CreateTablesDatabase db(dir, kestr::testing::kInstallStru);
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias(table);
    t.Open();
    const int n = t.RecCount();
    t.Close();
    db.Close();
    return n;
  }

  std::string dir;
  const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo/tables";
};

TEST_F(ShellStartupDemoData, LoadsEveryTableOnceAndRaisesTheCounters) {
  const DemoDataResult r = LoadDemoData(dir, kestr::testing::kInstallStru, demo);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GE(r.tables, 20);
  EXPECT_EQ(Rows("PAYER"), 7);
  EXPECT_EQ(Rows("BSPROV"), 4);
  EXPECT_EQ(Rows("SUBMIT"), 4);  // both default rows, a LOB row and a payer row
  EXPECT_EQ(Rows("UPIN"), 5);
  EXPECT_EQ(Rows("COMM"), 4);  // both default rows and two a new user can open
  // A roster of three lines to open from the roster list.
  EXPECT_EQ(Rows("BSROSTER"), 1);
  EXPECT_EQ(Rows("BSROSTLN"), 3);
  // A file that names its table on a TABLE= line, not by its file name.
  EXPECT_GT(Rows("BSPRSPEC"), 0);
  {
    CreateTablesDatabase db(dir, kestr::testing::kInstallStru);
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias("UTILMAST");
    t.Open();
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBSProvRecordSeq), 4);
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBCProvAssociationSeq), 1);
    // A new roster is numbered after the demo's.
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBSRoster), 1);
    // and takes the sequence number after the demo roster's "0001".
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBSRosterSeq), 1);
    // A new institutional claim is numbered after the demo's own.
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBCClaim), 1009);
    // A new medical attachment too.
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBCMedicalAttachment), 6);
    t.Close();
    db.Close();
  }
  // A second run finds the tables in use and leaves them alone.
  const DemoDataResult again = LoadDemoData(dir, kestr::testing::kInstallStru, demo);
  ASSERT_TRUE(again.ok) << again.message;
  EXPECT_EQ(again.rows, 0);
  EXPECT_EQ(Rows("PAYER"), 7);
}

// The demo's claim archives, one of each kind, made once with every table
// an archive needs, their rows and a details file ended by CR LF.
TEST_F(ShellStartupDemoData, MakesItsClaimArchivesOnce) {
  const DemoDataResult r = LoadDemoData(dir, kestr::testing::kInstallStru, demo);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.archives, 2);
  namespace archives = claims::operations::archives;
  for (const bool institutional : {true, false}) {
    const std::string folder = dir + (institutional ? "archub92" : "arch1500") + "/Claims 2025/";
    for (const char* file : archives::RequiredArchiveFiles(institutional))
      EXPECT_TRUE(std::filesystem::exists(folder + file)) << folder << file;
    std::ifstream in(folder + "CLARCDET.TXT", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "CREATE_DATE=01/05/2026\r\nMODIFY_DATE=01/05/2026\r\nVERSION=4.2.0.0\r\n");
    CreateTablesDatabase db(folder, kestr::testing::kInstallStru);
    for (const char* table : {institutional ? "BCCLAIM" : "BSCLAIM", institutional ? "BCLINES" : "BSLINES"}) {
      dbaccess::TCBTable t;
      t.DataBaseName = CreateTablesDatabase::kName;
      t.SetFileAlias(table);
      t.Open();
      EXPECT_GT(t.RecCount(), 1) << table;
      t.Close();
    }
    db.Close();
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "DEMOARCH.TMP"));
  const DemoDataResult again = LoadDemoData(dir, kestr::testing::kInstallStru, demo);
  ASSERT_TRUE(again.ok) << again.message;
  EXPECT_EQ(again.archives, 0);
}

// What a new user meets first: no two physicians share an NPI, and every
// insured of a patient has a full address.
TEST_F(ShellStartupDemoData, PhysiciansHaveTheirOwnNpiAndInsuredsTheirAddress) {
  ASSERT_TRUE(LoadDemoData(dir, kestr::testing::kInstallStru, demo).ok);
  CreateTablesDatabase db(dir, kestr::testing::kInstallStru);
  const auto field = [](dbaccess::TCBTable& t, const std::string& name) {
    std::string v = t.FieldAsString(name);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  };
  {
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias("UPIN");
    t.Open();
    std::set<std::string> seen;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      const std::string npi = field(t, "NPI");
      if (npi.empty()) continue;
      EXPECT_TRUE(common::IsValidNPI(npi)) << npi;
      EXPECT_TRUE(seen.insert(npi).second) << npi << " twice";
    }
    t.Close();
  }
  dbaccess::TCBTable t;
  t.DataBaseName = CreateTablesDatabase::kName;
  t.SetFileAlias("PATIENT");
  t.Open();
  int insureds = 0;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    for (const char* set : {"PRI", "PRA", "SEC", "SEA", "TER", "TEA"}) {
      const std::string prefix = std::string("PT_") + set + "_";
      if (field(t, prefix + "LN").empty()) continue;
      ++insureds;
      for (const char* part : {"ADD", "CTY", "ST", "ZIP"})
        EXPECT_FALSE(field(t, prefix + part).empty()) << field(t, "PT_PCN") << " " << prefix << part;
    }
  }
  t.Close();
  db.Close();
  EXPECT_GT(insureds, 5);
}

// The logged runs of the demo have their archive and the detail files of
// the claims they sent, so the transmission log can reprint and reactivate
// them and the claim list can check their claims.
TEST_F(ShellStartupDemoData, TheLoggedRunsHaveTheirArchiveAndDetailFiles) {
  ASSERT_TRUE(LoadDemoData(dir, kestr::testing::kInstallStru, demo).ok);
  const struct {
    const char* archive;
    const char* entry;
    const char* detail;
    long claim;
    std::vector<std::string> content;
  } runs[] = {{"XBCLOG/BC261110.001", "BCTRANS.DAT", "XBCLOG/DETAIL/BC261110.D01", 1004,
               // an ANSI run: the 837, a test interchange numbered by its serial
               {"ISA*00*", "*00501*000000101*0*T*:~", "ST*837*0001*005010X223A2~", "NM1*PR*2*04412*", "CLM*",
                "*3350.00~", "IEA*1*000000101~"}},
              {"XBSLOG/BS261110.001", "BSTRANS.DAT", "XBSLOG/DETAIL/BS261110.D01", 4,
               // an NSF run: its records, the serial and the test indicator in AA0
               {"AA0", "000201", "TEST", "\r\nDA001", "PI  04412", "\r\nXA0", "\r\nZA0"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.archive);
    EXPECT_EQ(platform::ListZipEntries(dir + run.archive), (std::vector<std::string>{run.entry}));
    // The file the run would have sent: reactivated, it goes back to the server folder.
    std::string sent;
    ASSERT_TRUE(platform::ReadZipMember(dir + run.archive, run.entry, "", sent).ok());
    for (const std::string& part : run.content) EXPECT_NE(sent.find(part), std::string::npos) << part << "\n" << sent;
    std::string index = run.detail;
    index[index.size() - 3] = 'I';
    EXPECT_TRUE(std::filesystem::exists(dir + index));
    CreateTablesDatabase db(dir, kestr::testing::kInstallStru);
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias("BCPREPPR");
    t.Open();
    const CODE4 engine = t.EngineHandle();
    t.Close();
    DATA4 detail = d4open(engine, (dir + run.detail).c_str());
    ASSERT_NE(detail, 0u);
    ASSERT_EQ(d4recCount(detail), 1);
    d4top(detail);
    EXPECT_EQ(f4long(d4field(detail, "C_CLAIM")), run.claim);
    EXPECT_TRUE(f4true(d4field(detail, "PREPARED")));
    d4close(detail);
    db.Close();
  }
}

TEST_F(ShellStartupDemoData, AFileThatDoesNotFitItsTableIsReported) {
  const std::string folder = dir + "set/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "PAYER.txt") << "* a comment\r\nPAYID|NOSUCHFIELD\r\n1|2\r\n";
  DemoDataResult r = LoadDemoData(dir, kestr::testing::kInstallStru, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("NOSUCHFIELD"), std::string::npos) << r.message;
  std::ofstream(folder + "PAYER.txt") << "PAYID|PAYLOB\r\n1|2|3\r\n";
  r = LoadDemoData(dir, kestr::testing::kInstallStru, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
  EXPECT_EQ(Rows("PAYER"), 0);
}

// Record numbers of every tag in tag order, as our engine walks them.
std::vector<std::vector<long>> TagWalks(const std::string& dbf, bool reindexFirst, std::vector<std::string>& tags) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  DATA4 d = d4open(c4, dbf.c_str());
  std::vector<std::vector<long>> walks;
  if (!d) {
    code4initUndo(c4);
    ADD_FAILURE() << "cannot open " << dbf;
    return walks;
  }
  if (reindexFirst) {
    EXPECT_EQ(d4reindex(d), 0) << dbf;
  }
  tags.clear();
  for (TAG4 t = d4tagNext(d, 0); t; t = d4tagNext(d, t)) {
    tags.push_back(t4alias(t));
    d4tagSelect(d, t);
    std::vector<long> recs;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) recs.push_back(d4recNo(d));
    walks.push_back(recs);
  }
  d4close(d);
  code4initUndo(c4);
  return walks;
}

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int rc = pclose(p);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The demo code sets: loaded through the engine, each tag as a fresh
// reindex builds it, and readable by the independent dBASE tools.
TEST_F(ShellStartupDemoData, TheCodeSetsLoadWithTagsAsAReindexBuildsThem) {
  const std::string codes = std::string(kestr::testing::kSourceDir) + "/install/demo/codes";
  const DemoDataResult r = LoadDemoData(dir, kestr::testing::kInstallStru, codes);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.tables, 4);
  int perl = 0;
  RunCommand("perl -MXBase -MXBase::Index -e 1 2>/dev/null", perl);
  if (perl != 0) std::fprintf(stderr, "Perl XBase not installed: the outside reader is skipped\n");
  int python = 0;
  RunCommand("python3 -c 'import dbfread' 2>/dev/null", python);
  for (const char* table : {"ICD", "ICD10", "ICDGEM", "HCPCS"}) {
    const int rows = Rows(table);
    EXPECT_GT(rows, 20) << table;
    const std::string dbf = dir + table + ".DBF", mdx = dir + table + ".MDX";
    std::vector<std::string> tags, freshTags;
    const auto loaded = TagWalks(dbf, false, tags);
    const std::string copy = dir + "fresh/";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(dbf, copy + table + ".DBF", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(mdx, copy + table + ".MDX", std::filesystem::copy_options::overwrite_existing);
    const auto fresh = TagWalks(copy + table + ".DBF", true, freshTags);
    ASSERT_FALSE(tags.empty()) << table;
    EXPECT_EQ(tags, freshTags) << table;
    EXPECT_EQ(loaded, fresh) << table;
    for (std::size_t t = 0; t < tags.size(); ++t) {
      EXPECT_EQ(loaded[t].size(), static_cast<std::size_t>(rows)) << table << " " << tags[t];
      if (perl != 0) continue;
      std::ofstream(dir + "walk.pl") << "use strict; use XBase;\n"
                                        "my ($dbf, $mdx, $tag) = @ARGV;\n"
                                        "my $t = XBase->new($dbf) or die XBase->errstr;\n"
                                        "my $c = $t->prepare_select_with_index([$mdx, $tag]) or die $t->errstr;\n"
                                        "while (my @f = $c->fetch) { print $c->last_fetched + 1, \"\\n\" }\n";
      int status = 0;
      const std::string out = RunCommand("perl " + dir + "walk.pl " + dbf + " " + mdx + " " + tags[t] + " 2>&1", status);
      ASSERT_EQ(status, 0) << out;
      std::vector<long> theirs;
      std::istringstream lines(out);
      for (long n = 0; lines >> n;) theirs.push_back(n);
      EXPECT_EQ(theirs, loaded[t]) << table << " " << tags[t];
    }
    if (python == 0) {
      int status = 0;
      const std::string out =
          RunCommand("python3 -c 'import sys, dbfread; print(len(list(dbfread.DBF(sys.argv[1], encoding=\"cp1252\"))))' " +
                  dbf + " 2>&1",
              status);
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(std::atoi(out.c_str()), rows) << table << ": " << out;
    }
  }
}

}  // namespace
}  // namespace shell
