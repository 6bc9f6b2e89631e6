/*
 * Checks the archive folder commands against real files: naming, creating, renaming, deleting and
 * open-checking archives, and reading and writing the details file. The dialog's commands run with
 * a scripted input box and a fixed program version, so messages and file contents can be compared
 * exactly. Most tests are tables of cases, each clearing the recorded messages first where it
 * checks them; several cases build on the folders left by the one before, so their order matters.
 */
#include <filesystem>
#include <fstream>

#include "claims/operations/archives/archive_maintenance.h"
#include "claims/operations/archives/archive_names.h"
#include "claims/operations/archives/arcutil.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "core/settings.h"
#include "platform/delphi/clock.h"
#include "platform/testing/planted_files.h"

namespace claims::operations::archives {
namespace {

namespace fs = std::filesystem;
using platform::ModalResult;
using platform::delphi::EncodeDate;
using testing::ArchiveTest;

// Starts with a space because it is appended to both the create and the rename message.
const std::string kNameRule =
    " Archive names must begin with an alphabetic character and may include only alphabetic characters, numeric "
    "characters, underscore characters and spaces.";

class ArchiveFolders : public ArchiveTest {
 protected:
  // The dialog's commands with the input box answering `typed` (nullptr:
  // Cancel) and a fixed program version.
  ClaimArchiveMaintenance maintenance(bool institutional, const char* typed) {
    // Returning false stands for Cancel and leaves the value alone; returning true replaces the
    // suggested text with the typed one.
    ClaimArchiveMaintenance m(services(), institutional, [typed](const std::string&, const std::string&,
                                                                 std::string& value) {
      if (!typed) return false;
      value = typed;
      return true;
    });
    // Fixed so that the VERSION line of a new details file is known in advance.
    m.programVersion = [] { return platform::parseVersion("4.2.0.17"); };
    return m;
  }
  std::string root(bool institutional) const { return data + (institutional ? "archub92/" : "arch1500/"); }
  // Composed from the settings in use, so the expected messages follow the test installation's
  // contact text.
  std::string contact() const { return core::ComposeSupportContactText(c->settings); }
};

// Names are trimmed before the check, as the commands do: "  Old Claims 2024  " passes on its
// trimmed form, while a single space becomes empty and fails. A digit or underscore is fine inside
// a name but not at its start, and the accented letter in the last case does not count as
// alphabetic.
TEST_F(ArchiveFolders, NameRule) {
  struct Case {
    const char* typed;
    bool valid;
  } cases[] = {
      {"  Old Claims 2024  ", true}, {"a", true},       {"Z_9 x", true},      {"2024 claims", false},
      {"old-claims", false},        {"old.claims", false}, {"_old", false},    {" ", false},
      {"old/claims", false},        {"..", false},       {"Año", false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(IsValidArchiveName(TrimArchiveName(k.typed)), k.valid) << '"' << k.typed << '"';
}

TEST_F(ArchiveFolders, NewArchiveTrimsTheNameAndHoldsEveryTableAndItsDetails) {
  // Both dates in the details file come from the clock, so it is held still.
  platform::delphi::ScopedFixedClock clock(EncodeDate(2026, 12, 17));
  struct Case {
    bool institutional;
    std::size_t tableFiles;
  } cases[] = {{true, 24}, {false, 28}};
  // The claim lists keep the current headers open in the session meanwhile.
  DATA4 shared[] = {d4open(code(), (data + "BCCLAIM.DBF").c_str()), d4open(code(), (data + "BSCLAIM.DBF").c_str())};
  // The index is opened as well, so creation has to cope with header tables and indexes already in
  // use in its own session.
  for (DATA4 d : shared) ASSERT_NE(i4open(d, nullptr), 0u);
  for (const Case& k : cases) {
    ASSERT_TRUE(maintenance(k.institutional, "  Old Claims 2  ").NewArchive());
    const std::string folder = root(k.institutional) + "Old Claims 2/";
    const auto files = filesIn(folder);
    // The whole folder is compared, not just the presence of the required files, so a leftover
    // temporary file would fail the test too. Sorting matches the order filesIn returns.
    std::vector<std::string> expected(RequiredArchiveFiles(k.institutional).begin(),
                                      RequiredArchiveFiles(k.institutional).end());
    expected.push_back(kArchiveDetailsFileName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << k.tableFiles;
    EXPECT_EQ(core::test_support::readFile(folder + kArchiveDetailsFileName),
              "CREATE_DATE=12/17/2026\r\nMODIFY_DATE=12/17/2026\r\nVERSION=4.2.0.17\r\n");
    TClaimArchiveDetails details;
    // A newly created archive must pass the same check that is made before opening one.
    EXPECT_TRUE(OpenCheckClaimArchive(services(), k.institutional, folder, details));
    EXPECT_EQ(details.CreateDate, EncodeDate(2026, 12, 17));
    EXPECT_EQ(maintenance(k.institutional, nullptr).Archives(), std::vector<std::string>{"Old Claims 2"});
  }
  for (DATA4 d : shared) d4close(d);
  // Creating and checking both archives must not have shown the user anything.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{});
}

// Cancel, a blank name and the untouched suggestion end silently; a name that breaks the rule or
// is taken gets a message. "existing" collides with the folder EXISTING because names are compared
// ignoring case.
TEST_F(ArchiveFolders, NewArchiveRefusals) {
  fs::create_directories(root(true) + "EXISTING");
  struct Case {
    const char* typed;  // nullptr: Cancel
    std::string message;
  } cases[] = {
      {nullptr, ""},
      {"   ", ""},
      {"Enter New Archive Name Here", ""},
      {"1999", "Unable to create the new archive." + kNameRule},
      {"old-claims", "Unable to create the new archive." + kNameRule},
      {"old.claims", "Unable to create the new archive." + kNameRule},
      {"existing", "Unable to create the new archive. The specified archive name already exists."},
  };
  for (const Case& k : cases) {
    ui.clear();
    EXPECT_FALSE(maintenance(true, k.typed).NewArchive());
    EXPECT_EQ(ui.texts(), k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message})
        << (k.typed ? k.typed : "<cancel>");
  }
  // None of the refused names may have left a folder behind.
  EXPECT_EQ(maintenance(true, nullptr).Archives(), std::vector<std::string>{"EXISTING"});

  // Without a program version the details cannot be written, so creation must stop before it
  // leaves a folder: the name is valid here, yet "Fresh" must not exist.
  auto noVersion = maintenance(true, "Fresh");
  noVersion.programVersion = [] { return std::optional<platform::FileVersion>{}; };
  ui.clear();
  EXPECT_FALSE(noVersion.NewArchive());
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to retrieve internal program version number. The claim "
                                                 "archive operation cannot continue. " +
                                                 contact()});
  EXPECT_FALSE(fs::exists(root(true) + "Fresh"));
}

// The rename cases run against the same folder, so the one that succeeds comes last. Retyping
// "Old" is a silent no-op, and " OTHER " is trimmed and then found taken by "Other". "old" also
// matches an existing name when case is ignored, but that is the archive being renamed, so it is
// allowed.
TEST_F(ArchiveFolders, RenameAndDelete) {
  fs::create_directories(root(true) + "Old");
  fs::create_directories(root(true) + "Other");
  struct Case {
    const char* typed;
    bool renamed;
    std::string message;
  } cases[] = {
      {"Old", false, ""},
      {"9 lives", false, "Unable to rename the new archive." + kNameRule},
      {" OTHER ", false, "Unable to rename the archive. The specified archive name already exists."},
      {"old", true, ""},  // only the case changes
  };
  for (const Case& k : cases) {
    ui.clear();
    EXPECT_EQ(maintenance(true, k.typed).RenameArchive("Old"), k.renamed) << k.typed;
    EXPECT_EQ(ui.texts(), k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message});
  }
  // Sorted ignoring case: by byte value "Other" would come before "old".
  EXPECT_EQ(maintenance(true, nullptr).Archives(), (std::vector<std::string>{"old", "Other"}));

