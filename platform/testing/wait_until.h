// Test support: waiting for what another process or thread makes. A test
// polls for the very thing it checks (a file's whole content, a row, a
// state), never for a sign that comes before it, and never sleeps a fixed
// time: on a loaded machine the other side may be slow at any step.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace platform::testing {

// Polls condition until it holds or deadline passes; true when it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The file's bytes as they stand ("" when it cannot be read).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until path holds a whole line (a writer that has created the file
// may not have written it yet); the text it then holds.
inline std::string WaitForLine(const std::string& path,
                               std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  std::string text;
  WaitUntil([&] { return (text = FileText(path)).find('\n') != std::string::npos; }, deadline);
  return text;
}

}  // namespace platform::testing
