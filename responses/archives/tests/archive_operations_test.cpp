// Loads, listings, purges and reports of the archives over a temporary
// server and private folder, with the real report program stand-ins.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/usage_statistics.h"
#include "platform/testing/planted_files.h"
#include "responses/archives/tests/archive_fixture.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr ResponseKind kAck = ResponseKind::Ack997;
constexpr ResponseKind kAdvice = ResponseKind::Ack824;
constexpr ResponseKind kStatus = ResponseKind::ClaimStatus277;

// The helpers name the institutional folders, which is Archive's default. There is none for the
// 824 kind because it shares the staging and archive folders of the 997.
class ResponseArchives : public ArchiveTest {
 protected:
  std::string AckStaging() { return Archive(kAck).StagingFolder(); }
  std::string AckArchive() { return Archive(kAck).ArchiveFolder(); }
  std::string StatusArchive() { return Archive(kStatus).ArchiveFolder(); }
};

// Numbers run per group date and are shared by both kinds. The 997 load gives A the first number
// of 06/01 and C the first of 06/02, and passes over B; the 824 load then archives B as the next
// of 06/01, 002.
TEST_F(ResponseArchives, LoadsNumberEachDateAcross997And824) {
  c->settings.EnableAnsi824FileArchiveSupport = true;
  Stage(kAck, "A.X12", WithGroupDate("ACK997A.X12", "20050601"));
  Stage(kAck, "B.X12", WithGroupDate("ADV824.X12", "20050601"));
  Stage(kAck, "C.X12", WithGroupDate("ACK999R.X12", "20050602"));
  Stage(kAck, "JUNK.X12", "not an interchange");
  ASSERT_TRUE(Archive(kAck).Load());
  EXPECT_EQ(FilesIn(AckArchive()), (Names{"AU050601.001", "AU050602.001"}));
  ASSERT_TRUE(Archive(kAdvice).Load());
  EXPECT_EQ(FilesIn(AckArchive()), (Names{"AU050601.001", "AU050601.002", "AU050602.001"}));
  // Archiving keeps the content as it was staged; only the name changes.
  EXPECT_EQ(ReadText(AckArchive() + "AU050601.002"), WithGroupDate("ADV824.X12", "20050601"));
  // A file no program takes stays, and is offered again at every load.
  EXPECT_EQ(FilesIn(AckStaging()), (Names{"JUNK.X12"}));
  runs.clear();
  ASSERT_TRUE(Archive(kAck).Load());
  // With the earlier runs cleared, the single report run is the renewed try at JUNK.X12, the one
  // file still staged.
  EXPECT_EQ(Runs(""), 1);
  EXPECT_EQ(Runs("/DIR_ALL"), 0);  // nothing moved, nothing rebuilt
  // Each program's listing has its own kind.
  std::vector<ListingEntry> acks, advice;
  ASSERT_TRUE(Archive(kAck).ReadArchiveListing(acks));
  ASSERT_TRUE(Archive(kAdvice).ReadArchiveListing(advice));
  // The folder holds three files, but a listing names only those of its own kind: the two
  // acknowledgments here, the one 824 file below.
  ASSERT_EQ(acks.size(), 2u);
  ASSERT_EQ(advice.size(), 1u);
  EXPECT_EQ(advice[0].FileName, "AU050601.002");
}

// Professional files begin with AH and RH where institutional ones begin with AU and RU. Each load
// must be given the same flag as the staging, or it would look in the other side's folders.
TEST_F(ResponseArchives, ProfessionalFilesTakeTheirOwnPrefixAndFolders) {
  Stage(kAck, "A.X12", ReadText(TestDataFile("ACK999A.X12")), false);
  Stage(kStatus, "S.X12", ReadText(TestDataFile("STA277CA.X12")), false);
  ASSERT_TRUE(Archive(kAck, false).Load());
  ASSERT_TRUE(Archive(kStatus, false).Load(false));
  EXPECT_EQ(FilesIn(Archive(kAck, false).ArchiveFolder()), (Names{"AH240602.001"}));
  EXPECT_EQ(FilesIn(Archive(kStatus, false).ArchiveFolder()), (Names{"RH240605.001"}));
  // The whole content of the private folder is compared, so one extra temporary file or a listing
  // under another name fails the test.
  EXPECT_EQ(FilesIn(c->folders.PrivateDir),
            (Names{"AD277TMP.DIR", "AD997TMP.DIR", "ANSI277H.DIR", "ANSI277H.DIR.SKP", "ANSI997H.DIR",
                   "ANSI997H.DIR.SKP", "AR277TMP.TXT", "AR997TMP.TXT"}));
  EXPECT_NE(Log(false).find("Loaded claim status response or acknowledgment file: S.X12"), std::string::npos);
}

