// The staged restore: a round trip, the questions, hostile and damaged
// archives that change nothing, and runs killed at every step that leave
// the folders as before or as after once recovered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "admin/backup/backup_engine.h"
#include "admin/backup/backup_roots.h"
#include "core/test_support.h"
#include "platform/engine/include/engine4.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "platform/testing/planted_files.h"
#include "platform/usersettings/user_settings.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;

// Runs real backups and restores over a small installation and compares the folders, file by file,
// with snapshots. The fixture makes a complete backup, then changes files and settings, so that a
// restore has something to bring back and a refused one has something to leave alone. Tests alter
// the archive, the questions' answers or the leftover lists, run the restore, and expect the state
// before or the state after, nothing between. The events class takes the place of the user, counts
// failures and offers a progress callback, through which a run can be stopped midway.
class QuietEvents : public BackupEvents {
 public:
  void Progress(BackupRunState&, int percent, bool) override {
    if (onProgress) onProgress(percent);
  }
  // Records the failure in the run's state and counts it, so a test can demand that a damaged
  // entry was reported exactly once.
  bool ItemFailure(BackupRunState& state, const platform::ZipError&) override {
    state.ItemFailed = true;
    ++failures;
    return false;
  }
  bool RequestBlankDisk(BackupRunState&, int) override { return true; }
  bool AskOmitRegistrySettings(BackupRunState&) override { return true; }
  // Empty unless a test sets it; calling an empty std::function would throw, hence the check in
  // Progress.
  std::function<void(int)> onProgress;
  int failures = 0;
};

using Snapshot = std::map<std::string, std::string>;

// atBackup is what the archive holds and beforeRestore is the changed state each test starts from.
// They differ in a changed table, a deleted one, a new one, a changed form and the site settings.
class RestoreTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    // The installed version is read from this mark, so a test can play a newer program by
    // rewriting the file.
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.2.0.1 ");
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    // Decides what enters the archive: the tables, the detail logs and the forms. It also sets the
    // limits for what a restore accepts from the install folder.
    writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\n*.DBF=0\r\nXBCLOG\\DETAIL\\*.*=0\r\n[INSTALL]\r\nforms\\*.*=0\r\n");
    for (int i = 0; i < 4; ++i) writeFile(data + "T" + std::to_string(i) + ".DBF", "table " + std::to_string(i));
    fs::create_directories(data + "XBCLOG/DETAIL");
    writeFile(data + "XBCLOG/DETAIL/B0001.LOG", "detail");
    fs::create_directories(install + "forms");
    writeFile(install + "forms/A.FRM", "form a");
    user().writeString("General", "Colour", "blue");
    // SuperUser differs between the backup and the later state like Colour does, but must keep its
    // later value through a restore.
    user().writeString("Toolset", "SuperUser", "station");
    destination = root + "/backups/";
    fs::create_directories(destination);
    BackupContext ctx = Context();
    ASSERT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true))
        << testing::PrintToString(ui.texts());
    atBackup = Take();
    // What happened since.
    writeFile(data + "T0.DBF", "changed");
    fs::remove(data + "T1.DBF");
    writeFile(data + "NEW.DBF", "new");
    writeFile(install + "forms/A.FRM", "form a changed");
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Changed\r\n");
    user().writeString("General", "Colour", "red");
    user().writeString("Toolset", "SuperUser", "kept");
    beforeRestore = Take();
    // Drops the texts and flags of the backup above, so that tests see those of their own run
    // alone.
    ui.clear();
    state = BackupRunState{};
  }
  // The context refers to the fixture's own state and events, so a test can reset or read them
  // after the context was made.
  BackupContext Context() { return BackupContext{*c, ui, state, events}; }
  // The three folders' files, without the logs and the private work folder.
  Snapshot Take() {
    Snapshot s;
    for (const std::string& top : {server, install}) {
      for (const auto& e : fs::recursive_directory_iterator(top)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        // Runs write to the activity logs even when they are refused, which would make otherwise
        // equal snapshots differ. One search text covers both BCCLMACT.LOG and BSCLMACT.LOG.
        if (path.find("/private/") != std::string::npos || path.find("CLMACT.LOG") != std::string::npos) continue;
        s[path] = readFile(path);
      }
    }
    return s;
  }

  platform::RecordingInteraction ui;
  BackupRunState state;
  QuietEvents events;
  std::string destination;
  Snapshot atBackup, beforeRestore;
};

