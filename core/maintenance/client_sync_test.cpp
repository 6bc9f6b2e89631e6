/*
 * Checks the start-up work of a client workstation by laying out real files for a server and a
 * client, running one function and comparing the client's files and the boxes shown. Both sides
 * start with the same main program version, because SyncClientProgramFiles ends at a difference
 * before it copies anything. The two sides mostly hold different bytes for the same file, so equal
 * bytes afterwards mean that a copy took place. File dates are set by hand, since the helper and
 * table rules compare days. Cases of one table share a fixture, so what one case changes lasts
 * into the next unless the loop puts it back.
 */
#include <sys/wait.h>
#include <signal.h>
#include "core/maintenance/client_sync.h"
#include "platform/fileswap/file_set_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

#include "common/text_util.h"

#include "core/maintenance/maintenance_test_support.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/planted_files.h"

namespace core {
namespace {

using maintenance_test::readFile;
using maintenance_test::setFileTime;
using maintenance_test::writeFile;
using platform::ModalResult;
namespace fs = std::filesystem;

// Content with just the marker that the version check reads. The literal is split after \x7f
// because a hex escape takes in every hex digit that follows, and the E of ELF is one.
std::string program(const std::string& version) { return "\x7f" "ELF KESTR-FILE-VERSION=" + version + "\n"; }

// The tests compare messages whole, so this has to match the program's wording to the character.
const std::string kAdvice =
    "If this problem persists after several attempts, contact your software distributor at the support number "
    "provided for assistance.";

// The inherited members are made public because the set-up lambdas receive the fixture by
// reference. A lambda in a TEST_F body belongs to a class derived from this one, and C++ does not
// let a derived class reach protected members through a reference to its base.
class MaintenanceClientSync : public test_support::Installation {
 public:
  // For the case tables' set-up functions.
  using Installation::c;
  using Installation::data;
  using Installation::install;
  using Installation::server;

 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    fs::create_directories(install + "private");
    // A test that is about versions overwrites one of these two files; the others rely on them
    // being equal to get as far as the libraries and helpers.
    writeFile(server + "KESTR32", program("4.2.0.0"));
    writeFile(install + "KESTR32", program("4.2.0.0"));
  }

  // Every helper the table always asks for, on the server and in step on
  // the client (same day).
  void helpersInStep() {
    // Helpers with a condition are left out, so a test that wants one has to create it and remove
    // it again.
    for (const ClientHelperFile& h : ClientHelperFiles()) {
      if (h.condition != ClientHelperFile::Condition::Always) continue;
      for (const char* name : {h.name, h.companion}) {
        if (!name) continue;
        // The differing contents make a copy visible: copied() looks for the server's "new" on the
        // client.
        writeFile(server + name, "new");
        writeFile(install + name, "old");
        // Dates are set after the writes, which would change them. The server's file is an hour
        // and a half later than the client's, but on the same day, so it is not due for a copy.
        setFileTime(server + name, 2024, 3, 5, 11, 30);
        setFileTime(install + name, 2024, 3, 5, 10);
      }
    }
  }

  // A file that the client does not have must count as not copied; the checks on optional helpers
  // rely on that.
  bool copied(const std::string& name) const { return readFile(install + name) == "new"; }

