/*
 * Starts child processes with posix_spawn, waits for them and ends them. A spawn first finds the
 * program file, then collects descriptor actions, signal settings, arguments and environment, and
 * hands the new pid to a ChildProcess. Waiting, terminating and releasing all funnel into one
 * reaping method, which records the outcome once, because a pid may be reused after it has been
 * reaped. Children still running when their object goes away pass to a detached waiting thread or,
 * failing that, to a mutex-guarded list that the next spawn works through.
 */
#include "platform/process/process.h"

#include "platform/paths/paths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/process/command_line.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::string errnoText(int error) { return std::strerror(error); }

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 when the path is a program we may run, else why not.
int runnableError(const std::string& path) {
  // A failed stat counts as nothing there, whatever its cause; a folder or other special file
  // counts as present but not runnable.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ENOENT;
  if (!S_ISREG(st.st_mode)) return EACCES;
  return ::access(path.c_str(), X_OK) == 0 ? 0 : EACCES;
}

// Finds the program file; `error` tells ENOENT (nothing there) from EACCES
// (a file there that may not be run).
std::optional<std::string> findProgram(std::string_view program,
                                       const std::vector<std::string>& searchFolders, int& error) {
  // Stays ENOENT until some candidate turns out to exist without being runnable; later misses do
  // not reset it.
  error = ENOENT;
  const std::string given = toSlashes(program);
  const std::size_t slash = given.rfind('/');
  const std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
  if (name.empty()) return std::nullopt;

  std::vector<std::string> folders;
  // A name with a slash is looked for in that one folder, and searchFolders plays no part.
  if (slash != std::string::npos) {
    std::string folder = given.substr(0, slash + 1);
    if (folder.front() != '/') {
      // The child changes folder before it runs the program: anchor it here.
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
      folder = folderPath(cwd) + folder;
    }
    folders.push_back(std::move(folder));
  } else {
    for (const std::string& folder : searchFolders) {
      if (!folder.empty()) folders.push_back(folderPath(folder));
    }
  }

  std::vector<std::string> names{name};
  // RPT.EXE is tried first as it stands and then as RPT. A name that is just .exe is left alone,
  // as nothing would remain of it.
  if (name.size() > 4 && equalsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".exe")) {
    names.push_back(name.substr(0, name.size() - 4));  // NAME.EXE is NAME here
  }

  auto consider = [&](const std::string& path) {
    const int why = runnableError(path);
    if (why == 0) return true;
    if (why == EACCES) error = EACCES;
    return false;
  };
  for (const std::string& folder : folders) {
    // Exact spellings are tried before the folder is listed, so a runnable exact match wins over
    // one that differs in case. An earlier folder wins over a later one.
    for (const std::string& candidate : names) {
      if (consider(folder + candidate)) return folder + candidate;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) continue;
    // One slot for each entry of names, which holds at most two; the first directory entry that
    // matches fills it.
    std::string byCase[2];
    while (const dirent* entry = ::readdir(dir.get())) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (byCase[i].empty() && equalsIgnoringAsciiCase(entry->d_name, names[i])) byCase[i] = entry->d_name;
      }
    }
    for (const std::string& found : byCase) {
      if (!found.empty() && consider(folder + found)) return folder + found;
    }
  }
  return std::nullopt;
}

// Children whose objects went away while they still ran, when no thread
// could be started to wait for them: reaped at the next start.
std::mutex orphansMutex;
std::vector<pid_t> orphans;