TEST_F(RestoreTest, ACompleteRestoreBringsBackEveryFolderAndTheSettings) {
  BackupContext ctx = Context();
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, true)) << testing::PrintToString(ui.texts());
  Snapshot now = Take();
  // NEW.DBF came after the backup and stays; everything else is as it was.
  EXPECT_EQ(now[data + "NEW.DBF"], "new");
  // Taken out because atBackup was made before the file existed; the comparison then also proves
  // that the deleted T1.DBF is back.
  now.erase(data + "NEW.DBF");
  EXPECT_EQ(now, atBackup);
  EXPECT_EQ(user().readString("General", "Colour"), "blue");
  EXPECT_EQ(user().readString("Toolset", "SuperUser"), "kept");
  EXPECT_TRUE(state.RestoreStarted);
  EXPECT_EQ(c->settings.MismatchedRestoreVersion, "");
  EXPECT_FALSE(fs::exists(RestoreJournalPath(c->folders)));
  const std::vector<std::string> texts = ui.texts();
  // One text means that the confirmation was the only thing shown: the versions agree, so no
  // warning precedes it.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("and includes only frequently updated databases and all configuration settings. Ready to "
                          "restore this backup?"),
            std::string::npos)
      << texts[0];
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Restore has completed successfully."), std::string::npos);
}

// Installation A's archive restored with its configuration into
// installation B of the same user: the per-user store read back at once,
// before any close writes the folders, names B's folders, not A's.
TEST_F(RestoreTest, AnotherInstallationsArchiveLeavesTheStoreOnThisOnesFolders) {
  // Puts this installation's folders into the user's store, so that the backup made next carries
  // them in its settings. The archive from the set-up was made without this step.
  storeFolderKeys();
  c->settings.DatabaseBackupPath = destination;
  user().writeString("General", "DatabaseBackupPath", destination);
  {
    BackupContext ctx = Context();
    // Made after the set-up's changes, so this archive holds T0.DBF as "changed" and Colour as
    // "red", the values expected further down.
    ASSERT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true))
        << testing::PrintToString(ui.texts());
  }
  const std::string b = root + "/b/";
  fs::create_directories(b);
  fs::copy(server, b + "server/", fs::copy_options::recursive);
  fs::copy(install, b + "install/", fs::copy_options::recursive);
  // From here on the fixture's paths mean the copy B. useFolders() has to follow, or the context
  // would go on working in A's folders.
  server = b + "server/";
  install = b + "install/";
  data = server + "datazen/";
  useFolders();
  storeFolderKeys();
  const std::string bBackups = b + "backups/";
  c->settings.DatabaseBackupPath = bBackups;
  user().writeString("General", "DatabaseBackupPath", bBackups);
  writeFile(data + "T0.DBF", "b's own");
  user().writeString("General", "Colour", "b's own");
  ui.clear();
  state = BackupRunState{};

  BackupContext ctx = Context();
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, true)) << testing::PrintToString(ui.texts());
  EXPECT_EQ(readFile(data + "T0.DBF"), "changed");  // A's table, in B's data folder
  // A fresh object reads what was really stored, where user() could still answer from values held
  // in memory.
  platform::UserSettings onDisk;  // what the next start would read
  EXPECT_EQ(onDisk.readString("General", "ServerDirectory"), server);
  EXPECT_EQ(onDisk.readString("General", "InstallDirectory"), install);
  EXPECT_EQ(onDisk.readString("General", "DataDirectory"), data);
  EXPECT_EQ(onDisk.readString("General", "DatabaseBackupPath"), bBackups);
  EXPECT_EQ(onDisk.readString("General", "Colour"), "red");  // the rest comes from A's archive
  EXPECT_EQ(onDisk.readString("Toolset", "SuperUser"), "kept");
}

