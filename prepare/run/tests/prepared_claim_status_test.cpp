/*
 * Tests the commit that follows a successful library call, without the library. BuildAndMark adds
 * three claims, builds the process table and marks rows as prepared; Update then runs
 * UpdatePreparedClaimStatus with the log table locked, and Claim and LogRow read the outcome back
 * from the tables. BuildAndMark has to come before Update, and the output file written in SetUp
 * has to exist for the commit to archive it. Besides the full result for both kinds, the tests pin
 * where the commit stops and what it has changed by then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/profile/profile.h"
#include "platform/zip/zip_archive.h"
#include "prepare/run/prepared_claim_status.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The commit over a built process table whose rows the test marks as the
// library would, with the run's log table open and locked.
class PreparedClaimStatus : public testing::PrepareRunFixture {
 protected:
  void SetUp() override {
    PrepareRunFixture::SetUp();
    request.OutputFileName.Set("OUT.DAT");
    request.TransmitLogFileName.Set("BC250104.002");
    // Set by hand to fit the three fixture claims of 100.50 each: two prepared make 201.00 and one
    // skipped makes 100.50. They are not counted from the marked rows, so they stay the same in
    // tests that mark a different number.
    request.PreparedCount = 2;
    request.PreparedAmount = 201.0;
    request.SkippedCount = 1;
    request.SkippedAmount = 100.5;
    request.FirstSerialNumber = 42;
    request.Lob.Set("COM");
    request.PayerID.Set("12345");
    request.PayerName.Set("ACME HEALTH");
    { std::ofstream(server + "OUT.DAT", std::ios::binary) << "FLAT FILE\r\n"; }
  }

  // Claims 1 to 3 built; rows of the numbers in prepared marked with serial and batch.
  void BuildAndMark(const PrepareFamily& family, std::map<long, int> prepared) {
    for (int n = 1; n <= 3; ++n) AddClaim(family, n);
    ASSERT_TRUE(Build(family));
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.processTable);
    t.Open();
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      // Looks the row's number up in prepared. With {{1, 1}, {3, 2}} claim 1 gets batch 1 and
      // claim 3 batch 2, while claim 2 is passed over and stays unprepared.
      const auto it = prepared.find(t.FieldAsInteger("C_CLAIM"));
      if (it == prepared.end()) continue;
      ASSERT_TRUE(t.RecordLock());
      t.ReplaceBoolean("PREPARED", true);
      t.ReplaceString("SERIAL", "000042");
      t.ReplaceInteger("BATCH", it->second);
      t.FlushRecord();
    }
    t.Close();
  }

  // Takes the lock that a real run holds at this point and closes the log table afterwards, so
  // that LogRow can open it without a lock in the way. Messages are cleared first, so the checks
  // see only those of the commit.
  bool Update(const PrepareFamily& family) {
    messages = {};
    dbaccess::TCBTable log;
    log.DataBaseName = core::kMainDataBaseName;
    log.SetFileAlias(family.logTable);
    log.Open();
    EXPECT_TRUE(log.FileLock());
    const bool ok = UpdatePreparedClaimStatus(*c, family, messages, request, info, log);
    log.Close();
    return ok;
  }

  std::map<std::string, std::string> Claim(const PrepareFamily& family, long number) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.institutional ? "BCCLAIM" : "BSCLAIM");
    t.Open();
    std::map<std::string, std::string> fields;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      // A number that is not in the table leaves the map empty, and looking up a field in it then
      // gives an empty text.
      if (t.FieldAsInteger("CLAIM") != number) continue;
      for (const char* f : {"LOCATION", "C_PROCDATE", "C_SERIAL", "C_BATCH", "C_TRACENO"})
        fields[f] = common::Trim(t.FieldAsString(f));
    }
    t.Close();
    return fields;
  }

  std::map<std::string, std::string> LogRow(const PrepareFamily& family) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.logTable);
    t.Open();
    std::map<std::string, std::string> fields;
    t.GoTop();
    if (!t.Eof())
      for (int j = 1; j <= t.FieldCount(); ++j) {
        const FIELD4 f = d4fieldJ(t.DataHandle(), j);
        fields[f4name(f)] = common::Trim(std::string(f4ptr(f), f4len(f)));
      }
    // An extra key beside the field names holds the record count. For an empty log it is the only
    // entry, with the value 0.
    fields["rows"] = std::to_string(t.RecCount());
    t.Close();
    return fields;
  }
};

// The trace number is the date as eight digits, the claim number filled with zeros to ten, and the
// letter. Claim 7 gives 20241231, 0000000007 and U. The time of day, 0.75 here, is dropped. Ten is
// a minimum: the eleven digits of 12345678901 are kept whole, which makes the text one character
// longer.
TEST_F(PreparedClaimStatus, TheTraceNumberOfAClaim) {
  EXPECT_EQ(ClaimTraceNumber(platform::delphi::EncodeDate(2024, 12, 31), 7, 'U'), "202412310000000007U");
  EXPECT_EQ(ClaimTraceNumber(platform::delphi::EncodeDate(2025, 1, 4) + 0.75, 12345, 'U'), "202501040000012345U");
  EXPECT_EQ(ClaimTraceNumber(platform::delphi::EncodeDate(2025, 1, 4), 12345678901, 'H'), "2025010412345678901H");
}

TEST_F(PreparedClaimStatus, PreparedRowsGoToTransmittedSkippedOnesStayAndTheRunIsArchivedAndLogged) {
  for (const PrepareFamily* family : {&InstitutionalPrepare(), &ProfessionalPrepare()}) {
    SCOPED_TRACE(family->kindWord);
    // The build leaves its tables open in the shared slots, so they are released before the other
    // kind is built.
    core::FreeSharedTables();  // the other kind's run is over
    shared = {};
    const std::string prefix = family->logPrefix;
    request.TransmitLogFileName.Set(prefix + "250104.002");
    BuildAndMark(*family, {{1, 1}, {3, 2}});
    ASSERT_TRUE(Update(*family)) << (messages.logs.empty() ? "" : messages.logs.back());
    const std::string letter(1, family->traceLetter);
    EXPECT_EQ(Claim(*family, 1), (std::map<std::string, std::string>{{"LOCATION", "TR"},
                                                                       {"C_PROCDATE", "20250104"},
                                                                       {"C_SERIAL", "000042"},
                                                                       {"C_BATCH", "1"},
                                                                       {"C_TRACENO", "202501040000000001" + letter}}));
    // Claim 2 was not marked, so it keeps its location CL and gets no trace number.
    EXPECT_EQ(Claim(*family, 2)["LOCATION"], "CL");
    EXPECT_EQ(Claim(*family, 2)["C_TRACENO"], "");
    EXPECT_EQ(Claim(*family, 3)["C_BATCH"], "2");

    const std::string log = data + family->logTable + "/";
    const std::string archive = log + prefix + "250104.002";
    EXPECT_EQ(platform::ListZipEntries(archive), std::vector<std::string>{"OUT.DAT"});
    std::string entry;
    ASSERT_TRUE(platform::ReadZipMember(archive, "OUT.DAT", "", entry).ok());
    EXPECT_EQ(entry, "FLAT FILE\r\n");
    const std::string table = data + family->processTable;
    // The detail copies take their names from the log file, with the first digit of the extension
    // replaced: .002 becomes .D02 for the table and .I02 for its index.
    EXPECT_EQ(ReadFile(log + "DETAIL/" + prefix + "250104.D02"), ReadFile(table + ".DBF"));
    EXPECT_EQ(ReadFile(log + "DETAIL/" + prefix + "250104.I02"), ReadFile(table + ".MDX"));
    EXPECT_EQ(ReadFile(install + "private/" + family->processTable + ".DBF"), ReadFile(table + ".DBF"));
    EXPECT_TRUE(fs::exists(server + "OUT.DAT"));  // kept for sending

    auto row = LogRow(*family);
    EXPECT_EQ(row["rows"], "1");
    EXPECT_EQ(row["XLFILENAME"], prefix + "250104.002");
    EXPECT_EQ(row["XLXMITFILE"], "OUT.DAT");
    EXPECT_EQ(row["XLPAYNAME"], "ACME HEALTH");
    EXPECT_EQ(row["XLDATE"], "20250104");
    // Half a day in RunDateTime is noon.
    EXPECT_EQ(row["XLTIME"], "12:00:00");
    EXPECT_EQ(row["XLFORMAT"], "E");
    EXPECT_EQ(row["XLCLAIMS"], "2");
    EXPECT_EQ(row["XLCHARGES"], "201.00");
    // The skipped claims of the request are logged as errors.
    EXPECT_EQ(row["XLERRORS"], "1");
    EXPECT_EQ(row["XLBATCHNO"], "000042");

    const std::string ini = server + "KESTR32.INI";
    // Goes into the middle of the key, as in LastUB92PrepareLOB and Last1500PrepareLOB.
    const std::string kind = family->institutional ? "UB92" : "1500";
    EXPECT_EQ(platform::readProfileString(ini, "Claim", "Last" + kind + "PrepareLOB", ""), "COM");
    EXPECT_EQ(platform::readProfileString(ini, "Claim", "Last" + kind + "PreparePayerID", ""), "12345");
    // The date is kept as a whole day number, without the half day of the run's start.
    EXPECT_EQ(platform::readProfileString(ini, "Claim", "Last" + kind + "PrepareDate", ""),
              std::to_string(static_cast<int>(platform::delphi::EncodeDate(2025, 1, 4))));
  }
}

TEST_F(PreparedClaimStatus, WithoutTheDetailArchiveThePrivateCopyIsStillMade) {
  // Turns off only the copy in DETAIL. The private one is what the reports read, so it must not
  // depend on this setting.
  c->settings.PrepareUB92ArchiveProcessTable = false;
  BuildAndMark(InstitutionalPrepare(), {{1, 1}});
  ASSERT_TRUE(Update(InstitutionalPrepare()));
  EXPECT_FALSE(fs::exists(data + "XBCLOG/DETAIL/BC250104.D02"));
  EXPECT_TRUE(fs::exists(install + "private/BCPREPPR.DBF"));
  EXPECT_TRUE(fs::exists(install + "private/BCPREPPR.MDX"));
}

TEST_F(PreparedClaimStatus, AClaimDeletedAfterTheBuildStopsTheMarkingAtItsRow) {
  BuildAndMark(InstitutionalPrepare(), {{1, 1}, {2, 1}, {3, 1}});
  // Uses the claim table that the build left open in its shared slot. The claim is deleted after
  // its process row exists, so the commit meets a row without a claim.
  dbaccess::TCBTable& claims = *core::SharedTable(InstitutionalPrepare().claimSlot);
  claims.SetTag("CL_ONLY");
  ASSERT_TRUE(claims.Seek("2"));
  claims.Delete();
  claims.FlushRecord();
  EXPECT_FALSE(Update(InstitutionalPrepare()));
  // A claim count of 1 says that claim 1 had been marked before the search for claim 2 failed.
  EXPECT_EQ(messages.logs.back(),
            "ERROR: Unable to locate Institutional claim record [Claim = 2 ; Claim Count = 1 ; MedAtt Count = 0].");
  // Marking is not taken back: claim 1 stays at TR, claim 3 is not reached, and no log row is
  // written.
  EXPECT_EQ(Claim(InstitutionalPrepare(), 1)["LOCATION"], "TR");
  EXPECT_EQ(Claim(InstitutionalPrepare(), 3)["LOCATION"], "CL");
  EXPECT_EQ(LogRow(InstitutionalPrepare())["rows"], "0");
}

TEST_F(PreparedClaimStatus, AnOutputFileThatCannotBeArchivedIsDeletedAndReported) {
  BuildAndMark(ProfessionalPrepare(), {{1, 1}});
  // SetUp uses the institutional prefix BC; a professional log file starts with BS.
  request.TransmitLogFileName.Set("BS250104.002");
  fs::remove(server + "OUT.DAT");
  // An archive of that name from a run that never logged does not pass for it.
  fs::create_directories(data + "XBSLOG");
  { std::ofstream(data + "XBSLOG/BS250104.002") << "stale"; }
  EXPECT_FALSE(Update(ProfessionalPrepare()));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text.rfind("Unable to save archive copy of EMC file. ", 0), 0u);
  // Still at CL, because the archive is made before claims are marked. A failure at this stage
  // leaves the claims as they were.
  EXPECT_EQ(Claim(ProfessionalPrepare(), 1)["LOCATION"], "CL");
  EXPECT_FALSE(fs::exists(data + "XBSLOG/BS250104.002"));
}

TEST_F(PreparedClaimStatus, AttachmentRowsAreMarkedWithoutATraceNumber) {
  // The setting and the attachment have to be in place before the build, which takes the
  // attachment into the process table. Its number 8 stands in C_CLAIM there, so BuildAndMark can
  // mark it like a claim.
  c->settings.EnableUB92MedicalAttachments = true;
  AddAttachment(8);
  BuildAndMark(InstitutionalPrepare(), {{1, 1}, {8, 3}});
  ASSERT_TRUE(Update(InstitutionalPrepare()));
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("BCMEDAT");
  t.Open();
  // The attachment added above is the only row, so the first one is the right one.
  t.GoTop();
  EXPECT_EQ(common::Trim(t.FieldAsString("M_LOCATION")), "TR");
  EXPECT_EQ(common::Trim(t.FieldAsString("M_SERIAL")), "000042");
  EXPECT_EQ(t.FieldAsInteger("M_BATCH"), 3);
  EXPECT_EQ(t.FieldAsDate("M_XMITDT"), platform::delphi::EncodeDate(2025, 1, 4));
  t.Close();
  EXPECT_EQ(Claim(InstitutionalPrepare(), 1)["LOCATION"], "TR");
}

}  // namespace
}  // namespace prepare::run
