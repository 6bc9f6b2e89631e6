// Shared helpers of the engine tests: temporary folders, small tables,
// raw file access and outside oracle programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine4.h"

namespace enginetest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Engine context closed at scope end.
class Context {
 public:
  Context();
  ~Context();
  CODE4 c4() const { return c4_; }
  operator CODE4() const { return c4_; }

 private:
  CODE4 c4_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
long long fileSize(const std::string& path);
// The size invariant: header + count x record length + 1, last byte 0x1A.
bool sizeMatchesHeader(const std::string& path);
unsigned headerCount(const std::string& path);

// Runs a command through /bin/sh; its standard output (exit status in *status).
std::string run(const std::string& command, int* status = nullptr);
bool havePerlXBase();
bool haveDbfread();
std::string pythonForDbfread();

// Runs pass() (a reader's check: "" or what it saw wrong) over and over
// while the child process runs, at least once; then waits for the child.
// The first thing seen wrong, else ""; *status: the child's wait status,
// *passes: the passes run.
std::string readWhileChildRuns(int child, const std::function<std::string()>& pass, int* status, int* passes);

// Shared access, every lock waited for.
void setSharedWaiting(CODE4 c4);
// Runs work in a child process with an engine context of its own (shared,
// waiting); true when it succeeded and the child exited normally.
bool inChildProcess(const std::function<bool(CODE4)>& work);

// Table T(NAME C10, AMOUNT N10.2, BORN D, OK L, NOTE M) when memo, else without NOTE.
DATA4 createSample(CODE4 c4, const std::string& path, bool memo);

}  // namespace enginetest
