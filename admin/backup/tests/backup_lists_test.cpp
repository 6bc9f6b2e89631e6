// The map control file, the turning of entries into stored files, the
// option builders and the complete list, over a fixture installation; the
// default map against the structure dictionary; the options and groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "admin/backup/backup_lists.h"
#include "admin/backup/backup_map.h"
#include "admin/backup/backup_options.h"
#include "core/test_support.h"
#include "platform/testing/test_paths.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::writeFile;

// Follows a backup entry from the map file or an option builder to the name it gets in the
// archive. Entries are strings such as $(DATAZEN)\BCCLAIM.DBF: ReadBackupMapSection and the
// Collect functions produce them, and ExpandBackupEntry turns one into source paths with stored
// names. The tests on the fixture plant their own files and compare the resulting lists, in which
// the order counts as well. The two tests without the fixture read the map of the source tree and
// the table of file groups.
class BackupListTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }
  // Creates the missing parent folders first, so a test can plant a deep path in one call. data,
  // server and install end in a slash and root does not, hence data + "X" but root + "/X".
  void Put(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, text);
  }
  // Returns the stored names in the order the expansion gave them, so callers can check the
  // sorting too. Warnings go to the caller's vector if one is passed and are dropped otherwise.
  std::vector<std::string> StoredNames(const std::string& entry, std::vector<std::string>* warnings = nullptr) {
    std::vector<BackupFile> files;
    std::vector<std::string> local;
    ExpandBackupEntry(entry, c->folders, files, warnings ? *warnings : local);
    std::vector<std::string> names;
    for (const BackupFile& f : files) {
      // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
      // stand in a function that returns one.
      EXPECT_TRUE(fs::is_regular_file(f.sourcePath)) << f.sourcePath;
      names.push_back(f.storedName);
    }
    return names;
  }
};

// Without includeAll an entry stays when its value is 0 or empty, so HCPCS.DBF=1 and ICD.DBF=10
// drop out; with it the value does not matter. A line without an equals sign is no entry in either
// mode. Section names match whatever their case, as [winkestr] does for WINKESTR.
TEST_F(BackupListTest, MapSectionsKeepRarelyChangedEntriesOnlyWithOptionZero) {
  Put(data + "BACKMAP.CTL",
      "[winkestr]\r\nIMPUB92\\MAPCNTLU.WIN=0\r\n"
      "[DATAZEN]\r\nBCCLAIM.DBF=0\r\nHCPCS.DBF=1\r\nNOTE.TXT=\r\nICD.DBF=10\r\nXBCLOG\\DETAIL\\*.*=\r\nNO VALUE LINE\r\n"
      "[OTHER]\r\nIGNORED.DBF=0\r\n");
  struct Case {
    const char* section;
    bool includeAll;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"DATAZEN", false, {"$(DATAZEN)\\BCCLAIM.DBF", "$(DATAZEN)\\NOTE.TXT", "$(DATAZEN)\\XBCLOG\\DETAIL\\*.*"}},
      {"DATAZEN", true,
       {"$(DATAZEN)\\BCCLAIM.DBF", "$(DATAZEN)\\HCPCS.DBF", "$(DATAZEN)\\NOTE.TXT", "$(DATAZEN)\\ICD.DBF",
        "$(DATAZEN)\\XBCLOG\\DETAIL\\*.*"}},
      {"WINKESTR", false, {"$(WINKESTR)\\IMPUB92\\MAPCNTLU.WIN"}},
      {"INSTALL", true, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.section) + (k.includeAll ? " all" : ""));
    // Starts with an entry to lose: the reader must replace the list, not add to it.
    std::vector<std::string> list = {"left over"};
    ReadBackupMapSection(data, k.section, list, k.includeAll);
    EXPECT_EQ(list, k.entries);
  }
  fs::remove(data + "BACKMAP.CTL");
  std::vector<std::string> list = {"left over"};
  ReadBackupMapSection(data, "DATAZEN", list, true);
  EXPECT_TRUE(list.empty());
}

