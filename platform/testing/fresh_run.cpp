/*
 * Runs one test case again in a new process of the same executable and gathers how it ended, what
 * it printed and what it reported. The FreshRun constructor does the whole exchange: it makes two
 * temporary files, spawns the program with a filter and the report file's path in its environment,
 * waits, then reads both files. In the spawned process that variable makes InFreshRun true and
 * tells Report where to write.
 */
#include "platform/testing/fresh_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/testing/folder_build_cache.h"
#include "platform/testing/wait_until.h"

extern char** environ;

namespace platform::testing {
namespace {

constexpr const char* kReportVariable = "KESTR_FRESH_RUN_REPORT";

// What a fresh run must not take over: the sharding, output and
// premature-exit settings of the run that started it (a killed run would
// leave the premature-exit file its starter's runner looks for).
bool KeptFromFreshRun(const char* entry) {
  // Entries ending in "=" match one variable, the others a whole family. The report variable is
  // dropped too, so that a fresh run starting another passes on just one value for it.
  static const char* const prefixes[] = {"GTEST_", "TEST_PREMATURE_EXIT_FILE=", "TEST_SHARD_", "TEST_TOTAL_SHARDS=",
                                         "XML_OUTPUT_FILE=", "KESTR_FRESH_RUN_REPORT="};
  for (const char* prefix : prefixes)
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// Does nothing outside a fresh run. The line goes straight to write with no buffer in the process,
// so it outlives a SIGKILL that follows.
void Report(char kind, const std::string& text) {
  const char* path = getenv(kReportVariable);
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const std::string line = std::string(1, kind) + ' ' + text + '\n';
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string TemporaryFile(const char* stem) {
  std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace

bool InFreshRun() { return getenv(kReportVariable) != nullptr; }

void TellStarter(const std::string& line) { Report('T', line); }

void LeaveToStarter(const std::string& folder) {
  Report('L', folder);
  // A killed process runs no static destructors, so its kept builds would stay behind unless the
  // starter removes them.
  if (const std::string kept = kestr::testing::KeptBuildsFolder(); !kept.empty()) Report('L', kept);
}

FreshRun::FreshRun(const std::string& fullCaseName, std::chrono::seconds deadline) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string report = TemporaryFile("kestr-freshrun-report");
  const std::string printed = TemporaryFile("kestr-freshrun-output");
  if (length <= 0 || fullCaseName.empty() || report.empty() || printed.empty()) return;
  self[length] = '\0';

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (!KeptFromFreshRun(*e)) environment.emplace_back(*e);
  environment.push_back(std::string(kReportVariable) + "=" + report);
  std::vector<char*> envp;
  // The pointers lead into the strings of environment, so they are taken only after its last
  // push_back: growing the vector could move the strings.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + fullCaseName;
  std::string program = self;
  char* argv[] = {program.data(), filter.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_TRUNC, 0);
  // The actions run in order, so 1 is already the output file here. Sharing one open file, and so
  // one offset, keeps the two streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);

  if (spawned == 0) {
    int status = 0;
    bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, deadline);
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    // A run stopped at the deadline gets -1, not the status of the SIGKILL sent above, so
    // killedBy(SIGKILL) is true only for a run that was killed before that.
    status_ = ended ? status : -1;
  }
  output_ = FileText(printed);
  std::istringstream lines(FileText(report));
  for (std::string line; std::getline(lines, line);) {
    // A line is its kind, a space and the text: "T abc" is told as "abc", and "T " as an empty
    // line.
    if (line.size() < 2) continue;
    if (line[0] == 'T') told_.push_back(line.substr(2));
    if (line[0] == 'L') leftFolders_.push_back(line.substr(2));
  }
  ::unlink(report.c_str());
  ::unlink(printed.c_str());
}

FreshRun::~FreshRun() {
  std::error_code ignored;
  for (const std::string& folder : leftFolders_) std::filesystem::remove_all(folder, ignored);
}

bool FreshRun::killedBy(int signal) const {
  return status_ != -1 && WIFSIGNALED(status_) && WTERMSIG(status_) == signal;
}

}  // namespace platform::testing
