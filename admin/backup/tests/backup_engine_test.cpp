// The backup and validate runs over a fixture installation: what the
// archives hold, the messages of their failures, cancel and item failures,
// and hostile archives refused before anything is read.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "admin/backup/backup_engine.h"
#include "admin/backup/backup_roots.h"
#include "admin/backup/removable_media.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;

// Takes the place of the user during a run: the callbacks store what they are given and answer
// from preset fields, so a test sets the answers before the call and reads the lists after it. The
// lists are not reset between runs, so a test that looks at the last or the only entry has to
// clear them or know what came before.
class RecordingEvents : public BackupEvents {
 public:
  void Progress(BackupRunState& state, int percent, bool restore) override {
    progress.push_back(percent);
    restoreProgress = restore;
    // Progress returns nothing, so a cancel goes through state.Aborted. With abortAt = 50 the
    // first report of 50 or more sets it, even if 50 itself is skipped; -1 turns this off.
    if (abortAt >= 0 && percent >= abortAt) state.Aborted = true;
  }
  bool ItemFailure(BackupRunState& state, const platform::ZipError& error) override {
    // The flag tells the test that a failure occurred; the returned value separately decides
    // whether the run goes on.
    state.ItemFailed = true;
    failures.push_back(error.message);
    return continueAfterFailure;
  }
  bool RequestBlankDisk(BackupRunState&, int disk) override {
    disks.push_back(disk);
    return true;
  }
  bool AskOmitRegistrySettings(BackupRunState&) override {
    ++registryNotices;
    return omitRegistry;
  }
  void ConfirmAdd(BackupRunState& state, const std::string& storedName) override {
    // Both names go into one string, so a single comparison checks the pair, as in
    // "datazen\XBCLOG\DETAIL|datazen/XBCLOG/DETAIL/B0001.LOG".
    added.push_back(state.StoredNamePrefix + "|" + storedName);
  }
  std::vector<int> progress;
  bool restoreProgress = false;
  int abortAt = -1;
  std::vector<std::string> failures, added;
  std::vector<int> disks;
  // By default the first item failure is refused, which makes the run fail.
  bool continueAfterFailure = false;
  int registryNotices = 0;
  bool omitRegistry = true;
};

class BackupEngineTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // The fixture files go under the base class's folders, so WriteFixture has to come last.
    useFolders();
    WriteFixture();
  }
  // Also called between the cases of the failure test to put back what the case before removed. It
  // rewrites its own files but does not clear the data folder of others.
  void WriteFixture() {
    // The complete backup test expects this number as details.Version, without the blank that
    // follows it.
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.2.0.1 ");
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    writeFile(server + "ZN32ABXM.INI", "[NSV]\r\n");
    writeFile(server + "GO.BAT", "echo\r\n");
    // Entries with =0 go into each complete backup; HCPCS.DBF=1 joins only with kIncludeAllFiles.
    // BCPIDMAP.CTL is named but not written here, and a backup still succeeds without a message.
    // BSATTACH.DBF is the opposite: written below but not in the map, so only a partial backup
    // takes it.
    writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\nBCCLAIM.DBF=0\r\nBCCLAIM.MDX=0\r\nHCPCS.DBF=1\r\nBCPIDMAP.CTL=0\r\n"
                                    "XBCLOG\\DETAIL\\*.*=0\r\n");
    writeFile(data + "BCCLAIM.DBF", std::string(300000, 'C'));
    writeFile(data + "BCCLAIM.MDX", std::string(5000, 'M'));
    writeFile(data + "HCPCS.DBF", "codes");
    writeFile(data + "BSATTACH.DBF", "attach");
    fs::create_directories(data + "XBCLOG/DETAIL");
    writeFile(data + "XBCLOG/DETAIL/B0001.LOG", "detail");
    // Gives the user settings store some content; its export becomes BACKREG.REG in the archive.
    user().writeString("General", "Probe", "1");
    destination = root + "/backups/";
    // The path has no closing slash, so this also removes a plain file that a case has put in the
    // folder's place.
    fs::remove_all(root + "/backups");
    fs::create_directories(destination);
  }
  // The context refers to the fixture's members, it does not copy them. Assigning a new
  // BackupRunState to state therefore also resets a context made earlier.
  BackupContext Context() { return BackupContext{*c, ui, state, events}; }
  // Keeps the archive's own order. An archive that does not open gives an empty list, so a check
  // that a name is absent proves something only beside one that another name is present.
  std::vector<std::string> Names(const std::string& archive) {
    platform::ZipArchiveReader reader;
    platform::ZipError error;
    std::vector<std::string> names;
    if (!reader.Open(archive, &error)) return names;
    for (const auto& e : reader.Entries()) names.push_back(e.name);
    return names;
  }
  TBackupContentOptions NoOptions() { return TBackupContentOptions{}; }

  platform::RecordingInteraction ui;
  BackupRunState state;
  RecordingEvents events;
  std::string destination;
};

