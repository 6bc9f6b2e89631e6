// A test program's offscreen screen of a chosen size. The offscreen platform
// reads its screens once, when the QApplication starts, so the choice is made
// before that: from a static object of the test file, which makes it the
// screen of every test of the program. Header-only test support.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::testing {

// Puts the offscreen platform on one screen of width x height at 96 dots per
// inch; false when the tests run on another platform, which keeps its own.
// The screen's description goes into a fresh file removed when the program
// ends.
inline bool UseOffscreenScreen(int width, int height) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen && *chosen && std::strcmp(chosen, "offscreen") != 0) return false;
  const char* tmp = std::getenv("TMPDIR");
  static std::string path;
  path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestr-screen-XXXXXX.json";
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return false;
  const std::string json =
      R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
      R"({"name": "OffscreenScreen", "x": 0, "y": 0, "width": )" +
      std::to_string(width) + R"(, "height": )" + std::to_string(height) +
      R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" + "\n";
  const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
  close(fd);
  if (!written) {
    unlink(path.c_str());
    return false;
  }
  std::atexit([] { unlink(path.c_str()); });
  return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1) == 0;
}

}  // namespace platform::testing
