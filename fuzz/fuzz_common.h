// Shared set-up of the engine fuzz targets: one scratch folder per process.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Gives the engine fuzz targets one folder, created on the first call and kept for the process,
// and a writer that replaces a file's bytes. Shared memory is tried first, then a folder under
// /tmp, then /tmp itself.
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    char templ[] = "/dev/shm/engine4-fuzz-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) {
      char alt[] = "/tmp/engine4-fuzz-XXXXXX";
      made = mkdtemp(alt);
      return std::string(made ? made : "/tmp");
    }
    return std::string(made);
  }();
  return folder;
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}
