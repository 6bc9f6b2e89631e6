/*
 * Runs the helper programs of a claim import, a preprocessor and the Printmorph translator, and
 * judges them by return value, message and the files they leave. The macro test only compares
 * argument lists and needs no fixture. The others build on ImportTest: shell scripts are written
 * to the import folder and started with it as their working directory, so args.txt, PMRPH.ERR or a
 * process number can be read back from there. Messages are looked up in ui for an interactive
 * environment and in the activity log for a default one.
 */
#include "claims/operations/import/child_programs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "claims/operations/import/tests/import_fixture.h"
#include "platform/process/process.h"
#include "platform/testing/wait_until.h"

namespace claims::operations::import {
namespace {

using Arguments = std::vector<std::string>;

TEST(ImportPreprocessorMacro, ReplacedOnceInAnyCaseInsideItsArgument) {
  const struct {
    const char* parameters;
    const char* file;
    Arguments expanded;
  } cases[] = {
      {"/in=%INPUT_FILE% /q", "CLAIMS.DAT", {"/in=CLAIMS.DAT", "/q"}},
      {"%input_file% %Input_File%", "A.DAT", {"A.DAT", "A.DAT"}},
      {"%INPUT_FILE%", "  MY CLAIMS.DAT ", {"MY CLAIMS.DAT"}},
      {"\"%INPUT_FILE%\" -q", "MY CLAIMS.DAT", {"MY CLAIMS.DAT", "-q"}},
      {"x %INPUT_FILE% y", "%INPUT_FILE%.DAT", {"x", "%INPUT_FILE%.DAT", "y"}},
      {"no macro", "A.DAT", {"no", "macro"}},
      // Names from the shared import folder: nothing in them adds an argument.
      {"-f %INPUT_FILE%", "A\t--output=/tmp/x.DAT", {"-f", "A\t--output=/tmp/x.DAT"}},
      {"-f %INPUT_FILE% -q", "A B\\", {"-f", "A B\\", "-q"}},
      {"-f %INPUT_FILE% -q", "\"A\" \"--x\"", {"-f", "\"A\" \"--x\"", "-q"}},
  };
  for (const auto& k : cases) EXPECT_EQ(ExpandInputFileMacro(k.parameters, k.file), k.expanded) << k.parameters;
}

using ChildPrograms = testing::ImportTest;

TEST_F(ChildPrograms, StatusFileReadings) {
  const struct {
    const char* text;
    bool valid;
    // The text gives the total first and the finished count second, the reverse of these fields:
    // "10\r\n4\r\n" means 4 done of 10. A count above the total, a word in place of a number or a
    // missing second line makes the reading invalid.
    int done, total;
  } cases[] = {{"10\r\n4\r\n", true, 4, 10}, {"10\r\n10\r\n", true, 10, 10}, {"10\r\n11\r\n", false, 0, 0},
               {"ten\r\n4\r\n", false, 0, 0}, {"10\r\n", false, 0, 0},          {" 7 \n 0 \n", true, 0, 7}};
  for (const auto& k : cases) {
    writeImportFile("PMRPH.STA", k.text);
    int done = 0, total = 0;
    EXPECT_EQ(ReadTranslatorProgress(folder() + "PMRPH.STA", done, total), k.valid) << k.text;
    // The counts are compared for valid readings only; what a refused reading leaves in them is
    // not part of the test.
    if (k.valid) {
      EXPECT_EQ(std::pair(done, total), std::pair(k.done, k.total)) << k.text;
    }
  }
  int done = 0, total = 0;
  EXPECT_FALSE(ReadTranslatorProgress(folder() + "MISSING.STA", done, total));
}

// The preprocessor judged by its exit code and its error file.
TEST_F(ChildPrograms, PreprocessorOutcomes) {
  const std::string script = folder() + "prep.sh";
  // Order matters here: the fourth case leaves a PMRPH.ERR behind, and the last one writes none,
  // so the check after the loop shows that even a start that fails has removed it.
  const struct {
    const char* body;
    const char* command;  // %S is the script
    bool ok;
    const char* message;
  } cases[] = {
      {"printf '%s\\n' \"$@\" > args.txt\nexit 0\n", "%S %input_file%", true, ""},
      {"exit 3\n", "%S", false,
       "An error has been returned from the claim import preprocessor [Exit Code = 3]. No claims have been imported."},
      {"printf ' 5 \\r\\n bad payer \\r\\n' > PMRPH.ERR\nexit 0\n", "%S", false,
       "An error has been returned from the claim import preprocessor [Error Code = 5 ; bad payer]. No claims have "
       "been imported."},
      {"printf '0\\r\\nfine\\r\\n' > PMRPH.ERR\nexit 0\n", "%S", true, ""},
      {"", "/nonexistent/prep", false, "Cannot execute the claim import preprocessor. Check the "},
  };
  for (const auto& k : cases) {
    core::test_support::writeFile(script, std::string("#!/bin/sh\n") + k.body);
    chmod(script.c_str(), 0755);
    std::string command = k.command;
    if (const auto at = command.find("%S"); at != std::string::npos) command.replace(at, 2, script);
    // Drops the messages of the case before, so that the count of one below belongs to this case
    // alone.
    ui.clear();
    const ImportEnvironment env = environment(true, true);
    EXPECT_EQ(RunImportPreprocessor(env, command, "MY CLAIMS.DAT", request), k.ok) << k.body;
    const auto texts = ui.texts();
    if (k.ok) {
      EXPECT_TRUE(texts.empty()) << k.body;
    } else {
      ASSERT_EQ(texts.size(), 1u) << k.body;
      // Compares the beginning only, because the message for a program that cannot be started goes
      // on after "Check the ".
      EXPECT_EQ(texts[0].rfind(k.message, 0), 0u) << texts[0];
    }
  }
  // The error file of an earlier start is gone before the next.
  EXPECT_FALSE(exists("PMRPH.ERR"));
}

TEST_F(ChildPrograms, TheQuotedNameArrivesAsOneArgument) {
  const std::string script = folder() + "prep.sh";
  // Prints one argument per line, so a name split at its blank would show up as an additional
  // line.
  core::test_support::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n");
  chmod(script.c_str(), 0755);
  const ImportEnvironment env = environment();
  ASSERT_TRUE(RunImportPreprocessor(env, script + " -f %INPUT_FILE%", "MY CLAIMS.DAT", request));
  EXPECT_EQ(core::test_support::readFile(folder() + "args.txt"), "-f\nMY CLAIMS.DAT\n");
  // A name made to look like more arguments reaches the program whole.
  for (const std::string name : {"A\t--output=/tmp/x.DAT", "A B\\", "Q\"UOTE\" --x.DAT"}) {
    ASSERT_TRUE(RunImportPreprocessor(env, script + " -f %INPUT_FILE% -q", name, request)) << name;
    EXPECT_EQ(core::test_support::readFile(folder() + "args.txt"), "-f\n" + name + "\n-q\n") << name;
  }
}

// A stalled child is given up at its limit and ended with what it started;
// one that keeps moving is never given up, however long it takes.
TEST_F(ChildPrograms, AStalledChildIsEndedAndSteadyProgressIsNot) {
  const std::string script = folder() + "hang.sh";
  // Records the shell's own process number and that of the sleep it starts, then waits. Both must
  // be known to show that the grandchild is ended too and not just the shell.
  core::test_support::writeFile(script, "#!/bin/sh\necho $$ > pid.txt\nsleep 60 &\necho $! > child.txt\nwait\n");
  chmod(script.c_str(), 0755);
  c->settings.ClaimImportUB92PreprocessorTimeout = 1;
  const ImportEnvironment env = environment();
  EXPECT_FALSE(RunImportPreprocessor(env, script, "A.DAT", request));
  EXPECT_NE(activityLog().find("The claim import preprocessor appears to be hung processing the import file."),
            std::string::npos);
  for (const char* file : {"pid.txt", "child.txt"}) {
    const int pid = std::stoi(core::test_support::readFile(folder() + file));
    // Polls, because a process that has been told to end can still be listed for a moment.
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return !platform::isProcessAlive(pid); })) << file;
  }

  // Must be set before environment() is called, which copies it into the environment it returns.
  translatorStall = 1;
  writeMapAndPrint("SLOW.MAP", "SLOW.TXT", {"P1", "P2", "P3", "P4", "P5"}, "SLOW 450\r\n");
  EXPECT_TRUE(TranslatePrintFile(environment(), "SLOW.MAP"));
  // P5 is the last claim in the print file, so finding it in the output shows that the translator
  // was left to run to its end.
  EXPECT_NE(core::test_support::readFile(folder() + "PMRPH.OUT").find("|P5|"), std::string::npos);

  writeMapAndPrint("STALL.MAP", "STALL.TXT", {"P1"}, "STALL\r\n");
  EXPECT_FALSE(TranslatePrintFile(environment(), "STALL.MAP"));
  EXPECT_NE(activityLog().find("The Printmorph translator appears to be hung processing the print file."),
            std::string::npos);
}

TEST_F(ChildPrograms, TranslatorExitCodesAndAMapNameWithBlanks) {
  writeMapAndPrint("MY MAP.MAP", "PRINT.TXT", {"P1"});
  EXPECT_TRUE(TranslatePrintFile(environment(), "MY MAP.MAP"));
  // Written by hand because writeMapAndPrint would also create the print file; the first line of a
  // map names that file, and this one does not exist.
  writeImportFile("BAD.MAP", "MISSING.TXT\r\nFIELD PCN 1 10\r\n");
  const ImportEnvironment env = environment(true, true);
  EXPECT_FALSE(TranslatePrintFile(env, "BAD.MAP"));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"An error has been returned from the Printmorph translator [Exit "
                                                 "Code = 3]. This is indicative of a missing or corrupt print file. "
                                                 "No claims have been imported."});
}

}  // namespace
}  // namespace claims::operations::import
