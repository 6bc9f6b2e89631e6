// The patient and insurance groups of claims written by the loaded
// RWTBSPRE.so over small fixture tables.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace profprepare::testing
