// Whole prepared files compared byte for byte with the files kept beside
// this test: small installations made from the structure dictionary, with
// the fixture's fixed run date and program version. Run with
// KESTR_UPDATE_GOLDEN=1 to write the files anew after a deliberate change
// (and read the difference before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/site_credentials.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/tests/claim_records_fixture.h"
#include "platform/testing/test_paths.h"

namespace profprepare::testing {
namespace {

// The path is built from the source directory, so an update run rewrites the files kept in the
// source tree and not copies in a build directory.
std::string goldenPath(const std::string& name) {
  return std::string(kestr::testing::kSourceDir) + "/libs/profprepare/tests/golden/" + name + ".txt";
}

// Claims go in through the fixture's own calls, while rows for other tables wait in extras_ until
// compare adds them and runs the preparation. A test that skips compare must add those rows
// itself.
class GoldenFiles : public ClaimRecordsSite {
 public:
  // A claim of two lines with the values most records carry.
  void fullClaim(long number, const std::string& pcn, const std::string& lob = "MCB", const std::string& provider = "PR1",
                 int sequence = 1) {
    ProcessRow row;
    row.pcn = pcn;
    row.claim = number;
    row.lob = lob;
    row.provider = provider;
    row.sequence = sequence;
    claim(row,
          {{"C_DIAG1", "4019"}, {"C_DIAG2", "25000"}, {"C_EMPLREL", "N"}, {"C_ACCIREL", "A"}, {"C_ACCSTATE", "NY"},
           {"C_ACCDATE", "20251230"}, {"C_SYMPTOM", "1"}, {"C_SYMDATE", "20251229"}, {"C_SERVFROM", "20260105"},
           {"C_MEDRECNO", "MR" + pcn}, {"C_FACNAME", "NORTH CLINIC"}, {"C_FACADD1", "1 MAIN ST"},
           {"C_FACCITY", "ALBANY"}, {"C_FACST", "NY"}, {"C_FACZIP", "12207"}, {"C_PRVASSN", "Y"},
           {"C_PRVSIGI", "Y"}, {"C_PRVSIGD", "20260106"}, {"C_AMTPAID", "15"}},
          {{{"L_POS", "11"}, {"L_MOD1", "25"}, {"L_DIAG", "12"}, {"L_UNITS", "1"}, {"L_CHARGES", "125.5"}},
           {{"L_HCPCS", "81002"}, {"L_POS", "11"}, {"L_DIAG", "1"}, {"L_UNITS", "2"}, {"L_CHARGES", "18"}}});
    extras_.push_back({"BSLINESA", {{"CLAIM", std::to_string(number)}, {"LINE", "1"}, {"LA_ALLOW", "90"},
                                    {"LA_DEDUCT", "10"}, {"LA_NRTV", "FOLLOW UP IN TWO WEEKS"},
                                    {"LA_PROCDSC", "OFFICE VISIT"}}});
    extras_.push_back({"BSRECID", {{"ID_CLAIM", std::to_string(number)}, {"ID_TYPE", "REFC"}, {"ID_SEQB", "0"},
                                   {"ID_SEQC", "1"}, {"ID_ID", "A12345"}, {"ID_IDTP", "1G"}}});
  }