  // Gives the delete a file to remove, and the cancelled delete something that must survive.
  std::ofstream(root(true) + "old/BCCLAIM.DBF") << "x";
  ui.clear();
  ui.answerNext(ModalResult::cancel);
  EXPECT_FALSE(maintenance(true, nullptr).DeleteArchive("old"));
  EXPECT_TRUE(fs::exists(root(true) + "old/BCCLAIM.DBF"));
  // Two answers for two questions. Messages are not cleared between the calls, so three are
  // expected below: one from the cancelled delete and two from the confirmed one.
  ui.answerNext(ModalResult::ok);
  ui.answerNext(ModalResult::ok);
  EXPECT_TRUE(maintenance(true, nullptr).DeleteArchive("old"));
  EXPECT_FALSE(fs::exists(root(true) + "old"));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "Ready to delete the 'old' claim archive?", "Ready to delete the 'old' claim archive?",
                            "Deleted claim archives cannot be restored. All archived claims in this file will be "
                            "purged. Are you sure you want to delete the selected claim archive?"}));
}

// Each case damages a sound archive in one way and expects exactly one message. A missing folder,
// missing files and unreadable details have separate texts; a missing details file counts as a
// missing file, and one without VERSION as details that cannot be loaded.
TEST_F(ArchiveFolders, OpenCheckFailures) {
  platform::delphi::ScopedFixedClock clock(EncodeDate(2026, 12, 17));
  const std::string good = root(true) + "Good/";
  const std::string missing = "Required files are missing from the archive directory ... cannot continue open "
                              "operation. " + contact();
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string message;
  } cases[] = {
      {"missing folder", [&] { fs::rename(good, root(true) + "Gone"); },
       "Unable to locate the specified archive directory. " + contact()},
      {"missing memo file", [&] { fs::remove(good + "BCCPYMNT.DBT"); }, missing},
      {"missing details", [&] { fs::remove(good + kArchiveDetailsFileName); }, missing},
      {"details without VERSION",
       [&] { core::test_support::writeFile(good + kArchiveDetailsFileName, "CREATE_DATE=01/02/2025\r\nMODIFY_DATE=01/02/2025\r\n"); },
       "Unable to load the claim archive details ... cannot continue open operation. " + contact()},
  };
  for (const Case& k : cases) {
    // Starts over each time, since creating "Good" again would be refused while the previous
    // case's folder is still there.
    fs::remove_all(root(true));
    ASSERT_TRUE(maintenance(true, "Good").NewArchive());
    k.damage();
    ui.clear();
    TClaimArchiveDetails details;
    EXPECT_FALSE(OpenCheckClaimArchive(services(), true, good, details)) << k.what;
    EXPECT_EQ(ui.texts(), std::vector<std::string>{k.message}) << k.what;
  }
}

