// The patient and insurance groups of claims written by the loaded
// RWTBSPRE.so over small fixture tables.
#include <gtest/gtest.h>

#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/run_context.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/record_writers.h"
#include "libs/profprepare/tests/prepare_fixture.h"

namespace profprepare::testing {
namespace {

class ClaimGroupsRun : public ProfessionalSite {
 public:
  // Another payer row of the claim.
  void addPayerRow(long claim, const char* sequence, const char* payer, const char* lob) {
    const DATA4 p = openTable("BSCPAYER");
    d4appendStart(p, 0);
    d4blank(p);
    f4assignDouble(d4field(p, "CP_CLAIM"), static_cast<double>(claim));
    f4assign(d4field(p, "CP_PAYSEQ"), sequence);
    f4assign(d4field(p, "CP_PAYID"), payer);
    f4assign(d4field(p, "CP_PAYLOB"), lob);
    f4assign(d4field(p, "CP_PAYNAME"), "SECOND PAYER");
    ASSERT_EQ(d4append(p), 0);
    d4close(p);
  }

  void addAdjustment(long claim, int sequence, const char* group, const char* reason) {
    const DATA4 c = openTable("BSCOB");
    d4appendStart(c, 0);
    d4blank(c);
    f4assignDouble(d4field(c, "CO_CLAIM"), static_cast<double>(claim));
    f4assign(d4field(c, "CO_TYPE"), "CP");
    f4assignInt(d4field(c, "CO_LNSEQC"), sequence);
    f4assign(d4field(c, "CO_GRPCD"), group);
    f4assign(d4field(c, "CO_RSNCD"), reason);
    f4assignDouble(d4field(c, "CO_AMOUNT"), sequence);
    ASSERT_EQ(d4append(c), 0);
    d4close(c);
  }

  // The claim's payer 01 becomes another payer.
  void setFirstPayer(long claim, const char* payer) {
    const DATA4 p = openTable("BSCPAYER");
    for (int rc = d4top(p); rc == 0 && !d4eof(p); rc = d4skip(p, 1))
      if (static_cast<long>(f4double(d4field(p, "CP_CLAIM"))) == claim) f4assign(d4field(p, "CP_PAYID"), payer);
    d4close(p);
  }

  // The records with that ID, one per line.
  std::vector<std::string> records(const char* id) {
    std::istringstream in(readFile(outputPath()));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
      if (line.compare(0, 3, id) == 0) out.push_back(line.substr(0, line.size() - 1));
    return out;
  }

  void setCob(long claim) {
    const DATA4 h = openTable("BSCLAIM");
    for (int rc = d4top(h); rc == 0 && !d4eof(h); rc = d4skip(h, 1))
      if (static_cast<long>(f4double(d4field(h, "CLAIM"))) == claim) f4assign(d4field(h, "C_COBIND"), "Y");
    d4close(h);
  }

  // The records of the patient and payer groups with the claim trailer, as
  // "CA0 DA0=01 ... XA0", and the length of each but the trailer.
  std::string claimRecords(std::string* lengths = nullptr) {
    std::istringstream in(readFile(outputPath()));
    std::string line, out;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const char kind = line[0];
      if (kind != 'C' && kind != 'D' && line.compare(0, 3, "XA0") != 0) continue;
      if (!out.empty()) out += ' ';
      out += line.substr(0, 3);
      if (kind == 'D') out += "=" + line.substr(3, 2);
      if (lengths != nullptr && kind != 'X') *lengths += (lengths->empty() ? "" : " ") + std::to_string(line.size());
    }
    return out;
  }
};

TEST_F(ClaimGroupsRun, EveryPayerOfTheClaimGetsItsGroupAfterThePatient) {
  makeProcessRows({{"1"}, {"2"}});
  addPayerRow(1002, "02", "P2", "COM");
  ASSERT_EQ(prepare(), 0);
  std::string lengths;
  EXPECT_EQ(claimRecords(&lengths),
            "CA0 DA0=01 DA1=01 DA2=01 XA0 CA0 DA0=01 DA1=01 DA2=01 DA0=02 DA1=02 DA2=02 XA0");
  EXPECT_EQ(lengths, "320 320 320 320 320 320 320 320 320 320 320");
  // The claim sequence counts the claims of the run.
  const std::string file = readFile(outputPath());
  const std::size_t second = file.find("CA0", file.find("CA0") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(file.substr(second + 227, 6), "000002");
}

TEST_F(ClaimGroupsRun, AnsiOutputAddsTheResponsiblePersonAndTheExtensions) {
  request_.OutputFormat = 'A';
  makeProcessRows({{"1"}});
  addPayerRow(1001, "02", "P2", "COM");
  setCob(1001);
  ASSERT_EQ(prepare(), 0);
  std::string lengths;
  EXPECT_EQ(claimRecords(&lengths), "CA0 CB0 DA0=01 DA1=01 DA2=01 DC0=01 DA0=02 DA1=02 DA2=02 DC0=02 XA0");
  EXPECT_EQ(lengths, "765 323 715 460 513 180 715 460 513 180");
}

TEST_F(ClaimGroupsRun, EarlierPayerAdjustmentsOfABenefitsCoordinatedClaim) {
  request_.OutputFormat = 'A';
  makeProcessRows({{"1", "MCB", "P2"}});
  setFirstPayer(1001, "P9");
  addPayerRow(1001, "02", "P2", "MCB");
  setCob(1001);
  // Eleven adjustments, the first sequence twice: the second row of it is left out.
  for (int sequence = 1; sequence <= 11; ++sequence) addAdjustment(1001, sequence, "CO", "45");
  addAdjustment(1001, 1, "OA", "23");
  ASSERT_EQ(prepare(), 0);
  EXPECT_EQ(claimRecords(), "CA0 CB0 DA0=01 DA1=01 DA2=01 DC0=01 DC1=01 DC1=01 DA0=02 DA1=02 DA2=02 DC0=02 XA0");
  const auto dc1 = records("DC1");
  ASSERT_EQ(dc1.size(), 2u);
  EXPECT_EQ(dc1[0].substr(22, 5), "00001");
  EXPECT_EQ(dc1[0].substr(27, 7), "CO45   ");
  EXPECT_EQ(dc1[1].substr(22, 5), "00002");
  EXPECT_EQ(dc1[1].substr(27, 29), "CO45   0000000110000000000000");
  std::string empty;
  for (int i = 0; i < 9; ++i) empty += std::string(7, ' ') + std::string(22, '0');
  EXPECT_EQ(dc1[1].substr(56), empty);
  // Payer 01 is the earlier payer: "I" in its DA0, "P" for payer 02.
  const auto da0 = records("DA0");
  ASSERT_EQ(da0.size(), 2u);
  EXPECT_EQ(da0[0].substr(22, 1), "I");
  EXPECT_EQ(da0[1].substr(22, 1), "P");
}

}  // namespace
}  // namespace profprepare::testing