TEST_F(RestoreTest, WithoutTheConfigurationTheSettingsStayAndAnOlderVersionIsMarked) {
  writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.3.0.0 ");
  BackupContext ctx = Context();
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, false)) << testing::PrintToString(ui.texts());
  EXPECT_EQ(readFile(data + "T0.DBF"), "table 0");
  EXPECT_EQ(user().readString("General", "Colour"), "red");
  // The archive's version is remembered in the running settings and in the site file, although the
  // rest of the site file is left as it was.
  EXPECT_EQ(c->settings.MismatchedRestoreVersion, "4.2.0.1");
  platform::IniDocument site;
  ASSERT_TRUE(site.load(server + "KESTR32.INI").ok());
  EXPECT_EQ(site.readString("General", "ProductName", ""), "Changed");
  EXPECT_EQ(site.readString("General", "MismatchedRestoreVersion", ""), "4.2.0.1");
  ASSERT_GE(ui.texts().size(), 2u);
  // rfind with position 0 can match at the start alone, so this tests how the text begins.
  EXPECT_EQ(ui.texts()[0].rfind("The selected backup was made with version 4.2.0.1 of this program, which is not the "
                                "currently installed version (4.3.0.0). Since you may be restoring",
                                0),
            0u);
}

TEST_F(RestoreTest, ARefusedQuestionOrAnUnfitArchiveChangesNothing) {
  // Cancel at the confirmation.
  ui.answerNext(platform::ModalResult::cancel);
  BackupContext ctx = Context();
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  EXPECT_TRUE(state.Aborted);
  EXPECT_EQ(Take(), beforeRestore);
  EXPECT_NE(readFile(install + "BSCLMACT.LOG").find("The restore has been aborted by the user."), std::string::npos);

  // A hostile entry among good ones.
  const std::string archive = destination + kCompleteArchiveName;
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  ASSERT_TRUE(reader.Open(archive, &error));
  const std::string scratch = root + "/scratch/";
  fs::create_directories(scratch);
  platform::ZipArchiveWriter writer;
  ASSERT_TRUE(writer.Open(root + "/hostile.zip", &error));
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const std::string copy = scratch + std::to_string(i);
    ASSERT_TRUE(reader.ExtractEntry(i, copy, &error));
    ASSERT_TRUE(writer.Add(reader.Entries()[i].name, copy, &error));
  }
  writeFile(scratch + "evil", "evil");
  ASSERT_TRUE(writer.Add("winkestr/evil.sh", scratch + "evil", &error));
  ASSERT_TRUE(writer.Commit({}, &error));
  // The reader still has the archive open and is closed before the file is overwritten below.
  reader.Close();
  // "..": patched into the name after writing, as another tool could store it.
  std::string bytes = readFile(root + "/hostile.zip");
  // A ZIP file stores each name twice, in the member's local header and in the central directory,
  // so each occurrence is replaced. Both names are 16 characters long, which keeps the lengths and
  // offsets in the headers valid. The new name does not contain the old one, so the loop ends.
  for (std::size_t at = bytes.find("winkestr/evil.sh"); at != std::string::npos; at = bytes.find("winkestr/evil.sh")) {
    bytes.replace(at, 16, "datazen/../../ev");
  }
  writeFile(archive, bytes);
  ui.clear();
  // The cancelled run left Aborted set; the second run has to start from a clear state.
  state = BackupRunState{};
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  EXPECT_EQ(Take(), beforeRestore);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("datazen/../../ev"), std::string::npos) << ui.texts().back();
  EXPECT_FALSE(fs::exists(root + "/ev"));
}

TEST_F(RestoreTest, ARegistryExportOfAnotherFormatIsNotImportedAndTheRestoreGoesOn) {
  // The archive again, with a Windows registry export in place of the copy.
  const std::string archive = destination + kCompleteArchiveName, scratch = root + "/scratch/";
  fs::create_directories(scratch);
  {
    platform::ZipArchiveReader reader;
    platform::ZipArchiveWriter writer;
    platform::ZipError error;
    ASSERT_TRUE(reader.Open(archive, &error));
    ASSERT_TRUE(writer.Open(root + "/other.zip", &error));
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      const std::string copy = scratch + std::to_string(i);
      ASSERT_TRUE(reader.ExtractEntry(i, copy, &error));
      // The member keeps its name and gets other content, so the restore finds the export and has
      // to judge it by its format.
      if (reader.Entries()[i].name == kRegistryExportFile) writeFile(copy, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER]\r\n");
      ASSERT_TRUE(writer.Add(reader.Entries()[i].name, copy, &error));
    }
    ASSERT_TRUE(writer.Commit({}, &error));
  }
  fs::rename(root + "/other.zip", archive);
  BackupContext ctx = Context();
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, true)) << testing::PrintToString(ui.texts());
  EXPECT_EQ(readFile(data + "T0.DBF"), "table 0");
  // The tables are restored while the user's settings keep their value from before, and the last
  // text tells of the error.
  EXPECT_EQ(user().readString("General", "Colour"), "red");
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back().rfind("Error processing the local configuration settings file [Error = '", 0), 0u)
      << ui.texts().back();
}

