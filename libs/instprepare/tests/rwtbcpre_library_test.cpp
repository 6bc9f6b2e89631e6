// RWTBCPRE loaded as the program loads it: its exports, result texts, the
// run frame's callbacks and cancel, and the numbered output file names.
#include <gtest/gtest.h>

#include <functional>

#include "libs/instprepare/tests/institutional_fixture.h"

namespace instprepare::testing {
namespace {

using Rwtbcpre = InstitutionalSite;

// symbol gives nullptr for a name the library does not export, so the same call checks both what
// must resolve and what must not.
TEST_F(Rwtbcpre, TheFourExportsResolveAndNothingInternalDoes) {
  std::string error;
  for (const char* name : {"PrepareUB92Claims", "CancelPrepareUB92Claims", "GetPrepareStatusMessage",
                           "PrepareBuildFileName"})
    EXPECT_NE(library_.symbol(name, error), nullptr) << name;
  EXPECT_EQ(library_.symbol("Prepare1500Claims", error), nullptr);
  // This is the mangled form of prepcore::GetFieldText(unsigned int). It would resolve if the
  // library let its internal C++ symbols out beside the four plain names.
  EXPECT_EQ(library_.symbol("_ZN8prepcore12GetFieldTextB5cxx11Ej", error), nullptr);
}

// 17 and -1 lie just outside the codes 0 to 16 and fall back to the same text as 15, so a caller
// cannot tell these three apart by text.
TEST_F(Rwtbcpre, EveryCodeHasItsTextAndFifteenHasNone) {
  const std::pair<int, const char*> cases[] = {
      {0, "Claim prepare completed successfully."},
      {1, "Claim prepare cancelled by user."},
      {2, "Error opening claims database for claim prepare."},
      {3, "Error closing claims database following claim prepare."},
      {4, "Unexpected exception preparing claim."},
      {5, "Unable to locate or load prepare library."},
      {6, "Claim to be prepared has invalid LOB."},
      {7, "Claim to be prepared has invalid TOB for this LOB."},
      {8, "Unexpected exception loading core prepare claim information."},
      {9, "Invalid claim line item sequence during prepare."},
      {10, "No default Submitter information on file."},
      {11, "Claim prepare submission Provider is not on file."},
      {12, "Claim prepare submission Payer is not on file."},
      {13, "Claim prepare submission Payer is invalid."},
      {14, "Unable to locate claim record for preparation."},
      {15, "Unknown error during claim prepare."},
      {16, "Unable to determine the program version."},
      {17, "Unknown error during claim prepare."},
      {-1, "Unknown error during claim prepare."},
  };
  for (const auto& [code, text] : cases) EXPECT_STREQ(message_(code), text) << code;
}

// Records the messages of one run. Its address goes to prepare as the user pointer and comes back
// in Callback, so the object must outlive the run.
struct Calls {
  std::vector<std::string> messages;
  std::function<void()> onCall;
  static void Callback(void* user, common::TPrepareStatusInfo* status) {
    auto& self = *static_cast<Calls*>(user);
    self.messages.push_back(status->Message.Get());
    // The message is stored first, so that onCall finds the current one in messages.back().
    if (self.onCall) self.onCall();
  }
};

TEST_F(Rwtbcpre, ANilCallbackRunsSilently) {
  makeProcessRows({{"1"}, {"2"}});
  EXPECT_EQ(prepare(nullptr, nullptr), 0);
  // Looking at the second row shows that the run got past the first one without a callback to
  // report to.
  EXPECT_EQ(rowField("2", "PREPARED"), "T");
}

TEST_F(Rwtbcpre, NoRowsGiveAnEmptyFileAndTwoCallbacks) {
  makeProcessRows({});
  Calls calls;
  EXPECT_EQ(prepare(&Calls::Callback, &calls), 0);
  // The whole list is compared, so a row message in a run without rows would fail here.
  EXPECT_EQ(calls.messages, (std::vector<std::string>{"Performing claim prepare setup ...", "Claim prepare complete"}));
  EXPECT_TRUE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(readFile(outputPath()), "");
  EXPECT_EQ(request_.FirstSerialNumber, -7);
}

TEST_F(Rwtbcpre, CancelInTheCallbackOfRowFive) {
  std::vector<Row> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back({std::to_string(100 + i)});
  makeProcessRows(rows);
  Calls calls;
  // The cancel comes from inside the callback, while prepare is still on the stack. Row five is
  // finished all the same: 101 to 105 are marked, 106 stays blank, the count is 5, and the output
  // file is gone.
  calls.onCall = [&] {
    if (calls.messages.back().find("(5 of 12") != std::string::npos) cancel_();
  };
  EXPECT_EQ(prepare(&Calls::Callback, &calls), 1);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  for (int i = 101; i <= 105; ++i) EXPECT_EQ(rowField(std::to_string(i), "PREPARED"), "T") << i;
  EXPECT_EQ(rowField("106", "PREPARED"), "");
  EXPECT_EQ(request_.PreparedCount, 5);
}

class BuildFileName : public InstitutionalSite {
 public:
  void SetUp() override {
    InstitutionalSite::SetUp();
    // This has to come before the assignments below, which it would otherwise wipe out.
    std::memset(&names_, 0, sizeof names_);
    names_.Head = request_.Head;
    // The fraction gives the run a time of day, while log rows carry only a date, so the two have
    // to match by whole day.
    names_.RunDateTime = kRunDay + 0.6;
    names_.Lob.Set("MCA");
    names_.PayerID.Set("P1");
    names_.ProposedFileName.Set("PROPOSED.TXT");
  }

