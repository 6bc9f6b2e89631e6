// The decisions of the windows around a backup: the reminder, the prompt's
// Start Backup steps, the progress texts, item failures, the group choices
// and the disk requests.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "admin/backup/backup_dialogs.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/unprivileged.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;
using platform::ModalResult;

// The application title is set because the refusal of exclusive access quotes it. GoogleTest
// builds a new fixture for each test, so ui and state start out unused.
class BackupDialogsTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    c->ApplicationTitle = "Kestr32 Claims Processing System";
  }
  platform::RecordingInteraction ui;
  BackupRunState state;
};

// Starts from every option on, so that a test can switch off a single one and see the effect of
// that one alone.
TBackupContentOptions AllOn() {
  TBackupContentOptions o;
  o.Flags.fill(true);
  return o;
}

TEST_F(BackupDialogsTest, ReminderShowsForTheOptionsAndConditionsThatCount) {
  struct Case {
    // Index of the one option switched off; kBackupContentOptionCount, one past the last index,
    // switches off none.
    std::size_t off;
    bool archiving, access835, arcrepvw;
    bool reminder;
  };
  // Leaving out claim archives counts only with claim archiving on, RMTX files only with 835
  // access, and report archives only if the arcrepvw folder exists. Archived EMC and ANSI response
  // files count even with all three conditions false.
  const Case cases[] = {
      {kIncludeAllFiles, true, true, true, false},
      {kIncludeClaimArchives, true, true, true, true},
      {kIncludeClaimArchives, false, true, true, false},  // no claim archiving: the option is not offered
      {kIncludeArchivedEmcFiles, false, false, false, true},
      {kIncludeAnsiResponseFiles, false, false, false, true},
      {kIncludeAutoUpdateFiles, true, true, true, false},
      {kIncludeClaimImportFiles, true, true, true, false},
      {kIncludeRmtxFiles, true, true, true, true},
      {kIncludeRmtxFiles, true, false, true, false},
      {kIncludeReportArchives, true, true, true, true},
      {kIncludeReportArchives, true, true, false, false},
      {kBackupContentOptionCount, false, false, false, false},  // everything on
  };
  for (const Case& k : cases) {
    c->settings.EnableUB92ClaimArchiving = k.archiving;
    // The second setting of each pair is held off, so the cases show that one of the two is
    // enough.
    c->settings.Enable1500ClaimArchiving = false;
    c->settings.AllowAnsi835AccessUB92 = false;
    c->settings.AllowAnsi835Access1500 = k.access835;
    // The folder of the previous case has to go first, or it would still satisfy the condition in
    // a case that wants it absent.
    fs::remove_all(server + "arcrepvw");
    if (k.arcrepvw) fs::create_directories(server + "arcrepvw");
    TBackupContentOptions o = AllOn();
    // The last case carries an index past the end, which must not be used to reach into the flags.
    if (k.off < kBackupContentOptionCount) o[k.off] = false;
    EXPECT_EQ(PartialBackupReminder(o, c->settings, c->folders), k.reminder ? kPartialBackupReminderText : "")
        << "option " << k.off << " archiving " << k.archiving << " 835 " << k.access835 << " arcrepvw " << k.arcrepvw;
  }
}

// A stored setting alone does not tick an option. Claim archives are set but come out off because
// neither archiving setting is on, whereas archived EMC files have no such condition and stay on.
TEST_F(BackupDialogsTest, PromptModelTakesTheSettingsWithTheirConditionsAndNoPackInBackupMode) {
  c->settings.IncludeClaimArchivesInBackup = true;
  c->settings.EnableUB92ClaimArchiving = false;
  c->settings.Enable1500ClaimArchiving = false;
  c->settings.IncludeArchivedEmcFilesInBackup = true;
  c->settings.PackDatabaseBeforeBackup = true;
  c->settings.DatabaseBackupPath = "/backups/";
  BackupPromptModel m = CreateBackupPromptModel(*c);
  EXPECT_FALSE(m.Options[kIncludeClaimArchives]);
  EXPECT_TRUE(m.Options[kIncludeArchivedEmcFiles]);
  EXPECT_TRUE(m.PackBeforeBackup);
  EXPECT_EQ(m.BackupPath, "/backups/");
  EXPECT_TRUE(m.FirstActivation);
  // The pack setting is still on here, so the false result comes from backup mode alone.
  c->modes.BackupMode = true;
  EXPECT_FALSE(CreateBackupPromptModel(*c).PackBeforeBackup);
}