  // Recorded boxes add up over several calls until clear(). The loops therefore clear it for each
  // case, while the test of unreadable versions reads two runs from one list.
  platform::RecordingInteraction ui;
};

TEST_F(MaintenanceClientSync, ClientInstallIsAnotherFolderThanTheServer) {
  EXPECT_TRUE(IsClientInstall(*c));
  c->folders.InstallDir = server;
  EXPECT_FALSE(IsClientInstall(*c));
  // The link gives another path text for the same folder, so comparing the texts is not enough to
  // tell a client from a server install.
  fs::create_directory_symlink(server, root + "/alias");
  c->folders.InstallDir = root + "/alias/";
  EXPECT_FALSE(IsClientInstall(*c)) << "the same folder by another path";
}

TEST_F(MaintenanceClientSync, OtherProgramVersionOnTheServerEndsWithTheUpdateAdvice) {
  const std::string updateText =
      "A program update has been performed since this client workstation was last used. You must execute the client "
      "update program to bring this workstation up to the current release level. Click the \"OK\" button to close "
      "this program and launch the client update program automatically.";
  const std::string missingText =
      "A program update has been performed since this client workstation was last used. Execute the WSUPDATE.EXE "
      "program from the server's WINKESTR directory to bring this workstation up to the current release level. "
      "This program will now terminate.";
  const std::string cancelText =
      "You must execute the WSUPDATE.EXE program from the server's WINKESTR directory to bring this workstation up "
      "to the current release level. This program will now terminate.";
  const std::string notStartedText =
      "Unable to automatically execute the WSUPDATE.EXE program from the server's WINKESTR directory. You must "
      "execute the update program manually. This program will now terminate.";
  enum class Updater { Missing, Runs, Broken };
  // Without an updater there is no question, only one message, so no answer is queued
  // (ModalResult::none). With one, OK starts it and nothing more is shown, Cancel brings a second
  // message, and so does an updater that cannot be started. All four cases return false.
  struct Case {
    const char* serverVersion;
    Updater updater;
    ModalResult answer;
    std::vector<std::string> texts;
  } cases[] = {
      {"4.3.0.0", Updater::Missing, ModalResult::none, {missingText}},
      {"4.1.9.9", Updater::Runs, ModalResult::ok, {updateText}},
      {"4.2.0.1", Updater::Runs, ModalResult::cancel, {updateText, cancelText}},
      {"5.2.0.0", Updater::Broken, ModalResult::ok, {updateText, notStartedText}},
  };
  // A library found only on the server would be copied by the library step, so its absence on the
  // client shows that the version check comes first.
  writeFile(server + "NEWLIB.so", program("1.0.0.0"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.serverVersion);
    ui.clear();
    writeFile(server + "KESTR32", program(k.serverVersion));
    // Removes the updater of the case before, so that Missing holds in whatever order the cases
    // stand.
    fs::remove(server + "WSUPDATE");
    if (k.updater != Updater::Missing) {
      // Both kinds are made executable below. Only the one with a #! line can be run by the
      // kernel, so the broken one is found out when it is launched and not by a look at its
      // permissions.
      writeFile(server + "WSUPDATE", k.updater == Updater::Runs ? "#!/bin/sh\nexit 0\n" : "not a program");
      chmod((server + "WSUPDATE").c_str(), 0755);
    }
    if (k.answer != ModalResult::none) ui.answerNext(k.answer);
    EXPECT_FALSE(SyncClientProgramFiles(*c, ui));
    EXPECT_EQ(ui.texts(), k.texts);
    EXPECT_FALSE(fs::exists(install + "NEWLIB.so")) << "nothing is copied for a client that must be updated";
  }
}

TEST_F(MaintenanceClientSync, UnreadableVersionsEndTheProgram) {
  writeFile(server + "KESTR32", "no marker");
  EXPECT_FALSE(SyncClientProgramFiles(*c, ui));
  // With the server's file readable again, the second run fails on the local one. The two messages
  // differ in the place they name.
  writeFile(server + "KESTR32", program("4.2.0.0"));
  writeFile(install + "KESTR32", "no marker");
  EXPECT_FALSE(SyncClientProgramFiles(*c, ui));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "Unable to check the file version of KESTR32 on the server. " + kAdvice +
                                " The program will now terminate.",
                            "Unable to check the file version of KESTR32 in the local client directory.. " + kAdvice +
                                " The program will now terminate.",
                        }));
  // The text searched for is the beginning that both messages share, so this shows that each log
  // was written to, not which message went there.
  for (const char* log : {"BCCLMACT.LOG", "BSCLMACT.LOG"})
    EXPECT_NE(readFile(install + log).find("Unable to check the file"), std::string::npos) << log;
}