// A child nobody waits for any more is reaped the moment it ends, by a
// thread of its own that only waits, so it never stays a zombie.
// This code may live in a library the program loads and unloads (the print
// and request libraries link it too): a waiting thread must not outlive the
// code it runs, so the module that starts one is kept loaded from then on.
void keepThisModuleLoaded() {
  // Looking up this function's own address yields the file of the module that contains it, be it
  // the program or a library.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&keepThisModuleLoaded), &info) == 0 || info.dli_fname == nullptr) return;
  // RTLD_NOLOAD only fetches a handle to what is already loaded, and RTLD_NODELETE marks it as
  // never to be unloaded. That mark survives the dlclose, which gives back just the extra
  // reference.
  if (void* self = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(self);
}

void reapWhenItEnds(pid_t pid) {
  try {
    keepThisModuleLoaded();
    // The pid is captured by value, since the ChildProcess it came from may be gone long before
    // the child ends.
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Starting a thread throws system_error when the system has no room for one; the pid is then
    // kept for reapOrphans.
    std::lock_guard<std::mutex> guard(orphansMutex);
    orphans.push_back(pid);
  }
}

void reapOrphans() {
  std::lock_guard<std::mutex> guard(orphansMutex);
  std::erase_if(orphans, [](pid_t pid) {
    const pid_t rc = ::waitpid(pid, nullptr, WNOHANG);
    // A result of 0 means still running and keeps the entry. ECHILD means there is no such child
    // left to wait for, so the entry goes too.
    return rc == pid || (rc < 0 && errno == ECHILD);
  });
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  // A failed call also gives -1, which makes ChildProcess::wait fall back to timed polling.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

int remainingMs(Clock::time_point deadline) {
  // Rounded up, so 0.3 ms left counts as 1 and 0 is returned only once the deadline has come.
  // Rounding down would end waits early.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

std::string describe(const ProcessStatus& status) {
  switch (status.state) {
    case ProcessState::Running:
      return "still running";
    case ProcessState::Exited:
      return "exited with code " + std::to_string(status.exitCode);
    case ProcessState::Signaled: {
      // Gives the name without its prefix, or null for a number it does not know: 15 becomes
      // "killed by signal 15 (SIGTERM)".
      const char* name = ::sigabbrev_np(status.signal);
      return "killed by signal " + std::to_string(status.signal) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    case ProcessState::Failed:
      return "waiting failed: " + status.error;
  }
  return {};
}

// Descriptors the parent opened for the child, closed once it has started.
struct ParentFds {
  std::vector<int> fds;
  // The descriptors must stay open until posix_spawn has returned, because the child duplicates
  // them while starting. As a local of spawnProcess this also closes them on each failed return.
  ~ParentFds() {
    for (int fd : fds) ::close(fd);
  }
};

struct SpawnState {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnState() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnState() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // A copy would destroy the same actions and attributes twice.
  SpawnState(const SpawnState&) = delete;
  SpawnState& operator=(const SpawnState&) = delete;
};

// Sets up descriptor `target` of the child; 0 or an errno with `what` filled.
int routeOutput(SpawnState& state, ParentFds& parentFds, int target, const OutputTarget& output,
                std::string& what) {
  switch (output.mode) {
    case OutputMode::Inherit:
      return 0;
    case OutputMode::Discard:
      // This open runs in the child, so the parent has no descriptor to close.
      return posix_spawn_file_actions_addopen(&state.actions, target, "/dev/null", O_WRONLY, 0);
    case OutputMode::File: {
      const std::string path = toSlashes(output.path);
      const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (output.append ? O_APPEND : O_TRUNC);
      // Opened in the parent, so a relative path counts from the caller's folder rather than from
      // workingFolder, and a failure can be reported with the path.
      const int fd = ::open(path.c_str(), flags, 0644);
      if (fd < 0) {
        const int error = errno;
        what = "Cannot open output file " + path + ": " + errnoText(error);
        return error;
      }
      parentFds.fds.push_back(fd);
      // The duplicate at target does not inherit close-on-exec, so it survives into the program
      // while fd itself does not.
      return posix_spawn_file_actions_adddup2(&state.actions, fd, target);
    }
  }
  return EINVAL;
}

// Fills a pipe with the whole text and closes its writing end, so nothing
// is left to write once the child runs; the reading end becomes the child's
// standard input.
int routeInputText(SpawnState& state, ParentFds& parentFds, std::string_view text, std::string& what) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    const int error = errno;
    what = "Cannot create the input pipe: " + errnoText(error);
    return error;
  }
  // Registered at once, so the reading end is closed on every path from here on; the writing end
  // is closed by hand.
  parentFds.fds.push_back(fds[0]);
  int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
  // The pipe is enlarged only when needed and only up to 1 MiB. With a capacity of 65536, a text
  // of 100000 bytes asks for more; if the system refuses, the -1 loses against the old capacity in
  // max and the check below rejects the text.
  if (capacity >= 0 && text.size() > static_cast<std::size_t>(capacity) && text.size() <= (1u << 20)) {
    capacity = std::max(capacity, ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(text.size())));
  }
  // Nobody reads the pipe yet, so writing more than it holds would block the parent for good.
  if (capacity < 0 || text.size() > static_cast<std::size_t>(capacity)) {
    ::close(fds[1]);
    what = "The input text is too long for the child's input pipe";
    return E2BIG;
  }
  const bool written = writeAll(fds[1], text);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(fds[1]);
  if (!written) {
    what = "Cannot write the input pipe: " + errnoText(error);
    // Returning 0 would look like success to the caller, so a failed write without an errno
    // becomes EIO.
    return error != 0 ? error : EIO;
  }
  return posix_spawn_file_actions_adddup2(&state.actions, fds[0], STDIN_FILENO);
}

}  // namespace