// Stands in for the real host: it records each call in order and returns scripted results, so a
// test can compare the whole sequence of a run, including the steps that must not happen.
class ScriptedHost : public PromptBackupHost {
 public:
  std::string CheckDestination(const std::string&) override {
    calls.push_back("check");
    return reason;
  }
  int AcquireExclusiveAccess() override {
    calls.push_back("acquire");
    return access;
  }
  void ReleaseExclusiveAccess() override { calls.push_back("release"); }
  void EnterRunning() override { calls.push_back("running"); }
  void SetStatus(const std::string& text) override { calls.push_back("status:" + text); }
  bool PackDatabaseFiles() override {
    calls.push_back("pack");
    return packOk;
  }
  void SavePeriodicPackMarkers() override { calls.push_back("markers"); }
  bool BackupCompleteSystem(const std::string& path, const TBackupContentOptions&) override {
    calls.push_back("backup:" + path);
    // Raises the abort flag in the middle of the backup step, as a user's cancel would, so that
    // the run finds it set when this call returns.
    if (abortRun) *abortRun = true;
    return backupOk;
  }
  std::string reason;
  // In these tests 0 grants the access and -4 refuses it.
  int access = 0;
  bool packOk = true, backupOk = true;
  bool* abortRun = nullptr;
  std::vector<std::string> calls;
};

// A false result means the prompt stays open. Both refusals come before the run starts, so neither
// may leave a trace in the model or the settings.
TEST_F(BackupDialogsTest, InvalidDestinationAndRefusedAccessKeepThePromptOpenAndUnchanged) {
  BackupPromptModel m;
  m.BackupPath = "/nowhere/";
  ScriptedHost host;
  host.reason = "unable to create specified directory";
  EXPECT_FALSE(RunPromptBackup(m, state, *c, ui, host));
  // The destination is checked before access is requested, so a bad path never locks anyone out.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"check"}));
  EXPECT_EQ(ui.texts().back(),
            "The specified backup destination drive/folder is invalid. [unable to create specified directory]. Please "
            "specify a valid path or cancel the backup operation.");

  // The second part reuses the model and the host, so the old reason and the recorded calls are
  // cleared first.
  host.reason.clear();
  host.access = -4;
  host.calls.clear();
  EXPECT_FALSE(RunPromptBackup(m, state, *c, ui, host));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"check", "acquire"}));  // nothing to release
  EXPECT_EQ(ui.texts().back(),
            "Backup operations require exclusive access to the Kestr32 Claims Processing System system. You may wait "
            "for all other users to exit the program or cancel the backup.");
  // The path is not saved to the settings either: that belongs to a run that has really started.
  EXPECT_FALSE(m.Busy);
  EXPECT_TRUE(c->settings.DatabaseBackupPath.empty());
}

TEST_F(BackupDialogsTest, GrantedAccessClosesThePromptEvenWhenTheConfirmationIsRefused) {
  BackupPromptModel m;
  m.BackupPath = "/b/";
  ScriptedHost host;
  // Refuses the confirmation that follows the granted access. The prompt still closes, and the
  // access must be given back although the running state was never entered.
  ui.answerNext(ModalResult::cancel);
  EXPECT_TRUE(RunPromptBackup(m, state, *c, ui, host));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"check", "acquire", "release"}));
}