// The new number is one above the highest in use, read as a number: ".1" counts as 1 and ".002" as
// 2, so A.X12 becomes 003. Going by the last name in text order would pick ".1" and arrive at 002,
// which is taken.
TEST_F(ResponseArchives, ExtensionsAreNeverTakenTwice) {
  WriteText(AckArchive() + "AU240601.1", "stray");
  WriteText(AckArchive() + "AU240601.002", "kept");
  Stage(kAck, "A.X12", ReadText(TestDataFile("ACK997A.X12")));
  ASSERT_TRUE(Archive(kAck).Load());
  EXPECT_EQ(FilesIn(AckArchive()), (Names{"AU240601.002", "AU240601.003", "AU240601.1"}));
  EXPECT_EQ(ReadText(AckArchive() + "AU240601.002"), "kept");
  EXPECT_EQ(ReadText(AckArchive() + "AU240601.1"), "stray");

  // A full base name leaves the file staged, and says so in the log.
  WriteText(AckArchive() + "AU240601.999", "last");
  Stage(kAck, "B.X12", ReadText(TestDataFile("ACK997R.X12")));
  // Numbers 004 to 998 are still free, but the count goes on from the highest, 999, and does not
  // go back to fill gaps.
  ASSERT_TRUE(Archive(kAck).Load());
  EXPECT_EQ(FilesIn(AckStaging()), (Names{"B.X12"}));
  EXPECT_EQ(ReadText(AckArchive() + "AU240601.999"), "last");
  EXPECT_NE(Log().find("The archive holds 999 files named AU240601; B.X12 stays"), std::string::npos);
}

// Covers a load that has to copy and then remove. The copy may only stay in the archive if the
// staged file is gone; otherwise the next load would archive and post the same file under a second
// number.
TEST_F(ResponseArchives, AStagedFileThatCannotBeRemovedIsArchivedOnce) {
  Stage(kStatus, "S.X12", ReadText(TestDataFile("STAT277.X12")));
  const std::string staged = Archive(kStatus).StagingFolder() + "S.X12";
  int posted = 0;
  services.postClaimStatusResponseFile = [&](bool, const std::string&) { ++posted; };
  // The archive on another file system, and the staged file held fast.
  const auto realMove = services.moveNoReplace;
  // EXDEV is the error a rename gives across file systems, and it sends the load on to copying.
  // Only the staged file is affected; other moves still go through the real function.
  services.moveNoReplace = [&](const std::string& from, const std::string& to) {
    return from == staged ? EXDEV : realMove(from, to);
  };
  services.removeFile = [&](const std::string& path) { return path == staged ? false : ::unlink(path.c_str()) == 0; };
  ASSERT_TRUE(Archive(kStatus).Load(true));
  // The copy made before the failed removal has been taken back, so the archive is empty and the
  // number 001 is free for the next try.
  EXPECT_EQ(FilesIn(StatusArchive()), Names{});
  EXPECT_TRUE(fs::exists(staged));
  EXPECT_EQ(posted, 0);
  EXPECT_NE(Log().find("Unable to load claim status response or acknowledgment file: S.X12"), std::string::npos);

  // Once it can be removed, it is archived by copy, once, and posted once.
  services.removeFile = [](const std::string& path) { return ::unlink(path.c_str()) == 0; };
  // The move still answers EXDEV here, so this load takes the copying path again and differs from
  // the first only in that the removal succeeds.
  ASSERT_TRUE(Archive(kStatus).Load(true));
  EXPECT_EQ(FilesIn(StatusArchive()), (Names{"RU240604.001"}));
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_EQ(posted, 1);
  ASSERT_TRUE(Archive(kStatus).Load(true));
  EXPECT_EQ(FilesIn(StatusArchive()), (Names{"RU240604.001"}));
}

