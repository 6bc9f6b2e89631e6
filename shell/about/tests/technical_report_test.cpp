/*
 * Checks the support report against an installation made of temporary folders. A test writes INI,
 * control, log or library files, sets modes and settings on the core, then either composes the
 * blocks in memory or builds the report file and reads it back. Composing reads the folders
 * afresh, so files must be in place before the call, and a report already written would show up in
 * the next directory listing. Several tests address blocks by index, so the block order is part of
 * what they fix.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/table_catalogue.h"
#include "core/test_support.h"
#include "platform/fileversion/file_version.h"
#include "platform/delphi/clock.h"
#include "platform/usersettings/user_settings.h"
#include "shell/about/report_secrets.h"
#include "shell/about/technical_report.h"
#include "shell/security/password_hash.h"

namespace shell {
namespace {

using core::test_support::readFile;
using core::test_support::writeFile;

// Splits at CR LF only; a lone CR or LF stays inside its line. Text ending in CR LF yields a last
// empty element: "a\r\n" gives "a" and "". Expected line numbers and counts in the tests rely on
// this.
std::vector<std::string> linesOf(const std::string& block) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = block.find("\r\n", start);
    lines.push_back(block.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The fixture uses plain options, not the program-wide defaults, so no update account is known
// unless a test supplies one. The clock stands at 20 May 2026, 09:00, which makes the choice of
// recent log entries repeatable.
class ShellAboutTechnicalReport : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    // Tests write VPN files straight into the private folder, so it has to exist beforehand.
    std::filesystem::create_directories(c->folders.PrivateDir);
    c->settings.ProductName = "KESTRA";
  }
  std::vector<std::string> compose() { return ComposeTechnicalReport(*c, options); }
  std::string blockStartingWith(const std::string& start) {
    for (const std::string& b : compose())
      if (b.rfind(start, 0) == 0) return b;
    return "<none>";
  }
  TechnicalReportOptions options;
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDateTime(2026, 5, 20, 9, 0, 0, 0)};
};

TEST_F(ShellAboutTechnicalReport, BlocksInTheirOrderAndTheFileEndsEachWithCrLf) {
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=KESTRA\r\n");
  writeFile(c->folders.PrivateDir + "vpnlog.txt", "one\r\n");
  const auto blocks = compose();
  // The three activity logs have a block although their files do not exist here, while the VPN
  // status file, also absent, has none. That leaves 14 blocks with the VPN log at index 12. The 37
  // dashes match the length of the title above them.
  const std::vector<std::string> starts = {"KESTRA Technical Information:",
                                           "  National Provider ID (NPI) Rules: ",
                                           "  Non-Standard Configuration Settings:",
                                           "  Payer ID Map Control File Settings:",
                                           "  NSV Configuration Settings:",
                                           "  Data Comm Launch Button Settings:",
                                           "  Miscellaneous Settings:",
                                           "\r\nInstall Directory\r\n",
                                           "\r\nServer Directory\r\n",
                                           "\r\n" + install + "BCCLMACT.LOG\r\n",
                                           "\r\n" + install + "BSCLMACT.LOG\r\n",
                                           "\r\n" + server + "autoupdt/AUTOUPDT.LOG\r\n",
                                           "\r\nCisco VPN Log File (VPNLOG.TXT)\r\n",
                                           "\r\nMain KESTRA Config File (KESTR32.INI)\r\n" + std::string(37, '-')};
  ASSERT_EQ(blocks.size(), starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(blocks[i].rfind(starts[i], 0), 0u) << i << blocks[i];

  // The blocks were taken before this call on purpose: composing afterwards would find
  // TECHZN32.TXT in the install listing and differ from the file.
  const std::string header = BuildTechnicalReport(*c, options);
  EXPECT_EQ(header, blocks[0]);
  const std::string file = readFile(install + "TECHZN32.TXT");
  std::string joined;  // the file was composed before it existed
  for (const auto& b : blocks) joined += b + "\r\n";
  EXPECT_EQ(file, joined);
}

TEST_F(ShellAboutTechnicalReport, HeaderForTheRunningProgram) {
  c->settings.ServicePackLevel = "3";
  c->settings.SoftwareUpdateFtpBase = "ftp.example";
  c->settings.SoftwareUpdateFtpPort = "21";
  c->modes.ExclusiveSession = true;
  options.updateAccount = [] { return UpdateAccount{"build77", "s3cr3tpw"}; };
  for (const char* lib : {"RWTBSPRE.so", "rwtbcpre.so", "Extra.DLL", "C4DLL.DLL", "RWTSTATS.so", "notes.txt"})
    writeFile(install + lib, std::string("x KESTR-FILE-VERSION=4.2.0.") + (lib[0] == 'r' ? "7" : "1") + " y");
  // Overwrites the marker written by the loop, so this library is listed but as NOT AVAILABLE.
  writeFile(install + "Extra.DLL", "no marker");
  const auto lines = linesOf(compose()[0]);
  // Library names come out in lower case and sorted, two to a line, which puts extra.dll and
  // rwtbcpre.so on the first line and rwtbspre.so alone on the second.
  const std::vector<std::string> want = {
      "KESTRA Technical Information:",
      "",
      lines[2],  // the version text of the test program
      "  Service Pack = 3",
      "  Server Dir = " + server,
      "  Install Dir = " + install,
      "  Data Dir = " + data,
      "  DLLs: extra.dll (NOT AVAILABLE) ; rwtbcpre.so (4.2.0.7)",
      "  DLLs: rwtbspre.so (4.2.0.1)",
      "  Exclusive Access = Yes",
      "  Software Updates = Enabled",
      "  FTP Base URL = ftp.example",
      "  FTP Directory = ",
      "  FTP Port = 21",
      "  EXE Check Path = ",
      "  Ignore Before Date = ",
      "  Ignore Before Seq = ",
      "  Online Login (Build) = build77",
      "  Online Password = ********",
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(lines[2].rfind("  Version = ", 0), 0u);
  // This call also writes the file that the next check reads, so the order of the two matters.
  EXPECT_FALSE(has(BuildTechnicalReport(*c, options), "s3cr3tpw"));
  EXPECT_FALSE(has(readFile(install + "TECHZN32.TXT"), "s3cr3tpw"));

  c->settings.EnableSoftwareUpdatesTeaser = true;
  c->modes.ExclusiveSession = false;
  std::filesystem::remove(install + "rwtbcpre.so");
  std::filesystem::remove(install + "Extra.DLL");
  // With the teaser setting on, the download and login lines disappear and the account name is
  // shown as the build instead. One library is left, so the last four lines start with the single
  // DLL line.
  const auto teaser = linesOf(compose()[0]);
  const std::vector<std::string> tail(teaser.end() - 4, teaser.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"  DLLs: rwtbspre.so (4.2.0.1)", "  Exclusive Access = No",
                                            "  Software Updates = Disabled", "  Build = build77"}));
}

TEST_F(ShellAboutTechnicalReport, CommandLineReportBeforeSettingsAreLoaded) {
  c->settings = core::Settings();  // nothing loaded yet
  c->modes.TechReportRequested = true;
  // The 3000 characters must come back whole, which rules out reading the value through a short
  // fixed buffer.
  writeFile(server + "KESTR32.INI", "[General]\r\nProductVersion=4.1\r\n[Claim]\r\nMasterUB92MandateNPIControlSettings=" +
                                        std::string(3000, 'U') + "\r\nMaster1500MandateNPIControlSettings=P1\r\n");
  const auto blocks = compose();
  const auto header = linesOf(blocks[0]);
  EXPECT_EQ(header[0], "BRAVELL | KESTRA Technical Information:");
  // The version as the About box shows it, with "N/A" for the product version
  // whatever the site file says.
  EXPECT_EQ(header[2], "  Version = " + core::ProgramVersionText("N/A", platform::programFileVersion()));
  EXPECT_EQ(header[3], "  Service Pack = N/A");
  EXPECT_EQ(header[header.size() - 2], "  Software Updates = Info Not Available");
  EXPECT_EQ(header.back(), "  Build = ");
  EXPECT_EQ(blocks[1], "  National Provider ID (NPI) Rules: \r\n    INST: " + std::string(3000, 'U') +
                           "\r\n    PROF: P1");
  std::filesystem::remove(server + "KESTR32.INI");
  EXPECT_EQ(compose()[1], "  National Provider ID (NPI) Rules: \r\n    INST: NOT AVAILABLE\r\n    PROF: NOT AVAILABLE");
  // One loaded value is enough for the report to use the settings in memory: the other, empty one
  // then prints as empty and no longer as NOT AVAILABLE.
  c->settings.Master1500MandateNPIControlSettings = "LOADED";
  EXPECT_EQ(compose()[1], "  National Provider ID (NPI) Rules: \r\n    INST: \r\n    PROF: LOADED");
}

// One missing folder is enough to force all three. The header still names the original data folder
// and adds the forced ones below it, with the data folder placed under the program folder as
// Datazen/. Because a start-up mode is set, core takes the forced folders over, and the report
// itself is written to the program folder.
TEST_F(ShellAboutTechnicalReport, MissingDataFolderForcesAllThreeFolders) {
  std::filesystem::remove_all(data);
  c->folders.DataDir = data;
  c->modes.TechReportQuiet = true;  // the start-up switch, which ends the program
  const std::string header = BuildTechnicalReport(*c, options);
  const std::string program = c->programFolder();
  EXPECT_TRUE(has(header, "\r\n  Data Dir = " + data + "\r\n  Forced Server Dir = " + program +
                              "\r\n  Forced Install Dir = " + program + "\r\n  Forced Data Dir = " + program +
                              "Datazen/\r\n"));
  EXPECT_EQ(c->folders.InstallDir, program);
  EXPECT_TRUE(std::filesystem::exists(program + "TECHZN32.TXT"));
}

TEST_F(ShellAboutTechnicalReport, ReportInARunningSessionKeepsItsFolders) {
  // A dropped share: the server folder is gone while the program runs.
  std::filesystem::remove_all(server);
  // A copy taken before the call, to prove that without a start-up mode the forced folders are
  // only named in the header and the session keeps working with its own.
  const core::Folders before = c->folders;
  const std::string header = BuildTechnicalReport(*c, options);
  const std::string program = c->programFolder();
  EXPECT_TRUE(has(header, "\r\n  Server Dir = " + before.ServerDir));
  EXPECT_TRUE(has(header, "\r\n  Forced Server Dir = " + program + "\r\n"));
  EXPECT_EQ(c->folders.ServerDir, before.ServerDir);
  EXPECT_EQ(c->folders.InstallDir, before.InstallDir);
  EXPECT_EQ(c->folders.DataDir, before.DataDir);
  EXPECT_EQ(c->folders.PrivateDir, before.PrivateDir);
  // The report goes where the session's install folder is.
  EXPECT_TRUE(std::filesystem::exists(before.InstallDir + "TECHZN32.TXT"));
}

TEST_F(ShellAboutTechnicalReport, ConfigurationBlocks) {
  // Nothing is configured yet: four blocks say None, while the miscellaneous block is just its
  // title line.
  EXPECT_EQ(blockStartingWith("  Non-Standard"), "  Non-Standard Configuration Settings:\r\n    None");
  EXPECT_EQ(blockStartingWith("  Payer ID"), "  Payer ID Map Control File Settings:\r\n    None");
  EXPECT_EQ(blockStartingWith("  NSV"), "  NSV Configuration Settings:\r\n    None");
  EXPECT_EQ(blockStartingWith("  Data Comm"), "  Data Comm Launch Button Settings:\r\n    None");
  EXPECT_EQ(blockStartingWith("  Misc"), "  Miscellaneous Settings:\r\n");

  // Only entries set to no are reported, in either case and spelled as in the file; ICD=YES is
  // left out.
  writeFile(server + "UPDTCFG.INI",
            "[Reference File Update]\r\nCPT=no\r\nICD=YES\r\n[Control File Update]\r\nBCLOB=NO\r\n");
  // The internal ID fills nine columns: MEDICARE is padded by one blank, LONGINTERNALID is cut to
  // LONGINTER. The external text is cut to 30 characters before trimming, so its two leading
  // blanks count and 28 characters remain, ending in "runs p". Lines without a bar or without an
  // internal ID are skipped.
  writeFile(data + "BCPIDMAP.CTL", "MEDICARE |  12345 extra text that runs past thirty chars\r\nno bar\r\n|X\r\n"
                                   "LONGINTERNALID|EXT\r\n");
  // The external side is empty, so no entry remains and the file gets no heading in the block.
  writeFile(data + "BSPIDMAP.CTL", "A|\r\n");
  writeFile(server + "ZN32ECXM.INI", "[Host]\r\nAddr=10.0.0.1\r\nPassword=hunter2\r\n");
  // Doubled quotes in a path become single ones, and a caption ends at the bar. Button 5 has a
  // caption but no path here and is not listed.
  writeFile(install + "KESTR32.INI",
            "[Data Comm]\r\nDataComm2Path=\"\"run\"\" me\r\nDataComm2Caption=Site|hint\r\nDataComm5Caption=Only\r\n");
  // A caption from the user's own store is enough to list button 3, even with an empty path. For
  // button 2, which the install file already defines, the user's caption has no effect.
  c->userStore().writeString("Data Comm", "DataComm3Caption", "Mine");
  c->userStore().writeString("Data Comm", "DataComm2Caption", "Ignored (no caption changes)");
  writeFile(server + "KESTR32.INI", "[General]\r\nStatGUID={G}\r\nStatAttemptedUpdate=05/01/2026\r\n"
                                    "StatSucceededUpdate=04/30/2026\r\n");

  EXPECT_EQ(blockStartingWith("  Non-Standard"),
            "  Non-Standard Configuration Settings:\r\n    Reference File Overwrite Blocks:\r\n      CPT=no\r\n"
            "    Control File Overwrite Blocks:\r\n      BCLOB=NO");
  EXPECT_EQ(blockStartingWith("  Payer ID"),
            "  Payer ID Map Control File Settings:\r\n    BCPIDMAP.CTL: (Internal --> External)\r\n"
            "      MEDICARE  --> 12345 extra text that runs p\r\n      LONGINTER --> EXT");
  EXPECT_EQ(blockStartingWith("  NSV"), std::string("  NSV Configuration Settings:\r\n    ZN32ECXM.INI:\r\n      [Host]\r\n"
                                                    "        Addr=10.0.0.1\r\n        Password=") +
                                            kWithheldSecretMarker);
  EXPECT_EQ(blockStartingWith("  Data Comm"),
            "  Data Comm Launch Button Settings:\r\n"
            "    Button #02 Caption : Site\r\n    Button #02 Path    : \"run\" me\r\n"
            "    Button #03 Caption : Mine\r\n    Button #03 Path    : ");
  EXPECT_EQ(blockStartingWith("  Misc"),
            "  Miscellaneous Settings:\r\n    GUID = {G}\r\n"
            "    AU = 05/01/2026 ; LLU = N/A ; LSU = N/A ; SU = 04/30/2026\r\n");
  // Month 13 is not a valid date. The failure stays within this block, which keeps its place as an
  // empty string so that later blocks do not shift; it is fetched by index because it no longer
  // has a title to search for.
  writeFile(server + "KESTR32.INI", "[General]\r\nStatGUID={G}\r\nStatLastLocUpdate=13/45/2026\r\n");
  EXPECT_EQ(compose()[6], "");  // an error empties the block
}

TEST_F(ShellAboutTechnicalReport, DirectoryListingOfOneCombinedFolder) {
  std::filesystem::remove_all(root + "/one");
  const std::string folder = root + "/One/";
  std::filesystem::create_directories(folder + "sub/deeper");
  std::filesystem::create_directories(folder + "Datazen");
  std::filesystem::create_directories(folder + "private");
  writeFile(folder + "b.txt", "12345");
  writeFile(folder + "A.TXT", "1");
  writeFile(folder + "sub/c.bin", std::string(1000, 'x'));
  // Without write permission the file must carry the R flag in the listing.
  chmod((folder + "A.TXT").c_str(), 0444);
  c->folders.InstallDir = folder;
  c->folders.ServerDir = root + "/ONE/";  // same apart from case (does not exist: no forcing on Install)
  // All three folders have to exist, or forced ones would come into play. The install and server
  // paths differ only in case and are therefore reported as one folder, listed from the install
  // path.
  std::filesystem::create_directories(root + "/ONE/");
  c->folders.DataDir = folder + "Datazen/";
  c->folders.PrivateDir = folder + "private/";
  const auto blocks = compose();
  // Points into blocks, so the vector has to stay alive and unchanged while the listing is used.
  const std::string* listing = nullptr;
  for (const auto& b : blocks)
    if (b.rfind("\r\nInstall and Server Directory\r\n", 0) == 0) listing = &b;
  ASSERT_NE(listing, nullptr);
  const auto lines = linesOf(*listing);
  EXPECT_EQ(lines[2], std::string(28, '-'));
  EXPECT_EQ(lines[3], "Directory of " + folder);
  EXPECT_EQ(lines[4], "");
  // The time stamp takes 2 + 10 + 2 + 5 = 19 characters and varies with the run, so only the rest
  // is compared. A shorter line would make substr throw.
  auto entry = [](const std::string& line) { return line.substr(19); };  // after "  mm/dd/yyyy  hh:nn"
  EXPECT_EQ(lines[5].substr(0, 19).size(), 19u);
  // Files and folders are sorted together without regard to case: A.TXT, b.txt, Datazen, private,
  // sub. The first folder therefore counts 2 files with 1 + 5 = 6 bytes and 3 directories.
  EXPECT_EQ(entry(lines[5]), "  R             1  A.TXT");
  EXPECT_EQ(entry(lines[6]), "                5  b.txt");
  EXPECT_EQ(entry(lines[7]), "       D        -  Datazen");
  EXPECT_EQ(entry(lines[9]), "       D        -  sub");
  EXPECT_EQ(lines[10], "               2 File(s)           6 Bytes");
  EXPECT_EQ(lines[11], "               3 Directory(s)");
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "Directory of " + folder + "Datazen");
  EXPECT_EQ(lines[15], "  (Empty)");
  // The totals cover the whole tree: 6 bytes plus the 1000 of sub/c.bin make 1006 in 3 files, and
  // sub/deeper is the fourth directory.
  const std::string totals = listing->substr(listing->find("  Total Files Listed:"));
  EXPECT_EQ(totals, "  Total Files Listed:\r\n               3 Files          1006 Bytes\r\n"
                    "               4 Directories\r\n");
}

TEST_F(ShellAboutTechnicalReport, RecentLogLinesAndVpnFiles) {
  // Lines are dropped until the first recent entry, here 05/12; from there everything is kept,
  // including the undated continuation and the later line dated 05/02. The entry of 05/01 is too
  // old on the fixed date of 20 May.
  writeFile(install + "BCCLMACT.LOG", "05/01/2026 10:00:00: old\r\nno date\r\n05/12/2026 08:00:00: recent\r\n"
                                      "  continued\r\n05/02/2026 09:00:00: older again\r\n");
  // Holds an old entry only, which must read differently from a log that does not exist, such as
  // AUTOUPDT.LOG below.
  writeFile(install + "BSCLMACT.LOG", "05/01/2026 10:00:00: old\r\n");
  writeFile(c->folders.PrivateDir + "vpnstat.txt", "up  \nline two\r\nthree");
  const auto blocks = compose();
  const std::string bc = "\r\n" + install + "BCCLMACT.LOG\r\n" + std::string((install + "BCCLMACT.LOG").size(), '-') +
                         "\r\n05/12/2026 08:00:00: recent\r\n  continued\r\n05/02/2026 09:00:00: older again\r\n";
  EXPECT_EQ(blocks[9], bc);
  EXPECT_TRUE(has(blocks[10], "(No recent log entries found)"));
  EXPECT_TRUE(has(blocks[11], "AUTOUPDT.LOG\r\n"));
  EXPECT_TRUE(has(blocks[11], "(Log File Does Not Exist)"));
  // In the report each line is indented by two blanks, loses its trailing blanks and ends with CR
  // LF, even the last one, which has no line break in the file.
  EXPECT_EQ(blocks[12], "\r\nCisco VPN Status File (VPNSTAT.TXT)\r\n" + std::string(35, '-') +
                            "\r\n  up\r\n  line two\r\n  three\r\n");
  // Composing also changes the VPN file itself: a lone LF becomes CR LF. Trailing blanks stay, and
  // no line break is added at the end.
  EXPECT_EQ(readFile(c->folders.PrivateDir + "vpnstat.txt"), "up  \r\nline two\r\nthree");
}

// The VPN client keeps its log open and goes on writing after the report:
// the report's rewrite keeps the same file, so those lines stay in it.
TEST_F(ShellAboutTechnicalReport, VpnFilesAreRewrittenInPlace) {
  const std::string path = c->folders.PrivateDir + "vpnlog.txt";
  // Holds both kinds of line end to be repaired: a lone LF, and CR CR LF, which must become one CR
  // LF without leaving an empty line.
  writeFile(path, "connect\nsession up\r\r\n");
  struct stat before{};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Stands in for the VPN client. Append mode puts each write at the current end of the file,
  // whatever length the rewrite has left.
  const int client = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(client, 0);
  const auto blocks = compose();
  // Written after the rewrite through the handle opened before it. Had the report replaced the
  // file with a new one, this line would go to the old file and be missing from the path.
  const std::string later = "session down\r\n";
  EXPECT_EQ(::write(client, later.data(), later.size()), static_cast<ssize_t>(later.size()));
  ::close(client);
  EXPECT_EQ(blocks[12], "\r\nCisco VPN Log File (VPNLOG.TXT)\r\n" + std::string(31, '-') +
                            "\r\n  connect\r\n  session up\r\n");
  EXPECT_EQ(readFile(path), "connect\r\nsession up\r\nsession down\r\n");
  struct stat after{};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The same inode number shows that the file was rewritten and not swapped for another.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ShellAboutTechnicalReport, SettingsFileCopyLeavesSecretsOut) {
  const std::string hash = HashPassword("QUIBRENT", 1000);
  // Values are withheld for their key name (Password, PASSWD, Pass) or for their content: SomeKey
  // has a harmless name but holds a password hash. The printer key contains "pass" only within
  // Bypass and must keep its value, and an empty password stays empty because there is nothing to
  // hide.
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=KESTRA\r\nAdministratorPassword=" + hash +
                                         "\r\nSuperuserPassword=KOVAMBERT\r\nBypassDefaultPrinterAssignmentCheck=1\r\n"
                                         "[Claim]\r\nNcciArchivePassword=qv:Tw%42&ka(om\r\nSomeKey=" + hash +
                                         "\r\nCOMMPASSWD=abc\r\nPass=xyz\r\nEmptyPassword=\r\n");
  BuildTechnicalReport(*c, options);
  const std::string file = readFile(install + "TECHZN32.TXT");
  for (const char* secret : {"QUIBRENT", "KOVAMBERT", "qv:Tw%42&ka(om", "abc", "xyz", "$K5P$"})
    EXPECT_FALSE(has(file, secret)) << secret;
  const std::string marker = kWithheldSecretMarker;
  // Each line is searched with its CR LF on both sides, so a marker followed by a leftover of the
  // secret would fail.
  for (const std::string& line : {"AdministratorPassword=" + marker, "SuperuserPassword=" + marker,
                                  "NcciArchivePassword=" + marker, "SomeKey=" + marker, "COMMPASSWD=" + marker,
                                  "Pass=" + marker, std::string("EmptyPassword="),
                                  std::string("BypassDefaultPrinterAssignmentCheck=1"),
                                  std::string("ProductName=KESTRA")})
    EXPECT_TRUE(has(file, "\r\n" + line + "\r\n")) << line;
}

TEST_F(ShellAboutTechnicalReport, UnwritableReportRaises) {
  // A folder with the report's name blocks the file even for a user whom file permissions would
  // not stop; the inner folder keeps it from being removed as empty.
  std::filesystem::create_directories(install + "TECHZN32.TXT/inside");
  EXPECT_THROW(BuildTechnicalReport(*c, options), std::runtime_error);
}

}  // namespace
}  // namespace shell