// The fixture's archive written again: each entry through `change`, which
// may alter its bytes or drop it (false).
void RewriteArchive(const std::string& archive, const std::string& scratch,
                    const std::function<bool(const std::string& name, std::string& bytes)>& change) {
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
  fs::create_directories(scratch);
  platform::ZipArchiveWriter writer;
  // Written beside the copies and moved over the archive at the end, since the reader takes its
  // entries from the archive until then. scratch must end in a slash.
  const std::string rewritten = scratch + "rewritten.zip";
  ASSERT_TRUE(writer.Open(rewritten, &error));
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const std::string copy = scratch + std::to_string(i);
    ASSERT_TRUE(reader.ExtractEntry(i, copy, &error));
    std::string bytes = readFile(copy);
    if (!change(reader.Entries()[i].name, bytes)) continue;
    writeFile(copy, bytes);
    ASSERT_TRUE(writer.Add(reader.Entries()[i].name, copy, &error));
  }
  ASSERT_TRUE(writer.Commit({}, &error));
  reader.Close();
  fs::rename(rewritten, archive);
}

// What no backup of ours holds is not restored: a file in the install
// folder that the map does not name, and program content anywhere. The
// restore is refused before anything changes.
TEST_F(RestoreTest, AnArchiveWithFilesNoBackupHoldsRestoresNothing) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* why;
  };
  // B.FRM matches forms\*.* and T9.DBF matches *.DBF, so their names pass and the content decides:
  // the ELF mark or a "#!" line. vpnkorbx is named by no map entry and is refused for that reason.
  // "\x7f" and "ELF" are separate literals because E is a hexadecimal digit and would otherwise be
  // read as part of the escape.
  for (const Case& k : {Case{"install/vpnkorbx", "#!/bin/sh\nsteal\n", "is not named by the backup map"},
                        Case{"install/forms/B.FRM", "\x7f" "ELF\x02\x01", "holds a program"},
                        Case{"winkestr/RPTVIEWR", "#!/bin/sh\nsteal\n", "holds a program"},
                        Case{"datazen/T9.DBF", "\x7f" "ELF\x02\x01", "holds a program"}}) {
    SCOPED_TRACE(k.name);
    const std::string scratch = root + "/scratch/";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string archive = destination + kCompleteArchiveName;
    // The new archive is written straight to the original's path, so the good one is kept aside to
    // read from.
    fs::copy_file(archive, scratch + "good.zip", fs::copy_options::overwrite_existing);
    // The hostile member added to a copy of the good archive.
    platform::ZipArchiveReader reader;
    platform::ZipError error;
    ASSERT_TRUE(reader.Open(scratch + "good.zip", &error));
    platform::ZipArchiveWriter writer;
    ASSERT_TRUE(writer.Open(archive, &error));
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      const std::string copy = scratch + std::to_string(i);
      ASSERT_TRUE(reader.ExtractEntry(i, copy, &error));
      ASSERT_TRUE(writer.Add(reader.Entries()[i].name, copy, &error));
    }
    writeFile(scratch + "hostile", k.bytes);
    ASSERT_TRUE(writer.Add(k.name, scratch + "hostile", &error));
    ASSERT_TRUE(writer.Commit({}, &error)) << error.message;
    reader.Close();

    ui.clear();
    state = BackupRunState{};
    BackupContext ctx = Context();
    EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
    EXPECT_EQ(Take(), beforeRestore);
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_NE(ui.texts().back().find(std::string("'") + k.name + "' " + k.why), std::string::npos) << ui.texts().back();
    // Puts the good archive back, so that the cases do not pile up and the last restore below has
    // an unchanged archive to work with.
    fs::copy_file(scratch + "good.zip", archive, fs::copy_options::overwrite_existing);
  }
  // The archive as the backup made it still restores.
  ui.clear();
  state = BackupRunState{};
  BackupContext ctx = Context();
  EXPECT_TRUE(RestoreCompleteSystem(ctx, destination, true)) << testing::PrintToString(ui.texts());
}