TEST_F(BackupEngineTest, ACompleteBackupHoldsTheMapEntriesAndTheConfigurationCopies) {
  auto ctx = Context();
  ASSERT_TRUE(BackupCompleteSystem(ctx, destination, NoOptions(), true)) << testing::PrintToString(ui.texts());
  // The order is part of the check: data files in map order, then winkestr, then the root copies.
  // GO.BAT is there although the map has no section for it, the wildcard entry has become the one
  // log file, and HCPCS.DBF is left out.
  EXPECT_EQ(Names(destination + kCompleteArchiveName),
            (std::vector<std::string>{"datazen/BCCLAIM.DBF", "datazen/BCCLAIM.MDX", "datazen/XBCLOG/DETAIL/B0001.LOG",
                                      "winkestr/GO.BAT", "BACKMAP.TXT", "BACKREG.REG", "KESTR32.INI",
                                      "ZN32ABXM.INI"}));
  EXPECT_TRUE(ui.texts().empty()) << testing::PrintToString(ui.texts());
  EXPECT_EQ(events.added.front(), "datazen|datazen/BCCLAIM.DBF");
  EXPECT_EQ(events.added[2], "datazen\\XBCLOG\\DETAIL|datazen/XBCLOG/DETAIL/B0001.LOG");
  ASSERT_FALSE(events.progress.empty());
  EXPECT_EQ(events.progress.back(), 100);
  EXPECT_TRUE(state.SkipBackupPromptOnClose);
  // After a run whose settings export worked the notice is on, so a later failed export asks the
  // user.
  EXPECT_TRUE(c->settings.BackupRegistryFailureNotifyRequired);
  // The backup also leaves a copy of the server's settings file in the private folder.
  EXPECT_EQ(readFile(install + "private/KESTR32.INI"), readFile(server + "KESTR32.INI"));

  TBackupDetails details;
  // State and progress are emptied so that the checks below see the validation's values and not
  // those of the backup.
  state = BackupRunState{};
  events.progress.clear();
  ASSERT_TRUE(ValidateCompleteBackup(ctx, destination, details)) << testing::PrintToString(ui.texts());
  EXPECT_TRUE(details.HasRegistry);
  EXPECT_FALSE(details.Complete);
  EXPECT_EQ(details.Version, "4.2.0.1");
  EXPECT_EQ(details.DataFolder, data);
  EXPECT_TRUE(events.restoreProgress);
  EXPECT_EQ(events.progress.back(), 100);

  // With option 0 the rarely changed entries come too, and COMPLETE=1.
  TBackupContentOptions all;
  all[kIncludeAllFiles] = true;
  ASSERT_TRUE(BackupCompleteSystem(ctx, destination, all, true));
  const auto names = Names(destination + kCompleteArchiveName);
  EXPECT_NE(std::find(names.begin(), names.end(), "datazen/HCPCS.DBF"), names.end());
  // The same details object is filled again, so Complete has to change from the false seen above
  // to true.
  ASSERT_TRUE(ValidateCompleteBackup(ctx, destination, details));
  EXPECT_TRUE(details.Complete);
}