ChildProcess::~ChildProcess() { release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      pidFd_(std::exchange(other.pidFd_, -1)),
      reaped_(other.reaped_),
      final_(std::move(other.final_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is let go first, or its pid and descriptor would be lost.
    release();
    pid_ = std::exchange(other.pid_, 0);
    pidFd_ = std::exchange(other.pidFd_, -1);
    reaped_ = other.reaped_;
    final_ = std::move(other.final_);
  }
  return *this;
}

void ChildProcess::release() {
  // One look without blocking comes first, so a waiting thread is needed only for a child that
  // still runs.
  if (pid_ > 0 && !reaped_ && reap(false).state == ProcessState::Running) reapWhenItEnds(pid_);
  if (pidFd_ >= 0) ::close(pidFd_);
  pid_ = 0;
  pidFd_ = -1;
  reaped_ = false;
  final_ = {};
}

ProcessStatus ChildProcess::reap(bool block) {
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  // Only a look without blocking gives 0; the default ProcessStatus stands for Running.
  if (rc == 0) return {};
  ProcessStatus result;
  if (rc < 0) {
    result.state = ProcessState::Failed;
    result.error = errno == ECHILD ? "the child was reaped elsewhere (SIGCHLD ignored?)" : errnoText(errno);
  } else if (WIFEXITED(status)) {
    result.state = ProcessState::Exited;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.state = ProcessState::Signaled;
    result.signal = WTERMSIG(status);
  } else {
    return {};  // stopped or continued: not an end
  }
  // A failed wait is final as well. From here on the pid may belong to another process, and this
  // flag keeps wait and terminate from using it again.
  reaped_ = true;
  final_ = result;
  if (pidFd_ >= 0) {
    ::close(pidFd_);
    pidFd_ = -1;
  }
  return result;
}

ProcessStatus ChildProcess::wait(int timeoutMs) {
  // Checked before reaped_, because a moved-from object keeps its old flag but has no child any
  // more.
  if (pid_ <= 0) return {ProcessState::Failed, 0, 0, "no child process"};
  if (reaped_) return final_;
  if (timeoutMs < 0) return reap(true);
  if (timeoutMs == 0) return reap(false);

  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pidFd_ >= 0) {
    const int left = remainingMs(deadline);
    if (left == 0) return reap(false);
    pollfd pfd{pidFd_, POLLIN, 0};
    const int rc = ::poll(&pfd, 1, left);
    // The descriptor turns readable when the child ends, so this blocking reap returns at once.
    if (rc > 0) return reap(true);
    // After EINTR the loop goes round with the time left worked out anew, so interruptions do not
    // lengthen the wait.
    if (rc < 0 && errno != EINTR) break;  // fall back to polling below
  }
  auto step = std::chrono::milliseconds(1);
  for (;;) {
    ProcessStatus status = reap(false);
    const int left = remainingMs(deadline);
    if (status.state != ProcessState::Running || left == 0) return status;
    // Pauses grow 1, 2, 4, up to 32 and then 50 ms, which notices short runs quickly without
    // keeping the processor busy on long ones. Cutting the pause to the time left puts a last look
    // right at the deadline.
    std::this_thread::sleep_for(std::min(step, std::chrono::milliseconds(left)));
    step = std::min(step * 2, std::chrono::milliseconds(50));
  }
}