// What another user of the private folder may plant at the cached
// listing's name: reading the listing ends in time and leaves the plant's
// target as it was.
TEST_F(ResponseArchives, APlantAtTheListingsNameIsNeverFollowedNorWaitedOn) {
  using platform::testing::Plant;
  Stage(kAck, "A.X12", ReadText(TestDataFile("ACK997A.X12")));
  // The load puts a real file in the archive, so each later read has something to list whatever
  // stands at the listing's name.
  ASSERT_TRUE(Archive(kAck).Load());
  platform::testing::Outside outside(server + "../outside/");
  const std::string listing = Archive(kAck).ListingFile();
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(listing, plant, outside);
    // The deadline turns a read that blocks into a failed test instead of a suite that hangs. The
    // result of the read is left unchecked on purpose, since what matters is that it ends and
    // leaves the outside folder alone.
    const auto ended = platform::testing::RunWithDeadline([&] {
      std::vector<ListingEntry> entries;
      Archive(kAck).ReadArchiveListing(entries);
      return 0;
    });
    ASSERT_TRUE(ended.has_value()) << "the listing's read did not end";
    EXPECT_TRUE(outside.Unchanged());
    // Clears the name for the next plant. For a symbolic link, fs::remove takes the link and not
    // what it points to.
    fs::remove(listing);
  }
}

