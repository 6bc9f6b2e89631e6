/*
 * Starts a child program with its standard input and output on two pipes, then exchanges
 * newline-ended lines with it; the destructor closes the pipes, kills the child and reaps it.
 */
#include "attachments/testing/peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace attachments::testing {

PeerProcess::PeerProcess(std::vector<std::string> args) {
  int toChild[2], fromChild[2];
  if (args.empty() || ::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made as 0 and 1 lose the close-on-exec flag, while the original pipe ends close at
  // exec.
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // pid_ goes back to 0 on failure so that the destructor skips the kill; a kill of pid 0 would
  // signal the caller's own process group.
  if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

PeerProcess::~PeerProcess() {
  if (in_ >= 0) ::close(in_);
  if (pid_ > 0) {
    int status = 0;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) ::close(out_);
}

bool PeerProcess::send(const std::string& command) {
  const std::string line = command + "\n";
  return in_ >= 0 && ::write(in_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::string PeerProcess::receive() {
  std::string answer;
  char c = 0;
  while (out_ >= 0 && ::read(out_, &c, 1) == 1 && c != '\n') answer.push_back(c);
  return answer;
}

}  // namespace attachments::testing