ProcessStatus ChildProcess::waitPumping(int timeoutMs, const std::function<void()>& pump, int pollMs) {
  if (!pump || timeoutMs == 0) return wait(timeoutMs);
  // Zero would make the loop spin, and a negative slice would make wait block for ever without
  // pumping.
  pollMs = std::max(pollMs, 1);
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    int slice = pollMs;
    // With a time-out of 120 and polls of 50 the slices are 50, 50 and 20, less whatever time pump
    // takes, since that counts against the deadline too. A negative time-out keeps full slices.
    if (timeoutMs > 0) slice = std::min(slice, remainingMs(deadline));
    ProcessStatus status = wait(slice);
    if (status.state != ProcessState::Running) return status;
    // Checked before pumping, so pump does not run again once the time is up.
    if (timeoutMs > 0 && remainingMs(deadline) == 0) return status;
    pump();
  }
}

ProcessStatus ChildProcess::terminate(int graceMs) {
  // Also protects the caller: with a pid of 0, kill would signal the caller's own process group.
  if (pid_ <= 0) return {ProcessState::Failed, 0, 0, "no child process"};
  if (reaped_) return final_;
  // The child leads its own group; signalling the group reaches what it
  // started too. Until it is reaped its id cannot be reused.
  auto signalChild = [this](int sig) {
    // When the group cannot be signalled, the child alone is tried.
    if (::kill(-pid_, sig) != 0) ::kill(pid_, sig);
  };
  signalChild(SIGTERM);
  // A negative grace time is raised to 0, because wait would take it as no limit and SIGKILL would
  // never follow.
  ProcessStatus status = wait(std::max(graceMs, 0));
  if (status.state != ProcessState::Running) return status;
  signalChild(SIGKILL);
  return wait(-1);
}

std::optional<std::string> resolveProgram(std::string_view program,
                                          const std::vector<std::string>& searchFolders) {
  int error = 0;
  return findProgram(program, searchFolders, error);
}