TEST_F(RestoreTest, AMapWithoutAVersionWarnsOfAnEarlierOneAndMarksNothing) {
  RewriteArchive(destination + kCompleteArchiveName, root + "/scratch/", [](const std::string& name, std::string& bytes) {
    if (name == "BACKMAP.TXT") {
      const auto at = bytes.find("VERSION=");
      // Removes the line together with its newline, so the map keeps its other lines as they were.
      if (at != std::string::npos) bytes.erase(at, bytes.find('\n', at) + 1 - at);
    }
    return true;
  });
  BackupContext ctx = Context();
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, true)) << testing::PrintToString(ui.texts());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts()[0].rfind("The selected backup was made with an earlier version of this program. ", 0), 0u)
      << ui.texts()[0];
  // Without a version in the map there is no value to record, so the mark stays empty both here
  // and in the site file.
  EXPECT_EQ(c->settings.MismatchedRestoreVersion, "");
  platform::IniDocument site;
  ASSERT_TRUE(site.load(server + "KESTR32.INI").ok());
  EXPECT_EQ(site.readString("General", "MismatchedRestoreVersion", ""), "");
  EXPECT_EQ(readFile(data + "T0.DBF"), "table 0");
}

TEST_F(RestoreTest, AnArchiveWithoutTheSiteSettingsRestoresNothing) {
  RewriteArchive(destination + kCompleteArchiveName, root + "/scratch/",
                 [](const std::string& name, std::string&) { return name != "KESTR32.INI"; });
  BackupContext ctx = Context();
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  EXPECT_EQ(Take(), beforeRestore);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("bad server configuration settings file extract"), std::string::npos)
      << ui.texts().back();
}

TEST_F(RestoreTest, ADamagedEntryFailsTheRestoreBeforeAnythingChanges) {
  const std::string archive = destination + kCompleteArchiveName;
  std::string bytes = readFile(archive);
  // The first occurrence is the name in the local header, with the member's content after it; the
  // central directory with its copy of the name stands at the end of a ZIP file.
  const std::size_t at = bytes.find("datazen/T3.DBF");
  ASSERT_NE(at, std::string::npos);
  const std::size_t next = bytes.find("PK\x03\x04", at);
  ASSERT_NE(next, std::string::npos);
  // Three bytes before the next local header is still inside this member's record. XOR with a
  // value other than zero is sure to change the byte.
  bytes[next - 3] = static_cast<char>(bytes[next - 3] ^ 0x55);
  writeFile(archive, bytes);
  BackupContext ctx = Context();
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  EXPECT_TRUE(state.ItemFailed);
  EXPECT_EQ(events.failures, 1);
  EXPECT_EQ(Take(), beforeRestore);
  EXPECT_EQ(user().readString("General", "Colour"), "red");
}

TEST_F(RestoreTest, ATableLeftOpenRefusesBackupAndRestore) {
  CODE4 engine = code4initP();
  ASSERT_NE(engine, 0u);
  const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {nullptr, 0, 0, 0}};
  DATA4 table = d4create(engine, (data + "OPEN").c_str(), fields, nullptr);
  ASSERT_NE(table, 0u);
  // Taken after the table was created, since OPEN.DBF is now part of the state that must not
  // change.
  const Snapshot open = Take();
  // A refused backup must also leave the previous archive as it was, byte for byte.
  const std::string archive = readFile(destination + kCompleteArchiveName);
  BackupContext ctx = Context();
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  // One text for each refused run: the restore stops at the open table before it asks for
  // confirmation.
  ASSERT_EQ(ui.texts().size(), 2u);
  for (const std::string& text : ui.texts()) {
    EXPECT_NE(text.find(data + "OPEN.DBF"), std::string::npos) << text;
  }
  EXPECT_EQ(Take(), open);
  EXPECT_EQ(readFile(destination + kCompleteArchiveName), archive);
  // The caller's closing hook runs first: with the table closed, both go on.
  ctx.closeProgramTables = [&] { d4close(table); };
  ui.clear();
  EXPECT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true)) << testing::PrintToString(ui.texts());
  // Comes last, because the hook closes the table through this engine during the backup.
  code4initUndo(engine);
}