TEST_F(BackupDialogsTest, StartBackupPacksBacksUpAndReportsEachOutcome) {
  struct Case {
    bool pack, packOk;
    ModalResult packAnswer;
    bool backupOk, aborted;
    std::vector<std::string> calls;
    std::string last;
  };
  const std::string ok = "The backup operation has completed successfully.";
  const std::string cancelled = "The backup operation has been cancelled at the user's request.";
  const std::string failed =
      "The backup operation did not complete successfully. Please correct any reported problems before attempting "
      "this backup operation again.";
  // Each sequence ends by clearing the status and releasing the access, whatever the outcome. The
  // pack markers are saved only after a successful pack, and a No after a failed pack skips the
  // backup. A failed backup with the abort flag raised is reported as cancelled, not as failed.
  const std::vector<Case> cases = {
      {false, true, ModalResult::none, true, false,
       {"check", "acquire", "running", "status:Status: Preparing backup files ...", "backup:/b/", "status:", "release"},
       ok},
      {true, true, ModalResult::none, true, false,
       {"check", "acquire", "running", "status:Status: Packing database files ...", "pack", "markers",
        "status:Status: Preparing backup files ...", "backup:/b/", "status:", "release"},
       ok},
      {true, false, ModalResult::no, true, false,
       {"check", "acquire", "running", "status:Status: Packing database files ...", "pack", "status:", "release"},
       cancelled},
      {false, true, ModalResult::none, false, true,
       {"check", "acquire", "running", "status:Status: Preparing backup files ...", "backup:/b/", "status:", "release"},
       cancelled},
      {false, true, ModalResult::none, false, false,
       {"check", "acquire", "running", "status:Status: Preparing backup files ...", "backup:/b/", "status:", "release"},
       failed},
  };
  for (const Case& k : cases) {
    BackupPromptModel m;
    m.BackupPath = "/b/";
    m.PackBeforeBackup = k.pack;
    ScriptedHost host;
    host.packOk = k.packOk;
    host.backupOk = k.backupOk;
    if (k.aborted) host.abortRun = &state.Aborted;
    // Assigning a new value keeps the object at its address, so the pointer given to the host just
    // above stays valid.
    state = BackupRunState{};
    // A leftover number from an earlier run; the 1 expected below shows that the run resets it.
    state.NextDiskNumber = 7;
    ui.clear();
    // Answers are queued in the order the boxes appear: first the start confirmation, then, where
    // the case has one, the question about the failed pack.
    ui.answerNext(ModalResult::ok);
    if (k.packAnswer != ModalResult::none) ui.answerNext(k.packAnswer);
    EXPECT_TRUE(RunPromptBackup(m, state, *c, ui, host));
    EXPECT_EQ(host.calls, k.calls);
    EXPECT_EQ(ui.texts().back(), k.last);
    EXPECT_EQ(c->settings.DatabaseBackupPath, "/b/");
    // The disk number is looked at just in the cases that reached the backup step and were not
    // cancelled.
    if (k.packAnswer == ModalResult::none && !k.aborted) {
      EXPECT_EQ(state.NextDiskNumber, 1);
    }
  }
}

// Progress is reported in steps of five, rounded down: 33 shows as 30 percent and 7 as 5. Progress
// that has not passed the current step changes nothing, so the status is not rewritten for it.
TEST(BackupProgressTest, StepsOfFiveAndTheirTexts) {
  struct Case {
    int step, progress;
    bool blank;
    bool changes;
    std::string text;
  };
  const Case cases[] = {
      {5, 7, false, true, "Status: Backup is 5 percent complete ..."},
      {5, 5, false, false, ""},
      {5, 3, false, false, ""},
      {10, 33, false, true, "Status: Backup is 30 percent complete ..."},
      {5, 100, false, true, "Status: Saving archive to destination drive ..."},
      {5, 100, true, true, "Status: Performing final write to destination drive ..."},
      {105, 100, false, true, "Status: Saving archive to destination drive ..."},
  };
  for (const Case& k : cases) {
    BackupRunState s;
    s.BackupProgressStep = k.step;
    s.BlankDiskRequested = k.blank;
    // The call moves the step inside s, and BackupProgressText reads it from there, so the text
    // may be asked for only afterwards.
    EXPECT_EQ(AdvanceProgressStep(s.BackupProgressStep, k.progress), k.changes) << k.step << "/" << k.progress;
    if (k.changes) {
      EXPECT_EQ(BackupProgressText(s), k.text);
    }
  }
}

