/*
 * Checks the handling of configured commands from the text to the finished process: macro
 * expansion, splitting off the program, finding its file, running it and waiting, then the report
 * archive run and the reader search built on these. The first tests work on plain text with the
 * made-up folders of sampleValues. The later ones use a fixture with a real folder tree in which
 * small shell scripts play the programs, so exit codes, working folders and arguments are seen
 * from what the scripts leave behind.
 */
#include "core/program_command.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "core/test_support.h"
#include "platform/testing/wait_until.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

// The two server folders and the two install folders all differ, so a macro that took the wrong
// value would show in the result.
CommandMacroValues sampleValues() {
  CommandMacroValues v;
  v.serverDrive = "/mnt/s";
  v.installDrive = "/mnt/c";
  v.serverDir = "/mnt/s/winkestr";
  v.installDir = "/mnt/c/winkestr";
  v.dataDir = "/mnt/s/winkestr/datazen";
  v.userEmail = "ann@example.com";
  return v;
}

TEST(CoreCommandMacros, FolderShowAndMailMacrosExpand) {
  // Which show macro counts does not depend on its place in the text: with "%SW_HIDE% %SW_SHOW%"
  // the later one is taken and gives 5, and the other stays in the text. Only the macro itself is
  // cut out, so the blanks around it remain, as in "prog  x".
  const struct {
    const char* text;
    const char* result;
    int show;  // -1: left as the caller had it
  } cases[] = {
      {"%SERVER_DIR%\\RPTVIEWR.EXE /X", "/mnt/s/winkestr\\RPTVIEWR.EXE /X", -1},
      {"%SERVER_DRIVE%", "/mnt/s", -1},
      {"%install_dir%/a %Data_Dir%/b", "/mnt/c/winkestr/a /mnt/s/winkestr/datazen/b", -1},
      {"%DATA_DIR% %DATA_DIR% %INSTALL_DRIVE%", "/mnt/s/winkestr/datazen /mnt/s/winkestr/datazen /mnt/c", -1},
      {"mail %USER_EMAIL% %USER_EMAIL%", "mail ann@example.com %USER_EMAIL%", -1},
      {"prog %SW_HIDE% %SW_SHOW%", "prog %SW_HIDE% ", 5},
      {"prog %sw_showmaximized%", "prog ", 3},
      {"prog %SW_MINIMIZE% x", "prog  x", 6},
      {"prog %SW_SHOWMINIMIZED%", "prog ", 2},
      {"prog %SW_SHOWNORMAL% %SW_HIDE%", "prog  %SW_HIDE%", 1},
      {"prog %SW_HIDE%", "prog ", 0},
      {"%SERVER_DIR", "%SERVER_DIR", -1},
      {"", "", -1},
  };
  for (const auto& c : cases) {
    std::string result;
    // -1 is no show value, so an untouched variable can be told from %SW_HIDE%, which sets 0.
    int show = -1;
    ExpandCommandMacros(c.text, sampleValues(), result, show);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(show, c.show) << c.text;
  }
}

// The address is one argument whatever it holds, where the macro stands:
// alone, inside a quoted part, or joined to other text.
TEST(CoreCommandMacros, TheMailAddressIsPastedAsOneArgument) {
  const struct {
    const char* command;
    std::vector<std::string> arguments;  // "@" stands for the address
  } commands[] = {
      {"mail %USER_EMAIL% -s x", {"mail", "@", "-s", "x"}},
      {"mail --to=%USER_EMAIL% -s", {"mail", "--to=@", "-s"}},
      {"mail \"to %USER_EMAIL%\" -s", {"mail", "to @", "-s"}},
      {"\"/opt/my mail\" %USER_EMAIL%", {"/opt/my mail", "@"}},
  };
  // The addresses hold what could break an argument apart: blanks, paired quotes, a backslash
  // before a quote, and a backslash at the very end, which inside a quoted part would otherwise
  // escape the closing quote.
  for (const char* address : {"ann@example.com", "a\"b\" -rm@x.org", "\"ann lee\"@x.org", "a\\\"b\\@x", "x\\"}) {
    CommandMacroValues v = sampleValues();
    v.userEmail = address;
    for (const auto& c : commands) {
      std::vector<std::string> expected = c.arguments;
      // Only the first '@' of an argument is replaced, and only once, so the '@' inside the pasted
      // address is not taken for the placeholder again.
      for (std::string& a : expected)
        if (const std::size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, address);
      std::string result;
      int show = -1;
      ExpandCommandMacros(c.command, v, result, show);
      // The result is split again and the arguments compared, not the text, so the expansion may
      // quote as it likes as long as the address comes back unchanged.
      EXPECT_EQ(platform::splitCommandLine(result), expected) << address << " in " << c.command << ": " << result;
    }
  }
}

