// RWTBSPRE loaded as the program loads it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/prepare_records.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/testing/test_paths.h"

namespace {

// Loads the library anew for each test, since gtest makes a fresh fixture object per test. A
// failed ASSERT in SetUp keeps the test body from running, so the tests look up symbols without
// asking again whether the load worked.
class Rwtbspre : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = platform::DynamicLibrary::load(kestr::testing::kBinFolder, "RWTBSPRE.DLL", "dll/prep1500/", error);
    ASSERT_TRUE(library_.isLoaded()) << error;
  }
  platform::DynamicLibrary library_;
};

TEST_F(Rwtbspre, TheFourExportsResolveAndNothingInternalDoes) {
  std::string error;
  for (const char* name : {"Prepare1500Claims", "CancelPrepare1500Claims", "GetPrepareStatusMessage",
                           "PrepareBuildFileName"})
    EXPECT_NE(library_.symbol(name, error), nullptr) << name;
  // The shared core is inside the library (its name is in the file) but not exported.
  const char* internal = "_ZN8prepcore12GetFieldTextB5cxx11Ej";
  // The raw bytes show that the mangled name really is in the file. Without that, the null lookup
  // below could just mean a misspelt or outdated name and would prove nothing about what is
  // exported.
  std::ifstream in(library_.path(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_NE(bytes.str().find(internal), std::string::npos);
  EXPECT_EQ(library_.symbol(internal, error), nullptr);
  EXPECT_EQ(library_.symbol("_ZN8prepcore14RunProcessRowsERNS_17PrepareRunContextERKNS_12PrepareTableERNS_15ProcessRowHooksE", error),
            nullptr);
}

// Codes 0 to 16 have texts of their own; 17, 99 and -1 share the unknown error text, so an
// unexpected code still gives the caller something to show.
TEST_F(Rwtbspre, EveryCodeHasItsText) {
  std::string error;
  // A plain symbol name carries no types, so the signature written here has to match the library's
  // own; the lookup cannot check it.
  auto* message = library_.function<const char*(std::int32_t)>("GetPrepareStatusMessage", error);
  ASSERT_NE(message, nullptr);
  const struct {
    int code;
    const char* text;
  } cases[] = {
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
      {15, "Corrupt attachment trigger control file (BSPRCCTL.CTL)."},
      {16, "Unable to determine the program version."},
      {17, "Unknown error during claim prepare."},
      {99, "Unknown error during claim prepare."},
      {-1, "Unknown error during claim prepare."},
  };
  for (const auto& c : cases) EXPECT_STREQ(message(c.code), c.text) << c.code;
}

TEST_F(Rwtbspre, AnInvalidOutputFileNameIsRefusedAndTheNameIsProposed) {
  std::string error;
  auto* prepare = library_.function<std::int32_t(common::TPrepareClaimsRequest*, common::TPrepareStatusCallback, void*)>(
      "Prepare1500Claims", error);
  auto* message = library_.function<const char*(std::int32_t)>("GetPrepareStatusMessage", error);
  auto* buildName = library_.function<std::int32_t(common::TPrepareBuildFileNameRequest*)>("PrepareBuildFileName", error);
  ASSERT_TRUE(prepare && message && buildName);

  common::TPrepareClaimsRequest request;
  // Zeroed memory leaves the request empty but for what the test sets next, a name that climbs out
  // of its folder.
  std::memset(&request, 0, sizeof request);
  request.OutputFileName.Set("../escape.txt");
  EXPECT_EQ(prepare(&request, nullptr, nullptr), 98);
  // 98 has a text of its own, unlike its neighbour 99, which gets the unknown error.
  EXPECT_STREQ(message(98), "Invalid output file name.");

  common::TPrepareBuildFileNameRequest names;
  std::memset(&names, 0, sizeof names);
  names.ProposedFileName.Set("PROF0001.TXT");
  // No session and no tables: the proposed name stands.
  EXPECT_EQ(buildName(&names), 2);
  // The result is filled in although the call returned 2, the code for an error opening the claims
  // database, so a caller has a name to offer even then.
  EXPECT_EQ(names.ResultFileName.Get(), "PROF0001.TXT");
}

}  // namespace
