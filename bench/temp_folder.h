// A scratch folder for one benchmark run, removed with everything in it
// when the run ends.
#pragma once

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace benchsupport {

struct TempFolder {
  std::string path;  // ends in "/"
  explicit TempFolder(const char* prefix) {
    std::string templ = std::string("/tmp/") + prefix + "-XXXXXX";
    path = std::string(mkdtemp(templ.data())) + "/";
  }
  ~TempFolder() {
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace benchsupport
