// Test support: a folder's files built once per test program. Building
// tables from the structure dictionary is most of a short case's time (most
// of a second under the sanitizers), and many fixtures build the same
// tables into a fresh, equally filled folder: the first build's new files
// are kept and later builds get copies of them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kestr::testing {

namespace folder_build_cache_detail {

// Each file of a folder by name: its size and time of last change.
using FolderFiles = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

inline FolderFiles FilesIn(const std::string& folder) {
  FolderFiles files;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    }
  }
  return files;
}

struct Build {
  std::string folder;
  std::vector<std::string> names;
};

// The kept builds, removed when the process that made them ends (a forked
// child that exits leaves them to its parent).
struct Store : std::map<std::string, Build> {
  std::string root;
  pid_t owner = 0;
  ~Store() {
    std::error_code ignored;
    if (!root.empty() && owner == getpid()) std::filesystem::remove_all(root, ignored);
  }
};

inline Store& Builds() {
  static Store store;
  return store;
}

}  // namespace folder_build_cache_detail

// The folder of this process's kept builds ("" while it has none), for a
// process killed before it could remove it.
inline std::string KeptBuildsFolder() {
  const folder_build_cache_detail::Store& store = folder_build_cache_detail::Builds();
  return store.owner == getpid() ? store.root : std::string();
}

// Runs `build` on `folder`, or copies in what an
// earlier build of the same key did to a folder holding files of the same
// names and sizes. `build` answers whether it succeeded; a failed build, or
// one that changed a file already there (it read more than the key says),
// is not kept.
inline void BuildFolderOnce(const std::string& folder, const std::string& key, const std::function<bool()>& build) {
  namespace detail = folder_build_cache_detail;
  namespace fs = std::filesystem;
  const detail::FolderFiles before = detail::FilesIn(folder);
  std::string fullKey = key;
  for (const auto& [name, stamp] : before) fullKey += '\n' + name + ':' + std::to_string(stamp.first);
  detail::Store& store = detail::Builds();
  if (const auto kept = store.find(fullKey); kept != store.end()) {
    for (const std::string& name : kept->second.names) fs::copy_file(kept->second.folder + name, fs::path(folder) / name);
    return;
  }
  if (!build()) return;
  const detail::FolderFiles after = detail::FilesIn(folder);
  for (const auto& [name, stamp] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != stamp) return;
  }
  if (store.root.empty()) {
    char pattern[] = "/tmp/kestr-builtfolders-XXXXXX";
    if (!mkdtemp(pattern)) return;
    store.root = pattern;
    store.owner = getpid();
  }
  detail::Build kept;
  kept.folder = store.root + "/" + std::to_string(store.size()) + "/";
  std::error_code failed;
  fs::create_directories(kept.folder, failed);
  for (const auto& [name, stamp] : after) {
    if (before.count(name)) continue;
    fs::copy_file(fs::path(folder) / name, kept.folder + name, failed);
    if (failed) return;
    kept.names.push_back(name);
  }
  store.emplace(fullKey, std::move(kept));
}

}  // namespace kestr::testing