TEST(CoreCommandMacros, MacrosInsideValuesExpandButSelfReferenceStops) {
  CommandMacroValues v = sampleValues();
  // The value names another folder's macro: %DATA_DIR%/x becomes %SERVER_DIR%/datazen/x and from
  // there the full path.
  v.dataDir = "%SERVER_DIR%/datazen";
  std::string result;
  int show = 0;
  ExpandCommandMacros("%DATA_DIR%/x", v, result, show);
  EXPECT_EQ(result, "/mnt/s/winkestr/datazen/x");

  v.serverDir = "/srv/%SERVER_DIR%";  // would grow for ever under the unbounded rule
  ExpandCommandMacros("%SERVER_DIR%/RPTVIEWR", v, result, show);
  std::string expected = "%SERVER_DIR%";
  // Each pass puts "/srv/" before the one macro left, so four passes give
  // "/srv//srv//srv//srv/%SERVER_DIR%". The 12 is the length of "%SERVER_DIR%"; the macro is still
  // there at the end because the passes ran out.
  for (int i = 0; i < kMacroExpansionPasses; ++i) expected.replace(expected.find("%SERVER_DIR%"), 12, v.serverDir);
  EXPECT_EQ(result, expected + "/RPTVIEWR");

  v = sampleValues();
  v.serverDir = "%DATA_DIR%";
  v.dataDir = "%SERVER_DIR%";  // two values naming each other
  ExpandCommandMacros("%SERVER_DIR%", v, result, show);
  // The two names only take each other's place, so the text does not grow. Which of them is left
  // depends on the order of the replacements, so just the size is checked.
  EXPECT_LT(result.size(), 64u);
}

TEST(CoreCommandMacros, ReplaceMacroTakesTheFirstOccurrenceOnly) {
  // The lower-case macro stands first, so the test shows both that case is ignored and that the
  // second occurrence stays.
  std::string text = "a %x% b %X%";
  EXPECT_TRUE(ReplaceMacro(text, "%X%", "1"));
  EXPECT_EQ(text, "a 1 b %X%");
  EXPECT_FALSE(ReplaceMacro(text, "%Y%", "1"));
}