TEST_F(MaintenanceClientSync, SkippedOrServerInstallDoesNothing) {
  // This version would end the program, so a true result shows that the version check was not
  // reached.
  writeFile(server + "KESTR32", program("9.0.0.0"));
  c->settings.SkipSyncProgramExecutables = true;
  EXPECT_TRUE(SyncClientProgramFiles(*c, ui));
  // Switched back so that the second call has only the server install as its reason to do nothing.
  c->settings.SkipSyncProgramExecutables = false;
  c->folders.InstallDir = server;
  EXPECT_TRUE(SyncClientProgramFiles(*c, ui));
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(MaintenanceClientSync, LibrariesOfAnotherVersionOrOnlyOnTheServerAreCopied) {
  // The helper step comes after the libraries and fails the run when a needed file is missing on
  // both sides, so the helpers have to be in order here too.
  helpersInStep();
  struct Library {
    const char* name;
    const char* serverVersion;
    const char* localVersion;  // nullptr: none on the client
    bool copied;
  } libraries[] = {
      {"RWTBSPRE.so", "4.2.0.0", nullptr, true},       {"RWTBCPRE.so", "4.2.0.0", "4.2.0.0", false},
      {"RWTBSRST.so", "4.2.0.1", "4.2.0.0", true},     {"OLDSTYLE.DLL", "1.0.0.0", nullptr, true},
      {"C4DLL.DLL", "6.0.0.0", nullptr, false},        {"c4dll.so", "6.0.0.0", nullptr, false},
      {"libplatform_engine.so", "6.0.0.0", "5.0.0.0", false},
  };
  for (const Library& l : libraries) {
    writeFile(server + l.name, program(l.serverVersion));
    // The added text makes the local file differ from the server's even at the same version, so
    // equal content can come only from a copy.
    if (l.localVersion) writeFile(install + l.name, program(l.localVersion) + "local build");
  }
  // An uncommon mode and a past date, which a newly created file would not have by itself; the
  // checks at the end show that the copy carried both over.
  chmod((server + "RWTBSPRE.so").c_str(), 0750);
  setFileTime(server + "RWTBSPRE.so", 2023, 1, 2, 3);
  ASSERT_TRUE(SyncClientProgramFiles(*c, ui));
  EXPECT_TRUE(ui.calls().empty());
  for (const Library& l : libraries) {
    const bool same = fs::exists(install + l.name) && readFile(install + l.name) == readFile(server + l.name);
    EXPECT_EQ(same, l.copied) << l.name;
  }
  struct stat copy{}, original{};
  ASSERT_EQ(stat((install + "RWTBSPRE.so").c_str(), &copy), 0);
  ASSERT_EQ(stat((server + "RWTBSPRE.so").c_str(), &original), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits, so the value can
  // be compared with what chmod set.
  EXPECT_EQ(copy.st_mode & 07777, 0750u) << "a copied program stays runnable";
  EXPECT_EQ(copy.st_mtime, original.st_mtime) << "the copy keeps the server's date";
}

TEST_F(MaintenanceClientSync, FailedLibraryCopyEndsBeforeTheHelperFiles) {
  helpersInStep();
  setFileTime(server + "XLATE37U", 2024, 3, 6, 9);  // would be copied
  writeFile(server + "BROKEN.so", program("1.0.0.0"));
  // A regular file cannot replace a folder, so the copy fails even for root, whom a
  // write-protected file would not stop.
  fs::create_directory(install + "BROKEN.so");  // a folder in the way of the copy
  EXPECT_FALSE(SyncClientProgramFiles(*c, ui));
  // The message gives the name in upper case although the file is BROKEN.so on disk.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to copy the updated file BROKEN.SO from the server to the "
                                                 "client. " + kAdvice + " The program will now terminate."});
  EXPECT_FALSE(copied("XLATE37U"));
}

