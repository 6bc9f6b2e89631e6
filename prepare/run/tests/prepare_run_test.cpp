/*
 * Runs PerformClaimPrepare from start to end over real tables, with recorders for messages and
 * progress and a fake library copied into the program folder. A test adds its claims or
 * attachments, calls Run, and then looks at what the run left: the last message, the log rows, the
 * submitter's serial, the recovery marker and the process table. Those leftovers tell a clean
 * ending from one that needs recovery. A library must be installed before a run that is meant to
 * reach it, and a test that replaces the message recorder must link it to progress again before
 * the next Run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "platform/delphi/clock.h"
#include "platform/profile/profile.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/prepare_run.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;
using platform::MessageKind;

// The whole run over real tables, with the fake library in the program folder.
class PrepareRunDriver : public testing::PrepareRunFixture {
 protected:
  void SetUp() override {
    PrepareRunFixture::SetUp();
    // The link is part of the recorder, so assigning a fresh one to messages drops it.
    messages.progress = &progress;
    // The tests read back row U after institutional runs and row 1 after a professional one. Both
    // start at serial 41 and file sequence 3, the values that the header, marker and serial checks
    // expect.
    AddSubmitter('U', "000041", "3");
    AddSubmitter('1', "000041", "3");
  }

  void AddSubmitter(char type, const std::string& serial, const std::string& fileSequence) {
    Append("SUBMIT", {{"S_TYPE", std::string(1, type)}, {"S_SERIAL", serial}, {"S_FILESEQ", fileSequence}});
  }

  void InstallLibrary(const PrepareFamily& family) {
    // The first eight characters of the library name are kept and .so is added, which is the name
    // the file gets in the program folder. Overwriting lets a copy that is already there be
    // replaced.
    fs::copy_file(KESTR_FAKE_PREPARE_LIBRARY, install + std::string(family.libraryName).substr(0, 8) + ".so",
                  fs::copy_options::overwrite_existing);
  }

  // The request is a member and is handed to the run itself, so what a run changes in it, such as
  // the output format, is still there afterwards. The halt callback only sets a flag, which lets
  // the test process go on. Set autoPrint before the call, because the services are put together
  // here.
  bool Run(const PrepareFamily& family, const char* output = "TRANS1.DAT") {
    request.OutputFileName.Set(output);
    PrepareRunServices services{messages, progress, install, [this] { halted = true; }, autoPrint};
    return PerformClaimPrepare(*c, family, services, request, info);
  }

  // With nothing recorded this gives an empty text, so a comparison fails in the ordinary way
  // instead of calling back() on an empty vector.
  std::string LastMessage() const { return messages.messages.empty() ? "" : messages.messages.back().text; }

  bool ProcessTableExists(const PrepareFamily& family) {
    return fs::exists(data + family.processTable + std::string(".DBF"));
  }
  bool MarkerExists(const PrepareFamily& family) { return fs::exists(data + family.recoveryMarker); }
  // A key that is not in the marker reads as an empty text, the default passed here.
  std::string Marker(const PrepareFamily& family, const char* key) {
    return platform::readProfileString(data + family.recoveryMarker, kRecoverySection, key, "");
  }

  int LogRows(const PrepareFamily& family) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(family.logTable);
    t.Open();
    const int rows = t.RecCount();
    t.Close();
    return rows;
  }

  std::string SubmitterSerial(char type) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    t.SetTag("BY_TYLOBPY");
    // The key is the type and twelve blanks, which finds the row whose other key fields
    // AddSubmitter left empty. Without such a row the result is an empty text.
    const std::string serial = t.Seek(std::string(1, type) + std::string(12, ' ')) ? t.FieldAsString("S_SERIAL") : "";
    t.Close();
    return serial;
  }

  // Compares whole lines, leading blanks included. "  Serial No: 000041" therefore does not match
  // "  Serial No: 000041 ; File Seq: 3", which is how the header lines of the two kinds are told
  // apart. A check that a line is absent proves something only while its wording is the one the
  // run uses.
  bool Logged(const std::string& line) const {
    for (const auto& l : messages.logs)
      if (l == line) return true;
    return false;
  }

  testing::RecordingProgress progress;
  bool halted = false;
  std::function<void()> autoPrint;
  // Noon of 4 January 2025, the same moment as the fixture's RunDateTime, so names such as
  // BC250104.001 do not depend on the day the tests run.
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2025, 1, 4) + 0.5};
};

const PrepareFamily* const kBoth[] = {&InstitutionalPrepare(), &ProfessionalPrepare()};

// An empty selection is not a failure: the run warns and still returns true.
TEST_F(PrepareRunDriver, NothingEligibleWarnsLoadsNoLibraryAndLeavesNothingBehind) {
  std::vector<std::string> logs;
  for (const PrepareFamily* family : kBoth) {
    SCOPED_TRACE(family->kindWord);
    // Saves the lines of the kind before, ahead of the reset. The first pass has none to save; the
    // second saves the institutional ones, while the professional ones stay in messages for the
    // last check.
    logs.insert(logs.end(), messages.logs.begin(), messages.logs.end());
    messages = {};
    messages.progress = &progress;
    EXPECT_TRUE(Run(*family));  // no library installed: loading one would fail
    EXPECT_EQ(LastMessage(), "There are no claims meeting the specified criteria that are eligible for preparation.");
    // With attachments enabled the same empty selection is worded differently. The setting is
    // turned off again so that the professional pass starts from the default.
    if (family->hasAttachments) {
      c->settings.EnableUB92MedicalAttachments = true;
      EXPECT_TRUE(Run(*family));
      EXPECT_EQ(LastMessage(), "There are no claims or medical attachments meeting the specified criteria that are "
                               "eligible for preparation.");
      c->settings.EnableUB92MedicalAttachments = false;
    }
    EXPECT_EQ(messages.messages.back().kind, MessageKind::warning);
    EXPECT_FALSE(MarkerExists(*family));
    EXPECT_FALSE(ProcessTableExists(*family));
    EXPECT_TRUE(Logged(std::string("Starting ") + family->kindWord + " claim prepare operation"));
    EXPECT_TRUE(Logged("  LOB/Payer/Provider: INCLUDE ALL"));
  }
  // The institutional header names the file sequence, the professional one does not.
  EXPECT_NE(std::find(logs.begin(), logs.end(), "  Serial No: 000041 ; File Seq: 3"), logs.end());
  EXPECT_TRUE(Logged("  Serial No: 000041"));
}

TEST_F(PrepareRunDriver, ACancelWhileTheTableIsBuiltCallsNoLibrary) {
  AddClaim(InstitutionalPrepare(), 1);
  // The progress recorder cancels once this status is shown, which is before the library's turn.
  // None is installed, so a run that went on to load it would not end with the cancel message.
  progress.cancelOnStatus = "Building prepare process table ...";
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  EXPECT_EQ(LastMessage(),
            "The claim prepare operation has been cancelled at the user's request. No claims have been prepared for "
            "transmission.");
  EXPECT_EQ(messages.statuses.back(), "Claim prepare operation cancelled");
  EXPECT_FALSE(Logged("Calling Institutional claim prepare library routine ..."));
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));
  EXPECT_FALSE(ProcessTableExists(InstitutionalPrepare()));
}

TEST_F(PrepareRunDriver, AClaimWhoseEditDidNotEndIsTakenAsItWasBeforeTheEdit) {
  // The rest of the claim's tables, for its shadow copy.
  CreateTables({"Institutional Claim Codes", "Institutional Claim Payers", "Institutional Claim Lines",
                "Institutional Claim Payments", "Institutional Claim Status History",
                "Institutional Claim COB Adjustments", "Institutional Claim Line Adjudications",
                "Institutional Claim Supplemental Information", "Institutional Claim Provider Names",
                "Institutional Claim Provider IDs"});
  c->CodeBaseSession = engine.Handle();
  // Stored as UNP, the claim is not eligible. The unfinished edit below leaves CLN in its place,
  // and a run that took that value would find a claim to prepare.
  AddClaim(InstitutionalPrepare(), 5, {{"STATUS", "UNP"}});
  // The edit made it clean; the program was stopped before Save.
  const core::recordsets::RecordSetContext ctx{engine.Handle(), data, "ANNE", c.get()};
  ASSERT_TRUE(core::recordsets::testing_support::LeaveEditUnfinished(ctx, "BCCLAIM", 5, "STATUS", "CLN"));
  // True together with the empty selection warning shows that the run went by the status from
  // before the edit. It also ends the edit session, as the last check shows.
  EXPECT_TRUE(Run(InstitutionalPrepare()));
  EXPECT_EQ(LastMessage(), "There are no claims meeting the specified criteria that are eligible for preparation.");
  EXPECT_FALSE(core::recordsets::EditSessionOpen(ctx, "BCCLAIM", 5));
}

TEST_F(PrepareRunDriver, TheLibrarysCancelEndsTheRunWithoutALogRow) {
  AddClaim(ProfessionalPrepare(), 1);
  InstallLibrary(ProfessionalPrepare());
  // One click on Cancel is waiting, to be taken up while the library works.
  progress.clicksLeft = 1;
  EXPECT_FALSE(Run(ProfessionalPrepare(), "CANCEL"));
  EXPECT_EQ(LastMessage(),
            "The claim prepare operation has been cancelled at the user's request. No claims have been prepared for "
            "transmission.");
  EXPECT_EQ(LogRows(ProfessionalPrepare()), 0);
  // Still the serial from SetUp: a cancelled run uses up no number.
  EXPECT_EQ(SubmitterSerial('1'), "000041");
  EXPECT_FALSE(MarkerExists(ProfessionalPrepare()));
  EXPECT_FALSE(ProcessTableExists(ProfessionalPrepare()));
}

TEST_F(PrepareRunDriver, ACancelAfterTheLibraryFinishedIsIgnored) {
  AddClaim(InstitutionalPrepare(), 1);
  InstallLibrary(InstitutionalPrepare());
  progress.clicksLeft = 1;
  EXPECT_TRUE(Run(InstitutionalPrepare(), "CANCEL_IGNORED"));
  // The late click must not stay behind as a pending cancel once the run has succeeded.
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_EQ(LogRows(InstitutionalPrepare()), 1);
  // The row started at 41, the file was prepared under 42, as the logged results say, and the row
  // now holds 43 for the next run.
  EXPECT_EQ(SubmitterSerial('U'), "000043");  // as the library moved it on
  EXPECT_TRUE(fs::exists(data + "XBCLOG/BC250104.001"));
  EXPECT_TRUE(Logged("Institutional claim prepare results:"));
  EXPECT_TRUE(Logged("  Serial: 000042 ; Log File: BC250104.001"));
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));
  EXPECT_FALSE(ProcessTableExists(InstitutionalPrepare()));
  EXPECT_EQ(messages.statuses.back(), "Claim prepare operation complete");
}

TEST_F(PrepareRunDriver, TheAutomaticPrintingFollowsTheStatusUpdateWhenTheUserAsks) {
  InstallLibrary(InstitutionalPrepare());
  c->settings.PerformDuplicatePrepareCheck = false;  // the two runs' files are alike
  for (const bool on : {false, true}) {
    AddClaim(InstitutionalPrepare(), on ? 2 : 1);
    c->settings.AutoPrintPrepareReport = on;
    // Declared inside the loop and captured by reference, so autoPrint is assigned again in each
    // pass and does not refer to variables of the pass before.
    int printed = 0;
    bool copied = false;
    autoPrint = [&] {
      ++printed;
      // Looked up inside the callback, because the copy has to exist by the time printing starts,
      // not just at the end of the run. With the setting off the callback is not called and copied
      // stays false.
      copied = fs::exists(install + "private/BCPREPPR.DBF");
    };
    EXPECT_TRUE(Run(InstitutionalPrepare())) << LastMessage();
    EXPECT_EQ(printed, on ? 1 : 0);
    EXPECT_EQ(copied, on);  // the reports read the run's private copy
  }
}

TEST_F(PrepareRunDriver, TheMarkerCarriesTheSequenceBeforeTheRunAndTheLogNameOnceKnown) {
  AddClaim(InstitutionalPrepare(), 1);
  InstallLibrary(InstitutionalPrepare());
  std::string serialDuringLibrary, sequenceDuringLibrary;
  // Reads the marker while the library is at work, which proves that the old numbers are on disk
  // before the run's outcome is known. A recovery can then tell where the sequence stood.
  progress.duringLibrary = [&] {
    serialDuringLibrary = Marker(InstitutionalPrepare(), "SerialNo");
    sequenceDuringLibrary = Marker(InstitutionalPrepare(), "FileSeq");
  };
  // No output file: the commit fails at its first stage and the run halts.
  EXPECT_FALSE(Run(InstitutionalPrepare(), "NOFILE"));
  EXPECT_TRUE(halted);
  // The marker holds the serial as a plain number, so 000041 of the submitter row reads as 41.
  EXPECT_EQ(serialDuringLibrary, "41");
  EXPECT_EQ(sequenceDuringLibrary, "3");
  EXPECT_EQ(LastMessage(),
            "A fatal error has occurred during prepare processing. The program will now halt. Restart the program and "
            "follow the program's directions to recover from this error.");
  // Everything stays for the recovery.
  EXPECT_TRUE(MarkerExists(InstitutionalPrepare()));
  EXPECT_TRUE(ProcessTableExists(InstitutionalPrepare()));
  EXPECT_EQ(Marker(InstitutionalPrepare(), "TransmitLogFileName"), "BC250104.001");
  EXPECT_EQ(Marker(InstitutionalPrepare(), "PrepareType"), "UB92");
  // The log row belongs to a later stage of the commit than the one that failed.
  EXPECT_EQ(LogRows(InstitutionalPrepare()), 0);
}

TEST_F(PrepareRunDriver, ASecondRunWhileTheLogIsLockedIsRefusedAndChangesNothing) {
  AddClaim(ProfessionalPrepare(), 1);
  InstallLibrary(ProfessionalPrepare());
  dbaccess::TCBTable other;  // another workstation's run holds the log
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("XBSLOG");
  other.Open();
  // A lock held through a second table handle in this same process is enough to stand for another
  // workstation.
  ASSERT_TRUE(other.FileLock());
  EXPECT_FALSE(Run(ProfessionalPrepare()));
  EXPECT_EQ(LastMessage(),
            "Unable to gain exclusive control of the prepare log file. Another user is preparing or transmitting "
            "claims as this time. Please try again later. No claims have been prepared for transmission.");
  EXPECT_FALSE(MarkerExists(ProfessionalPrepare()));
  EXPECT_FALSE(ProcessTableExists(ProfessionalPrepare()));
  other.Close();
}

// A marker without RunEnded means a run that did not finish. The institutional run must refuse and
// leave it as it is, since its values are needed for the recovery. The professional run has no
// claims and no library here, so its true result comes from the empty selection, which it reaches
// because it looks at its own marker.
TEST_F(PrepareRunDriver, AMarkerLeftByAnInterruptedRunRefusesTheNextRun) {
  AddClaim(InstitutionalPrepare(), 1);
  InstallLibrary(InstitutionalPrepare());
  { std::ofstream(data + "BCPREPPR.CFG") << "[PREPARE]\r\nPrepareType=UB92\r\nSerialNo=17\r\n"; }
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  EXPECT_NE(LastMessage().find("restart the program"), std::string::npos);
  EXPECT_EQ(messages.messages.back().kind, MessageKind::error);
  EXPECT_EQ(Marker(InstitutionalPrepare(), "SerialNo"), "17");  // untouched
  EXPECT_FALSE(ProcessTableExists(InstitutionalPrepare()));
  EXPECT_FALSE(Logged("Calling Institutional claim prepare library routine ..."));
  // The other kind is not held up by it.
  EXPECT_TRUE(Run(ProfessionalPrepare()));

  // A marker the site keeps after each run says the run ended, and holds nothing up.
  fs::remove(data + "BCPREPPR.CFG");
  // With this setting the marker outlives a good run, and RunEnded=1 is what tells it from one
  // left by an interruption.
  c->settings.PrepareUB92LeaveStatusFile = true;
  c->settings.PerformDuplicatePrepareCheck = false;  // the fake library gives the same totals each time
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(Run(InstitutionalPrepare(), ("RUN" + std::to_string(run) + ".DAT").c_str()));
    EXPECT_EQ(Marker(InstitutionalPrepare(), "RunEnded"), "1");
  }
  // Two rows show that the second run went all the way to the log, although the marker of the
  // first was still there.
  EXPECT_EQ(LogRows(InstitutionalPrepare()), 2);
}

TEST_F(PrepareRunDriver, AMissingDefaultSubmitterStopsBeforeAnythingIsTouched) {
  // Removes the two rows that SetUp added; the claim below is eligible, so only the missing
  // submitter can stop the run.
  Empty("SUBMIT");
  AddClaim(InstitutionalPrepare(), 1);
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  // rfind with position 0 can match only at the start, so this checks how the message begins and
  // leaves the advice texts after it open.
  EXPECT_EQ(LastMessage().rfind("Unable to retrieve necessary info from the default submitter record. ", 0), 0u);
  EXPECT_TRUE(messages.messages.back().markDatabaseError);
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));
}

TEST_F(PrepareRunDriver, ASubmitterThatCannotBeUpdatedFailsTheRunAndDeletesTheFile) {
  AddClaim(InstitutionalPrepare(), 1);
  InstallLibrary(InstitutionalPrepare());
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("SUBMIT");
  other.Open();
  other.SetTag("BY_TYLOBPY");
  ASSERT_TRUE(other.Seek("U" + std::string(12, ' ')));
  // Only this row is locked. The run can still read it and call the library, and fails when it
  // comes to write the new serial.
  ASSERT_TRUE(other.RecordLock());
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  EXPECT_EQ(LastMessage().rfind("Unable to update the default submitter record", 0), 0u);
  EXPECT_FALSE(fs::exists(server + "TRANS1.DAT"));
  EXPECT_EQ(LogRows(InstitutionalPrepare()), 0);
  // Unlike after a failed commit, no marker stays: the output file is gone and no claim was
  // logged, so there is nothing to recover.
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));
  other.Close();
  EXPECT_EQ(SubmitterSerial('U'), "000041");
}

TEST_F(PrepareRunDriver, RefusalsOfTheChecksRemoveTableAndMarker) {
  // Both claims are eligible and differ only in number and payer, 00430 against 00431. The library
  // is installed, so a missing one cannot be the cause of the refusal.
  AddClaim(InstitutionalPrepare(), 1, {{"C_LOB", "MCA"}, {"C_PAYER_I", "00430"}});
  AddClaim(InstitutionalPrepare(), 2, {{"C_LOB", "MCA"}, {"C_PAYER_I", "00431"}});
  InstallLibrary(InstitutionalPrepare());
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  EXPECT_EQ(LastMessage(),
            "Claims for multiple Medicare payers are currently eligible for preparation. Claims for only a single "
            "Medicare payer may be included in each transmission file. Use the prepare filter options to specify "
            "the \"MCA\" line of business and the desired Medicare \"Payer\" when preparing claims for each "
            "individual payer. No claims have been prepared for transmission.");
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));
  EXPECT_FALSE(ProcessTableExists(InstitutionalPrepare()));
  EXPECT_FALSE(Logged("Calling Institutional claim prepare library routine ..."));
}

TEST_F(PrepareRunDriver, AttachmentQuestionsOfTheInstitutionalRun) {
  c->settings.EnableUB92MedicalAttachments = true;
  AddAttachment(5);
  // An attachments-only ANSI run asks to go to NSF; Cancel stops it.
  request.OutputFormat = 'A';
  // The recorder gives these answers out in order, one for each question.
  messages.answers = {platform::ModalResult::cancel};
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  ASSERT_EQ(messages.asked.size(), 1u);
  EXPECT_EQ(messages.asked[0].rfind("Medical attachments may not be prepared in an ANSI-837 format", 0), 0u);
  // The recorder keeps questions asked directly in asked and logged lines in logs, so a text can
  // be checked against both.
  EXPECT_FALSE(Logged(messages.asked[0]));  // asked directly, not logged
  EXPECT_EQ(LastMessage(),
            "The Institutional claim prepare run has been cancelled at the user's request. No claims or medical "
            "attachments have been prepared for transmission.");
  EXPECT_FALSE(MarkerExists(InstitutionalPrepare()));

  // OK turns the run to NSF, and the attachment question follows.
  messages = {};
  messages.progress = &progress;
  messages.answers = {platform::ModalResult::ok, platform::ModalResult::cancel};
  // Set again so that this case starts from ANSI whatever the first one left in the request.
  request.OutputFormat = 'A';
  EXPECT_FALSE(Run(InstitutionalPrepare()));
  // The override is written into the caller's request and stays there, even though the second
  // question then cancels the run.
  EXPECT_EQ(request.OutputFormat, 'E');
  EXPECT_TRUE(Logged("Overriding Medical Attachment Output Format from ANSI-837 to NSF"));
  ASSERT_EQ(messages.asked.size(), 2u) << messages.asked[0] << "|" << LastMessage();
  EXPECT_EQ(messages.asked[1],
            "This prepare run will include 1 standalone medical attachment. Medical attachments may be placed on "
            "hold to prevent their transmission. Continue with prepare operation?");

  // Claims and attachments with separate attachment runs forced: the held-back
  // warning is shown directly, not logged, and the claims go alone.
  messages = {};
  messages.progress = &progress;
  // The attachment from the start of the test is still eligible. With claim 1 added below, the
  // counts in the warning are one and one.
  c->settings.ForceUB92SeparateAttachmentPrepare = true;
  InstallLibrary(InstitutionalPrepare());
  AddClaim(InstitutionalPrepare(), 1);
  request.OutputFormat = 'E';
  EXPECT_TRUE(Run(InstitutionalPrepare(), "TRANS2.DAT")) << LastMessage();
  // A single entry means that the question about standalone attachments does not come up when they
  // are left out of the file.
  ASSERT_EQ(messages.asked.size(), 1u);
  EXPECT_EQ(messages.asked[0],
            "A total of 1 claim and 1 standalone medical attachment are eligible for transmission. Only the "
            "eligible claim will be included in this transmission file. After submitting this file, perform a "
            "separate prepare run to build the medical attachment transmission file.");
  EXPECT_FALSE(Logged(messages.asked[0]));
}

}  // namespace
}  // namespace prepare::run
