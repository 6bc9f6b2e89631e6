// Stand-in for the maker's VPN launcher: "vpnkorbx HOST USER", the password
// as one line on standard input. Exit 0 means the VPN is up. Tests steer it
// through a control file named by KESTR_VPNKORBX_CONTROL: its words are the
// exit codes of the runs in turn (the last one repeats; "hang" waits for
// ever), and every run appends what it received to the file's ".record"
// companion, created readable by its owner only since it holds the password.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> all;
  for (std::string w; in >> w;) all.push_back(w);
  return all;
}

int runsSoFar(const std::string& record) {
  std::ifstream in(record);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("run ", 0) == 0) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  std::getline(std::cin, password);
  const char* control = std::getenv("KESTR_VPNKORBX_CONTROL");
  if (control == nullptr || *control == '\0') return argc == 3 && !password.empty() ? 0 : 2;

  const std::string record = std::string(control) + ".record";
  const int run = runsSoFar(record);
  std::ostringstream line;
  line << "run " << run + 1 << "\n";
  for (int i = 1; i < argc; ++i) line << "arg " << argv[i] << "\n";
  line << "input " << password << "\n";
  const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    const std::string text = line.str();
    if (::write(fd, text.data(), text.size()) < 0) return 3;
    ::close(fd);
  }

  const std::vector<std::string> codes = words(control);
  if (codes.empty()) return 0;
  const std::string& code = codes[std::min<std::size_t>(static_cast<std::size_t>(run), codes.size() - 1)];
  if (code == "hang") {
    for (;;) ::pause();
  }
  return std::atoi(code.c_str());
}