TEST_F(BackupEngineTest, FailuresBeforeTheArchiveSayWhyAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string text;  // the start of the one message
  };
  const Case cases[] = {
      {"no map", [&] { fs::remove(data + "BACKMAP.CTL"); fs::remove(server + "GO.BAT"); },
       "The backup map control file [BACKMAP.CTL] is missing or corrupted ... cannot continue backup. If this"},
      {"no site settings", [&] { fs::remove(server + "KESTR32.INI"); },
       "Unable to create server configuration settings file [Error = 'cannot copy file from server'] ... cannot "
       "continue backup. If this"},
      {"destination not writable", [&] { fs::remove_all(destination); writeFile(root + "/backups", "a file"); },
       "Unable to create the backup file on the specified drive or folder ... the backup operation is aborting. "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from a full fixture, so only its own arrangement can cause the failure.
    WriteFixture();
    k.arrange();
    auto ctx = Context();
    ui.clear();
    EXPECT_FALSE(BackupCompleteSystem(ctx, destination, NoOptions(), true));
    ASSERT_EQ(ui.texts().size(), 1u);
    // A search with start position 0 can match only at the beginning, so the result 0 means
    // "starts with this text".
    EXPECT_EQ(ui.texts()[0].rfind(k.text, 0), 0u) << ui.texts()[0];
    // In the last case the destination's parent path is a plain file; exists then answers false
    // and does not throw.
    EXPECT_FALSE(fs::exists(destination + kCompleteArchiveName));
  }
}

TEST_F(BackupEngineTest, UnattendedFailuresGoToTheLogsAndAnItemFailureFailsTheRun) {
  UnattendedBackupEvents unattended(*c);
  BackupContext ctx{*c, ui, state, unattended};
  fs::remove(server + "KESTR32.INI");
  // The closing false goes with the unattended events: the same failure that fills a message box
  // in the test above must leave ui empty and appear in a log.
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, NoOptions(), false));
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Unable to create server configuration settings file"),
            std::string::npos);

  writeFile(server + "KESTR32.INI", "[General]\r\n");
  writeFile(destination + kCompleteArchiveName, "the previous archive");
  // A file the map names twice in different case is one item failure: the
  // unattended run stops there and the previous archive stays.
  writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\nBCCLAIM.DBF=0\r\n*.MDX=0\r\n[WINKESTR]\r\n..\\..\\x=0\r\n");
  writeFile(data + "bcclaim.mdx", "other case");
  state = BackupRunState{};
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, NoOptions(), false));
  EXPECT_TRUE(state.Aborted);
  EXPECT_TRUE(state.ItemFailed);
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(readFile(destination + kCompleteArchiveName), "the previous archive");
  const std::string log = readFile(install + "BSCLMACT.LOG");
  EXPECT_NE(log.find("Backup item failure"), std::string::npos);
  // The map entry ..\..\x climbs out of its root folder, and the log has to say so.
  EXPECT_NE(log.find("outside its"), std::string::npos);
}

TEST_F(BackupEngineTest, ACancelKeepsThePreviousArchive) {
  writeFile(destination + kCompleteArchiveName, "the previous archive");
  events.abortAt = 50;
  auto ctx = Context();
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, NoOptions(), true));
  EXPECT_TRUE(state.Aborted);
  EXPECT_TRUE(ui.texts().empty()) << testing::PrintToString(ui.texts());
  EXPECT_EQ(readFile(destination + kCompleteArchiveName), "the previous archive");
  // A cancelled run must leave no half-written archive beside the old one.
  for (const auto& e : fs::directory_iterator(destination)) {
    EXPECT_EQ(e.path().filename(), kCompleteArchiveName);
  }
}