TEST_F(MaintenanceClientSync, HelperFilesFollowTheirConditionsAndTheDayRule) {
  // A program and its companion go together: if either is of another day or missing on the client,
  // both are copied. Another day includes an earlier one: STAIMP77.IMP of 4 March on the server
  // against 5 March on the client brings STARPT77 along.
  struct Case {
    const char* what;
    std::function<void(MaintenanceClientSync&)> change;
    std::vector<const char*> copied;
  } cases[] = {
      {"changed later on the same day", [](MaintenanceClientSync&) {}, {}},
      {"server copy of another day",
       [](MaintenanceClientSync& t) { setFileTime(t.server + "XLATE37H", 2024, 3, 6, 1); },
       {"XLATE37H", "FMTDF301.DAT"}},
      {"companion of another day",
       [](MaintenanceClientSync& t) { setFileTime(t.server + "STAIMP77.IMP", 2024, 3, 4, 23); },
       {"STARPT77", "STAIMP77.IMP"}},
      {"companion missing on the client",
       [](MaintenanceClientSync& t) { fs::remove(t.install + "RQDEF276.DAT"); },
       {"XLATE276", "RQDEF276.DAT"}},
      {"program missing on the client", [](MaintenanceClientSync& t) { fs::remove(t.install + "RUNPACK"); },
       {"RUNPACK"}},
      {"optional program on the server",
       [](MaintenanceClientSync& t) {
         // Both files are put on the server, but only DIVIDE37 is copied for being there. ELGRPT71
         // waits for the eligibility setting, which the next case turns on.
         writeFile(t.server + "DIVIDE37", "new");
         writeFile(t.server + "ELGRPT71", "new");
       },
       {"DIVIDE37"}},
      {"eligibility support on",
       [](MaintenanceClientSync& t) {
         writeFile(t.server + "ELGRPT71", "new");
         t.c->settings.Enable1500Ansi270EligibilitySupport = true;
       },
       {"ELGRPT71"}},
      {"server file without a date is not compared",
       [](MaintenanceClientSync& t) {
         // With no server file there is no date to compare, and the client still has its own
         // copies, so the run succeeds and leaves them alone.
         fs::remove(t.server + "ACKRPT97");
         fs::remove(t.server + "ADVRPT24");
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ui.clear();
    // helpersInStep() does not touch helpers with a condition, so those left by an earlier case
    // are removed here from both sides.
    for (const char* optional : {"XLATE37I", "ELGRPT71", "RPTVIEWR", "DIVIDE37"}) {
      fs::remove(server + optional);
      fs::remove(install + optional);
    }
    c->settings.Enable1500Ansi270EligibilitySupport = false;
    helpersInStep();
    k.change(*this);
    ASSERT_TRUE(SyncClientProgramFiles(*c, ui));
    EXPECT_TRUE(ui.calls().empty());
    // Goes through the whole helper table and not just the expected names, so a copy that should
    // not have happened fails the case as well.
    for (const ClientHelperFile& h : ClientHelperFiles()) {
      for (const char* name : {h.name, h.companion}) {
        if (!name) continue;
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        const bool expected = std::find_if(k.copied.begin(), k.copied.end(), [&](const char* n) {
                                return std::string(n) == name;
                              }) != k.copied.end();
        EXPECT_EQ(copied(name), expected) << name;
      }
    }
  }
}

TEST_F(MaintenanceClientSync, HelperThatIsAlwaysNeededButMissingEverywhereFails) {
  helpersInStep();
  // A file missing only on the client would simply be copied. With the server's gone too there is
  // nothing to copy, and a helper marked Always may not be left out.
  fs::remove(server + "ACKRPT97");
  fs::remove(install + "ACKRPT97");
  EXPECT_FALSE(SyncClientProgramFiles(*c, ui));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to copy the updated file ACKRPT97 from the server to the "
                                                 "client. " + kAdvice + " The program will now terminate."});
}

