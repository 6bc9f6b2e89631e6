// Child processes started without a shell (posix_spawn), waited for with a
// time-out, and ended on request. A child that a signal killed is reported as
// such, never as a success; a program that cannot be started is an error of
// the spawn itself, not a child that exits 127.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class OutputMode {
  Inherit,  // the parent's own stream
  File,     // the file at `path`, created or truncated (or appended to)
  Discard,  // /dev/null
};

struct OutputTarget {
  OutputMode mode = OutputMode::Inherit;
  std::string path;
  bool append = false;
};

struct SpawnOptions {
  // A path (relative ones from the caller's current folder) or a bare name
  // looked for in searchFolders only. '\' counts as a separator. A name
  // "NAME.EXE" that does not exist means NAME in the same folder; the file
  // name is matched ignoring case when the exact spelling is missing.
  std::string program;
  // Passed as they stand (no '\' conversion); the child's argv[0] is the
  // program file found.
  std::vector<std::string> arguments;
  std::vector<std::string> searchFolders;
  std::string workingFolder;  // empty: the caller's current folder
  // Added to (or replacing entries of) the caller's environment.
  std::vector<std::pair<std::string, std::string>> extraEnvironment;
  OutputTarget standardOutput;
  OutputTarget standardError;
  bool errorToOutput = false;  // standard error joins standard output
  bool inheritInput = false;   // else standard input is /dev/null
  // When set, the child's standard input is a pipe holding this text and
  // then its end (inheritInput is ignored). The text is in the pipe before
  // the child starts, so a child that never reads it neither stalls the
  // parent nor raises SIGPIPE in it. Texts above what one pipe holds
  // (1 MiB at most) fail the spawn with E2BIG. Meant for secrets that must
  // stay out of the argument list and the environment.
  std::optional<std::string> inputText;
};

enum class ProcessState {
  Running,   // not ended (yet): a wait timed out
  Exited,    // ended by itself; exitCode holds its code
  Signaled,  // killed by a signal; signal holds its number
  Failed,    // the wait itself failed (the child was reaped elsewhere, ...)
};

struct ProcessStatus {
  ProcessState state = ProcessState::Running;
  int exitCode = 0;
  int signal = 0;
  std::string error;  // for Failed

  bool ended() const { return state == ProcessState::Exited || state == ProcessState::Signaled; }
  bool succeeded() const { return state == ProcessState::Exited && exitCode == 0; }
};

struct SpawnResult;

// Starts a child; never runs a shell. The child gets the default signal
// dispositions, an empty signal mask, its own process group and no open
// descriptors but 0, 1 and 2 (so it cannot keep the parent's locks alive).
SpawnResult spawnProcess(const SpawnOptions& options);

// A started child. Destroying the object leaves the child running (it is
// reaped later, never left a zombie for long). Not for use by several threads
// at once.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool valid() const { return pid_ > 0; }
  int pid() const { return pid_; }

  // Waits up to timeoutMs (0: only looks, negative: for ever). Running when
  // the time ran out; the outcome once the child has ended (asked again, the
  // same outcome comes back).
  ProcessStatus wait(int timeoutMs);

  // As wait, calling `pump` between polls every pollMs so that a user
  // interface stays alive. Whatever pump runs may start another wait; keeping
  // such re-entry out (for example a timer that starts a second run) is the
  // caller's business.
  ProcessStatus waitPumping(int timeoutMs, const std::function<void()>& pump, int pollMs = 50);

  // Asks the child (and what it started in its process group) to end with
  // SIGTERM, then kills it with SIGKILL when it has not ended after graceMs.
  // Returns the final outcome.
  ProcessStatus terminate(int graceMs = 2000);

 private:
  friend SpawnResult spawnProcess(const SpawnOptions& options);
  ChildProcess(int pid, int pidFd) : pid_(pid), pidFd_(pidFd) {}
  ProcessStatus reap(bool block);
  void release();

  int pid_ = 0;
  int pidFd_ = -1;  // readable once the child has ended; -1 where the system has none
  bool reaped_ = false;
  ProcessStatus final_;
};

struct SpawnResult {
  ChildProcess child;
  int error = 0;          // errno of the failure, 0 when started
  std::string errorText;  // what failed, with the system's text
  std::string program;    // the program file that was (or would have been) run

  bool started() const { return error == 0; }
};

// As spawnProcess with the program and arguments split from a command line
// (splitCommandLine); options.program and options.arguments are replaced.
SpawnResult spawnCommandLine(std::string_view commandLine, SpawnOptions options);

// The program file a name stands for under the rules of SpawnOptions::program;
// nullopt when there is none that may be run.
std::optional<std::string> resolveProgram(std::string_view program,
                                          const std::vector<std::string>& searchFolders);

// Codes of a run that did not end in time, as callers report them.
inline constexpr std::uint32_t kRunNotStarted = 98;
inline constexpr std::uint32_t kRunTimedOut = 97;
inline constexpr std::uint32_t kRunWaitFailed = 96;
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

struct RunOutcome {
  bool ended = false;         // ended by itself within the time-out
  std::uint32_t exitCode = 0; // its exit code when ended, else 98, 97 or 96
  ProcessStatus status;
  std::string errorText;
};

// Runs a command line and waits up to timeoutMs (kWaitForever: no limit),
// pumping between polls when pump is given. A child still running at the
// time-out is left running (97). A child killed by a signal did not end by
// itself: ended false, code 96, status Signaled. Not started: 98.
RunOutcome runAndWait(std::string_view commandLine, const SpawnOptions& options,
                      std::uint32_t timeoutMs, const std::function<void()>& pump = {});

int currentProcessId();

// Whether a process of that id exists and has not ended (a zombie has ended).
bool isProcessAlive(int pid);

}  // namespace platform