TEST_F(BackupEngineTest, APartialBackupListsItsFilesAndValidatesWithoutRegistry) {
  auto ctx = Context();
  // The files missing here are told in one box, a line each.
  ASSERT_TRUE(BackupSelectedDatabaseFiles(ctx, destination, {"BCCLAIM.DBF", "BCCLAIM.MDX", "bsattach.dbt",
                                                             "BSATTACH.DBF", "MISSING.DBF", "BCPREPPR.DBF"}));
  // BSATTACH.DBT is the exception: the fixture does not write it either, yet it is skipped without
  // a line in the box.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The file '" + data + "MISSING.DBF' does not exist and will be "
                                                 "skipped.\r\nThe file '" + data +
                                                 "BCPREPPR.DBF' does not exist and will be skipped."});
  // A partial archive carries the map contents file but neither the settings copies nor the
  // registry export.
  EXPECT_EQ(Names(destination + kPartialArchiveName),
            (std::vector<std::string>{"datazen/BCCLAIM.DBF", "datazen/BCCLAIM.MDX", "datazen/BSATTACH.DBF",
                                      "BACKMAP.TXT"}));
  std::vector<std::string> list;
  ASSERT_TRUE(ReadPartialBackupFileList(ctx, destination, list));
  // The list gives bare file names: the datazen/ prefix is taken off and BACKMAP.TXT is not
  // counted as a file of the backup.
  EXPECT_EQ(list, (std::vector<std::string>{"BCCLAIM.DBF", "BCCLAIM.MDX", "BSATTACH.DBF"}));
  TBackupDetails details;
  // Set to true first, so the false below can come only from the validation.
  details.HasRegistry = true;
  ASSERT_TRUE(ValidatePartialBackup(ctx, destination, details));
  EXPECT_FALSE(details.Complete);
  EXPECT_FALSE(details.HasRegistry);
}

// A settings store that cannot be exported: with the notice on the user is
// asked whether to go on without it; with it off the backup goes on silently,
// and the archive then says it holds no registry backup.
TEST_F(BackupEngineTest, AFailedSettingsExportLeavesTheCopyOutAndTheRestoreSaysSo) {
  const std::string store = user().filePath();
  ASSERT_FALSE(store.empty());
  fs::remove(store);
  // Opening a folder as a file fails for root too, whereas removed read permission would not stop
  // root.
  fs::create_directories(store + "/unreadable");  // a folder where the store file should be
  for (const bool notice : {true, false}) {
    SCOPED_TRACE(notice ? "notice on" : "notice off");
    c->settings.BackupRegistryFailureNotifyRequired = notice;
    events.registryNotices = 0;
    ui.clear();
    state = BackupRunState{};
    auto ctx = Context();
    ASSERT_TRUE(BackupCompleteSystem(ctx, destination, NoOptions(), true)) << testing::PrintToString(ui.texts());
    EXPECT_EQ(events.registryNotices, notice ? 1 : 0);
    EXPECT_TRUE(ui.texts().empty()) << testing::PrintToString(ui.texts());
    const auto names = Names(destination + kCompleteArchiveName);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BACKREG.REG"), 0);
    // Shows that the archive opened and was listed; without it the zero count above would also
    // hold for an empty list.
    EXPECT_EQ(std::count(names.begin(), names.end(), "KESTR32.INI"), 1);
    TBackupDetails details;
    ASSERT_TRUE(ValidateCompleteBackup(ctx, destination, details)) << testing::PrintToString(ui.texts());
    EXPECT_FALSE(details.HasRegistry);
  }
  // The restore's confirmation, refused: nothing is restored.
  ui.clear();
  state = BackupRunState{};
  // The answer has to be queued before the call, because the question is asked while the restore
  // runs.
  ui.answerNext(platform::ModalResult::cancel);  // the confirmation
  auto ctx = Context();
  EXPECT_FALSE(RestoreCompleteSystem(ctx, destination, true));
  const auto texts = ui.texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("includes only frequently updated databases and partial configuration settings (no registry "
                  "backup). Ready to restore this backup?") != std::string::npos;
  })) << testing::PrintToString(texts);
  fs::remove_all(store);
}

// Writes an archive of (stored name, contents) pairs.
void WriteArchive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& scratch) {
  platform::ZipArchiveWriter writer;
  platform::ZipError error;
  // A failed ASSERT here leaves only this helper; the test that called it goes on.
  ASSERT_TRUE(writer.Open(archive, &error));
  int n = 0;
  for (const auto& [name, text] : entries) {
    // Add takes a path, so each text first becomes a file of its own: src0, src1 and so on. The
    // scratch argument is a plain prefix and needs its closing slash.
    const std::string source = scratch + "src" + std::to_string(n++);
    writeFile(source, text);
    ASSERT_TRUE(writer.Add(name, source, &error)) << error.message;
  }
  ASSERT_TRUE(writer.Commit({}, &error));
}