// A stored name is the root's name in lower case, the folders as the entry spells them and the
// file name as the disk spells it, joined by forward slashes. So $(WINKESTR)\IMPUB92\MAPCNTLU.WIN,
// on disk impub92/mapcntlu.win, is stored as winkestr/IMPUB92/mapcntlu.win.
TEST_F(BackupListTest, EntriesBecomeStoredNamesBelowTheirRoot) {
  Put(data + "XBCLOG/DETAIL/B0002.LOG");
  Put(data + "XBCLOG/DETAIL/b0001.log");
  // The pattern *.* passes over names that start with a dot, and wildcards do not go down into
  // subfolders, so B0003.LOG below DEEPER stays out as well.
  Put(data + "XBCLOG/DETAIL/.hidden");
  Put(data + "XBCLOG/DETAIL/DEEPER/B0003.LOG");
  Put(data + "XBCLOG/TOP.LOG");
  Put(server + "impub92/mapcntlu.win");
  Put(data + "BCCLAIM.DBF");
  Put(data + "patient.dbf");
  Put(data + "PATIENT.MDX");
  Put(server + "impub92/A.MAP");
  Put(server + "impub92/B.map");
  Put(install + "private/KEEP.DAT");
  struct Case {
    std::string entry;
    std::vector<std::string> stored;
  };
  // Wildcard results are sorted without regard to case: b0001.log precedes B0002.LOG, where plain
  // byte order would put the capital B first. Patterns ignore case too, so *.DBF finds
  // patient.dbf. An unknown root stores nothing.
  const Case cases[] = {
      {"$(DATAZEN)\\XBCLOG\\DETAIL\\*.*", {"datazen/XBCLOG/DETAIL/b0001.log", "datazen/XBCLOG/DETAIL/B0002.LOG"}},
      {"$(WINKESTR)\\IMPUB92\\MAPCNTLU.WIN", {"winkestr/IMPUB92/mapcntlu.win"}},
      {"$(WINKESTR)\\IMPUB92\\*.map", {"winkestr/IMPUB92/A.MAP", "winkestr/IMPUB92/B.map"}},
      {"$(DATAZEN)\\*.DBF", {"datazen/BCCLAIM.DBF", "datazen/patient.dbf"}},
      {"$(DATAZEN)\\B?CLAIM.DBF", {"datazen/BCCLAIM.DBF"}},
      {"$(INSTALL)\\private\\*.*", {"install/private/KEEP.DAT"}},
      {"$(DATAZEN)\\XBCLOG\\*.LOG", {"datazen/XBCLOG/TOP.LOG"}},
      {"$(ELSEWHERE)\\X.DBF", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    EXPECT_EQ(StoredNames(k.entry), k.stored);
  }
}

TEST_F(BackupListTest, MissingLinkedAndEscapingEntriesAreLeftOutWithTheirWarnings) {
  Put(data + "BCCLAIM.DBF");
  Put(root + "/secret.txt");
  // The target exists, so the warning about LINK.DBF comes from its being a link, not from a
  // missing file.
  fs::create_symlink(root + "/secret.txt", data + "LINK.DBF");
  struct Case {
    std::string entry;
    std::string warning;  // "" none
  };
  // BCPIDMAP.CTL and BSPIDMAP.CTL may be absent without a warning; the second is asked for in
  // lower case to show that this exception ignores case. Entries that climb out with ".." or
  // continue with an absolute path are refused, and the warning quotes them as the map spells
  // them.
  const Case cases[] = {
      {"$(DATAZEN)\\NOPE.DBF", "The file '" + data + "NOPE.DBF' does not exist and will be skipped."},
      {"$(WINKESTR)\\IMPUB92\\MAPOFFU.WIN",
       "The file '" + server + "IMPUB92/MAPOFFU.WIN' does not exist and will be skipped."},
      {"$(DATAZEN)\\BCPIDMAP.CTL", ""},
      {"$(DATAZEN)\\bspidmap.ctl", ""},
      {"$(DATAZEN)\\LINK.DBF", "The file '" + data + "LINK.DBF' is a symbolic link and will be skipped."},
      {"$(DATAZEN)\\*.DBF", "The file '" + data + "LINK.DBF' is a symbolic link and will be skipped."},
      {"$(DATAZEN)\\..\\..\\secret.txt",
       "The backup map entry '$(DATAZEN)\\..\\..\\secret.txt' names a file outside its folder and will be skipped."},
      {"$(WINKESTR)\\/etc/passwd",
       "The backup map entry '$(WINKESTR)\\/etc/passwd' names a file outside its folder and will be skipped."},
      {"$(INSTALL)\\..\\secret.txt",
       "The backup map entry '$(INSTALL)\\..\\secret.txt' names a file outside its folder and will be skipped."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    std::vector<std::string> warnings;
    const std::vector<std::string> stored = StoredNames(k.entry, &warnings);
    EXPECT_EQ(warnings, k.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.warning});
    // Only the wildcard may store anything here, and then just the real table. The file check in
    // StoredNames follows links, so it is this comparison that would notice LINK.DBF being taken.
    for (const std::string& name : stored) EXPECT_EQ(name, "datazen/BCCLAIM.DBF");
  }
}

// One tree is planted for all ten builders, so each case also shows that a builder leaves the
// others' files alone.
TEST_F(BackupListTest, EachBuilderTakesItsFoldersOnly) {
  Put(data + "archub92/DIRECT.DBF");  // directly in archub92: not taken
  Put(data + "archub92/ARCH0001/BCCLAIM.DBF");
  Put(data + "archub92/ARCH0001/DEEP/X.DBF");  // deeper: not taken
  Put(data + "arch1500/ARCH0002/BSCLAIM.DBF");
  Put(data + "XBCLOG/B0001.DAT");
  Put(data + "XBCLOG/DETAIL/B0001.LOG");
  Put(data + "XBSLOG/DETAIL/S0001.LOG");
  Put(server + "ansi997/ackub92/archive/A997.TXT");
  Put(server + "ansi997/ack1500/A997.TXT");  // no archive folder: not scanned
  Put(server + "ansi277/statub92/archive/S277.TXT");
  Put(server + "ansi277/statub92/archive/detail/D277.TXT");
  Put(server + "ansi271/elig1500/archive/E271.TXT");
  Put(server + "autoupdt/autoupdt.ini");
  Put(server + "autoupdt/PATCH.ADF");
  Put(server + "autoupdt/other.txt");
  Put(server + "IMPUB92/MAPOFFU.WIN");
  Put(server + "IMPUB92/SITE.MAP");
  Put(server + "IMPUB92/RUN.BAT");
  Put(server + "IMPUB92/NOTES.TXT");
  Put(server + "IMP1500/MAPCNTLH.WV3");
  Put(server + "rmtxub92/ARC835.ZIP");
  Put(server + "rmtxub92/data/ERASTATS.DBF");
  Put(server + "rmtx1500/ARC835.ZIP");  // no data folder: not taken
  Put(server + "arcrepvw/R1/REPORT.PDF");
  Put(server + "arcrepvw/TOP.PDF");
  Put(server + "START.BAT");
  Put(server + "readme.txt");
  // This link accounts for the one warning of the batch file builder. That builder looks in the
  // server folder itself, so RUN.BAT in IMPUB92 is not among its entries.
  fs::create_symlink(server + "START.BAT", server + "LINK.BAT");

  using Builder = void (*)(const core::Folders&, BackupList&, BackupWarnings&);
  struct Case {
    const char* name;
    Builder build;
    std::vector<std::string> entries;
    std::size_t warnings;
  };
  // The order within a list is fixed: archub92 comes before arch1500 and IMPUB92 before IMP1500.
  // Import maps do not go by name, as RUN.BAT follows SITE.MAP although it would sort earlier.
  // NOTES.TXT and other.txt show that files of other kinds in the same folders are passed over.
  const Case cases[] = {
      {"claim archives", CollectClaimArchiveFiles,
       {"$(DATAZEN)\\archub92\\ARCH0001\\BCCLAIM.DBF", "$(DATAZEN)\\arch1500\\ARCH0002\\BSCLAIM.DBF"}, 0},
      {"transmission logs", CollectTransmissionLogFiles,
       {"$(DATAZEN)\\XBCLOG\\B0001.DAT", "$(DATAZEN)\\XBCLOG\\DETAIL\\B0001.LOG",
        "$(DATAZEN)\\XBSLOG\\DETAIL\\S0001.LOG"}, 0},
      {"997/999", CollectAcknowledgmentArchiveFiles, {"$(WINKESTR)\\ansi997\\ackub92\\archive\\A997.TXT"}, 0},
      {"277", CollectClaimStatusArchiveFiles,
       {"$(WINKESTR)\\ansi277\\statub92\\archive\\S277.TXT",
        "$(WINKESTR)\\ansi277\\statub92\\archive\\detail\\D277.TXT"}, 0},
      {"271", CollectEligibilityArchiveFiles, {"$(WINKESTR)\\ansi271\\elig1500\\archive\\E271.TXT"}, 0},
      {"software updates", CollectSoftwareUpdateFiles,
       {"$(WINKESTR)\\autoupdt\\autoupdt.ini", "$(WINKESTR)\\autoupdt\\PATCH.ADF"}, 0},
      {"import maps", CollectImportMapFiles,
       {"$(WINKESTR)\\IMPUB92\\MAPOFFU.WIN", "$(WINKESTR)\\IMPUB92\\SITE.MAP", "$(WINKESTR)\\IMPUB92\\RUN.BAT",
        "$(WINKESTR)\\IMP1500\\MAPCNTLH.WV3"}, 0},
      {"remittance", CollectRemittanceFiles,
       {"$(WINKESTR)\\rmtxub92\\ARC835.ZIP", "$(WINKESTR)\\rmtxub92\\data\\ERASTATS.DBF"}, 0},
      {"report archives", CollectReportArchiveFiles, {"$(WINKESTR)\\arcrepvw\\R1\\REPORT.PDF"}, 0},
      {"batch files", CollectBatchFiles, {"$(WINKESTR)\\START.BAT"}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each builder replaces the list it is given, so a caller that joins several must collect them
    // separately and append.
    BackupList list = {"left over"};
    BackupWarnings warnings;
    k.build(c->folders, list, warnings);
    EXPECT_EQ(list, k.entries);
    EXPECT_EQ(warnings.size(), k.warnings);
  }
  // Each entry a builder makes is stored below its folder.
  BackupList list;
  BackupWarnings warnings;
  CollectClaimArchiveFiles(c->folders, list, warnings);
  EXPECT_EQ(StoredNames(list[0]), std::vector<std::string>{"datazen/archub92/ARCH0001/BCCLAIM.DBF"});
}

TEST_F(BackupListTest, TheCompleteListTakesMapOptionsAndBatchFilesInOrder) {
  TBackupContentOptions none;
  BackupList list;
  BackupWarnings warnings;
  // Without BACKMAP.CTL the build fails and leaves the list empty; BackupMapMissingText supplies
  // the message for that case.
  EXPECT_FALSE(BuildCompleteBackupList(c->folders, none, list, warnings));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(BackupMapMissingText(c->settings),
            "The backup map control file [BACKMAP.CTL] is missing or corrupted ... cannot continue backup. "
            "If this problem persists after several attempts, contact your software distributor at the support "
            "number provided for assistance.");

  // The sections stand in a different order here than in the result, which goes WINKESTR, INSTALL,
  // DATAZEN, then the chosen options, then the batch files.
  Put(data + "BACKMAP.CTL", "[DATAZEN]\r\nBCCLAIM.DBF=0\r\nHCPCS.DBF=1\r\n[INSTALL]\r\nA.TXT=0\r\n[WINKESTR]\r\nB.TXT=0\r\n");
  Put(data + "XBCLOG/B0001.DAT");
  Put(server + "arcrepvw/R1/REPORT.PDF");
  Put(server + "GO.BAT");
  TBackupContentOptions options;
  options[kIncludeArchivedEmcFiles] = true;
  options[kIncludeReportArchives] = true;
  ASSERT_TRUE(BuildCompleteBackupList(c->folders, options, list, warnings));
  // The list holds entries, not files found: A.TXT and B.TXT were never planted and still appear,
  // since existence is looked at when an entry is expanded.
  EXPECT_EQ(list, (BackupList{"$(WINKESTR)\\B.TXT", "$(INSTALL)\\A.TXT", "$(DATAZEN)\\BCCLAIM.DBF",
                              "$(DATAZEN)\\XBCLOG\\B0001.DAT", "$(WINKESTR)\\arcrepvw\\R1\\REPORT.PDF",
                              "$(WINKESTR)\\GO.BAT"}));
  options[kIncludeAllFiles] = true;
  ASSERT_TRUE(BuildCompleteBackupList(c->folders, options, list, warnings));
  // HCPCS.DBF has the value 1 and joins once all files are asked for. It lands at index 3, behind
  // B.TXT, A.TXT and BCCLAIM.DBF.
  EXPECT_EQ(list[3], "$(DATAZEN)\\HCPCS.DBF");
  EXPECT_EQ(BuildPartialBackupList({"BCCLAIM.DBF", "BCCLAIM.MDX"}),
            (BackupList{"$(DATAZEN)\\BCCLAIM.DBF", "$(DATAZEN)\\BCCLAIM.MDX"}));
}

TEST(DefaultBackupMap, ListsEveryTableOfTheDictionaryWithItsIndexAndMemo) {
  const std::string dictionary = kestr::testing::kInstallStru;
  const std::string dataFolder = std::string(kestr::testing::kSourceDir) + "/install/data/";
  std::vector<std::string> all, frequent;
  ReadBackupMapSection(dataFolder, "DATAZEN", all, true);
  ReadBackupMapSection(dataFolder, "DATAZEN", frequent, false);
  const std::set<std::string> listed(all.begin(), all.end());
  const std::set<std::string> always(frequent.begin(), frequent.end());

  std::ifstream in(dictionary);
  const std::regex table(R"(\s*DEFINEFILE\('(\w+)'\).*)"), memo(R"(\s*DEFINEFIELD\('\w+','M'.*)"),
      tag(R"(\s*DEFINETAG\(.*)");
  struct Table {
    std::string name;
    bool memo = false, tags = false;
  };
  std::vector<Table> tables;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    // regex_match must cover the whole line and "." does not match a carriage return, so without
    // this a dictionary with CRLF line ends would yield no tables.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, table)) tables.push_back({m[1]});
    // Lines before the first DEFINEFILE belong to no table, and back() on an empty vector is
    // undefined.
    if (tables.empty()) continue;
    tables.back().memo = tables.back().memo || std::regex_match(line, memo);
    tables.back().tags = tables.back().tags || std::regex_match(line, tag);
  }
  // Guards the loop below, which would pass without checking anything if the parsing had found no
  // tables.
  ASSERT_GT(tables.size(), 50u);
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(listed.count("$(DATAZEN)\\" + t.name + ".DBF"), 1u);
    // The expected count is 0 for a table without tags, so a superfluous index entry in the map
    // fails too; the same goes for .DBT and memo fields.
    EXPECT_EQ(listed.count("$(DATAZEN)\\" + t.name + ".MDX"), t.tags ? 1u : 0u);
    EXPECT_EQ(listed.count("$(DATAZEN)\\" + t.name + ".DBT"), t.memo ? 1u : 0u);
  }
  // The set compares byte for byte, so the map must spell these names in exactly this letter case.
  for (const char* control : {"bclob.ctl", "bslob.ctl", "BCPREP.CTL", "BSPREP.CTL", "BSPRCCTL.CTL", "BCPIDMAP.CTL",
                              "BSPIDMAP.CTL"}) {
    EXPECT_EQ(always.count(std::string("$(DATAZEN)\\") + control), 1u) << control;
  }
  // The code tables change rarely; the claims always.
  EXPECT_EQ(always.count("$(DATAZEN)\\HCPCS.DBF"), 0u);
  EXPECT_EQ(always.count("$(DATAZEN)\\ICD10.MDX"), 0u);
  EXPECT_EQ(always.count("$(DATAZEN)\\BCCLAIM.DBF"), 1u);
  EXPECT_EQ(always.count("$(DATAZEN)\\HCPCSL.DBF"), 1u);
}