TEST(BackupProgressTest, RestoreTextsByWordAndRemovableMedia) {
  BackupRunState s;
  // The value 999 suppresses percentages: the step stays as it is, yet each call reports a change,
  // and the text names only the operation.
  s.RestoreProgressStep = 999;
  EXPECT_TRUE(AdvanceProgressStep(s.RestoreProgressStep, 40));
  EXPECT_EQ(s.RestoreProgressStep, 999);
  EXPECT_EQ(RestoreProgressText(s, "Restore"), "Status: Restore operation in progress ...");
  s.RestoreProgressStep = 5;
  // Progress 98 moves the step to 95. At that step a restore speaks of writing files to the drive,
  // while a validation still shows its percentage.
  EXPECT_TRUE(AdvanceProgressStep(s.RestoreProgressStep, 98));
  EXPECT_EQ(RestoreProgressText(s, "Restore"), "Status: Writing restored files to drive ...");
  EXPECT_EQ(RestoreProgressText(s, "Validate"), "Status: Validate is 95 percent complete ...");
  s.RestoreProgressStep = 5;
  AdvanceProgressStep(s.RestoreProgressStep, 12);
  EXPECT_EQ(RestoreProgressText(s, "Validate"), "Status: Validate is 10 percent complete ...");
}

TEST_F(BackupDialogsTest, ItemFailureClassesAndTexts) {
  struct Case {
    platform::ZipErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      {platform::ZipErrorKind::InputOutput, "input/output error"},
      {platform::ZipErrorKind::CreateFailed, "file creation error"},
      {platform::ZipErrorKind::OpenFailed, "file open error"},
      // The zip layer's own findings (a CRC that does not match) in its words.
      {platform::ZipErrorKind::Damaged, "detail"},
      {platform::ZipErrorKind::Missing, "detail"},
      {platform::ZipErrorKind::Cancelled, "other Abbrevia error"},
  };
  for (const Case& k : cases) {
    // The fields are the kind, the message and the item. The message appears in the text only for
    // the kinds that expect "detail".
    platform::ZipError e{k.kind, "detail", "datazen/BCCLAIM.DBF"};
    EXPECT_EQ(ItemFailureText(*c, ZipProcessType::Add, e, false),
              "Cannot add 'datazen/BCCLAIM.DBF' to backup archive [" + k.text + "] ... skipping file.");
  }
  // The numbers 2 and 0 are classes that no case above produces, so they are asked for directly.
  EXPECT_EQ(ItemFailureClassText(2), "filer error");
  EXPECT_EQ(ItemFailureClassText(0), "unknown Abbrevia error");
  platform::ZipError e{platform::ZipErrorKind::InputOutput, "detail", "datazen/BCCLAIM.DBF"};
  // With the last argument true a question is appended, and its wording follows the process type:
  // validate/restore for extracting, backup for adding.
  EXPECT_EQ(ItemFailureText(*c, ZipProcessType::Extract, e, true),
            "Cannot extract 'datazen/BCCLAIM.DBF' from backup archive [input/output error] ... skipping file. Do "
            "you want to continue the validate/restore operation?");
  EXPECT_EQ(ItemFailureText(*c, ZipProcessType::Add, e, true),
            "Cannot add 'datazen/BCCLAIM.DBF' to backup archive [input/output error] ... skipping file. Do you want "
            "to continue the backup operation?");
  const std::string other = ItemFailureText(*c, ZipProcessType::Other, e, true);
  // An operation that is neither adding nor extracting is shown by its number, here 2, and gets a
  // general question at the end.
  EXPECT_EQ(other.rfind("ERROR: Unexpected backup/restore error (ProcessType = 2 ; Error = 'input/output error'). ", 0),
            0u);
  EXPECT_NE(other.find(" Do you want to continue this operation?"), std::string::npos);
}