TEST_F(BackupEngineTest, ValidationRefusesWhatIsMissingDamagedOrHostile) {
  const std::string map = "BACKUP_DATE=03/07/2026\r\nCOMPLETE=1\r\n";
  const std::string archive = destination + kCompleteArchiveName;
  const std::string scratch = root + "/";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;  // inside the message's brackets
  };
  const Case cases[] = {
      {"no site settings", {{"BACKMAP.TXT", map}, {"datazen/BCCLAIM.DBF", "x"}},
       "missing server configuration settings file"},
      {"no map", {{"KESTR32.INI", "x"}}, "bad map contents file extract"},
      {"a foreign root", {{"BACKMAP.TXT", map}, {"KESTR32.INI", "x"}, {"etc/passwd", "x"}}, "'etc/passwd'"},
      {"a stray root file", {{"BACKMAP.TXT", map}, {"KESTR32.INI", "x"}, {"EVIL.SH", "x"}}, "'EVIL.SH'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteArchive(archive, k.entries, scratch);
    ui.clear();
    auto ctx = Context();
    TBackupDetails details;
    EXPECT_FALSE(ValidateCompleteBackup(ctx, destination, details));
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0].rfind("Problem reading map contents and configuration settings files from backup "
                                  "archive [Error = '",
                                  0),
              0u);
    EXPECT_NE(ui.texts()[0].find(k.error), std::string::npos) << ui.texts()[0];
  }

  // A bad date in the map.
  WriteArchive(archive, {{"BACKMAP.TXT", "BACKUP_DATE=someday\r\n"}, {"KESTR32.INI", "x"}}, scratch);
  ui.clear();
  auto ctx = Context();
  TBackupDetails details;
  EXPECT_FALSE(ValidateCompleteBackup(ctx, destination, details));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("The map contents file [BACKMAP.TXT] is corrupted ... the validation operation is "
                                "aborting. ",
                                0),
            0u);

  // A damaged entry is an item failure; refused, the validation fails.
  std::string noise;
  // A generator with a fixed seed gives the same bytes in each run; the first is 204. Unsigned
  // arithmetic wraps, so the overflow is defined. Such noise hardly compresses, so the stored
  // entry stays near 4000 bytes and leaves room for the damage below.
  for (unsigned v = 7; noise.size() < 4000;) noise += static_cast<char>((v = v * 1103515245u + 12345u) >> 24);
  WriteArchive(archive, {{"BACKMAP.TXT", map}, {"KESTR32.INI", "x"}, {"datazen/BCCLAIM.DBF", noise}}, scratch);
  std::string bytes = readFile(archive);
  // The first match is the entry's local header, since a zip file keeps its central directory at
  // the end.
  const std::size_t at = bytes.find("datazen/BCCLAIM.DBF");
  // The name is 19 characters long, so this byte lies 41 past its end, in the entry's data if the
  // extra field between them is short. Flipping one bit leaves the headers readable but the
  // contents wrong.
  bytes[at + 60] = static_cast<char>(bytes[at + 60] ^ 0x40);
  writeFile(archive, bytes);
  ui.clear();
  state = BackupRunState{};
  EXPECT_FALSE(ValidateCompleteBackup(ctx, destination, details));
  EXPECT_TRUE(state.ItemFailed);
  // The list has not been cleared in this test, so a count of one also shows that the refusals
  // above were not reported as item failures.
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_NE(events.failures[0].find("datazen/BCCLAIM.DBF"), std::string::npos);
}

