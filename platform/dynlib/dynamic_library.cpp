/*
 * Turns a library name into one absolute path and owns the dlopen handle that comes of it. load
 * works out one or two folders, looks for the mapped file name in each and hands a hit to
 * loadFile, which makes the only dlopen call here. The resulting object keeps the handle until
 * unload, a move or the destructor takes it, so ownership stays with one object at a time. Failure
 * shows as an object without a handle plus a text in `error`.
 */
#include "platform/dynlib/dynamic_library.h"

#include "platform/paths/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder with the
// library's name does not.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `folder` named `fileName`, the exact spelling first, else one
// that differs only in ASCII case.
std::optional<std::string> findInFolder(const std::string& folder, const std::string& fileName) {
  auto found = resolveCaseInsensitive(folder, fileName);
  if (found && isRegularFile(*found)) return found;
  return std::nullopt;
}

// dlerror hands out the pending message and clears it, so it can be read once per failure. It may
// be null, from which a std::string must not be built.
std::string loaderError() {
  const char* text = ::dlerror();
  return text ? text : "unknown loader error";
}

}  // namespace

std::string libraryFileName(std::string_view name) {
  if (endsWithIgnoringAsciiCase(name, ".so")) return std::string(name);
  if (endsWithIgnoringAsciiCase(name, ".dll")) name.remove_suffix(4);
  return std::string(name) + ".so";
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) ::dlclose(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The old library is closed before the new handle is taken over. Without the self check, a
    // self-move would keep a handle it had just closed.
    if (handle_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

DynamicLibrary DynamicLibrary::loadFile(std::string_view absolutePath, std::string& error) {
  const std::string path = toSlashes(absolutePath);
  if (path.empty() || path.front() != '/') {
    error = "Library path is not absolute: " + path;
    return {};
  }
  ::dlerror();
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL keeps
  // the exports from serving libraries loaded afterwards.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = "Cannot load library " + path + ": " + loaderError();
    return {};
  }
  error.clear();
  return DynamicLibrary(handle, path);
}

DynamicLibrary DynamicLibrary::load(std::string_view programFolder, std::string_view name,
                                    std::string_view fallbackSubfolder, std::string& error) {
  const std::string given = toSlashes(name);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a plain name is taken whole.
  const std::string fileName = libraryFileName(given.substr(given.rfind('/') + 1));
  if (given.empty() || fileName == ".so" || given.back() == '/') {
    error = "No library name given";
    return {};
  }

  std::string folders[2];
  std::size_t folderCount = 0;
  if (given.find('/') != std::string::npos) {
    // dlopen would search for a relative path from the current folder.
    if (given.front() != '/') {
      error = "Library name must be a plain file name or an absolute path: " + given;
      return {};
    }
    folders[folderCount++] = given.substr(0, given.rfind('/') + 1);
  } else {
    const std::string base = folderPath(programFolder);
    if (base.empty() || base.front() != '/') {
      error = "Program folder is not absolute: " + base;
      return {};
    }
    folders[folderCount++] = base;
    // Leading slashes go so that the subfolder is joined below `base`; one made of slashes alone
    // means no fallback.
    std::string sub = toSlashes(fallbackSubfolder);
    while (!sub.empty() && sub.front() == '/') sub.erase(0, 1);
    if (!sub.empty()) folders[folderCount++] = folderPath(base + sub);
  }

  // A copy that is there but will not load gives way to the next folder's.
  std::string loadError;
  for (std::size_t i = 0; i < folderCount; ++i) {
    if (auto path = findInFolder(folders[i], fileName)) {
      DynamicLibrary loaded = loadFile(*path, error);
      if (loaded.isLoaded()) return loaded;
      // Only the first failure is kept, because the next loadFile overwrites `error`.
      if (loadError.empty()) loadError = error;
    }
  }
  if (!loadError.empty()) {
    error = loadError;
    return {};
  }
  error = "Library " + fileName + " not found in " + folders[0];
  if (folderCount > 1) error += " or " + folders[1];
  return {};
}

void* DynamicLibrary::symbol(const char* exportName, std::string& error) const {
  if (!handle_) {
    error = std::string("No library loaded to find export ") + exportName;
    return nullptr;
  }
  ::dlerror();
  void* address = ::dlsym(handle_, exportName);
  if (!address) {
    // dlsym may legitimately return null for a symbol whose value is 0; an
    // export we call never is one, so null is treated as missing.
    const char* text = ::dlerror();
    error = std::string("Export ") + exportName + " not found in " + path_ + (text ? std::string(": ") + text : "");
    return nullptr;
  }
  error.clear();
  return address;
}

bool DynamicLibrary::unload(std::string& error) {
  if (!handle_) return true;
  // The handle is given up before dlclose, so even after a refusal the object counts as not loaded
  // and the destructor will not close it again.
  void* handle = std::exchange(handle_, nullptr);
  ::dlerror();
  if (::dlclose(handle) != 0) {
    error = "Cannot unload library " + path_ + ": " + loaderError();
    return false;
  }
  error.clear();
  return true;
}

}  // namespace platform