TEST_F(BackupDialogsTest, ItemFailureAnsweredNoAbortsAndIsLogged) {
  platform::ZipError e{platform::ZipErrorKind::OpenFailed, "cannot open", "datazen/PATIENT.DBF"};
  // Turns the failure box into a Yes/No question. The No queued next must make the call return
  // false and set both Aborted and ItemFailed.
  state.AskOnItemFailure = true;
  ui.answerNext(ModalResult::no);
  EXPECT_FALSE(ReportItemFailure(*c, ui, state, ZipProcessType::Add, e));
  EXPECT_TRUE(state.Aborted);
  EXPECT_TRUE(state.ItemFailed);
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].buttons, platform::kYesNo);
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Cannot add 'datazen/PATIENT.DBF'"), std::string::npos);
  EXPECT_NE(readFile(install + "BSCLMACT.LOG").find("Cannot add 'datazen/PATIENT.DBF'"), std::string::npos);

  // Once aborted, and for the run's own cancel, nothing more is reported.
  EXPECT_FALSE(ReportItemFailure(*c, ui, state, ZipProcessType::Add, e));
  // A fresh state lifts the abort, so the next result depends on the cancelled kind alone: it
  // returns true, opens no box and does not count as a failed item.
  state = BackupRunState{};
  EXPECT_TRUE(ReportItemFailure(*c, ui, state, ZipProcessType::Add, {platform::ZipErrorKind::Cancelled, "", ""}));
  EXPECT_EQ(ui.calls().size(), 1u);
  EXPECT_FALSE(state.ItemFailed);

  // Without the question: an OK box, and the run goes on.
  EXPECT_TRUE(ReportItemFailure(*c, ui, state, ZipProcessType::Extract, e));
  EXPECT_TRUE(state.ItemFailed);
  EXPECT_FALSE(state.Aborted);
  EXPECT_EQ(ui.calls().back().buttons, platform::Buttons(platform::Button::ok));
}

TEST(DatabaseFileGroupsTest, RestoreOffersGroupsWithEveryRequiredFile) {
  // The claim group without its optional files; the patient group lacks a
  // required memo; names in any case.
  const std::vector<std::string> archive = {"bcclaim.dbf", "BCCLAIM.MDX", "BCCLAIM.DBT", "BCCCODES.DBF",
                                            "BCCCODES.MDX", "BCCPAYER.DBF", "BCCPAYER.MDX", "BCLINES.DBF",
                                            "BCLINES.MDX", "BCCPYMNT.DBF", "BCCPYMNT.MDX", "BCCPYMNT.DBT",
                                            "PATIENT.DBF", "PATIENT.MDX", "SUBMIT.DBF", "SUBMIT.MDX"};
  const std::vector<bool> enabled = RestorableGroups(archive);
  ASSERT_EQ(enabled.size(), kDatabaseFileGroupCount);
  EXPECT_TRUE(enabled[0]);
  // PATIENT.DBT is not in the archive, so the patient group must not be offered, although its
  // other two files are there.
  EXPECT_FALSE(enabled[7]);
  EXPECT_TRUE(enabled[11]);
  // The total of two rules out each remaining group, so one with just some of its required files
  // cannot slip through.
  EXPECT_EQ(std::count(enabled.begin(), enabled.end(), true), 2);
}

TEST(DatabaseFileGroupsTest, CheckedGroupsGiveTheirFilesInTableOrder) {
  std::vector<bool> checked(kDatabaseFileGroupCount, false);
  // Group 39 is ticked before group 7, yet the three patient files must come first, because the
  // result follows the table and not the order of ticking.
  checked[39] = true;
  checked[7] = true;
  EXPECT_EQ(FilesOfGroups(checked),
            (std::vector<std::string>{"PATIENT.DBF", "PATIENT.DBT", "PATIENT.MDX", "UTILMAST.DBF"}));
  EXPECT_TRUE(FilesOfGroups(std::vector<bool>(kDatabaseFileGroupCount, false)).empty());
}

TEST(DiskRequestTest, TextsOfNextAndLastDisk) {
  const DiskRequestTexts next = DiskRequestTextsOf(2);
  EXPECT_EQ(next.caption, "Next Disk Request");
  EXPECT_EQ(next.label, "Please insert disk 2 and press the ENTER key to continue.");
  EXPECT_FALSE(next.labelAtTop);
  // The number 999 asks for the last disk of the set instead of a numbered one. Its label has two
  // lines and is placed at the top.
  const DiskRequestTexts last = DiskRequestTextsOf(999);
  EXPECT_EQ(last.caption, "Last Disk Request");
  EXPECT_EQ(last.label, "Please insert the last disk in the spanned set\r\nand press the ENTER key to continue.");
  EXPECT_TRUE(last.labelAtTop);
}