TEST(CoreCommandMacros, SplitFirstTokenFollowsQuotesAndBlanks) {
  // With blankSeparates false an unquoted text is one token, blanks and all, while a quoted part
  // still ends at its closing quote. Blanks around the rest are dropped: "  prog  a b " leaves "a
  // b". A text of blanks succeeds with an empty token.
  const struct {
    const char* text;
    bool blankSeparates;
    bool ok;
    const char* token;
    const char* rest;
  } cases[] = {
      {"  prog  a b ", true, true, "prog", "a b"},
      {"prog", true, true, "prog", ""},
      {"\"/my programs/prog\" -x", true, true, "/my programs/prog", "-x"},
      {"\"quoted part\" more words", false, true, "quoted part", "more words"},
      {"a b c", false, true, "a b c", ""},
      {"   ", true, true, "", ""},
      {"\"not closed", true, false, "", "\"not closed"},
  };
  for (const auto& c : cases) {
    std::string text = c.text, token;
    EXPECT_EQ(SplitFirstToken(text, c.blankSeparates, token), c.ok) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// Makes the install folder the program folder as well, so bare program names and the default
// working folder both lead there. The install path ends with '/', the root path does not, which is
// why the tests join them differently.
class CoreProgramCommand : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    c->folders.ProgramDir = install;
  }
  // Creates the folders on the way, writes the body as a shell script with execute permission, and
  // returns the path so that a test can use it as the expected program.
  std::string script(const std::string& path, const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(CoreProgramCommand, ParseFindsTheProgramAndSplitsTheParameters) {
  const std::string spaced = script(root + "/my tools/CONVERT", "exit 0");
  script(install + "RPTVIEWR", "exit 0");
  // The file is found without regard to case, with or without .EXE, and after a backslash as well
  // as a slash. Of parameters that begin with a quote only that part is kept, so "more" is lost in
  // the second case.
  const struct {
    std::string command;
    bool ok;
    std::string program;
    std::string parameters;
  } cases[] = {
      {"\"" + root + "/my tools/CONVERT\" -a -b", true, spaced, "-a -b"},
      {"\"" + root + "/my tools/convert.exe\" \"in file.txt\" more", true, spaced, "in file.txt"},
      {"%INSTALL_DIR%\\RPTVIEWR.EXE /ZENTA", true, install + "RPTVIEWR", "/ZENTA"},
      {"rptviewr.exe", true, install + "RPTVIEWR", ""},  // a bare name is looked for in the program folder
      {"\"" + root + "/my tools/CONVERT -a", false, "", ""},
      {root + "/my tools/CONVERT", false, "", ""},  // the blank splits the path
      {"%SERVER_DIR%/MISSING.EXE", false, "", ""},
      {"   ", false, "", ""},
  };
  for (const auto& c : cases) {
    // The old contents show that a failed parse empties both results and does not leave them as
    // they were.
    std::string program = "junk", parameters = "junk";
    int show = 9;
    EXPECT_EQ(ParseProgramCommand(*this->c, c.command, program, parameters, show), c.ok) << c.command;
    EXPECT_EQ(program, c.program) << c.command;
    EXPECT_EQ(parameters, c.parameters) << c.command;
  }
  std::string program, parameters;
  int show = 1;
  // Taking out the macro leaves two blanks before /A, and the parameters must still start at the
  // '/'.
  ASSERT_TRUE(ParseProgramCommand(*c, "%INSTALL_DIR%/RPTVIEWR %SW_HIDE% /A", program, parameters, show));
  EXPECT_EQ(show, 0);
  EXPECT_EQ(parameters, "/A");
}

TEST_F(CoreProgramCommand, RunHiddenAndWaitReportsExitCodesAndFailures) {
  std::uint32_t code = 0;
  // A non-zero exit code is still a success here: the program ended by itself, and judging the
  // code is left to the caller.
  EXPECT_TRUE(RunHiddenAndWait(*c, "/bin/sh -c \"exit 3\"", 10000, code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(RunHiddenAndWait(*c, "/bin/sh -c \"pwd > where.txt\"", 10000, code));
  // canonical resolves links and drops the final '/', so that the path matches what pwd prints.
  EXPECT_EQ(readFile(install + "where.txt"), std::filesystem::canonical(install).string() + "\n");

  EXPECT_FALSE(RunHiddenAndWait(*c, root + "/nothing-here", 10000, code));
  EXPECT_EQ(code, 98u);
  EXPECT_FALSE(RunHiddenAndWait(*c, "   ", 10000, code));
  EXPECT_EQ(code, 98u);
  // $$ is the shell's own process number, so the shell kills itself.
  EXPECT_FALSE(RunHiddenAndWait(*c, "/bin/sh -c \"kill -9 $$\"", 10000, code));
  EXPECT_EQ(code, 96u);  // killed by a signal: no success

  // A child that outlives its time is left running: the wait stops, and the
  // child still finishes its work (a report archive half-written otherwise).
  EXPECT_FALSE(RunHiddenAndWait(
      *c, "/bin/sh -c \"echo $$ > pid.txt; while [ ! -e go ]; do sleep 0.05; done; echo done > done.txt\"", 300, code));
  EXPECT_EQ(code, 97u);
  // The child may be slow to start, so the test waits for the line and does not read the file at
  // once; an empty line would make stoi throw.
  const std::string pidLine = platform::testing::WaitForLine(install + "pid.txt");
  ASSERT_FALSE(pidLine.empty());
  const int pid = std::stoi(pidLine);
  EXPECT_TRUE(platform::isProcessAlive(pid));
  // The child loops until this file exists. Up to here it cannot have finished, which makes the
  // check that it is alive dependable.
  writeFile(install + "go", "");
  EXPECT_EQ(platform::testing::WaitForLine(install + "done.txt"), "done\n");

  // Another working folder; the program is still looked for in the program folder.
  std::filesystem::create_directories(root + "/work");
  EXPECT_TRUE(RunHiddenAndWait(*c, "/bin/sh -c \"pwd > where.txt\"", 10000, code, root + "/work/"));
  EXPECT_EQ(readFile(root + "/work/where.txt"), std::filesystem::canonical(root + "/work").string() + "\n");
}

TEST_F(CoreProgramCommand, SilentReportArchiveAssemblesAndRunsTheCommand) {
  EXPECT_EQ(SilentReportArchiveCommand(*c, "RPTVIEWR.EXE", true, true), "");  // no mailbox folder
  std::filesystem::create_directories(server + "mailbox/sub");
  EXPECT_EQ(SilentReportArchiveCommand(*c, "RPTVIEWR.EXE", true, true), "");  // only a subfolder
  writeFile(server + "mailbox/R1.TXT", "x");
  // A bare name gets the program folder put before it with its case kept, while the macro path
  // below comes back unexpanded; the macro is resolved when the command is run.
  EXPECT_EQ(SilentReportArchiveCommand(*c, "rptviewr.exe", true, true),
            install + "rptviewr.exe /ZENTA /SILENTARCHIVE");
  EXPECT_EQ(SilentReportArchiveCommand(*c, "%SERVER_DIR%/RPTVIEWR.EXE", false, false),
            "%SERVER_DIR%/RPTVIEWR.EXE /ZENTA /SILENTARCHIVE");
  // With this setting on, the claim type adds a switch: /UB92_ONLY for institutional, /1500_ONLY
  // otherwise. A program text that already holds the switch, in any case, does not get it twice.
  c->settings.ReportManagerClaimTypeSpecific = true;
  EXPECT_EQ(SilentReportArchiveCommand(*c, "RPTVIEWR.EXE", false, false),
            install + "RPTVIEWR.EXE /ZENTA /SILENTARCHIVE /1500_ONLY");
  EXPECT_EQ(SilentReportArchiveCommand(*c, "VIEW /ub92_only", false, true), "VIEW /ub92_only /ZENTA /SILENTARCHIVE");

  script(install + "RPTVIEWR", "echo \"$@\" > args.txt");
  RunSilentReportArchive(*c, "RPTVIEWR.EXE", false, true);
  EXPECT_EQ(readFile(install + "args.txt"), "/ZENTA /SILENTARCHIVE /UB92_ONLY\n");
  // Without this the file of the first run would let the second check pass even if nothing had
  // run.
  std::filesystem::remove(install + "args.txt");
  RunSilentReportArchive(*c, "%INSTALL_DIR%/RPTVIEWR.EXE", false, true);
  EXPECT_EQ(readFile(install + "args.txt"), "/ZENTA /SILENTARCHIVE /UB92_ONLY\n");
  RunSilentReportArchive(*c, "MISSING.EXE", false, true);  // nothing to run, nothing reported
}

TEST_F(CoreProgramCommand, AcrobatReaderNeedsItsNameAndVersionFour) {
  writeFile(install + "ACRORD32", "bin KESTR-FILE-VERSION=4.0.5.0 bin");
  writeFile(install + "OLD/ACRORD32.EXE", "");
  std::filesystem::create_directories(install + "OLD");
  writeFile(install + "OLD/ACRORD32.EXE", "KESTR-FILE-VERSION=3.1.0.0");
  writeFile(install + "READER", "KESTR-FILE-VERSION=9.0.0.0");
  EXPECT_EQ(GetFileMajorVersion(install + "ACRORD32"), 4);
  EXPECT_EQ(GetFileMajorVersion(install + "missing"), -1);
  // Version 3 is refused even though allow301 is true.
  EXPECT_FALSE(IsAcrobatReaderVersionOK(install + "OLD/ACRORD32.EXE", true));
  std::string found;
  FindAcrobatReader(*c, install + "acrord32.exe", true, false, found);
  EXPECT_EQ(found, install + "ACRORD32");
  // Version 9 would pass, but the file name is wrong. The path found before must also be cleared.
  FindAcrobatReader(*c, install + "READER", true, false, found);
  EXPECT_EQ(found, "");
  FindAcrobatReader(*c, install + "OLD/ACRORD32.EXE", false, false, found);
  EXPECT_EQ(found, install + "ACRORD32");  // the search finds the one of the install folder
}

}  // namespace
}  // namespace core
