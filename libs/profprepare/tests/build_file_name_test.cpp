// The numbered output file names of the receiver 53589, through the loaded
// RWTBSPRE.so.
#include <gtest/gtest.h>

#include "libs/prepcore/build_file_name.h"
#include "libs/profprepare/tests/prepare_fixture.h"

namespace profprepare::testing {
namespace {

// Exercises the output file naming of the loaded library through buildName_. SetUp fills one
// request for LOB MCB and payer P1; a test then adds the SUBMIT row that selects the receiver,
// XBSLOG rows and files in the server folder before it calls the function. The result code,
// ResultFileName and the files left in the folder are what it checks. ResultFileName comes back as
// the proposed name whenever no numbered name is built.
class BuildFileName : public ProfessionalSite {
 public:
  void SetUp() override {
    ProfessionalSite::SetUp();
    std::memset(&names_, 0, sizeof names_);
    names_.Head = request_.Head;
    // The fraction .6 puts the run at 14:24, so rows logged for 20251209 match only if the time of
    // day is dropped.
    names_.RunDateTime = 46000.6;  // 2025-12-09
    names_.Lob.Set("MCB");
    names_.PayerID.Set("P1");
    names_.ProposedFileName.Set("PROPOSED.TXT");
  }

  void log(const char* date, const char* file, const char* lob = "MCB", const char* payer = "P1") {
    const DATA4 d = openTable("XBSLOG");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "XLLOB"), lob);
    f4assign(d4field(d, "XLPAYID"), payer);
    f4assign(d4field(d, "XLDATE"), date);
    f4assign(d4field(d, "XLXMITFILE"), file);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  void receiver(const std::string& id) { addSubmit({"MCB", "P1", "53589", "", id}); }
  bool inServer(const std::string& name) { return std::filesystem::exists(server() + name); }

  common::TPrepareBuildFileNameRequest names_;
};

TEST_F(BuildFileName, OtherReceiversKeepTheProposedName) {
  addSubmit({"MCB", "P1", "00430", "", "ABCDEFGHIJ"});
  writeFile(server() + "001P_CDEFGHIJ.837", "x");
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
  EXPECT_TRUE(inServer("001P_CDEFGHIJ.837"));
}

// Two rows are dated 20251209 for MCB and P1, so the next number is 003; the row of the day
// before, the COM row and the P2 row do not count. Removal is wider than the count: 005P goes
// although payer P2 logged it.
TEST_F(BuildFileName, CountOfTheDayAndLoggedOlderFilesRemoved) {
  receiver("ABCDEFGHIJ");
  log("20251208", "001P_CDEFGHIJ.837");
  log("20251209", "001P_CDEFGHIJ.837");
  log("20251209", "002P_CDEFGHIJ.837");
  log("20251209", "X.837", "COM");
  log("", "004P_CDEFGHIJ.837");  // an unreadable date does not end the walk
  log("20251209", "005P_CDEFGHIJ.837", "MCB", "P2");
  for (const char* f : {"001P_CDEFGHIJ.837", "002P_CDEFGHIJ.837", "004P_CDEFGHIJ.837", "005P_CDEFGHIJ.837",
                        "020P_CDEFGHIJ.837", "002P_OTHERSUB.837"})
    writeFile(server() + f, "x");
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "003P_CDEFGHIJ.837");
  for (const char* gone : {"001P_CDEFGHIJ.837", "002P_CDEFGHIJ.837", "004P_CDEFGHIJ.837", "005P_CDEFGHIJ.837"})
    EXPECT_FALSE(inServer(gone)) << gone;
  // No log row names these: they stay.
  EXPECT_TRUE(inServer("020P_CDEFGHIJ.837"));
  EXPECT_TRUE(inServer("002P_OTHERSUB.837"));
}

TEST_F(BuildFileName, NamePartsAndNumbers) {
  EXPECT_EQ(prepcore::FileNamePart("ABC"), "00000ABC");
  EXPECT_EQ(prepcore::FileNamePart("ABCDEFGHIJ"), "CDEFGHIJ");
  // The number has at least three digits and grows past them: 7 gives 007, 1000 keeps its four.
  EXPECT_EQ(prepcore::NumberedFileName(1000, 'P', "00000ABC"), "1000P_00000ABC.837");
  EXPECT_EQ(prepcore::NumberedFileName(7, 'I', "00000ABC"), "007I_00000ABC.837");
  receiver("ABC");
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "001P_00000ABC.837");
}

// The first number of the day is taken by a file without a log row, so the call ends with 98,
// names that file in the message and leaves its content alone.
TEST_F(BuildFileName, AnUnloggedFileInTheWayIsNeverOverwritten) {
  receiver("ABC");
  writeFile(server() + "001P_00000ABC.837", "claims of another submitter");
  EXPECT_EQ(buildName_(&names_), 98);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
  EXPECT_NE(std::string(message_(98)).find("001P_00000ABC.837"), std::string::npos);
  EXPECT_EQ(readFile(server() + "001P_00000ABC.837"), "claims of another submitter");
}

TEST_F(BuildFileName, ASubmitterIdThatIsNoPlainNameDeletesNothing) {
  receiver("../A/B");
  writeFile(server() + "001P_../A/B.837", "");
  log("20251209", "002P_0../A/B.837");
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
}

TEST_F(BuildFileName, MissingDefaultSubmitterOrTables) {
  clearSubmit();
  EXPECT_EQ(buildName_(&names_), 10);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
  std::filesystem::remove(data() + "SUBMIT.DBF");
  // Counted before the failing call: code 2 must also close the tables opened until then.
  const int before = prepcore::testing::OpenTableFileCount();
  EXPECT_EQ(buildName_(&names_), 2);
  EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
}

}  // namespace
}  // namespace profprepare::testing
