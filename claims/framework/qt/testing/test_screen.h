// The offscreen platform's screen at a given size, for a test program whose
// windows must be seen on a screen of that size (the platform's own is
// 800x800). Called before the program's QApplication exists, from a static
// initializer of the program: the platform reads its screens once, when the
// application starts.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace claims::framework::qt::testing {

// Sets QT_QPA_PLATFORM to the offscreen platform with one screen of
// width x height, when the tests run offscreen (or the platform is not
// chosen); the screen's description goes into a file that is removed when
// the program ends. True when the screen is set.
inline bool UseOffscreenScreen(int width, int height) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strcmp(platform, "offscreen") != 0) return false;
  const char* tmp = std::getenv("TMPDIR");
  static std::string path;
  path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestr-screen-XXXXXX.json";
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return false;
  const std::string json = "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " +
                           std::to_string(width) + ", \"height\": " + std::to_string(height) +
                           ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
  close(fd);
  if (!written) {
    unlink(path.c_str());
    return false;
  }
  std::atexit([] { unlink(path.c_str()); });
  return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1) == 0;
}

}  // namespace claims::framework::qt::testing
