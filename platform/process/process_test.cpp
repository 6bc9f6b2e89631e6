/*
 * Runs the process API against real children, chiefly short /bin/sh scripts, and checks what the
 * caller is told about them. The usual path is to fill a SpawnOptions, call spawnProcess, assert
 * started() before touching the child, then wait or terminate and compare the returned status.
 * What a child saw comes back through its exit code or through files in a temporary folder that
 * belongs to one test and is deleted after it. The runAndWait tests take the same road from a
 * single command line. Events in processes that the test cannot wait for are polled with a time
 * limit.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kestr-process-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The trailing slash lets the tests append bare file names, and lets dir_ itself serve as a
    // search folder.
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The script travels as one argument, so it needs no extra quoting. Arguments pushed after it
  // become $0, $1 and so on inside the script.
  static SpawnOptions shell(const std::string& script) {
    SpawnOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
  }
  std::string writeScript(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::string path = dir_ + name;
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before its mode is set and before a test runs it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), mode);
    return path;
  }
  // A file that does not exist yet reads as empty text, which lets polling code call this before
  // the child has created it. Null bytes in the file are kept.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Polls for a condition another process brings about; fails after 10 s.
  template <typename Condition>
  static bool eventually(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string dir_;
};

TEST_F(ProcessTest, ReportsExitCodesAndDeathBySignal) {
  struct Case {
    const char* script;
    ProcessState state;
    int exitCode;
    int signal;
  };
  // An exit leaves the signal at 0 and a signal leaves the exit code at 0, so the state has to
  // tell the two apart. 127 is what shells return for an unknown command; here it must still count
  // as an ordinary exit and not as a failed start. $$ is the shell's own id, so the child itself
  // is what dies.
  const Case cases[] = {
      {"exit 0", ProcessState::Exited, 0, 0},
      {"exit 3", ProcessState::Exited, 3, 0},
      {"exit 127", ProcessState::Exited, 127, 0},
      {"kill -KILL $$", ProcessState::Signaled, 0, SIGKILL},
      {"kill -SEGV $$", ProcessState::Signaled, 0, SIGSEGV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SpawnResult spawned = spawnProcess(shell(c.script));
    ASSERT_TRUE(spawned.started()) << spawned.errorText;
    const ProcessStatus status = spawned.child.wait(-1);
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.exitCode, c.exitCode);
    EXPECT_EQ(status.signal, c.signal);
    // The exit code alone is not enough: a killed child also reports 0, yet must not count as a
    // success.
    EXPECT_EQ(status.succeeded(), c.state == ProcessState::Exited && c.exitCode == 0);
    // Asking again gives the same outcome.
    EXPECT_EQ(spawned.child.wait(0).state, c.state);
  }
}

TEST_F(ProcessTest, ProgramsThatCannotStartAreErrorsOfTheSpawn) {
  // Without execute bits the file can be found but not run, which must give EACCES and not ENOENT.
  const std::string plain = writeScript("NOTEXEC", "exit 0", 0644);
  fs::create_directory(dir_ + "FOLDER.EXE");
  struct Case {
    std::string program;
    std::vector<std::string> searchFolders;
    int error;
  };
  // The "notexec" row differs in case from the file NOTEXEC. Getting EACCES shows that the search
  // found the file in spite of the case and failed only at running it.
  const Case cases[] = {
      {dir_ + "MISSING.EXE", {}, ENOENT},
      {"sh", {}, ENOENT},            // no search of the system path
      {"sh", {dir_}, ENOENT},
      {"", {dir_}, ENOENT},
      {plain, {}, EACCES},
      {"notexec", {dir_}, EACCES},
      {dir_ + "FOLDER.EXE", {}, EACCES},  // there, but not a program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    SpawnOptions options;
    options.program = c.program;
    options.searchFolders = c.searchFolders;
    SpawnResult spawned = spawnProcess(options);
    EXPECT_FALSE(spawned.started());
    EXPECT_FALSE(spawned.child.valid());
    EXPECT_EQ(spawned.error, c.error);
    EXPECT_NE(spawned.errorText.find(c.program), std::string::npos) << spawned.errorText;
  }

  // The shell itself could run here, so the message has to name the folder that stopped the start.
  // The output file below follows the same rule.
  SpawnOptions badFolder = shell("exit 0");
  badFolder.workingFolder = dir_ + "nowhere/";
  SpawnResult spawned = spawnProcess(badFolder);
  EXPECT_FALSE(spawned.started());
  EXPECT_NE(spawned.errorText.find("nowhere"), std::string::npos) << spawned.errorText;

  SpawnOptions badOutput = shell("exit 0");
  badOutput.standardOutput = {OutputMode::File, dir_ + "nowhere/out.txt"};
  spawned = spawnProcess(badOutput);
  EXPECT_FALSE(spawned.started());
  EXPECT_NE(spawned.errorText.find("out.txt"), std::string::npos) << spawned.errorText;

  // The first two lines hold no program at all. In the third the quotes keep the blank inside the
  // program path, with /X as a separate argument.
  for (const char* line : {"", "   ", "\"/no/such program\" /X"}) {
    const RunOutcome outcome = runAndWait(line, {}, 1000);
    EXPECT_FALSE(outcome.ended) << line;
    EXPECT_EQ(outcome.exitCode, kRunNotStarted) << line;
    EXPECT_FALSE(outcome.errorText.empty()) << line;
  }
}

TEST_F(ProcessTest, ExeNamesMeanTheProgramWithoutExtensionInTheSameFolder) {
  const std::string tool = writeScript("TOOL", "exit 7");
  writeScript("Mixed", "exit 8");
  std::string backslashed = dir_ + "TOOL.EXE";
  // The folder separators change too, so the whole path arrives in backslash form and must still
  // resolve to the slash path.
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  struct Case {
    std::string program;
    std::vector<std::string> searchFolders;
    std::string expectedFile;
    int exitCode;
  };
  // No TOOL.EXE exists while these rows run; it is written only after the loop, because it would
  // take the place of TOOL in the .EXE rows. A search folder that does not exist is passed over,
  // and the Mixed row shows that the result carries the spelling on disk, not the one asked for.
  const Case cases[] = {
      {dir_ + "TOOL.EXE", {}, tool, 7},
      {dir_ + "TOOL", {}, tool, 7},
      {"TOOL.EXE", {"/nonexistent/", dir_}, tool, 7},
      {"tool.exe", {dir_}, tool, 7},
      {backslashed, {}, tool, 7},
      {"MIXED.EXE", {dir_}, dir_ + "Mixed", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(resolveProgram(c.program, c.searchFolders), c.expectedFile);
    SpawnOptions options;
    options.program = c.program;
    options.searchFolders = c.searchFolders;
    SpawnResult spawned = spawnProcess(options);
    ASSERT_TRUE(spawned.started()) << spawned.errorText;
    EXPECT_EQ(spawned.program, c.expectedFile);
    const ProcessStatus status = spawned.child.wait(-1);
    EXPECT_EQ(status.state, ProcessState::Exited);
    EXPECT_EQ(status.exitCode, c.exitCode);
  }
  // A real NAME.EXE wins over NAME.
  const std::string exe = writeScript("TOOL.EXE", "exit 9");
  EXPECT_EQ(resolveProgram("TOOL.EXE", {dir_}), exe);
}

TEST_F(ProcessTest, PassesArgumentsEnvironmentFolderAndOutput) {
  fs::create_directory(dir_ + "work");
  const std::string out = dir_ + "out.txt";
  const std::string err = dir_ + "err.txt";
  // "sh" fills $0, so "$@" starts at "a b" and the brackets make the empty argument visible: [a
  // b][]["q"].
  const char* script = "pwd; printf '[%s]' \"$@\"; echo; echo \"$KESTR_A|$KESTR_B|$HOME\"; echo oops >&2";
  SpawnOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", script, "sh", "a b", "", "\"q\""};
  options.workingFolder = dir_ + "work";
  // A value may contain '=', and a name that is already in the environment is replaced.
  options.extraEnvironment = {{"KESTR_A", "one"}, {"KESTR_B", "x=y"}, {"HOME", "/replaced"}};
  options.standardOutput = {OutputMode::File, out};
  options.standardError = {OutputMode::File, err};
  SpawnResult spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  ASSERT_TRUE(spawned.child.wait(-1).succeeded());
  // The path is resolved because pwd may print the real folder when the temporary path runs
  // through a symbolic link.
  const std::string expected = fs::canonical(dir_ + "work").string() + "\n[a b][][\"q\"]\none|x=y|/replaced\n";
  EXPECT_EQ(readFile(out), expected);
  EXPECT_EQ(readFile(err), "oops\n");

  // Both streams into one file, appended; then discarded.
  options.errorToOutput = true;
  options.standardOutput.append = true;
  spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  ASSERT_TRUE(spawned.child.wait(-1).succeeded());
  // The first copy is left from the run before, which proves the append. "oops" comes last because
  // the script writes it last.
  EXPECT_EQ(readFile(out), expected + expected + "oops\n");
  options.standardOutput = {OutputMode::Discard, ""};
  spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_TRUE(spawned.child.wait(-1).succeeded());

  // A '=' inside the name would move the split between name and value: BAD=NAME=x reads as BAD
  // with the value NAME=x.
  options.extraEnvironment = {{"BAD=NAME", "x"}};
  EXPECT_EQ(spawnProcess(options).error, EINVAL);
}

TEST_F(ProcessTest, ChildGetsNoInputAndNoneOfOurDescriptors) {
  // A descriptor without close-on-exec, like a lock file opened by C code.
  const int leaky = ::open((dir_ + "KSUSER.CTL").c_str(), O_RDWR | O_CREAT, 0644);
  // Numbers 0 to 2 are the standard streams, which the child has in any case, so the probe needs a
  // higher one.
  ASSERT_GE(leaky, 3);
  // Exit code 1 means the descriptor leaked into the child and 2 means a line of input could be
  // read. Only a child with neither gets to 0.
  const std::string script = "test -e /proc/self/fd/" + std::to_string(leaky) + " && exit 1; read line && exit 2; exit 0";
  SpawnResult spawned = spawnProcess(shell(script));
  ::close(leaky);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  const ProcessStatus status = spawned.child.wait(-1);
  EXPECT_EQ(status.state, ProcessState::Exited);
  EXPECT_EQ(status.exitCode, 0);
}

TEST_F(ProcessTest, InputTextReachesTheChildThroughAPipeAndNeverAnArgument) {
  // The child copies its input and its argument list to a file.
  SpawnOptions options = shell("cat > \"$0\"; printf '%s' \"$*\" > \"$0.args\"");
  // This is the first argument after the script, so the script sees it as $0 and uses it as the
  // output path.
  options.arguments.push_back(dir_ + "got");
  // The explicit length carries the text past its null byte: 12 bytes up to the line feed, the
  // null, then 4 for "tail" make 17.
  options.inputText = std::string("s3cret line\n\0tail", 17);
  SpawnResult spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_TRUE(spawned.child.wait(-1).succeeded());
  EXPECT_EQ(readFile(dir_ + "got"), std::string("s3cret line\n\0tail", 17));
  EXPECT_EQ(readFile(dir_ + "got.args").find("s3cret"), std::string::npos);

  // More than the default pipe holds still arrives whole.
  options.inputText = std::string(200000, 'x');
  // A Linux pipe holds 65536 bytes by default, so 200000 bytes do not fit into one of that size.
  spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_TRUE(spawned.child.wait(-1).succeeded());
  EXPECT_EQ(readFile(dir_ + "got").size(), 200000u);

  // 3 << 20 is 3145728 bytes, and an input of that size has to be refused with E2BIG.
  options.inputText = std::string(3u << 20, 'x');
  EXPECT_EQ(spawnProcess(options).error, E2BIG);
}

TEST_F(ProcessTest, AChildThatNeverReadsItsInputNeitherStallsNorSignalsUs) {
  // SIGPIPE would end this test program; a stalled write would hang it.
  for (const char* script : {"exit 3", "exec sleep 30"}) {
    SpawnOptions options = shell(script);
    // Neither script reads this text: the first may be gone before it is written, the second stays
    // alive and ignores it.
    options.inputText = std::string(60000, 'p');
    SpawnResult spawned = spawnProcess(options);
    ASSERT_TRUE(spawned.started()) << spawned.errorText;
    ProcessStatus status = spawned.child.wait(2000);
    if (status.state == ProcessState::Running) status = spawned.child.terminate(2000);
    EXPECT_TRUE(status.ended()) << script;
  }
  // An empty text is an input at its end at once.
  SpawnOptions options = shell("read line && exit 1; exit 0");
  options.inputText = std::string();
  SpawnResult spawned = spawnProcess(options);
  ASSERT_TRUE(spawned.started());
  EXPECT_TRUE(spawned.child.wait(-1).succeeded());
}

TEST_F(ProcessTest, WaitsWithTimeOutAndTerminatesOnRequest) {
  // exec puts sleep in the shell's place, so the child's id is that of sleep and the signal
  // reaches it directly.
  SpawnResult spawned = spawnProcess(shell("exec sleep 30"));
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_EQ(spawned.child.wait(0).state, ProcessState::Running);
  // Running out of time only reports Running; the child must be left alone, as the next check
  // shows.
  EXPECT_EQ(spawned.child.wait(30).state, ProcessState::Running);
  EXPECT_TRUE(isProcessAlive(spawned.child.pid()));
  const ProcessStatus status = spawned.child.terminate(5000);
  EXPECT_EQ(status.state, ProcessState::Signaled);
  EXPECT_EQ(status.signal, SIGTERM);
  EXPECT_FALSE(isProcessAlive(spawned.child.pid()));
}

TEST_F(ProcessTest, TerminateKillsWhatIgnoresTheRequestAndItsGroup) {
  // The shell ignores SIGTERM, and so does the sleep it leaves behind.
  const std::string script = "trap '' TERM; sleep 30 & echo $! > " + dir_ + "pid; wait";
  SpawnResult spawned = spawnProcess(shell(script));
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  // The file can exist before the id is in it, so the poll waits for the line feed. By then the
  // trap is also set; an earlier terminate could still end the shell with SIGTERM.
  ASSERT_TRUE(eventually([&] { return readFile(dir_ + "pid").find('\n') != std::string::npos; }));
  const int grandchild = std::stoi(readFile(dir_ + "pid"));
  EXPECT_TRUE(isProcessAlive(grandchild));
  // The shell ignores SIGTERM, so after the 50 ms of grace only SIGKILL can end it.
  const ProcessStatus status = spawned.child.terminate(50);
  EXPECT_EQ(status.state, ProcessState::Signaled);
  EXPECT_EQ(status.signal, SIGKILL);
  // The sleep is not our child and cannot be waited for, so its end is polled.
  EXPECT_TRUE(eventually([&] { return !isProcessAlive(grandchild); }));
}

TEST_F(ProcessTest, PumpsBetweenPolls) {
  int pumped = 0;
  const auto pump = [&pumped] { ++pumped; };
  SpawnResult spawned = spawnProcess(shell("sleep 0.2"));
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_TRUE(spawned.child.waitPumping(-1, pump, 5).succeeded());
  EXPECT_GT(pumped, 0);

  pumped = 0;
  spawned = spawnProcess(shell("exec sleep 30"));
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  EXPECT_EQ(spawned.child.waitPumping(40, pump, 5).state, ProcessState::Running);
  EXPECT_GT(pumped, 0);
  // Without any grace time either signal may be the one that ends the child, so only the state is
  // compared.
  EXPECT_EQ(spawned.child.terminate(0).state, ProcessState::Signaled);
}

TEST_F(ProcessTest, RunAndWaitGivesTheCallersCodes) {
  // The blank in this name is why the script below puts the path in single quotes inside the
  // double-quoted argument.
  const std::string marker = dir_ + "still running";
  SpawnOptions options;
  options.searchFolders = {"/bin/"};
  struct Case {
    std::string line;
    std::uint32_t timeoutMs;
    bool ended;
    std::uint32_t exitCode;
    ProcessState state;
  };
  // A child killed by a signal counts as a failed wait, not as ended, although it is gone. In the
  // last row 20 ms run out long before the 0.3 s sleep, so the outcome is a time-out with the
  // child still running.
  const Case cases[] = {
      {"sh -c \"exit 5\"", kWaitForever, true, 5, ProcessState::Exited},
      {"SH.EXE -c \"exit 0\"", 10000, true, 0, ProcessState::Exited},
      {"/bin/sh -c \"kill -KILL $$\"", kWaitForever, false, kRunWaitFailed, ProcessState::Signaled},
      {"/bin/sh -c \"sleep 0.3; echo > '" + marker + "'\"", 20, false, kRunTimedOut, ProcessState::Running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const RunOutcome outcome = runAndWait(c.line, options, c.timeoutMs);
    EXPECT_EQ(outcome.ended, c.ended);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.status.state, c.state);
    // An error text is expected exactly when the run did not end normally; a nonzero exit code
    // such as 5 brings none.
    EXPECT_EQ(outcome.errorText.empty(), c.ended) << outcome.errorText;
  }
  // The child that outlived its time-out goes on to the end.
  EXPECT_TRUE(eventually([&] { return fs::exists(marker); }));

  int pumped = 0;
  const RunOutcome pumpedRun = runAndWait("/bin/sh -c \"sleep 0.1\"", {}, 10000, [&pumped] { ++pumped; });
  EXPECT_TRUE(pumpedRun.ended);
  EXPECT_GT(pumped, 0);
}

TEST_F(ProcessTest, ProcessIdsAndLiveness) {
  EXPECT_EQ(currentProcessId(), ::getpid());
  EXPECT_TRUE(isProcessAlive(currentProcessId()));
  EXPECT_TRUE(isProcessAlive(1));  // another user's process is alive too
  // To kill(), 0 means the caller's process group and -1 every process it may signal, so neither
  // may pass for a live process id.
  EXPECT_FALSE(isProcessAlive(0));
  EXPECT_FALSE(isProcessAlive(-1));

  // Ended but not yet reaped: a zombie is not alive.
  SpawnResult spawned = spawnProcess(shell("exit 4"));
  ASSERT_TRUE(spawned.started()) << spawned.errorText;
  const int pid = spawned.child.pid();
  EXPECT_TRUE(eventually([&] { return !isProcessAlive(pid); }));
  // The exit code must still be there after the polling above, so asking for liveness may not use
  // up the child's status.
  EXPECT_EQ(spawned.child.wait(0).exitCode, 4);
  EXPECT_FALSE(isProcessAlive(pid));
}

// Probing with signal 0 still succeeds on a zombie, so only ESRCH shows that the dropped child was
// really collected.
TEST_F(ProcessTest, ADroppedChildRunsOnAndIsReapedLater) {
  int pid = 0;
  {
    SpawnResult spawned = spawnProcess(shell("sleep 0.1"));
    ASSERT_TRUE(spawned.started()) << spawned.errorText;
    pid = spawned.child.pid();
    // The move hands the child over and leaves the source invalid. The new owner then leaves scope
    // without a wait.
    ChildProcess moved = std::move(spawned.child);
    EXPECT_FALSE(spawned.child.valid());
    EXPECT_EQ(moved.pid(), pid);
  }
  // Dropping the owner must neither kill the child nor block until it ends; the 0.1 s sleep gives
  // time to see it alive.
  EXPECT_TRUE(isProcessAlive(pid));
  // Collected as it ends, with no later start: the id is gone, not a zombie.
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
}

}  // namespace
}  // namespace platform
