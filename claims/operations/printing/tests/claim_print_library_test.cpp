/*
 * Checks how the print library is found, loaded, called and released, with probe libraries linked
 * in its place. The full probe logs its calls in a text file in the install folder and returns the
 * number it finds as the claim number, so a test picks the library's answer through request(). The
 * tests then compare that log, the result and the message boxes, and look whether the library is
 * still mapped.
 */
#include "claims/operations/printing/claim_print_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sharedtables/main_database_fixture.h"

namespace claims::operations::printing {
namespace {

namespace fs = std::filesystem;

class ClaimPrintLibraryTest : public core::testing::MainDatabase {
 protected:
  void place(const char* library, const std::string& folder) {
    fs::create_directories(install + folder);
    fs::create_symlink(library, install + folder + "RWTBSPRN.so");
  }
  common::TClaimPrintRequest request(std::int32_t answer) {
    common::TClaimPrintRequest r{};
    r.Head.InstallDir.Set(install);
    // The probe returns this number as its result, so it is an answer and not a real claim.
    r.ClaimNumber = answer;
    return r;
  }
  std::string calls() {
    // If the file is missing the result is an empty string, which is how a library that was not
    // called shows.
    std::ifstream in(install + "probe-called.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The library is no longer mapped once the call is over.
  bool stillLoaded() {
    // With RTLD_NOLOAD dlopen gives a handle only if the library is already mapped. That handle
    // counts as a reference, so it is closed again; otherwise the check itself would keep the
    // library loaded.
    void* h = dlopen((install + "dll/prnt1500/RWTBSPRN.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* g = dlopen((install + "RWTBSPRN.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    if (g) dlclose(g);
    return h != nullptr || g != nullptr;
  }
  std::string support() { return PrintSupportContactText(*c); }
};

TEST_F(ClaimPrintLibraryTest, FoundInItsSubfolderWhenTheProgramFolderHasNone) {
  place(KESTR_PRINT_PROBE_FULL, "dll/prnt1500/");
  auto r = request(0);
  std::int32_t result = -1;
  EXPECT_TRUE(Print1500ClaimForm(*c, r, true, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(calls(), "claim\n");
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_FALSE(stillLoaded());
}

// The missing export is noticed before anything is printed: the log stays empty, although the
// library itself could be loaded.
TEST_F(ClaimPrintLibraryTest, WithoutTheMessageExportTheLibraryIsNotCalled) {
  place(KESTR_PRINT_PROBE_BARE, "");
  auto r = request(0);
  EXPECT_EQ(Call1500PrintLibrary(*c, r, false, true), kPrintProgramFailure);
  EXPECT_EQ(calls(), "");
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "Unable to retrieve function addresses from print library. No claims have been printed. " +
                               support());
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
}

TEST_F(ClaimPrintLibraryTest, NoLibraryAnywhereAnswersFourAndSaysSoOnlyWhenAsked) {
  auto r = request(0);
  EXPECT_EQ(Call1500PrintLibrary(*c, r, false, false), kPrintProgramFailure);
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_FALSE(PrintUB92ClaimForm(*c, r, true));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "Unable to load print library. No claims have been printed. " + support());
}

// 17 is the claim export's quiet "payer not on the claim"; the attachment
// export reports it as any other failure.
TEST_F(ClaimPrintLibraryTest, ResultsAndTheirBoxes) {
  place(KESTR_PRINT_PROBE_FULL, "");
  struct Case {
    bool attachments;
    std::int32_t answer;
    bool printed;
    const char* box;
  } cases[] = {
      {false, 0, true, nullptr},
      {true, 0, true, nullptr},
      {false, 17, false, nullptr},
      {true, 17, false, "Error during claim print [probe payer missing]. "},
      {false, 5, false, "Error during claim print [probe failure]. "},
      {false, 666, false, "Unable to locate and/or load the claim print library. No claims have been printed. "},
  };
  for (const Case& k : cases) {
    ui.clear();
    auto r = request(k.answer);
    std::int32_t result = -1;
    const bool printed = k.attachments ? Print1500ClaimAttachmentForms(*c, r, true, &result)
                                       : Print1500ClaimForm(*c, r, true, &result);
    EXPECT_EQ(printed, k.printed) << k.answer;
    // 666 is the one answer that is translated, into the program's own failure code. 17 and 5
    // reach the caller unchanged, even where 17 brings no box.
    EXPECT_EQ(result, k.answer == 666 ? kPrintProgramFailure : k.answer);
    if (k.box) {
      ASSERT_EQ(ui.texts().size(), 1u) << k.answer;
      EXPECT_EQ(ui.texts()[0], k.box + support());
    } else {
      EXPECT_TRUE(ui.texts().empty()) << k.answer << " " << k.attachments;
    }
    EXPECT_FALSE(stillLoaded()) << k.answer;
  }
}

}  // namespace
}  // namespace claims::operations::printing