// Posting is decided per file by its content, and the hook is given the archive name, not the
// staged one: A.X12 is posted as RU240604.001.
TEST_F(ResponseArchives, AutoPostPostsFilesThatHoldResponses) {
  std::vector<std::string> posted;
  services.postClaimStatusResponseFile = [&](bool inst, const std::string& name) {
    EXPECT_TRUE(inst);
    posted.push_back(name);
  };
  Stage(kStatus, "A.X12", ReadText(TestDataFile("STAT277.X12")));
  // The group date is set to that of A.X12 so that both files compete for the same base name and B
  // becomes 002.
  Stage(kStatus, "B.X12", WithGroupDate("STA277CA.X12", "20240604"));  // acknowledgments only
  ASSERT_TRUE(Archive(kStatus).Load(true));
  EXPECT_EQ(posted, (Names{"RU240604.001"}));
  EXPECT_EQ(FilesIn(StatusArchive()), (Names{"RU240604.001", "RU240604.002"}));
  const std::string log = Log();
  for (const char* line : {"Starting Institutional claim status response and acknowledgment archive load operation",
                           "Scanning staging directory for eligible files",
                           "Loaded claim status response or acknowledgment file: A.X12",
                           "Loaded claim status response or acknowledgment file: B.X12",
                           "Claim status response and acknowledgment archive load operation completed."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Without AutoPost nothing is posted.
  Stage(kStatus, "C.X12", ReadText(TestDataFile("STAT277.X12")));
  ASSERT_TRUE(Archive(kStatus).Load(false));
  // C.X12 holds responses just as A.X12 does, so the count staying at 1 is due to the flag alone.
  EXPECT_EQ(posted.size(), 1u);
}

// Missing folders count as nothing to do, not as a failure, so the calls return true. The 277 side
// lacks only its archive folder while a file waits in staging; the 997 side lacks its whole tree.
TEST_F(ResponseArchives, MissingFoldersMakeLoadsAndPurgesDoNothing) {
  fs::remove_all(server + "ansi277/statub92/archive");
  fs::remove_all(server + "ansi997/ackub92");
  Stage(kStatus, "A.X12", ReadText(TestDataFile("STAT277.X12")));
  EXPECT_TRUE(Archive(kStatus).Load(true));
  EXPECT_TRUE(Archive(kAck).Load());
  EXPECT_TRUE(Archive(kAck).Purge());
  EXPECT_TRUE(Archive(kStatus).Purge());
  // The folders are checked before a program is started, so not even a listing run is recorded.
  EXPECT_TRUE(runs.empty());
  EXPECT_NE(Log().find("Unable to locate critical archive directories."), std::string::npos);
  EXPECT_FALSE(fs::exists(server + "ansi997/ackub92"));  // never created
}

// The listing in the private folder is a cache, and /DIR_ALL runs show when it is rebuilt. The
// expected counts add up through the test: 0, 2, 3, 4 and 5.
TEST_F(ResponseArchives, FillingAnUnchangedArchiveRunsTheProgramOnce) {
  std::vector<ListingEntry> entries;
  // No listing and an empty folder: nothing to rebuild.
  ASSERT_TRUE(Archive(kAck).ReadArchiveListing(entries));
  EXPECT_EQ(Runs("/DIR_ALL"), 0);
  EXPECT_TRUE(entries.empty());
  // Files of both kinds in the shared folder, and no listing yet.
  fs::copy(TestDataFile("ACK997A.X12"), AckArchive() + "AU240601.001");
  fs::copy(TestDataFile("ADV824.X12"), AckArchive() + "AU240603.001");
  for (int fill = 0; fill < 2; ++fill) {
    ASSERT_TRUE(Archive(kAck).ReadArchiveListing(entries));
    ASSERT_TRUE(Archive(kAdvice).ReadArchiveListing(entries));
  }
  // The first pass rebuilds each kind's listing and the second reads both from the cache.
  EXPECT_EQ(Runs("/DIR_ALL"), 2);  // one per kind
  // Four reads went into the same vector and it holds just the one 824 file of the last read, so a
  // read replaces the entries and does not append.
  ASSERT_EQ(entries.size(), 1u);
  // A file gone behind the system's back, or one added, is seen.
  fs::remove(AckArchive() + "AU240603.001");
  // The file removed was an 824 one, yet the 997 listing is rebuilt: the comparison covers the
  // shared folder, not just the files of the kind being listed.
  ASSERT_TRUE(Archive(kAck).ReadArchiveListing(entries));
  EXPECT_EQ(Runs("/DIR_ALL"), 3);
  fs::copy(TestDataFile("ACK999R.X12"), AckArchive() + "AU240602.001");
  ASSERT_TRUE(Archive(kAck).ReadArchiveListing(entries));
  EXPECT_EQ(Runs("/DIR_ALL"), 4);
  EXPECT_EQ(entries.size(), 2u);
  // A listing line that does not parse forces a rebuild and is left out.
  WriteText(Archive(kAck).ListingFile(), ReadText(Archive(kAck).ListingFile()) +
                                             "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|../x\r\n");
  // The line added by hand has a file name that leads out of the archive folder. It is dropped and
  // the rebuild brings back the two real entries.
  ASSERT_TRUE(Archive(kAck).ReadArchiveListing(entries));
  EXPECT_EQ(Runs("/DIR_ALL"), 5);
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(ResponseArchives, RebuildFailuresAndThe824NothingListedExit) {
  // 824 listing of a folder holding no 824 file: exit 9 is a rebuild.
  fs::copy(TestDataFile("ACK997A.X12"), AckArchive() + "AU240601.001");
  // Having no 824 file is a normal state of the shared folder, so the call succeeds and shows no
  // box.
  EXPECT_TRUE(Archive(kAdvice).RebuildArchiveListing(true, true));
  EXPECT_TRUE(ui.texts().empty());
  // A program that cannot be started: the error box, and for 277 the log.
  fs::remove(install + "STARPT77");
  // The archived file gives the rebuild real work, so that it has to start the program whose link
  // was just removed.
  fs::copy(TestDataFile("STAT277.X12"), StatusArchive() + "RU240604.001");
  EXPECT_FALSE(Archive(kStatus).RebuildArchiveListing(true, true));
  const std::string msg = "Unable to rebuild Institutional ANSI-277 directory listing [Error = 98]. " +
                          core::ComposeSupportContactText(c->settings);
  EXPECT_EQ(ui.texts(), (Names{msg}));
  EXPECT_NE(Log().find("Unable to rebuild Institutional ANSI-277"), std::string::npos);
  // A failed rebuild leaves no listing behind, so a later read can't take an incomplete one for
  // the truth.
  EXPECT_FALSE(fs::exists(Archive(kStatus).ListingFile()));
  // ... and a purge then deletes nothing.
  c->settings.PurgeAnsi277ArchiveDays = 0;
  // With a limit of 0 days a file of 06/04 is well past its time on the fixed date of 06/30. It
  // survives only because there is no listing to choose it from.
  EXPECT_TRUE(Archive(kStatus).Purge());
  EXPECT_TRUE(fs::exists(StatusArchive() + "RU240604.001"));
}

// The fixed clock stands at 9:00 on 06/30/2024, and the limits are counted in whole days. 90 days
// back is 30 in June, 31 in May and 29 in April, which gives 04/01.
TEST_F(ResponseArchives, PurgeCutOffsOnJune30) {
  // 90 days for 997/999: 04/01/2024 is kept at any hour, 03/31/2024 goes.
  WriteText(AckArchive() + "AU240401.001", WithGroupDate("ACK997A.X12", "20240401"));
  WriteText(AckArchive() + "AU240331.001", WithGroupDate("ACK997R.X12", "20240331"));
  // Makes the file read-only, which must not keep the purge from deleting it.
  chmod((AckArchive() + "AU240331.001").c_str(), 0444);
  ASSERT_TRUE(Archive(kAck).Purge());
  EXPECT_EQ(FilesIn(AckArchive()), (Names{"AU240401.001"}));
  // 180 days for 277: the first day kept is 01/02/2024; the posting detail goes too.
  WriteText(StatusArchive() + "RU240102.001", WithGroupDate("STAT277.X12", "20240102"));
  // 06/30 is day 182 of the leap year 2024; 180 days less is day 2, so 01/02 stays and 01/01 goes.
  WriteText(StatusArchive() + "RU240101.001", WithGroupDate("STAT277.X12", "20240101"));
  // The detail file belongs to the archive file of the same base name, with D01 standing for 001.
  // Only the one whose archive file is purged may go.
  WriteText(Archive(kStatus).DetailFolder() + "RU240101.D01", "posted");
  WriteText(Archive(kStatus).DetailFolder() + "RU240102.D01", "posted");
  ASSERT_TRUE(Archive(kStatus).Purge());
  EXPECT_EQ(FilesIn(StatusArchive()), (Names{"RU240102.001"}));
  EXPECT_EQ(FilesIn(Archive(kStatus).DetailFolder()), (Names{"RU240102.D01"}));
  const std::string log = Log();
  for (const char* line : {"Starting Institutional claim status response and acknowledgment archive purge operation",
                           "Purging claim status response or acknowledgment file: RU240101.001",
                           "Purging claim status response posting details file",
                           "Rebuilding cached claim status response and acknowledgment archive directory listing.",
                           "Claim status response and acknowledgment archive purge operation has completed "})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Nothing old enough: the other closing line; the switch off: nothing at all.
  ASSERT_TRUE(Archive(kStatus).Purge());
  EXPECT_NE(Log().find("No claim status response or acknowledgment files have been purged."), std::string::npos);
  c->settings.PurgeAnsi277ArchiveFiles = false;
  runs.clear();
  ASSERT_TRUE(Archive(kStatus).Purge());
  // With the switch off the purge ends before it even refreshes the listing, and still returns
  // true.
  EXPECT_TRUE(runs.empty());
}

// A plain name is looked up in the archive folder, while a full path lets a 997/999 report read a
// file from elsewhere. The second half checks the exact message for each way a report can fail.
TEST_F(ResponseArchives, ReportsByArchiveNameOrFullPath) {
  fs::copy(TestDataFile("ACK997A.X12"), AckArchive() + "AU240601.001");
  ASSERT_TRUE(Archive(kAck).Report("AU240601.001", true));
  EXPECT_NE(ReadText(Archive(kAck).ReportFile()).find("File: AU240601.001"), std::string::npos);
  // The blank in the folder name is there to test quoting: an unquoted path would be split into
  // two arguments on the command line.
  const std::string outside = root + "/my data/";
  fs::create_directories(outside);
  fs::copy(TestDataFile("ACK999R.X12"), outside + "X.999");
  ASSERT_TRUE(Archive(kAck).Report(outside + "X.999", true));
  EXPECT_NE(ReadText(Archive(kAck).ReportFile()).find("File: X.999"), std::string::npos);
  EXPECT_EQ(runs.back()[1], outside + "X.999");  // one argument, blank and all
  EXPECT_TRUE(ui.texts().empty());

  const std::string persist = core::ComposeSupportPersistText(c->settings);
  struct Case {
    ResponseKind kind;
    std::string name;
    std::string message;
  };
  // A staged file that a listing line would name as "../x".
  Stage(kAck, "x", ReadText(TestDataFile("ACK997A.X12")));
  // In order: a name not in the archive, a name that climbs out of it, a full path in a missing
  // folder, a full path given to the 824 report, and a 997 file that the 824 program can't report
  // on. The staged "x" makes "../x" point to a file that exists, so it is refused for its name and
  // not for being absent.
  const Case cases[] = {
      {kAck, "AU249999.001",
       "Unable to locate the selected ANSI-997/999 acknowledgment file. Perform a refresh on the acknowledgment log "
       "to insure that you are viewing an accurate listing of the archived files. " + persist},
      {kAck, "../x",
       "Unable to locate the selected ANSI-997/999 acknowledgment file. Perform a refresh on the acknowledgment log "
       "to insure that you are viewing an accurate listing of the archived files. " + persist},
      {kAck, root + "/nowhere/X.997", "Unable to locate critical directories. " + persist},
      {kAdvice, outside + "X.999",  // the 824 report takes archive names only
       "Unable to locate the selected ANSI-824 acknowledgment file. Perform a refresh on the acknowledgment log to "
       "insure that you are viewing an accurate listing of the archived files. " + persist},
      {kAdvice, "AU240601.001",
       "Unable to generate report for the selected ANSI-824 acknowledgment file. The selected ANSI-824 file may be "
       "corrupted. [Error Code = 2]"},
  };
  for (const Case& k : cases) {
    // Emptied for each case so that the comparison sees only the box of the call that follows.
    ui.clear();
    EXPECT_FALSE(Archive(k.kind).Report(k.name, true)) << k.name;
    EXPECT_EQ(ui.texts(), (Names{k.message})) << k.name;
    EXPECT_FALSE(Archive(k.kind).Report(k.name, false));  // silent when not asked
  }
  EXPECT_EQ(Log().find("Unable to"), std::string::npos);  // 997/999 and 824 never log
}

TEST_F(ResponseArchives, ClaimStatusReportsLogTheirErrorsAndTakeErrorsOnly) {
  fs::copy(TestDataFile("STA277CA.X12"), StatusArchive() + "RU240605.001");
  // The option is passed with its leading blank because it is added to the command line as text;
  // after splitting it is an argument of its own.
  ASSERT_TRUE(Archive(kStatus).Report("RU240605.001", false, " /ERR_ONLY"));
  EXPECT_EQ(runs.back().back(), "/ERR_ONLY");
  EXPECT_EQ(ReadText(Archive(kStatus).ReportFile()).find("20240601000000004H"), std::string::npos);
  // No file 002 exists. With the box turned off the error still reaches the log, unlike for the
  // 997/999 and 824 kinds.
  EXPECT_FALSE(Archive(kStatus).Report("RU240605.002", false));
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_NE(Log().find("Unable to locate the selected ANSI-277 claim status response or acknowledgment file."),
            std::string::npos);
}

TEST_F(ResponseArchives, ArchivedAcknowledgmentsAreCountedPerMonth) {
  core::settings().EnableAdvancedStatistics = true;
  Stage(kAck, "A.X12", ReadText(TestDataFile("ACK997A.X12")));
  Stage(kAck, "B.X12", ReadText(TestDataFile("ACK999R.X12")));
  ASSERT_TRUE(Archive(kAck).Load());
  Stage(kStatus, "S.X12", ReadText(TestDataFile("STA277CA.X12")), false);
  ASSERT_TRUE(Archive(kStatus, false).Load(false));
  // The last day of the year checks that the month's end is found without running over into
  // January.
  EXPECT_TRUE(AddAcknowledgmentStatistic('I', 1, false, platform::delphi::EncodeDate(2024, 12, 31)));
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("STATDATA");
  t.Open();
  // Seek searches the index chosen here, so the tag must be set before the first Seek.
  t.SetTag("BY_TYCLFRD");
  ASSERT_TRUE(t.Seek("AAKI20240601"));
  // Two files were loaded, and the second raised the count of the existing record instead of
  // adding another.
  EXPECT_EQ(t.FieldAsFloat("SD_COUNT1"), 2);
  EXPECT_EQ(t.FieldAsDate("SD_TODATE"), platform::delphi::EncodeDate(2024, 6, 30));
  ASSERT_TRUE(t.Seek("ACAP20240601"));
  EXPECT_EQ(t.FieldAsFloat("SD_COUNT1"), 1);
  ASSERT_TRUE(t.Seek("RAKI20241201"));
  EXPECT_EQ(t.FieldAsDate("SD_TODATE"), platform::delphi::EncodeDate(2024, 12, 31));
  // Adding 0.5 makes it noon of 02/29, since a Delphi date keeps the time as a fraction of a day.
  // The result must have that fraction removed.
  EXPECT_EQ(core::FirstDayOfMonth(platform::delphi::EncodeDate(2024, 2, 29) + 0.5),
            platform::delphi::EncodeDate(2024, 2, 1));
  EXPECT_EQ(core::LastDayOfMonth(platform::delphi::EncodeDate(2024, 2, 3)), platform::delphi::EncodeDate(2024, 2, 29));
}

}  // namespace
}  // namespace responses::testing