TEST_F(RestoreTest, APartialRestoreTakesOnlyTheChosenFiles) {
  BackupContext ctx = Context();
  ASSERT_TRUE(BackupSelectedDatabaseFiles(ctx, destination, {"T0.DBF", "NEW.DBF"}));
  writeFile(data + "T0.DBF", "changed again");
  writeFile(data + "NEW.DBF", "newer");
  // Chosen names match whatever their case. T0.DBF goes back to its content at the partial backup,
  // while NEW.DBF is in the archive too but was not chosen.
  ASSERT_TRUE(RestoreSelectedDatabaseFiles(ctx, destination, {"t0.dbf"})) << testing::PrintToString(ui.texts());
  EXPECT_EQ(readFile(data + "T0.DBF"), "changed");
  EXPECT_EQ(readFile(data + "NEW.DBF"), "newer");
}

// Runs the restore in a child that kills itself at the given point.
void RestoreKilledAt(BackupContext& ctx, const std::string& destination, int swapStep, int progressStep,
                     QuietEvents& events) {
  // After the fork the child has its own memory, so the callback and the hook it installs do not
  // reach the parent. The files on disk are shared, and those are what the parent examines.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int seen = 0;
    if (progressStep >= 0) {
      events.onProgress = [&](int) {
        // SIGKILL cannot be caught, so no destructor or clean-up code runs. Counting starts at
        // zero: progressStep 2 ends the child at the third progress call.
        if (seen++ == progressStep) ::raise(SIGKILL);
      };
    }
    // The steps of both swaps (shared folders, then the install folder), counted through.
    int swapCalls = 0;
    if (swapStep >= 0) {
      platform::SetFileSetSwapStepHook([&](int) {
        if (swapCalls++ == swapStep) ::raise(SIGKILL);
      });
    }
    // If the chosen point is never reached the restore runs to its end, which is the case of a
    // kill after the last step. The child then leaves through _exit, so that it does not carry on
    // with the tests.
    const bool ok = RestoreCompleteSystem(ctx, destination, true);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(RestoreTest, AKilledRestoreLeavesTheFoldersAsBeforeOrAsAfter) {
  BackupContext ctx = Context();
  Snapshot after = atBackup;
  // A restore does not delete files that are newer than the backup, so the finished state holds
  // this one as well.
  after[data + "NEW.DBF"] = "new";
  int asAfter = 0, asBefore = 0;
  struct Kill {
    int swapStep, progressStep;
  };
  std::vector<Kill> kills;
  for (int n = 0; n < 6; ++n) kills.push_back({-1, n});  // each staged extract
  for (int n = 0; n <= 12; ++n) kills.push_back({n, -1});  // each swap rename, and after the last
  for (const Kill& kill : kills) {
    SCOPED_TRACE("killed at swap step " + std::to_string(kill.swapStep) + ", progress " +
                 std::to_string(kill.progressStep));
    RestoreKilledAt(ctx, destination, kill.swapStep, kill.progressStep, events);
    std::string error;
    // Does what the next start would do: it either undoes or completes what the killed run left
    // behind.
    ASSERT_TRUE(RecoverInterruptedRestore(c->folders, &error)) << error;
    const Snapshot now = Take();
    // A mixture of old and restored files matches neither snapshot and fails here.
    EXPECT_TRUE(now == beforeRestore || now == after) << testing::PrintToString(now);
    // The user settings come back with the folders, never without them.
    EXPECT_EQ(user().readString("General", "Colour"), now == after ? "blue" : "red");
    if (kill.progressStep >= 0) {
      // While files are still being staged nothing may have been replaced yet.
      EXPECT_EQ(now, beforeRestore);
    }
    asBefore += now == beforeRestore;
    asAfter += now == after;
    // Back to the state before for the next run.
    for (const auto& [path, text] : beforeRestore) writeFile(path, text);
    user().writeString("General", "Colour", "red");
    // T1.DBF exists after a completed restore but not in beforeRestore, so writing the old files
    // back is not enough; extra files have to go.
    for (const auto& [path, text] : now) {
      if (!beforeRestore.count(path)) fs::remove(path);
    }
    ASSERT_EQ(Take(), beforeRestore);
  }
  // Of the 19 runs, the 6 killed while staging must end as before. Of the 13 killed around the
  // swaps at least 10 must end as after, so at most 3 may fall back. Without these floors the test
  // would also pass if recovery went the same way each time.
  EXPECT_GE(asBefore, 6);
  EXPECT_GE(asAfter, 10);
}

// The restore's lists are outside input: a plant at a list's name, or a
// list naming files outside the folders, sets the list aside, removes and
// renames nothing, and the call ends; the next start goes on.
TEST_F(RestoreTest, APlantedOrForeignStagingListIsSetAsideAndNothingTouched) {
  using platform::testing::Plant;
  const platform::testing::Outside outside(root + "/outside");
  const std::string outsideStaged = outside.folder() + "RST1_1.TMP";
  const std::string stagingList = data + kRestoreStagingListFile;
  const std::string plan = install + "private/RESTORE.PLN";
  fs::create_directories(install + "private");
  struct Case {
    std::string name;
    std::string list;  // which list
    std::optional<Plant> plant;
    std::string text;
  };
  // A staging list line is the staged file, a tab and its target. The plan has the same pairs
  // below a first line with the run's name. Cases with a plant leave the text empty. T0.DBF as the
  // staged file shows that lying inside the folders is not enough; it must also be a staged file.
  const std::vector<Case> cases = {
      {"a link out at the staging list", stagingList, Plant::linkOut, ""},
      {"a FIFO at the staging list", stagingList, Plant::fifo, ""},
      {"a link to a FIFO at the staging list", stagingList, Plant::linkToFifo, ""},
      {"a link to /dev/zero at the staging list", stagingList, Plant::linkToDevZero, ""},
      {"a staged file outside, by its whole name", stagingList, {}, outsideStaged + "\t" + data + "T0.DBF\n"},
      {"a staged file outside, by a name leading out", stagingList, {}, data + "../outside/RST1_1.TMP\t" + data + "T0.DBF\n"},
      {"a table as the staged file", stagingList, {}, data + "T0.DBF\t" + data + "T2.DBF\n"},
      {"a FIFO at the plan", plan, Plant::fifo, ""},
      {"a committed plan moving one outside file over another", plan, {},
       "#RUN\n" + outsideStaged + "\t" + outside.file() + "\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    writeFile(outsideStaged, "outside staged");
    fs::remove(k.list + ".DAMAGED");
    if (k.plant)
      platform::testing::PlantAt(k.list, *k.plant, outside);
    else
      writeFile(k.list, k.text);
    // Carries the same run name as the plan's first line, so the plan counts as committed and is
    // refused for its paths, not for a missing commit.
    writeFile(data + "RESTORE.CMT", "RUN");
    // Opening a FIFO can wait for a writer and reading /dev/zero has no end, so the recovery runs
    // under a deadline. An empty result means that it did not finish; 1 means it accepted the list
    // and 2 that it failed for another reason.
    const auto code = platform::testing::RunWithDeadline([&] {
      std::string error;
      if (RecoverInterruptedRestore(c->folders, &error)) return 1;
      return error.find("set aside") != std::string::npos ? 0 : 2;
    });
    ASSERT_TRUE(code.has_value()) << "the recovery did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(readFile(outsideStaged), "outside staged");
    Snapshot now = Take();
    // The commit file and the list set aside are the two differences expected; whatever else
    // changed shows in the comparison.
    now.erase(data + "RESTORE.CMT");
    now.erase(k.list + ".DAMAGED");
    EXPECT_EQ(now, beforeRestore);
    // symlink_status looks at the link itself. Plain exists would follow it and report on the
    // target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(k.list)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(k.list + ".DAMAGED")));
    std::string error;
    // With the list out of the way a second call succeeds, although the commit file is still
    // there.
    EXPECT_TRUE(RecoverInterruptedRestore(c->folders, &error)) << error;
    fs::remove(k.list + ".DAMAGED");
    fs::remove(data + "RESTORE.CMT");
  }
}

}  // namespace
}  // namespace admin::backup