TEST_F(BackupEngineTest, TheLastDiskHintComesOnlyOnRemovableMedia) {
  // Links are resolved once, and the same string then serves as the backup source and as the mount
  // point in the table below.
  const std::string source = fs::canonical(destination).string() + "/";
  writeFile(source + kCompleteArchiveName, "the first disk of a set, not an archive");
  c->settings.EnableRemovableMediaBackups = true;
  for (const bool removable : {false, true}) {
    SCOPED_TRACE(removable ? "removable" : "fixed");
    // The source lies under both mount points, and "/" is fixed in both passes. The hint can
    // therefore come only if the source's own entry counts.
    SetMountTableSource([&] { return MountTable{{"/", "/dev/sda1", false}, {source, "/dev/sdb1", removable}}; });
    ui.clear();
    state = BackupRunState{};
    auto ctx = Context();
    TBackupDetails details;
    EXPECT_FALSE(ValidateCompleteBackup(ctx, source, details));
    const std::vector<std::string> texts = ui.texts();
    ASSERT_EQ(texts.size(), removable ? 2u : 1u);  // the anti-virus warning first
    const bool hint = texts.back().find("insert the last diskette in the set and attempt this validation again.") !=
                      std::string::npos;
    EXPECT_EQ(hint, removable) << texts.back();
  }
  // The lambda refers to locals of this test and must not be called after they are gone.
  SetMountTableSource(nullptr);
}

// Runs a backup in a child that kills itself at the n-th added file or the
// n-th progress step.
bool BackupKilledAt(BackupContext& ctx, const std::string& destination, int added, int progress) {
  const pid_t child = ::fork();
  // False means only that the child could not be started or waited for. True does not say it was
  // killed: a child that finishes before its chosen point counts as well.
  if (child < 0) return false;
  if (child == 0) {
    int adds = 0, steps = 0;
    struct Killer : RecordingEvents {
      int *adds, *steps, addAt, stepAt;
      void ConfirmAdd(BackupRunState&, const std::string&) override {
        // The count is compared before it grows, so addAt = 2 kills at the third file, and -1
        // never matches. SIGKILL cannot be caught, so no destructor or cleanup code runs.
        if ((*adds)++ == addAt) ::raise(SIGKILL);
      }
      void Progress(BackupRunState&, int, bool) override {
        if ((*steps)++ == stepAt) ::raise(SIGKILL);
      }
    } killer;
    killer.adds = &adds;
    killer.steps = &steps;
    killer.addAt = added;
    killer.stepAt = progress;
    // The child ends through _exit with the run's result, so it never returns into the test runner
    // it was forked from.
    BackupContext childCtx{ctx.core, ctx.ui, ctx.state, killer};
    ::_exit(BackupCompleteSystem(childCtx, destination, TBackupContentOptions{}, true) ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child;
}

TEST_F(BackupEngineTest, AKilledBackupLeavesThePreviousArchiveOrTheWholeNewOne) {
  const std::string archive = destination + kCompleteArchiveName;
  writeFile(archive, "the previous archive");
  auto ctx = Context();
  struct Kill {
    int added, progress;
  };
  std::vector<Kill> kills;
  for (int n = 0; n < 4; ++n) kills.push_back({n, -1});
  // Steps 0, 3, ... 39 make 14 kills, 18 with the four file kills.
  for (int n = 0; n < 40; n += 3) kills.push_back({-1, n});
  int whole = 0;
  for (const Kill& k : kills) {
    SCOPED_TRACE("killed at file " + std::to_string(k.added) + ", step " + std::to_string(k.progress));
    // The child works on a copy of the memory, so state and events here stay as they were; only
    // the files on disk pass from one kill to the next.
    ASSERT_TRUE(BackupKilledAt(ctx, destination, k.added, k.progress));
    const std::string bytes = readFile(archive);
    // Just two results are allowed: the old bytes unchanged, or an archive that opens and whose
    // entries can be read to their end.
    if (bytes == "the previous archive") continue;
    ++whole;
    platform::ZipArchiveReader reader;
    platform::ZipError error;
    ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      EXPECT_TRUE(reader.StreamEntry(i, [](std::string_view) { return true; }, &error)) << error.message;
    }
    // The old text goes back, so the next kill again starts with a previous archive to lose.
    writeFile(archive, "the previous archive");
  }
  // With 18 kills, whole must lie between 1 and 17: both outcomes have to occur, or the kills
  // would all have fallen on one side of the replacement.
  EXPECT_LT(whole, static_cast<int>(kills.size()));
  EXPECT_GT(whole, 0);
  // The next run clears what the killed ones left beside the archive.
  ASSERT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  for (const auto& e : fs::directory_iterator(destination)) EXPECT_EQ(e.path().filename(), kCompleteArchiveName);
}

}  // namespace
}  // namespace admin::backup