// What another user of the server folder may plant at a file the start
// copies: a FIFO or a device is never waited on or read without end, and
// the copy's temporary is the program's own.
TEST_F(MaintenanceClientSync, APlantAtACopiedFilesNameIsNeverWaitedOnNorReadWithoutEnd) {
  using platform::testing::Plant;
  platform::testing::Outside outside(root + "/outside/");
  const std::string source = server + "PLANTED.SO";
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(source, plant, outside);
    // Opening a FIFO for reading can block until a writer comes, so the copy runs under a deadline
    // and a hang becomes a failed test. An empty result means that time ran out; otherwise 0 says
    // the copy's answer was the expected one.
    const auto ended = platform::testing::RunWithDeadline([&] {
      const bool copied = CopyFileKeepingDate(source, install + "PLANTED.SO");
      // A link to a regular file copies that file; nothing else is copied.
      return copied == (plant == Plant::linkOut) ? 0 : 1;
    });
    ASSERT_TRUE(ended.has_value()) << "the copy did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Frees both names for the next plant. Removing a link takes away the link and not the file it
    // leads to.
    std::filesystem::remove(source);
    std::filesystem::remove(install + "PLANTED.SO");
  }
}

class MaintenanceLocalTables : public MaintenanceClientSync {
 protected:
  // Every set in step: same day, same sizes.
  void setsInStep() {
    for (const LocalTableSet& set : LocalTableSets()) {
      for (const char* file : set.files) {
        // The files on disk are in upper case whatever spelling the table of sets uses.
        const std::string upper = common::UpperCase(file);
        // "data" and "priv" have the same length, so the contents differ while the sizes agree,
        // and the size rule alone asks for no copy.
        writeFile(data + upper, "data " + upper);
        writeFile(install + "private/" + upper, "priv " + upper);
        setFileTime(data + upper, 2024, 3, 5, 8);
        setFileTime(install + "private/" + upper, 2024, 3, 5, 17);
      }
    }
  }
  bool setCopied(const LocalTableSet& set) {
    // Each file clears one of the two flags. If both are false at the end, some files were copied
    // and others not, such as a new table beside its old index, and the check fails.
    bool all = true, none = true;
    for (const char* file : set.files) {
      const std::string upper = common::UpperCase(file);
      const bool copy = readFile(install + "private/" + upper) == readFile(data + upper);
      all = all && copy;
      none = none && !copy;
    }
    EXPECT_TRUE(all || none) << set.name << " is copied whole or not at all";
    return all;
  }
};