SpawnResult spawnProcess(const SpawnOptions& options) {
  // Spawning is the one place that works through the orphan list, so children left there are
  // collected at the next spawn.
  reapOrphans();
  SpawnResult result;
  auto fail = [&result](int error, std::string text) {
    result.error = error;
    result.errorText = std::move(text);
    return std::move(result);
  };

  // Finding the program and checking the folder come first, so an early failure has not yet
  // created or truncated an output file.
  int findError = 0;
  const auto program = findProgram(options.program, options.searchFolders, findError);
  if (!program) {
    result.program = toSlashes(options.program);
    return fail(findError, (findError == EACCES ? "Program cannot be run: " : "Program not found: ") +
                               toSlashes(options.program));
  }
  result.program = *program;
  const std::string folder = toSlashes(options.workingFolder);
  if (!folder.empty() && !isFolder(folder)) return fail(ENOENT, "Working folder does not exist: " + folder);

  // Actions run in the child in the order they are added here, so the order of the steps below
  // matters.
  SpawnState state;
  ParentFds parentFds;
  std::string what;
  int rc = 0;
  if (options.inputText) {
    rc = routeInputText(state, parentFds, *options.inputText, what);
  } else if (!options.inheritInput) {
    rc = posix_spawn_file_actions_addopen(&state.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (rc == 0) rc = routeOutput(state, parentFds, STDOUT_FILENO, options.standardOutput, what);
  if (rc == 0) {
    // Must follow the routing of standard output, since it copies whatever descriptor 1 is at that
    // moment.
    rc = options.errorToOutput
             ? posix_spawn_file_actions_adddup2(&state.actions, STDOUT_FILENO, STDERR_FILENO)
             : routeOutput(state, parentFds, STDERR_FILENO, options.standardError, what);
  }
  // No descriptor of ours (lock files above all) may live on in the child.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&state.actions, STDERR_FILENO + 1);
  // Added after the descriptors are settled; the output files are already open in the parent and
  // do not depend on this folder.
  if (rc == 0 && !folder.empty()) rc = posix_spawn_file_actions_addchdir_np(&state.actions, folder.c_str());
  if (rc != 0) return fail(rc, what.empty() ? "Cannot prepare the child process: " + errnoText(rc) : what);

  // Ignored and blocked signals would otherwise pass on to the new program, and a blocked SIGTERM
  // would defeat the polite half of terminate.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&state.attr, &all);
  posix_spawnattr_setsigmask(&state.attr, &none);
  // Zero makes the child leader of a new group whose id is its own pid, which is what terminate
  // relies on when it signals -pid_.
  posix_spawnattr_setpgroup(&state.attr, 0);
  // Each attribute set above takes effect only when its flag is given here.
  posix_spawnattr_setflags(&state.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.reserve(options.arguments.size() + 2);
  // The array holds pointers into program and options, which both outlive the call; the casts only
  // satisfy its signature.
  argv.push_back(const_cast<char*>(program->c_str()));
  for (const std::string& arg : options.arguments) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
  for (const auto& [name, value] : options.extraEnvironment) {
    if (name.empty() || name.find('=') != std::string::npos) {
      return fail(EINVAL, "Invalid environment variable name: " + name);
    }
    const std::string prefix = name + '=';
    // The prefix includes the equals sign, so replacing PATH leaves PATHEXT alone. When
    // extraEnvironment names a variable twice, the later value wins.
    std::erase_if(environment, [&prefix](const std::string& e) { return e.starts_with(prefix); });
    environment.push_back(prefix + value);
  }
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  // Pointers are taken only once the list is complete, because a growing vector moves its strings
  // and could leave earlier pointers dangling.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // Takes the path as it stands, without a PATH search, and returns the error number directly
  // instead of setting errno.
  rc = ::posix_spawn(&pid, program->c_str(), &state.actions, &state.attr, argv.data(), envp.data());
  if (rc != 0) return fail(rc, "Cannot start " + *program + ": " + errnoText(rc));
  result.child = ChildProcess(pid, openPidFd(pid));
  return result;
}

SpawnResult spawnCommandLine(std::string_view commandLine, SpawnOptions options) {
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty()) {
    SpawnResult result;
    result.error = ENOENT;
    result.errorText = "No program named in the command line";
    return result;
  }
  options.program = std::move(args.front());
  // The list holds at least the program here, so begin() + 1 is valid and gives an empty range
  // when there are no arguments.
  options.arguments.assign(std::make_move_iterator(args.begin() + 1), std::make_move_iterator(args.end()));
  return spawnProcess(options);
}

RunOutcome runAndWait(std::string_view commandLine, const SpawnOptions& options, std::uint32_t timeoutMs,
                      const std::function<void()>& pump) {
  RunOutcome outcome;
  SpawnResult spawned = spawnCommandLine(commandLine, options);
  if (!spawned.started()) {
    outcome.exitCode = kRunNotStarted;
    outcome.status = {ProcessState::Failed, 0, 0, spawned.errorText};
    outcome.errorText = spawned.errorText;
    return outcome;
  }
  // Capped at INT_MAX, because a larger value could turn negative in the cast and be taken for an
  // endless wait.
  const int wait = timeoutMs == kWaitForever ? -1 : static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
  outcome.status = spawned.child.waitPumping(wait, pump);
  switch (outcome.status.state) {
    case ProcessState::Exited:
      outcome.ended = true;
      // A program may itself exit with 96, 97 or 98; ended tells such a code from the ones set
      // below.
      outcome.exitCode = static_cast<std::uint32_t>(outcome.status.exitCode);
      return outcome;
    // When spawned goes out of scope, its destructor leaves the child running and arranges for it
    // to be reaped.
    case ProcessState::Running:
      outcome.exitCode = kRunTimedOut;
      break;
    case ProcessState::Signaled:
    case ProcessState::Failed:
      outcome.exitCode = kRunWaitFailed;
      break;
  }
  outcome.errorText = spawned.program + ": " + describe(outcome.status);
  return outcome;
}

int currentProcessId() { return static_cast<int>(::getpid()); }

bool isProcessAlive(int pid) {
  if (pid <= 0) return false;
  // Signal 0 only checks. EPERM means the process exists but belongs to someone we may not signal,
  // so it counts as present.
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // A zombie has ended though it still answers to kill(pid, 0).
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // Without a readable entry the answer of kill stands.
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself contain blanks and parentheses, so the last one is sought.
  // In "42 (a) b) Z 1" the state letter then stands two characters further on.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace platform