  // Adds the queued rows, runs once and checks the result. The ASSERT macros return from this
  // method only, so a caller's loop goes on to its next case.
  void compare(const std::string& name) {
    for (const auto& [table, values] : extras_) add(table, values);
    const std::string actual = run();
    // Checked before the update branch, so a run that counted no claims can't overwrite a golden
    // file.
    ASSERT_GT(check_.claims, 0);
    const std::string path = goldenPath(name);
    // Only the presence of the variable counts: setting it to 0 also rewrites the files.
    if (std::getenv("KESTR_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      writeFile(path, actual);
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; KESTR_UPDATE_GOLDEN=1 writes it";
    const std::string expected = readFile(path);
    // This comparison alone decides the result. What follows keeps the actual text for inspection
    // and words the failure message.
    if (expected == actual) return;
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    writeFile(std::string(kestr::testing::kTestOutputDir) + "/golden-" + name + ".txt", actual);
    // The first record that differs, field by field.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // For a difference inside a record, start is the character after the preceding line feed, or 0
    // in the first record. It is looked up in expected only; both texts agree up to at, so the
    // same offset begins the record in actual.
    const std::size_t start = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    // Records are cut at the carriage return. If there is none, the count stays very large and
    // substr stops at the end of the text.
    const std::string want = expected.substr(start, expected.find('\r', start) - start);
    const std::string got = actual.substr(start, actual.find('\r', start) - start);
    // A record beginning with JAN00 is known by five characters, any other by its first three. The
    // layout lookup below needs exactly this id.
    const std::string id = want.substr(0, want.rfind("JAN00", 0) == 0 ? 5 : 3);
    // This plain text remains the message when no layout has both this id and the fixture's kind_.
    std::string difference = "record " + id;
    for (const auto& layout : prepcore::testing::AllRecordLayouts())
      if (layout.recordId == id && layout.kind == kind_)
        difference = prepcore::testing::FirstFieldDifference(layout, want, got);
    ADD_FAILURE() << name << " differs from its golden file: " << difference;
  }

  // Rows are added in the order queued. GoogleTest makes a new fixture object for each test, so
  // the list starts empty, but a test that runs more than once must clear it between runs.
  std::vector<std::pair<const char*, Values>> extras_;
};

TEST_F(GoldenFiles, DefaultReceiverNsf) {
  reset();
  receiver("", false);
  fullClaim(1001, "G1");
  compare("default_nsf");
}

// The same claim as in the test above, with only the receiver's second argument changed, so the
// two golden files show the two formats of one input.
TEST_F(GoldenFiles, DefaultReceiverAnsi) {
  reset();
  receiver("", true);
  fullClaim(1001, "G1");
  compare("default_ansi");
}

TEST_F(GoldenFiles, Receiver00803Nsf) {
  reset();
  receiver("00803", false);
  fullClaim(1001, "G1");
  compare("00803_nsf");
}

TEST_F(GoldenFiles, ListAAnsi) {
  reset();
  receiver("00640", true);
  fullClaim(1001, "G1");
  compare("list_a_ansi");
}

TEST_F(GoldenFiles, AvailityAnsiWithContactsAndDelimiters) {
  reset();
  receiver("AVAIL", true);
  const DATA4 submit = openTable("SUBMIT");
  // Visits every SUBMIT record. d4top and d4skip return nonzero when there is no record to stand
  // on, which also ends the loop for an empty table.
  for (int rc = d4top(submit); rc == 0 && !d4eof(submit); rc = d4skip(submit, 1)) {
    for (const auto& [field, value] : {std::pair{"S_EDICT1", "JANE BILLER"}, std::pair{"S_EDITP1", "TE"},
                                       std::pair{"S_EDICT2", "5185550100"}, std::pair{"S_EDITP2", "EM"},
                                       std::pair{"S_DELELMNT", "*"}, std::pair{"S_DELSUBLM", ":"},
                                       std::pair{"S_DELSEGMT", "~"}})
      if (const FIELD4 f = d4field(submit, field)) f4assign(f, value);
  }
  // Closed before compare, so that the changed values are in the table when the run reads it.
  d4close(submit);
  fullClaim(1001, "G1");
  compare("avail_ansi");
}

TEST_F(GoldenFiles, ReceiversWithRulesOfTheirOwn) {
  struct Case {
    const char* file;
    const char* code;
    bool ansi;
    const char* lob;
  };
  const Case cases[] = {{"00680_nsf", "00680", false, "MCB"},
                        {"00720_nsf_mcd", "00720", false, "MCD"},
                        {"list_b_nsf", "00430", false, "COM"},
                        {"list_d_nsf", "00900", false, "MCB"},
                        {"list_d_ansi", "00900", true, "MCB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    reset();
    // Without this the second case would add four rows instead of two, repeating those for claim
    // 1001.
    extras_.clear();
    receiver(c.code, c.ansi);
    fullClaim(1001, "G1", c.lob);
    compare(c.file);
  }
}

// Claim 1001 differs from the others by its lob. Claims 1002 and 1003 share theirs but differ in
// provider and sequence.
TEST_F(GoldenFiles, TwoSectionsAndTwoBatches) {
  reset();
  receiver("", false);
  fullClaim(1001, "G1", "COM");
  fullClaim(1002, "G2", "MCB");
  fullClaim(1003, "G3", "MCB", "PR2", 2);
  compare("two_sections_two_batches");
}

TEST_F(GoldenFiles, AdjustmentsDentalAmbulanceAndOxygenLines) {
  reset();
  receiver("", true);
  ProcessRow row;
  row.pcn = "G9";
  row.claim = 1009;
  claim(row, {{"C_COBIND", "Y"}, {"C_DIAG1", "4019"}},
        {{{"L_CHARGES", "40"}}, {{"L_CHARGES", "60"}}, {{"L_HCPCS", "D2150"}, {"L_ATT_DEN", "L"}},
         {{"L_HCPCS", "A0428"}, {"L_ATT_AMB", "L"}}, {{"L_HCPCS", "E1390"}, {"L_ATT_CPO", "L"}}});
  const std::string c = "1009";
  for (int svd = 1; svd <= 2; ++svd)
    extras_.push_back({"BSLINESC", {{"LC_CLAIM", c}, {"LC_LINE", "1"}, {"LC_SVDLN", std::to_string(svd)},
                                    {"LC_PROC", "99213"}, {"LC_PAIDAMT", "20"}, {"LC_PAYDT", "20260110"}}});
  for (int k = 1; k <= 11; ++k)
    extras_.push_back({"BSCOB", {{"CO_CLAIM", c}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"},
                                 {"CO_LNSEQC", std::to_string(k)}, {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"},
                                 {"CO_AMOUNT", std::to_string(k)}}});
  extras_.push_back({"BSLINESC", {{"LC_CLAIM", c}, {"LC_LINE", "2"}, {"LC_SVDLN", "1"}, {"LC_PROC", "99213"}}});
  extras_.push_back({"BSATTACH", {{"CLAIM", c}, {"LINE", "3"}, {"A_TOOTHNUM", "14"}, {"A_TOOTHSRF", "MOD"},
                                  {"A_QUADRANT", "UL"}, {"A_PLACSTAT", "I"}}});
  extras_.push_back({"BSATTACH", {{"CLAIM", c}, {"LINE", "4"}, {"A_MILES", "0.5"}, {"A_TRANSTYP", "A"},
                                  {"A_AMBPUAD1", "1 MAIN ST"}, {"A_AMBPUCNT", "US"}}});
  extras_.push_back({"BSATTCHD", {{"CLAIM", c}, {"LINE", "5"}, {"D_CERTFORM", "OXYG"}, {"D_CERTTYP", "I"},
                                  {"D_OFLOWRT", "2"}, {"D_OTFAD1", "2 LAB RD"}, {"D_OTFCTY", "TROY"},
                                  {"D_OOXIENTY", "TROY LAB"}}});
  compare("adjustments_dental_ambulance_oxygen");
}

TEST_F(GoldenFiles, AnOverflowRefusedBetweenTwoWrittenClaims) {
  reset();
  receiver("", false);
  fullClaim(1001, "G1");
  ProcessRow row;
  row.pcn = "G2";
  row.claim = 1002;
  // The large charge is on the middle claim, so the golden file covers what is written both before
  // and after it. This claim queues no extra rows.
  claim(row, {}, {{{"L_CHARGES", "123456.78"}}});
  fullClaim(1003, "G3");
  compare("overflow_between_written");
}

// A row refused after it opened a section of a submitter of its own
// leaves nothing of it: the claims after it, in a section and batch of
// their own, are written as in a run without that row.
TEST_F(GoldenFiles, ARowRefusedAfterASubmitterChangeLeavesNoTrace) {
  // Builds the whole installation anew for each run and returns the text. It doesn't go through
  // compare, so it adds the queued rows itself.
  const auto write = [&](bool refusedRow) {
    reset();
    extras_.clear();
    receiver("", false);
    // Added in both runs, so claim 1002 is the only difference in the input. Its lob, MCD, matches
    // this row.
    addSubmit({"MCD", "", "00430", "", "SUBD"});
    fullClaim(1001, "G1");
    if (refusedRow) {
      ProcessRow row;
      row.pcn = "G2";
      row.claim = 1002;
      row.lob = "MCD";
      claim(row, {}, {{{"L_CHARGES", "123456.78"}}});
    }
    fullClaim(1003, "G3", "TRI", "PR2", 2);
    fullClaim(1004, "G4", "TRI", "PR2", 2);
    for (const auto& [table, values] : extras_) add(table, values);
    return run();
  };
  // The two runs are compared with each other, so this test has no golden file to update.
  const std::string without = write(false);
  EXPECT_EQ(write(true), without);
}

// The submitter's passwords kept protected in SUBMIT reach the file as
// typed, exactly as an older release's clear values do.
TEST_F(GoldenFiles, ProtectedPasswordsAreWrittenAsTyped) {
  const std::pair<const char*, const char*> passwords[] = {
      {"S_PASSWD", "PASS8"}, {"S_AUTHINF", "AUTHOR10"}, {"S_SECINFO", "SECUR9"}};
  for (const bool ansi : {false, true}) {
    const auto write = [&](bool sealed) {
      reset();
      extras_.clear();
      receiver("", ansi);
      // Done after the reset and before site is made, in the sealed and the clear run alike, so
      // only the stored form of the passwords differs.
      common::EnsureSiteKey(server());
      const common::SiteCredentials site(server());
      const DATA4 submit = openTable("SUBMIT");
      for (int rc = d4top(submit); rc == 0 && !d4eof(submit); rc = d4skip(submit, 1)) {
        // The string returned by Protect lives until the end of the full f4assign call, so its
        // c_str pointer is valid there.
        for (const auto& [field, plain] : passwords)
          f4assign(d4field(submit, field), sealed ? site.Protect(plain).c_str() : plain);
      }
      d4close(submit);
      fullClaim(1001, "G1");
      for (const auto& [table, values] : extras_) add(table, values);
      return run();
    };
    const std::string sealed = write(true);
    EXPECT_EQ(sealed.find("KC1:"), std::string::npos) << ansi;
    // Equality of the two runs alone would also hold if both left the values out, so their
    // presence is checked here. In the ANSI text AUTHOR10 is followed by two spaces, which puts
    // SECUR9 ten characters after its start.
    EXPECT_NE(sealed.find(ansi ? "AUTHOR10  SECUR9" : "PASS8"), std::string::npos) << ansi;
    EXPECT_EQ(sealed, write(false)) << ansi;
  }
}

}  // namespace
}  // namespace profprepare::testing
