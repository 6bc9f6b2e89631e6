// Run-time libraries (our deliverables and the outside stand-ins) loaded by
// absolute path only: the program folder first, then one fixed subfolder of
// it. The current folder and the system search path are never consulted, so
// a stray library elsewhere can never be picked up.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads `name` from programFolder, else (not there, or there but it will
  // not load) from programFolder/fallbackSubfolder (e.g. "dll/prepare/";
  // empty: no fallback). The name is a plain file name,
  // given as "RWTBSPRE.DLL", "RWTBSPRE" or "RWTBSPRE.so": all mean the file
  // "RWTBSPRE.so", whose spelling in the folder may differ in case. An
  // absolute path is loaded as it stands (its file name mapped the same way).
  // programFolder must be absolute. On failure the result is not loaded and
  // `error` says why (with the loader's own text where it gave one).
  static DynamicLibrary load(std::string_view programFolder, std::string_view name,
                             std::string_view fallbackSubfolder, std::string& error);

  // Loads one existing file by absolute path.
  static DynamicLibrary loadFile(std::string_view absolutePath, std::string& error);

  bool isLoaded() const { return handle_ != nullptr; }
  // The absolute path the library was loaded from.
  const std::string& path() const { return path_; }

  // Address of an export; nullptr with `error` naming the export when the
  // library has none of that name (or is not loaded).
  void* symbol(const char* exportName, std::string& error) const;

  template <typename Function>
  Function* function(const char* exportName, std::string& error) const {
    return reinterpret_cast<Function*>(symbol(exportName, error));
  }

  // Unloads now; false with `error` when the loader refused. Nothing happens
  // when not loaded. Addresses taken from the library are invalid afterwards.
  bool unload(std::string& error);

 private:
  DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  void* handle_ = nullptr;
  std::string path_;
};

// The file name a library name stands for: "RWTBSPRE.DLL" and "RWTBSPRE" give
// "RWTBSPRE.so"; a name already ending in ".so" stays.
std::string libraryFileName(std::string_view name);

}  // namespace platform