TEST_F(BackupDialogsTest, ArchiveDiskIsAskedForUntilTheArchiveIsThere) {
  const std::string archive = root + "/disk/KESTRPBK.ZIP";
  fs::create_directories(root + "/disk");
  std::vector<int> asked;
  // The first disk lacks the archive; it is there when the second is "inserted".
  const DiskAsk ask = [&](int disk) {
    asked.push_back(disk);
    // The archive turns up during the second request. The first one therefore ends in the single
    // box checked below, and the same disk number is asked for again.
    if (asked.size() == 2) writeFile(archive, "PK");
    return true;
  };
  EXPECT_TRUE(RequestArchiveDisk(*c, ui, state, 999, archive, ask));
  EXPECT_EQ(asked, (std::vector<int>{999, 999}));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "The backup archive file [" + archive +
                               "] does not exist on this disk. Please insert the requested disk before continuing.");
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("The backup archive file"), std::string::npos);

  // By now the archive exists, so this false result comes from the declined request alone, which
  // also aborts the run.
  EXPECT_FALSE(RequestArchiveDisk(*c, ui, state, 3, archive, [](int) { return false; }));
  EXPECT_TRUE(state.Aborted);
}

TEST_F(BackupDialogsTest, WriteProtectedArchiveIsRefusedWithItsText) {
  const std::string archive = root + "/KESTRSBK.ZIP";
  writeFile(archive, "PK");
  // Others must be able to enter the folder, or the unprivileged child would fail on the path and
  // never get to the missing write bit.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(archive.c_str(), 0444), 0);
  const std::string expected =
      "The backup archive file [KESTRSBK.ZIP] is write-protected. You must use Windows Explorer or an equivalent "
      "file management utiltiy to write-enable this file before continuing this operation.";
  // As root, in a child that cannot give itself the write bit of root's file.
  const bool refused = platform::testing::runUnprivileged([&] {
    // The child has its own recorder and compares the text itself, so one bool carries both the
    // refusal and its wording.
    platform::RecordingInteraction child;
    return !CheckArchiveOnDisk(*c, child, archive) && child.texts() == std::vector<std::string>{expected};
  });
  // Permission bits do not stop root, and the outcome depends on who owns the file, hence the two
  // branches. Root's file stays refused to the child, while an owner can have the write bit
  // restored.
  if (::geteuid() == 0) {
    EXPECT_TRUE(refused);
  } else {
    // Our own file: its write bit comes back.
    EXPECT_FALSE(refused);
    EXPECT_TRUE(CheckArchiveOnDisk(*c, ui, archive));
  }
}

TEST_F(BackupDialogsTest, BlankDiskIsAskedForUntilTheDiskIsEmpty) {
  const std::string disk = root + "/floppy/";
  fs::create_directories(disk);
  writeFile(disk + "KESTRPBK.ZIP", "old");
  writeFile(disk + "OTHER.TXT", "x");
  int asked = 0;
  const DiskAsk ask = [&](int number) {
    // Asking again must repeat the same number; a disk that turned out not to be empty does not
    // use one up.
    EXPECT_EQ(number, 2);
    // Only the foreign file is taken away on the second request. The old archive stays on the disk
    // and must be deleted by RequestNextBlankDisk itself, as the check for its absence shows.
    if (++asked == 2) fs::remove(disk + "OTHER.TXT");
    return true;
  };
  EXPECT_TRUE(RequestNextBlankDisk(ui, state, disk, ask));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(state.BlankDiskRequested);
  EXPECT_FALSE(fs::exists(disk + "KESTRPBK.ZIP"));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "The destination disk is not empty. Please insert a blank disk or cancel the backup "
                            "operation."}));
  EXPECT_FALSE(RequestNextBlankDisk(ui, state, disk, [](int) { return false; }));
  EXPECT_TRUE(state.Aborted);
  // Two requests were made, one of them declined. The repeated question for disk 2 did not count,
  // so the number stands at 3.
  EXPECT_EQ(state.NextDiskNumber, 3);
}

}  // namespace
}  // namespace admin::backup