  // Adds a log row under the LOB and payer that SetUp puts in the request. d4blank clears the
  // record buffer, so fields not assigned here are stored blank.
  void log(const char* date, const char* file) {
    const DATA4 d = openTable("XBCLOG");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "XLLOB"), "MCA");
    f4assign(d4field(d, "XLPAYID"), "P1");
    f4assign(d4field(d, "XLDATE"), date);
    f4assign(d4field(d, "XLXMITFILE"), file);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }
  bool inServer(const std::string& name) { return std::filesystem::exists(server() + name); }

  common::TPrepareBuildFileNameRequest names_;
};

// The receiver is 00430 here, where the numbered cases use 53589. The proposed name comes back
// although a numbered file is on disk and logged for the run day.
TEST_F(BuildFileName, AnotherReceiverKeepsTheProposedNameAndDeletesNothing) {
  addSubmit({"MCA", "P1", "00430", "", "12345678"});
  writeFile(server() + "001I_12345678.837", "x");
  log("20251209", "001I_12345678.837");
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
  EXPECT_TRUE(inServer("001I_12345678.837"));
}

TEST_F(BuildFileName, TwoLoggedRunsOfTheDayGiveTheThird) {
  addSubmit({"MCA", "P1", "53589", "", "12345678"});
  log("20251209", "001I_12345678.837");
  log("20251209", "002I_12345678.837");
  std::vector<std::string> logged;
  for (int n = 1; n <= 20; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%03dI_12345678.837", n);
    writeFile(server() + name, "x");
    // Files 3 to 20 are logged under an earlier date, so only 001 and 002 count for the run day
    // and the next number is 3, despite twenty files on disk.
    if (n > 2) log("20251101", name);
  }
  EXPECT_EQ(buildName_(&names_), 0);
  EXPECT_EQ(names_.ResultFileName.Get(), "003I_12345678.837");
  for (int n = 1; n <= 20; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%03dI_12345678.837", n);
    // Every numbered file but the one bearing the new name is deleted, including the two logged
    // for the run day.
    EXPECT_EQ(inServer(name), n == 3) << name;
  }
}

// The id part is eight characters wide: a longer id keeps its last eight, so 1234567890 gives
// 34567890, and a shorter one is filled with zeros on the left, so 123 gives 00000123.
TEST_F(BuildFileName, TheIdPartOfTheName) {
  const std::pair<const char*, const char*> cases[] = {{"1234567890", "001I_34567890.837"},
                                                       {"123", "001I_00000123.837"}};
  for (const auto& [id, name] : cases) {
    Fresh();
    addSubmit({"MCA", "P1", "53589", "", id});
    EXPECT_EQ(buildName_(&names_), 0);
    EXPECT_EQ(names_.ResultFileName.Get(), name);
  }
}

TEST_F(BuildFileName, OnlyTheInstitutionalDefaultCounts) {
  clearSubmit();
  addSubmit({"", "", "", "", "PROF", "1"});
  // The only submitter row is a default marked PROF, which does not serve here, so the result is
  // 10, the code for no default submitter. The proposed name is still handed back with the error.
  EXPECT_EQ(buildName_(&names_), 10);
  EXPECT_EQ(names_.ResultFileName.Get(), "PROPOSED.TXT");
}

}  // namespace
}  // namespace instprepare::testing