TEST_F(BackupListTest, OptionsStartFromTheirSettingsAndConditions) {
  core::Settings& s = c->settings;
  EXPECT_EQ(BackupContentOptionsFromSettings(s).Flags, (std::array<bool, 8>{true, true, true, true, true, true, true,
                                                                            true}));
  struct Case {
    const char* what;
    bool archivingUB92, archiving1500, ansi835UB92, ansi8351500, reportFolder;
    std::array<bool, 8> expected;
  };
  // Flag 1 falls when neither kind of archiving is on, flag 6 when neither 835 access is, and flag
  // 7 when the report folder is missing. One of each pair is enough: in the third case just the
  // 1500 archiving and the UB92 access are on, and flags 1 and 6 stay true.
  const Case cases[] = {
      {"everything", true, false, false, true, true, {true, true, true, true, true, true, true, true}},
      {"no archiving, no 835, no report folder", false, false, false, false, false,
       {true, false, true, true, true, true, false, false}},
      {"professional archiving only", false, true, true, false, false, {true, true, true, true, true, true, true, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    s.EnableUB92ClaimArchiving = k.archivingUB92;
    s.Enable1500ClaimArchiving = k.archiving1500;
    s.AllowAnsi835AccessUB92 = k.ansi835UB92;
    s.AllowAnsi835Access1500 = k.ansi8351500;
    // Removed first, because the folder made for one case would otherwise still be there for the
    // next.
    fs::remove_all(server + "ARCREPVW");
    if (k.reportFolder) fs::create_directories(server + "ARCREPVW");
    EXPECT_EQ(InitialBackupContentOptions(s, c->folders).Flags, k.expected);
  }
  s.IncludeAnsiResponseFilesInBackup = false;
  EXPECT_FALSE(InitialBackupContentOptions(s, c->folders)[kIncludeAnsiResponseFiles]);
}

// The indexes below tie captions and files to fixed positions, so inserting or moving a group or a
// file changes what these checks look at.
TEST(DatabaseFileGroups, FortyTwoGroupsWithTheirRequiredMarks) {
  const auto& groups = DatabaseFileGroups();
  ASSERT_EQ(groups.size(), kDatabaseFileGroupCount);
  for (const auto& g : groups) EXPECT_LE(g.Files.size(), kDatabaseFileGroupMaxFiles) << g.Caption;
  EXPECT_EQ(groups[0].Caption, "Institutional Claim Database Files");
  EXPECT_EQ(groups[41].Caption, "Professional Transmit Log Database Files");
  EXPECT_EQ(groups[4].Files.size(), 30u);
  EXPECT_EQ(groups[4].Files[9].Name, "BSLINESA.DBT");
  EXPECT_FALSE(groups[4].Files[9].Required);
  EXPECT_TRUE(groups[4].Files[10].Required);
  EXPECT_EQ(groups[39].Files.size(), 1u);

  // Available when every required file is in the archive, whatever the case.
  const auto& poc = groups[1];
  std::vector<std::string> archive;
  for (const auto& f : poc.Files) archive.push_back(f.Name);
  archive[0] = "bcpoc.dbf";
  EXPECT_TRUE(DatabaseFileGroupAvailable(poc, archive));
  // The last file of this group has to be a required one, or the group would stay available
  // without it.
  archive.pop_back();
  EXPECT_FALSE(DatabaseFileGroupAvailable(poc, archive));
  const auto& claims = groups[0];
  std::vector<std::string> requiredOnly;
  for (const auto& f : claims.Files) {
    if (f.Required) requiredOnly.push_back(f.Name);
  }
  EXPECT_EQ(requiredOnly.size(), 12u);
  EXPECT_TRUE(DatabaseFileGroupAvailable(claims, requiredOnly));
}

}  // namespace
}  // namespace admin::backup