TEST_F(MaintenanceLocalTables, SetsAreCopiedWhenMissingOfAnotherDayOrSize) {
  struct Case {
    const char* what;
    bool force;
    std::function<void(MaintenanceLocalTables&)> change;
    std::array<bool, 3> copied;  // EDIT, LOOKUP, ICD10
  } cases[] = {
      {"in step", false, [](MaintenanceLocalTables&) {}, {false, false, false}},
      {"forced", true, [](MaintenanceLocalTables&) {}, {true, true, true}},
      {"file missing", false, [](MaintenanceLocalTables& t) { fs::remove(t.install + "private/EDIT.MDX"); },
       {true, false, false}},
      {"dbf of another day", false,
       [](MaintenanceLocalTables& t) { setFileTime(t.data + "ICD10.DBF", 2024, 3, 4, 8); }, {false, false, true}},
      {"compared file of another size", false,
       [](MaintenanceLocalTables& t) { writeFile(t.data + "EDIT.DBT", "a longer memo file"); },
       {true, false, false}},
      {"size of a file not compared", false,
       [](MaintenanceLocalTables& t) {
         // The write also moves the date to now, so the date is put back to leave the size as the
         // only difference.
         writeFile(t.data + "LOOKUP.MDX", "a longer index");
         setFileTime(t.data + "LOOKUP.MDX", 2024, 3, 5, 8);
       },
       {false, false, false}},
      {"lookup set off", true,
       [](MaintenanceLocalTables& t) {
         // Runs with force, which copies the other two sets, and with the local table missing; a
         // set that is off stays out in spite of both.
         t.c->settings.ClientLoadLookupDatabaseLocal = false;
         fs::remove(t.install + "private/LOOKUP.DBF");
       },
       {true, false, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->settings.ClientLoadLookupDatabaseLocal = true;
    setsInStep();
    k.change(*this);
    ASSERT_TRUE(SyncClientLocalTables(*c, ui, k.force));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(setCopied(LocalTableSets()[i]), k.copied[i]) << i;
  }
  // These checks look at what the last case left behind, with the lookup set off and its table
  // removed, so that case has to stay last in the table.
  EXPECT_FALSE(fs::exists(install + "private/LOOKUP.DBF")) << "a set that is off is not even checked";
  EXPECT_FALSE(fs::exists(install + "private/edit.dbf")) << "the copy keeps the spelling of the file it replaces";
  EXPECT_TRUE(ui.calls().empty());
}

// A copy killed at any step of the swap (between the table and its index
// included) leaves a set that the next start judges right: after it, the
// local set is the server's, table and index.
TEST_F(MaintenanceLocalTables, ACopyKilledBetweenTableAndIndexIsPutRightAtTheNextStart) {
  const LocalTableSet& lookup = LocalTableSets()[1];
  for (int killAt = 0; killAt <= 2; ++killAt) {
    SCOPED_TRACE("killed before step " + std::to_string(killAt));
    // Rebuilt in each round, because the recovery in the round before has already brought the
    // server's files over.
    setsInStep();
    // The server's new table and index, of a later day; the copy keeps
    // their dates, so a new table beside its old index looks in step.
    writeFile(data + "LOOKUP.DBF", "new LOOKUP.DBF");
    writeFile(data + "LOOKUP.MDX", "new index of LOOKUP");
    setFileTime(data + "LOOKUP.DBF", 2024, 3, 6, 8);
    setFileTime(data + "LOOKUP.MDX", 2024, 3, 6, 8);
    // The copy runs in a child process because SIGKILL cannot be caught: no destructor or clean-up
    // runs, and only what is on disk is left for the parent, which plays the next start.
    const pid_t child = fork();
    if (child == 0) {
      // Static, so that the lambda can use it without a capture. Both it and the hook are set in
      // the child's memory only; the parent's run is not affected.
      static int step;
      step = killAt;
      platform::SetFileSetSwapStepHook([](int s) {
        if (s == step) raise(SIGKILL);
      });
      // Reached only if the kill did not happen, and then WIFSIGNALED fails in the parent. _exit
      // leaves without running the exit handlers inherited from the test program.
      _exit(SyncClientLocalTables(*c, ui, true) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Without force, so the ordinary start has to notice and mend the half-done copy by itself.
    ASSERT_TRUE(SyncClientLocalTables(*c, ui, false));
    EXPECT_TRUE(setCopied(lookup));
  }
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(MaintenanceLocalTables, FailedCopyStopsWithTheSetNamed) {
  setsInStep();
  // Force cannot make up for a file that the server lacks, so the second set fails; ICD10 comes
  // third and must then be left as it was.
  fs::remove(data + "LOOKUP.MDX");
  setFileTime(data + "ICD10.DBF", 2024, 3, 1, 8);
  EXPECT_FALSE(SyncClientLocalTables(*c, ui, true));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to copy the LOOKUP database files from the server to the "
                                                 "client. " + kAdvice + " The program will now terminate."});
  EXPECT_FALSE(setCopied(LocalTableSets()[2])) << "no set after the failed one is copied";
}

TEST_F(MaintenanceLocalTables, ServerInstallKeepsNoLocalCopies) {
  c->folders.InstallDir = server;
  EXPECT_TRUE(SyncClientLocalTables(*c, ui, true));
  // SetUp made this folder empty and setsInStep() was not called, so a file found here could only
  // come from the sync.
  EXPECT_TRUE(fs::is_empty(install + "private"));
}

TEST(MaintenanceWindowsXP, SupportRuleByVersionAndDate) {
  using platform::delphi::EncodeDate;
  // Windows XP reports itself as NT 5.1. Versions above it pass, and lower ones, Windows 98
  // included, fall under the same rule as XP.
  const std::optional<OsVersion> xp = OsVersion{true, 5, 1};
  // The days left are the end of support plus the grace days minus today. With 30 days of grace
  // the limit is 8 May 2014: 9 April leaves 29, 8 May leaves 0 and is still accepted, and 9 May is
  // over, which gives false and -1.
  struct Case {
    const char* what;
    std::optional<OsVersion> os;
    bool ruleOn;
    int grace;
    // A TDateTime counts days, with the time of day as the fraction: 8 April plus 0.9 is 21:36 on
    // the last day, which still passes.
    double today;
    bool result;
    int daysLeft;
  } cases[] = {
      {"version unreadable", std::nullopt, true, 0, EncodeDate(2020, 1, 1), true, -1},
      {"rule off", xp, false, 0, EncodeDate(2020, 1, 1), true, -1},
      {"NT 6.1", OsVersion{true, 6, 1}, true, 0, EncodeDate(2020, 1, 1), true, -1},
      {"NT 5.2", OsVersion{true, 5, 2}, true, 0, EncodeDate(2020, 1, 1), true, -1},
      {"XP before the end", xp, true, 0, EncodeDate(2014, 1, 1), true, -1},
      {"XP on the last day", xp, true, 0, EncodeDate(2014, 4, 8) + 0.9, true, -1},
      {"XP the day after, no grace", xp, true, 0, EncodeDate(2014, 4, 9), false, -1},
      {"XP years after, no grace", xp, true, 0, EncodeDate(2019, 7, 1), false, -1},
      {"grace running", xp, true, 30, EncodeDate(2014, 4, 9), true, 29},
      {"last day of grace", xp, true, 30, EncodeDate(2014, 5, 8), true, 0},
      {"grace over", xp, true, 30, EncodeDate(2014, 5, 9), false, -1},
      {"Windows 98", OsVersion{false, 4, 10}, true, 0, EncodeDate(2014, 4, 9), false, -1},
      {"older NT", OsVersion{true, 5, 0}, true, 10, EncodeDate(2014, 4, 10), true, 8},
  };
  for (const Case& k : cases) {
    Settings s;
    s.ProgramNotApprovedForWindowsXP = k.ruleOn;
    s.GracePeriodDaysWindowsXP = k.grace;
    // Starts at a value that no case expects, so a path that leaves daysLeft unset is noticed.
    int daysLeft = 7;
    EXPECT_EQ(WindowsXPSupportRule(s, k.os, k.today, daysLeft), k.result) << k.what;
    EXPECT_EQ(daysLeft, k.daysLeft) << k.what;
  }
}

TEST_F(MaintenanceClientSync, ThisSystemIsSupportedAndMultipleCopiesFollowTheUserChoice) {
  // The rule is switched on so that the true result comes from the system's version and not from
  // the rule being off.
  c->settings.ProgramNotApprovedForWindowsXP = true;
  int daysLeft = 0;
  EXPECT_TRUE(CheckWindowsXPSupport(*c, daysLeft));
  EXPECT_EQ(daysLeft, -1);
  EXPECT_FALSE(ReadAllowMultipleCopies(*c));
  user().writeString("General", "AllowMultipleCopies", "1");
  EXPECT_TRUE(ReadAllowMultipleCopies(*c));
}

}  // namespace
}  // namespace core