// A current table that is missing makes the creation fail as a whole: no table files stay in the
// new folder, but the details file does.
TEST_F(ArchiveFolders, CreationWithoutEveryCurrentTableLeavesOnlyTheDetails) {
  removeCurrentTable("BCCOB");
  ASSERT_FALSE(maintenance(true, "Partial").NewArchive());
  const std::string folder = root(true) + "Partial/";
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{kArchiveDetailsFileName});
  ASSERT_EQ(ui.texts().size(), 1u);
  // Searching from position 0 for a match at 0 tests only how the message begins; the rest is left
  // open.
  EXPECT_EQ(ui.texts()[0].rfind("Unable to create empty claim tables from the master set ... cannot continue "
                                "archive creation.",
                                0),
            0u);
  EXPECT_TRUE(c->DatabaseErrorOccurred);
  ui.clear();
  TClaimArchiveDetails details;
  // The folder left behind is not taken for an archive: the open check reports its tables as
  // missing.
  EXPECT_FALSE(OpenCheckClaimArchive(services(), true, folder, details));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Required files are missing from the archive directory ... cannot "
                                                 "continue open operation. " + contact()});
}

// The first case shows that line order, the case of the keys, an unknown line and a second equals
// sign do not matter, and that an unreadable date becomes 0 without failing the read. The second
// accepts bare line feeds and an empty VERSION, and turns month 13 into 0. The third fails because
// MODIFY_DATE is absent altogether.
TEST_F(ArchiveFolders, DetailsAreReadByName) {
  const std::string folder = data + "det/";
  fs::create_directories(folder);
  struct Case {
    const char* text;
    bool valid;
    platform::delphi::TDateTime created, modified;
  } cases[] = {
      {"VERSION=1.2.3.4\r\nNOTE=x=y\r\nmodify_date=02/29/2024\r\nCREATE_DATE=not a date\r\n", true, 0,
       EncodeDate(2024, 2, 29)},
      {"CREATE_DATE=01/02/2025\nMODIFY_DATE=13/40/2025\nVERSION=\n", true, EncodeDate(2025, 1, 2), 0},
      {"CREATE_DATE=01/02/2025\r\nVERSION=1.0.0.0\r\n", false, 0, 0},
  };
  for (const Case& k : cases) {
    core::test_support::writeFile(folder + kArchiveDetailsFileName, k.text);
    TClaimArchiveDetails d;
    // The folder already ends in a slash, so this also checks that an extra trailing backslash is
    // tolerated.
    ASSERT_EQ(ReadClaimArchiveDetails(folder + "\\", d), k.valid) << k.text;
    // After a failed read only the result is checked, not the fields.
    if (!k.valid) continue;
    EXPECT_EQ(d.CreateDate, k.created) << k.text;
    EXPECT_EQ(d.ModifyDate, k.modified) << k.text;
  }
  // A rewrite leaves no temporary file behind.
  ASSERT_TRUE(WriteClaimArchiveDetails(folder, TClaimArchiveDetails{EncodeDate(2025, 1, 2), EncodeDate(2025, 3, 4), "9.8.7.6"}));
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{kArchiveDetailsFileName});
  EXPECT_EQ(core::test_support::readFile(folder + kArchiveDetailsFileName),
            "CREATE_DATE=01/02/2025\r\nMODIFY_DATE=03/04/2025\r\nVERSION=9.8.7.6\r\n");
}

