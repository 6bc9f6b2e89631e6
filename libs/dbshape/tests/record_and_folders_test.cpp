/*
 * Checks the parts the update rests on one at a time, without a whole run: the result entry and
 * version text of the record, the folders found through the settings, and the file operations that
 * match table names in any case. The record tests own their slot memory and register it as
 * handles. The folder tests use the scratch paths of Installation and short text files in place of
 * tables, since only names and bytes matter there. Several cases need a file system that tells
 * upper from lower case.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/update_folders.h"
#include "libs/dbshape/updater_record.h"
#include "platform/buffers/buffer_registry.h"
#include "platform/testing/unprivileged.h"
#include "platform/usersettings/user_settings.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

// A record over slots that the test owns: `slots` entries of the given sizes.
struct Record {
  // Record(2, 16, 64) makes 32 key bytes and 128 value bytes. The record itself starts with no
  // entries; how many would fit follows only from the size of the registered buffers.
  Record(int slots, int keySize, int valueSize)
      : keys(static_cast<std::size_t>(slots * keySize), '\0'),
        values(static_cast<std::size_t>(slots * valueSize), '\0'),
        k(keys.data(), keys.size()),
        v(values.data(), values.size()) {
    r.keySlotSize = keySize;
    r.valueSlotSize = valueSize;
    r.keySlots = k.handle();
    r.valueSlots = v.handle();
  }
  // Cuts a text to its slot less the end mark, and raises entryCount to cover i without ever
  // lowering it. The index must lie within the slots given to the constructor, as nothing checks
  // it here.
  void put(int i, const std::string& key, const std::string& value) {
    std::snprintf(&keys[static_cast<std::size_t>(i * r.keySlotSize)], static_cast<std::size_t>(r.keySlotSize), "%s", key.c_str());
    std::snprintf(&values[static_cast<std::size_t>(i * r.valueSlotSize)], static_cast<std::size_t>(r.valueSlotSize), "%s", value.c_str());
    r.entryCount = std::max(r.entryCount, i + 1);
  }
  std::string key(int i) const { return &keys[static_cast<std::size_t>(i * r.keySlotSize)]; }
  std::string value(int i) const { return &values[static_cast<std::size_t>(i * r.valueSlotSize)]; }
  // Declared before the handles because members are initialised in this order and k and v take the
  // addresses of these strings. Resizing a string or copying the struct would leave the handles on
  // other memory.
  std::string keys, values;
  platform::BufferHandle k, v;
  UpdaterMacroRecord r{};
};

TEST(DbshapeUpdaterRecord, TheFailureEntryIsAddedOrOverwrittenAndNeverWrittenPastItsSlots) {
  {
    Record rec(2, 16, 64);
    EXPECT_TRUE(SetUpdateResultMacro(rec.r, kResultName, "first"));
    EXPECT_EQ(rec.r.entryCount, 1);
    EXPECT_EQ(rec.key(0), "%DBSHAPE_ERR%");
    EXPECT_EQ(rec.value(0), "first");
    // The key is found again, so the value is replaced and the count stays at 1.
    EXPECT_TRUE(SetUpdateResultMacro(rec.r, kResultName, "second"));
    EXPECT_EQ(rec.r.entryCount, 1);
    EXPECT_EQ(rec.value(0), "second");
  }
  {
    // Third entry already holds the key; a small-letter key is another one.
    Record rec(5, 16, 64);
    rec.put(0, "%A%", "a");
    rec.put(1, "%dbshape_err%", "small");
    rec.put(2, "%DBSHAPE_ERR%", "old");
    EXPECT_TRUE(SetUpdateResultMacro(rec.r, kResultName, "new"));
    EXPECT_EQ(rec.r.entryCount, 3);
    EXPECT_EQ(rec.value(2), "new");
    EXPECT_EQ(rec.value(1), "small");
  }
  {
    // A text longer than its slot is cut to the slot less one byte.
    Record rec(1, 10, 8);
    // The key slot of 10 leaves 9 characters and the value slot of 8 leaves 7, the last of them
    // the blank after "long".
    EXPECT_TRUE(SetUpdateResultMacro(rec.r, kResultName, "a long failure text"));
    EXPECT_EQ(rec.key(0), "%DBSHAPE_");
    EXPECT_EQ(rec.value(0), "a long ");
    EXPECT_EQ(rec.keys.size(), 10u);
  }
  {
    // Full slots: nothing added, nothing written behind them.
    Record rec(1, 16, 16);
    rec.put(0, "%OTHER%", "x");
    // The raw bytes are compared, end marks and unused space included, not just the texts.
    const std::string before = rec.keys + rec.values;
    EXPECT_FALSE(SetUpdateResultMacro(rec.r, kResultName, "y"));
    EXPECT_EQ(rec.r.entryCount, 1);
    EXPECT_EQ(rec.keys + rec.values, before);
  }
  {
    // Buffers that were never registered are never written.
    UpdaterMacroRecord r{};
    r.keySlotSize = 16;
    r.valueSlotSize = 16;
    // No buffer stands behind this number, so the call has to refuse it and leave the count at 0.
    r.keySlots = 12345;
    EXPECT_FALSE(SetUpdateResultMacro(r, kResultName, "y"));
    EXPECT_EQ(r.entryCount, 0);
  }
}

// The four bytes have no end mark, so only the registered size can stop the reading. Handle 0
// gives an empty text.
TEST(DbshapeUpdaterRecord, TheVersionTextIsReadNoFurtherThanItsBuffer) {
  char text[4] = {'4', '.', '2', '.'};  // no end mark
  platform::BufferHandle h(text, sizeof text);
  UpdaterMacroRecord r{};
  r.versionText = h.handle();
  EXPECT_EQ(RecordVersionText(r), "4.2.");
  r.versionText = 0;
  EXPECT_EQ(RecordVersionText(r), "");
}

class DbshapeFolders : public Installation {};

// Each row writes the three settings and starts from empty UpdateFolders, so nothing carries over
// from the row before. The server folder is derived as the parent of the data folder, and the
// backslash row must give the same data path as the plain one.
TEST_F(DbshapeFolders, FoldersComeFromTheSettingsStore) {
  struct Case {
    const char* what;
    std::string serverValue, installValue, dataValue;
    bool found;
    std::string server;
  };
  const std::vector<Case> cases{
      {"all three set", server, install, data, true, server},
      {"server derived from the data folder", "", install, data, true, server},
      {"backslashes converted", "", install, root + "server\\datazen\\", true, server},
      {"install folder empty", server, "", data, false, ""},
      {"data folder empty", server, install, "", false, ""},
      {"data folder missing", server, install, root + "nowhere/", false, ""},
  };
  for (const Case& c : cases) {
    // The call creates folders below the install folder; left in place, they would satisfy the
    // next row's checks.
    fs::remove_all(install + "private");
    fs::remove_all(install + "update");
    platform::UserSettings store;
    store.writeString("General", "ServerDirectory", c.serverValue);
    store.writeString("General", "InstallDirectory", c.installValue);
    store.writeString("General", "DataDirectory", c.dataValue);
    UpdateFolders f;
    EXPECT_EQ(LocateUpdateDirectories(f), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(f.server, c.server) << c.what;
      EXPECT_EQ(f.data, data) << c.what;
      EXPECT_EQ(f.privateDir, install + "private/");
      EXPECT_EQ(f.work, install + "update/");
      EXPECT_EQ(f.backup, install + "update/backup/");
      EXPECT_TRUE(fs::is_directory(install + "update/backup")) << c.what;
    }
    if (c.installValue.empty()) {
      EXPECT_FALSE(fs::exists(install + "update")) << "nothing created";
    }
  }
}

TEST_F(DbshapeFolders, ForceDirectoryPathCreatesMissingParents) {
  // Both kinds of separator in one path lead to a/b/c, though neither a nor b exists yet.
  EXPECT_TRUE(ForceDirectoryPath(root + "a\\b/c/"));
  EXPECT_TRUE(DirectoryExists(root + "a/b/c"));
  // A plain file is not a directory, and no folder can be made below it.
  writeFile(root + "file", "x");
  EXPECT_FALSE(DirectoryExists(root + "file"));
  EXPECT_FALSE(ForceDirectoryPath(root + "file/sub"));
}

TEST_F(DbshapeFolders, ClaimArchiveFoldersAreThoseInsideTheDataFolderNotLinks) {
  const std::string outside = root + "outside/";
  fs::create_directories(outside + "Claims");
  fs::create_directories(data + "archub92/2019");
  fs::create_directory_symlink(outside + "Claims", data + "archub92/Linked");
  writeFile(data + "archub92/NOTES.TXT", "x");
  // An archive root that is itself a link leads outside as well.
  fs::create_directory_symlink(outside, data + "ARCH1500");
  // Had links been followed, archub92/Linked/ and Claims below ARCH1500 would be listed too. The
  // names are relative to the data folder and end with a slash; the text file is left out.
  EXPECT_EQ(ClaimArchiveFolders(data), std::vector<std::string>{"archub92/2019/"});
}

// Every case of every extension goes, the spelling asked for first, then
// the smallest name, one extension after another; other tables stay.
// With a kept listing of the folder as without one.
TEST_F(DbshapeFolders, DeletingATableRemovesEachCaseOfItsFilesInLookupOrder) {
  for (const bool kept : {false, true}) {
    for (const char* name : {"bsclaim.dbf", "BSCLAIM.DBF", "BsClaim.Dbf", "Bsclaim.Mdx", "BSCLAIM.DBT", "bsclaimx.dbf",
                             "BCCLAIM.DBF", "bsclaim.ndx"})
      writeFile(data + name, "x");
    FolderListings listings;
    FolderListings* seen = kept ? &listings : nullptr;
    std::vector<std::string> deleted;
    // Notes the deletions in the order they happen. The hook refers to the local vector, so it is
    // taken off again right after the call.
    SetFileOperationHook([&](const char* what, const std::string& path) {
      if (std::string(what) == "delete") deleted.push_back(path.substr(data.size()));
    });
    EXPECT_TRUE(DeleteTableFiles(data, "bsclaim", kAllTableExtensions, seen));
    SetFileOperationHook(nullptr);
    // Of the .dbf files the spelling asked for comes first, then BSCLAIM before BsClaim, as 'S'
    // sorts before 's'. The .dbt and .mdx files follow, each extension finished before the next.
    EXPECT_EQ(deleted, (std::vector<std::string>{"bsclaim.dbf", "BSCLAIM.DBF", "BsClaim.Dbf", "BSCLAIM.DBT", "Bsclaim.Mdx"}))
        << kept;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // The .ndx file stays because its extension is not among those asked for, and bsclaimx because
    // only the whole base name counts.
    EXPECT_EQ(left, (std::vector<std::string>{"BCCLAIM.DBF", "bsclaim.ndx", "bsclaimx.dbf"})) << kept;
    // Deleting what is already gone succeeds, as does deleting in a folder that does not exist.
    // With the kept listing this also shows that the deleted names were taken out of it.
    EXPECT_TRUE(DeleteTableFiles(data, "bsclaim", kAllTableExtensions, seen));
    EXPECT_TRUE(DeleteTableFiles(root + "none/", "bsclaim", kAllTableExtensions, seen));
    fs::remove_all(data);
    fs::create_directories(data);
  }
}

// A listing kept through the run's operations says what a new read of the
// folder says, and a lookup through it finds what one without it finds.
TEST_F(DbshapeFolders, AKeptListingAnswersAsAFreshReadAfterEveryOperation) {
  const std::string from = root + "from/", to = root + "to/", original = root + "to/original/";
  writeFile(from + "BSCLAIM.DBF", "new dbf");
  writeFile(from + "bsclaim.mdx", "new mdx");
  writeFile(from + "BCLINES.DBF", "lines");
  writeFile(to + "bsclaim.dbf", "old dbf");
  writeFile(to + "Bsclaim.Mdx", "old mdx");
  writeFile(to + "BSCLAIM.DBT", "old dbt");
  writeFile(to + "BSCLAIM.MDX.$NEW", "stray");
  FolderListings seen;
  // Order is not part of the promise, so both lists are sorted. The marker keeps a folder that
  // cannot be read from passing for an empty one.
  auto sorted = [](const std::vector<std::string>* names) {
    std::vector<std::string> all = names ? *names : std::vector<std::string>{"<cannot be read>"};
    std::sort(all.begin(), all.end());
    return all;
  };
  // They run in this order on the same folders, each starting from what the earlier ones left,
  // with one listing shared by them. The original folder does not exist until the third, and until
  // then both listings must agree on that as well.
  const std::vector<std::pair<const char*, std::function<bool()>>> operations{
      {"finish swaps", [&] { return FinishTableSwaps(to, &seen); }},
      {"copy set", [&] { return CopyFileSet(from, to, "bsclaim", FileSetKind::dbtWhenPresent, &seen); }},
      {"copy into a new folder", [&] {
         return ForceDirectoryPath(original, &seen) && CopyTableFile(from, original, "bclines", ".dbf", &seen);
       }},
      {"swap", [&] { return SwapTableFiles(from, to, "bsclaim", FileSetKind::dbfMdx, &seen); }},
      {"swap in a new table", [&] { return SwapTableFiles(from, to, "bclines", FileSetKind::dbfMdx, &seen); }},
      {"durable write", [&] { return WriteFileDurably(to + "UPDATE.JNL", "journal", &seen); }},
      {"delete", [&] { return DeleteTableFiles(to, "bsclaim", kAllTableExtensions, &seen); }},
  };
  for (const auto& [what, operation] : operations) {
    // One operation is expected to fail, and the listing has to match the disk after that too.
    const bool done = operation();
    // The new table has no index to swap in.
    EXPECT_EQ(done, std::string(what) != "swap in a new table") << what;
    for (const std::string& folder : {from, to, original}) {
      // Made anew for each folder, so its names come from the disk as it is now.
      FolderListings fresh;
      EXPECT_EQ(sorted(seen.names(folder)), sorted(fresh.names(folder))) << what << " " << folder;
      for (const auto& [base, ext] : std::vector<std::pair<const char*, const char*>>{
               {"bsclaim", ".dbf"}, {"BSCLAIM", ".MDX"}, {"bsclaim", ".dbt"}, {"bclines", ".dbf"}})
        EXPECT_EQ(TableFile(folder, base, ext, &seen), TableFile(folder, base, ext)) << what << " " << folder << base << ext;
    }
  }
  // An empty text here means the file is gone, since readFile gives "" for a missing one. The copy
  // in original/ outlives the deletion in the folder above it.
  EXPECT_EQ(readFile(to + "bsclaim.dbf"), "");
  EXPECT_EQ(readFile(original + "BCLINES.DBF"), "lines");
}

// A set copied over an older one lands on the names it has there, whatever
// their case; a memo file the source lacks goes, a missing index fails.
TEST_F(DbshapeFolders, ACopiedFileSetReplacesTheFilesOfTheTargetWhateverTheirCase) {
  const std::string from = root + "from/", to = root + "to/";
  fs::create_directories(from);
  fs::create_directories(to);
  writeFile(from + "BSCLAIM.DBF", "new dbf");
  writeFile(from + "bsclaim.mdx", "new mdx");
  writeFile(to + "bsclaim.dbf", "old dbf");
  writeFile(to + "Bsclaim.Dbt", "old dbt");
  EXPECT_TRUE(CopyFileSet(from, to, "bsclaim", FileSetKind::dbtWhenPresent));
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(to)) files[e.path().filename().string()] = readFile(e.path().string());
  // The table keeps the target's lower-case name with the new bytes. The index had no counterpart
  // there, so it gets an upper-case name although the source spells it small.
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"bsclaim.dbf", "new dbf"}, {"BSCLAIM.MDX", "new mdx"}}));
  // The missing memo was accepted above, but dbtWhenPresent makes only the memo optional, so
  // without the index the copy fails.
  fs::remove(from + "bsclaim.mdx");
  EXPECT_FALSE(CopyFileSet(from, to, "bsclaim", FileSetKind::dbtWhenPresent));
}

// A folder that cannot be read still loses the files spelled as asked.
TEST_F(DbshapeFolders, DeletingATableInAFolderThatCannotBeReadTakesTheSpellingAsked) {
  const std::string unlisted = root + "unlisted/";
  fs::create_directories(unlisted);
  writeFile(unlisted + "BSCLAIM.DBF", "x");
  writeFile(unlisted + "BSCLAIM.MDX", "x");
  // Other users may now pass through the root, which mkdtemp made for its owner alone. On the
  // inner folder they get write and search but not read, so they can delete a file by name but
  // cannot list it.
  fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(unlisted, fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec);
  // Run without privileges because the owner could still read the folder. Only .DBF is asked for,
  // so the index beside it must remain.
  EXPECT_TRUE(platform::testing::runUnprivileged([&] {
    return DeleteTableFiles(unlisted, "BSCLAIM", {".DBF"}) && !fs::exists(unlisted + "BSCLAIM.DBF") &&
           fs::exists(unlisted + "BSCLAIM.MDX");
  }));
  fs::permissions(unlisted, fs::perms::owner_all);
}

}  // namespace
}  // namespace dbshape::testing
