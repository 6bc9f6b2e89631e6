// A test program's offscreen screen of a chosen size. The offscreen platform
// reads its screens once, when the QApplication starts, so the choice is made
// before that: from a static object of the test file, which makes it the
// screen of every test of the program. Header-only test support.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::testing {

// Puts the offscreen platform on one screen of width x height at 96 dots per
// inch; false when the tests run on another platform, which keeps its own.
inline bool UseOffscreenScreen(int width, int height) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen && std::string(chosen) != "offscreen") return false;
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("kestr-screen-" + std::to_string(getpid()) + ".json"))
                                      .string();
  {
    std::ofstream out(path, std::ios::trunc);
    out << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
        << R"({"name": "OffscreenScreen", "x": 0, "y": 0, "width": )" << width << R"(, "height": )" << height
        << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (!out) return false;
  }
  std::atexit([] { std::filesystem::remove(path); });
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
}

}  // namespace platform::testing