// What another user of an archive folder may plant at its details file's
// name: the read gives nothing, the write puts the program's own file in its
// place, both in time, and the plant's target stays as it was.
TEST_F(ArchiveFolders, APlantAtTheDetailsFilesNameIsReplacedNeverFollowedNorWaitedOn) {
  using platform::testing::Plant;
  const std::string folder = data + "det/";
  fs::create_directories(folder);
  platform::testing::Outside outside(data + "../outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(folder + kArchiveDetailsFileName, plant, outside);
    // The number tells which step went wrong: 1 when the read accepted the plant, 2 when the write
    // failed, 0 when both behaved. No value at all means the deadline passed.
    const auto ended = platform::testing::RunWithDeadline([&] {
      TClaimArchiveDetails d;
      if (ReadClaimArchiveDetails(folder, d)) return 1;
      return WriteClaimArchiveDetails(folder, TClaimArchiveDetails{EncodeDate(2025, 1, 2), EncodeDate(2025, 3, 4), "9.8.7.6"})
                 ? 0
                 : 2;
    });
    ASSERT_TRUE(ended.has_value()) << "the details' read or write did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(platform::testing::PlainFileBytes(folder + kArchiveDetailsFileName),
              "CREATE_DATE=01/02/2025\r\nMODIFY_DATE=03/04/2025\r\nVERSION=9.8.7.6\r\n");
    EXPECT_TRUE(outside.Unchanged());
    // Clears the name so that the next plant can be put there.
    fs::remove(folder + kArchiveDetailsFileName);
  }
}

// An existing folder is returned as spelled on disk, so "mixed case" finds "Mixed Case" under the
// upper-case root. Where nothing matches, the path is formed from the lower-case root and the name
// as given, ending in a slash like the others.
TEST_F(ArchiveFolders, FoldersResolveIgnoringCase) {
  fs::create_directories(data + "ARCHUB92/Mixed Case");
  EXPECT_EQ(ArchiveFolder(data, true, "mixed case"), data + "ARCHUB92/Mixed Case/");
  EXPECT_EQ(ListArchives(data, true), std::vector<std::string>{"Mixed Case"});
  EXPECT_EQ(ArchiveFolder(data, false, "New"), data + "arch1500/New/");
}

}  // namespace
}  // namespace claims::operations::archives
