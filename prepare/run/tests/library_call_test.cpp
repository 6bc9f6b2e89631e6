/*
 * Runs CallPrepareLibrary against small fake libraries and checks the result code, the messages
 * and log lines, and the state left in the progress object. A test copies a fake into a temporary
 * program folder with Install, then Call passes a mode as the output file name, which selects the
 * fake's behaviour. The fake answers through its return code, its status callbacks and the
 * request's counts. Request, messages and progress live as long as one test, so loops over several
 * cases reset what they check.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/core_state.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_library_call.h"
#include "prepare/run/tests/recording_prepare_messages.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;

class PrepareLibraryCall : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-prepcall-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array;
    // afterwards it holds the folder's real name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The closing slash is needed because Install appends folder and file names by plain
    // concatenation.
    program = std::string(pattern) + "/";
    // Zeroing leaves the server folder empty, so the fake skips writing an output file.
    std::memset(&request, 0, sizeof request);
  }
  void TearDown() override { fs::remove_all(program); }

  // The fake library under the family's own name, in the program folder
  // or in its fixed subfolder.
  void Install(const PrepareFamily& family, const char* built, bool inSubfolder) {
    const std::string folder = inSubfolder ? program + family.libraryFolder : program;
    fs::create_directories(folder);
    // Only the first eight characters of the family's library name are kept; whatever follows them
    // gives way to ".so".
    const std::string name = std::string(family.libraryName).substr(0, 8) + ".so";
    fs::copy_file(built, folder + name, fs::copy_options::overwrite_existing);
  }

  int Call(const PrepareFamily& family, const char* mode) {
    request.OutputFileName.Set(mode);
    return CallPrepareLibrary(c, family, messages, progress, request, program);
  }

  std::string program;
  core::Core c;
  common::TPrepareClaimsRequest request;
  testing::RecordingPrepareMessages messages;
  testing::RecordingProgress progress;
};

TEST_F(PrepareLibraryCall, FoundInTheProgramFolderOrItsSubfolderForBothKinds) {
  for (const PrepareFamily* family : {&InstitutionalPrepare(), &ProfessionalPrepare()}) {
    for (bool inSubfolder : {false, true}) {
      SCOPED_TRACE(std::string(family->kindWord) + (inSubfolder ? " subfolder" : " program folder"));
      // Clears the previous round's copy, which could otherwise be found in the other place and
      // hide a failed lookup.
      fs::remove_all(program);
      Install(*family, KESTR_FAKE_PREPARE_LIBRARY, inSubfolder);
      messages = {};
      progress.statuses.clear();
      EXPECT_EQ(Call(*family, "OUT.DAT"), kPrepareDone);
      EXPECT_TRUE(messages.messages.empty());
      ASSERT_EQ(messages.logs.size(), 1u);
      EXPECT_EQ(messages.logs[0], std::string("Calling ") + family->kindWord + " claim prepare library routine ...");
      ASSERT_EQ(progress.statuses.size(), 1u);
      // The spaces around the text show that the status message arrives untrimmed.
      EXPECT_EQ(progress.statuses[0].Message.Get(), "  Row 1  ");
      EXPECT_EQ(static_cast<std::int64_t>(progress.statuses[0].PreparedAmount), 125000);
      EXPECT_TRUE(progress.runningSeen);
      EXPECT_FALSE(progress.LibraryRunning());
      EXPECT_FALSE(progress.Cancelled());
    }
  }
}

TEST_F(PrepareLibraryCall, ProgramSideFailuresGiveResultFiveWithTheirMessage) {
  const std::string persistent = core::ComposeSupportPersistText(c.settings);
  struct Case {
    const char* built;  // nullptr: no library anywhere
    const char* message;
  } cases[] = {
      {nullptr, "Unable to load prepare library. No claims have been prepared for transmission. "},
      {KESTR_FAKE_PREPARE_LIBRARY_NO_MESSAGE,
       "Unable to retrieve function addresses from prepare library. No claims have been prepared for "
       "transmission. "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    fs::remove_all(program);
    fs::create_directories(program);
    if (test.built) Install(InstitutionalPrepare(), test.built, true);
    messages = {};
    // The fake built without the message export writes 99 here if its prepare export runs, so a
    // count still at 0 afterwards proves it was not called.
    request.SkippedCount = std::int32_t{0};
    EXPECT_EQ(Call(InstitutionalPrepare(), "OUT.DAT"), kPrepareCallFailed);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, test.message + persistent);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::error);
    // The prepare export of a library with a missing export is never called.
    EXPECT_EQ(static_cast<std::int32_t>(request.SkippedCount), 0);
  }
}

TEST_F(PrepareLibraryCall, ALibraryErrorIsShownWithTheLibrarysOwnText) {
  Install(ProfessionalPrepare(), KESTR_FAKE_PREPARE_LIBRARY, false);
  // The fake returns 7 before reporting a row, and its message export turns that code into the
  // text in brackets.
  EXPECT_EQ(Call(ProfessionalPrepare(), "RESULT7"), 7);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text,
            "Error during claim preparation [Fake failure seven]. No claims have been prepared for transmission. " +
                core::ComposeSupportPersistText(c.settings));
}

TEST_F(PrepareLibraryCall, EachCancelClickReachesTheLibraryAndOnlyResultOneCancelsTheRun) {
  Install(InstitutionalPrepare(), KESTR_FAKE_PREPARE_LIBRARY, false);
  struct Case {
    const char* mode;
    int clicks;
    int result;
    bool cancelled;
  } cases[] = {{"CANCEL", 2, kPrepareCancelled, true},
               {"CANCEL_IGNORED", 1, kPrepareDone, false},
               {"CANCEL", 0, kPrepareDone, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.mode) + " clicks " + std::to_string(test.clicks));
    messages = {};
    progress.clicksLeft = test.clicks;
    // The first case ends with the flag set, while the later ones expect it clear.
    progress.SetCancelled(false);
    EXPECT_EQ(Call(InstitutionalPrepare(), test.mode), test.result);
    EXPECT_EQ(static_cast<std::int32_t>(request.SkippedCount), test.clicks);
    EXPECT_EQ(progress.Cancelled(), test.cancelled);
    EXPECT_TRUE(messages.messages.empty());
  }
  // Outside a call a click only marks the run; there is no library to tell.
  progress.SetCancelled(false);
  progress.RequestCancel();
  EXPECT_TRUE(progress.Cancelled());
}

}  // namespace
}  // namespace prepare::run
