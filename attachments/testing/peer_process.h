// A second workstation of a test: a child process spoken to by lines over
// its standard input and output, killed when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace attachments::testing {

class PeerProcess {
 public:
  // argv[0] is the program.
  explicit PeerProcess(std::vector<std::string> argv);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool send(const std::string& command);
  // The next line of its answer ("" at its end).
  std::string receive();

 private:
  pid_t pid_ = 0;
  int in_ = -1;
  int out_ = -1;
};

}  // namespace attachments::testing