namespace profprepare {
namespace {

// The group writers over one claim's header and payer rows: what they write
// goes into the claim, batch and run counters.
TEST(ClaimGroupWriters, CountTheirRecordsIntoTheGroupsOfTheClaim) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 header = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCLAIM");
  const DATA4 payers = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCPAYER");
  ASSERT_NE(header, 0u);
  ASSERT_NE(payers, 0u);
  d4appendStart(header, 0);
  d4blank(header);
  f4assign(d4field(header, "C_PATLNAME"), "DOE");
  ASSERT_EQ(d4append(header), 0);
  for (const char* sequence : {"01", "02"}) {
    d4appendStart(payers, 0);
    d4blank(payers);
    f4assign(d4field(payers, "CP_PAYSEQ"), sequence);
    f4assign(d4field(payers, "CP_PAYID"), sequence[1] == '1' ? "P1" : "P2");
    ASSERT_EQ(d4append(payers), 0);
  }
  ASSERT_EQ(d4go(header, 1), 0);

  prepcore::PrepareLibrary library(ProfessionalPrepareMessages());
  common::TPrepareClaimsRequest request{};
  prepcore::PrepareRunContext ctx(library, request, {});
  ctx.output.Create(folder.path() + "OUT.TXT");
  ProfessionalRunState run(ctx);
  run.AnsiOutput = true;
  run.row.Lob = "MCB";
  run.row.Payer = "P1";
  run.row.Pcn = "PCN1";
  run.m.ClaimIntermediaryCode = "12345";
  run.tables.Claims = prepcore::BoundTable(session, header);
  run.tables.ClaimPayers = prepcore::BoundTable(session, payers);
  PreparedClaim& claim = run.claim;
  claim.CobIndicator = true;
  claim.SubmissionPayerSlot = 1;
  claim.SubmissionPayerRow = 1;
  claim.Payers[1] = {1, "P1", "MCB", {}};
  claim.Payers[2] = {2, "P2", "COM", {}};
  prepcore::AddRecIdInfo(claim.Payers[2].Ids, "MSCP", "AUTH2", "G1", "");
  claim.OtherPayers[2].Paid = 12;  // not loaded for a later payer, but what DA1 reports
  run.m.Claim.AmountPaid = 5;

  ProfessionalRecordWriters writers;
  writers.WritePatientGroup(run);
  d4optimize(payers, 1);
  writers.WriteInsuranceGroups(run);
  EXPECT_EQ(d4optimize(payers, 1), 1) << "the payer table reads ahead again as it did";
  EXPECT_EQ(run.m.Claim.GroupC, 2);  // CA0, CB0
  EXPECT_EQ(run.m.Batch.Claims, 1);
  EXPECT_EQ(run.m.RunClaimCount, 1);
  EXPECT_EQ(run.m.Claim.GroupD, 7);  // DA0-DA2 twice and a DAM; no DC record
  EXPECT_EQ(run.m.Claim.AmountPaid, 5);   // the claim's own, for XA0 127
  EXPECT_EQ(run.m.Claim.PayersPaid, 12);  // what DA1 reported, for XA0 120
  EXPECT_EQ(d4recNo(payers), 1) << "the submission payer's row is current again";
  ctx.output.Close(false);
  const std::string file = testing::readFile(folder.path() + "OUT.TXT");
  EXPECT_NE(file.find("DC002PCN1"), std::string::npos);
  d4close(header);
  d4close(payers);
  code4initUndo(session);
}

}  // namespace
}  // namespace profprepare
