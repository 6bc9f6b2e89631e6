/*
 * Sets up what the engine tests stand on and checks their results from outside the engine. Tables
 * are created through an engine context inside a scratch folder, then read back as raw bytes or by
 * external programs run through a shell, so a check need not rely on the engine's own reading. The
 * process helpers put a second engine context in a forked child, or repeat a reader's check until
 * a child ends.
 */
#include "platform/engine/tests/test_support.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace enginetest {

TempDir::TempDir() {
  // A writable array, because mkdtemp replaces the X's in place.
  char templ[] = "/tmp/engine4-test-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // FTW_DEPTH visits a folder's contents before the folder, which remove() could not delete while
  // full; FTW_PHYS keeps the walk from following links out of the tree.
  nftw(
      path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

Context::Context() : c4_(code4initP()) {}
Context::~Context() { code4initUndo(c4_); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

long long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

unsigned headerCount(const std::string& path) {
  const std::string b = readFile(path);
  // A file too short for these header fields gives 0, the same as an empty table.
  if (b.size() < 12) return 0;
  // Without the unsigned char step, a byte such as 0x90 could sign-extend and spoil the sum.
  auto u = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
  return u(4) | (u(5) << 8) | (u(6) << 16) | (u(7) << 24);
}

bool sizeMatchesHeader(const std::string& path) {
  const std::string b = readFile(path);
  if (b.size() < 12) return false;
  auto u = [&](int i) { return static_cast<unsigned long long>(static_cast<unsigned char>(b[i])); };
  const unsigned long long count = u(4) | (u(5) << 8) | (u(6) << 16) | (u(7) << 24);
  const unsigned long long header = u(8) | (u(9) << 8);
  const unsigned long long len = u(10) | (u(11) << 8);
  // With header 193, count 3 and record length 40, the file must be 193 + 120 + 1 = 314 bytes.
  return b.size() == header + count * len + 1 && b.back() == 0x1A;
}

std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // A command ended by a signal has no exit code and reports -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool havePerlXBase() {
  int status = 0;
  run("perl -MXBase -e 1 2>/dev/null", &status);
  return status == 0;
}

std::string pythonForDbfread() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    int status = 0;
    run(std::string(py) + " -c 'import dbfread' 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return "";
}

bool haveDbfread() { return !pythonForDbfread().empty(); }

DATA4 createSample(CODE4 c4, const std::string& path, bool memo) {
  // Without memo the fifth name is null, which ends the list there.
  FIELD4INFO fields[] = {{"NAME", 'C', 10, 0},
                         {"AMOUNT", 'N', 10, 2},
                         {"BORN", 'D', 8, 0},
                         {"OK", 'L', 1, 0},
                         {memo ? "NOTE" : nullptr, 'M', 10, 0},
                         {nullptr, 0, 0, 0}};
  return d4create(c4, path.c_str(), fields, nullptr);
}

std::string readWhileChildRuns(int child, const std::function<std::string()>& pass, int* status, int* passes) {
  std::string wrong;
  bool exited = false;
  *passes = 0;
  while (wrong.empty() && !exited) {
    wrong = pass();
    *passes += 1;
    exited = waitpid(child, status, WNOHANG) == child;
  }
  // Reached with the child unreaped only when a pass found something wrong; a child already reaped
  // must not be waited for again.
  if (!exited) waitpid(child, status, 0);
  return wrong;
}

void setSharedWaiting(CODE4 c4) {
  code4accessMode(c4, 0);
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
}

bool inChildProcess(const std::function<bool(CODE4)>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    CODE4 c4 = code4initP();
    setSharedWaiting(c4);
    const bool ok = work(c4);
    code4initUndo(c4);
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace enginetest
