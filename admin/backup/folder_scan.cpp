/*
 * Lists single folders in a repeatable order and resolves relative paths component by component,
 * ignoring case. FindSubfolder builds a path with ResolveFolder and accepts it only if
 * IsRealFolder does. The last component is judged with lstat, so a link there is seen as a link.
 */
#include "admin/backup/folder_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/paths/paths.h"

namespace admin::backup {

namespace {
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}
}  // namespace

std::vector<ScannedEntry> ScanFolder(const std::string& folder) {
  std::vector<ScannedEntry> entries;
  const std::string dir = platform::folderPath(folder);
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return entries;
  while (const dirent* e = ::readdir(handle)) {
    const std::string name = e->d_name;
    if (name.empty() || name.front() == '.') continue;
    struct stat st;
    // An entry that vanished since readdir is passed over.
    if (::lstat((dir + name).c_str(), &st) != 0) continue;
    ScannedEntry entry;
    entry.name = name;
    entry.kind = S_ISREG(st.st_mode)   ? ScannedEntry::File
                 : S_ISDIR(st.st_mode) ? ScannedEntry::Folder
                 : S_ISLNK(st.st_mode) ? ScannedEntry::Link
                                       : ScannedEntry::Other;
    entries.push_back(std::move(entry));
  }
  ::closedir(handle);
  std::sort(entries.begin(), entries.end(), [](const ScannedEntry& a, const ScannedEntry& b) {
    const std::string ua = Upper(a.name), ub = Upper(b.name);
    // Names equal but for case, such as a.txt and A.TXT, are ordered by their bytes, so the result
    // does not depend on the order readdir gives.
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return entries;
}

std::string ResolveFolder(const std::string& base, std::string_view relative) {
  std::string path = platform::folderPath(base);
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    if (!part.empty()) {
      const auto found = platform::resolveCaseInsensitive(path, part);
      // A component that is not found is added as written and the walk goes on, so the result need
      // not exist.
      path = (found ? *found : path + std::string(part)) + "/";
    }
    start = end + 1;
  }
  return path;
}

std::optional<std::string> FindSubfolder(const std::string& base, std::string_view relative) {
  if (base.empty()) return std::nullopt;
  std::string path = ResolveFolder(base, relative);
  if (!IsRealFolder(path)) return std::nullopt;
  return path;
}

bool IsRealFolder(const std::string& path) {
  // A trailing slash would make lstat follow a link to its folder, so it is cut off first; "/"
  // itself is kept.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace admin::backup
