#include "libs/dbshape/file_sets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"

namespace dbshape {
namespace {

FileOperationHook& hook() {
  static FileOperationHook h;
  return h;
}

bool syncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool removeFile(const std::string& path) {
  BeforeFileOperation("delete", path);
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Copies src into a new file `staged` and forces it to disk.
bool copyToStaged(const std::string& src, const std::string& staged) {
  BeforeFileOperation("copy", staged);
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  // No larger than the file: most table files are a few kilobytes, and a
  // megabyte for each of them is a mapping made and dropped per copy.
  const std::size_t chunk = std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size), 4096, 1 << 20);
  const std::unique_ptr<char[]> buffer(new char[chunk]);  // not cleared: every byte is read first
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!platform::writeAll(out, std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) ::unlink(staged.c_str());
  return ok;
}

bool renameOver(const std::string& from, const std::string& to) {
  BeforeFileOperation("rename", to);
  return ::rename(from.c_str(), to.c_str()) == 0;
}

constexpr const char* kStagedSuffix = ".$NEW";

// The files of a folder named base + one of exts whatever their case, by
// extension, in the order that one lookup after another finds them (the
// spelling asked for, then the smallest name first): one read of the folder
// where a lookup per name reads it again at every miss. nullopt when the
// folder cannot be read.
std::optional<std::vector<std::vector<std::string>>> tableFilesIn(const std::string& folder, const std::string& base,
                                                                   const std::vector<std::string>& exts) {
  const std::string dir = platform::folderPath(folder);
  if (dir.find('\0') != std::string::npos) return std::nullopt;
  DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return std::nullopt;
  std::vector<std::vector<std::string>> found(exts.size());
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    for (std::size_t i = 0; i < exts.size(); ++i) {
      if (platform::isPlainFileName(base + exts[i]) && name.size() == base.size() + exts[i].size() &&
          platform::equalsIgnoringAsciiCase(name.substr(0, base.size()), base) &&
          platform::equalsIgnoringAsciiCase(name.substr(base.size()), exts[i])) {
        found[i].emplace_back(name);
        break;
      }
    }
  }
  ::closedir(stream);
  for (std::size_t i = 0; i < exts.size(); ++i) {
    std::vector<std::string>& names = found[i];
    std::sort(names.begin(), names.end());
    if (const auto exact = std::find(names.begin(), names.end(), base + exts[i]); exact != names.end())
      std::rotate(names.begin(), exact, exact + 1);
    for (std::string& n : names) n.insert(0, dir);
  }
  return found;
}

// What a lookup of base + exts[i] gives, from a listing of tableFilesIn
// when there is one.
std::optional<std::string> lookedUp(const std::optional<std::vector<std::vector<std::string>>>& listed, std::size_t i,
                                    const std::string& folder, const std::string& name) {
  if (!listed) return platform::resolveCaseInsensitive(folder, name);
  if ((*listed)[i].empty()) return std::nullopt;
  return (*listed)[i].front();
}
}  // namespace

void SetFileOperationHook(FileOperationHook h) {
  // The renames of a swap are file operations too.
  if (h)
    platform::SetFileSetSwapStepHook([](int step) { BeforeFileOperation("swap rename", std::to_string(step)); });
  else
    platform::SetFileSetSwapStepHook(nullptr);
  hook() = std::move(h);
}

void BeforeFileOperation(const char* what, const std::string& path) {
  if (hook()) hook()(what, path);
}

std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> FileSetExtensions(FileSetKind kind) {
  if (kind == FileSetKind::dbfMdx) return {".dbf", ".mdx"};
  if (kind == FileSetKind::dbtRequiredLast) return {".dbf", ".mdx", ".dbt"};
  return {".dbf", ".dbt", ".mdx"};
}

std::string TableFile(const std::string& folder, const std::string& base, const std::string& ext) {
  if (auto found = platform::resolveCaseInsensitive(folder, base + ext)) return *found;
  return folder + UpperCased(base + ext);
}

bool TableFileExists(const std::string& folder, const std::string& base, const std::string& ext) {
  return platform::resolveCaseInsensitive(folder, base + ext).has_value();
}

bool DeleteTableFiles(const std::string& folder, const std::string& base, const std::vector<std::string>& exts) {
  bool ok = true;
  if (const auto listed = tableFilesIn(folder, base, exts)) {
    for (const std::vector<std::string>& files : *listed)
      for (const std::string& file : files)
        if (!removeFile(file)) {
          ok = false;
          break;
        }
  } else {
    for (const std::string& ext : exts) {
      while (auto found = platform::resolveCaseInsensitive(folder, base + ext)) {
        if (!removeFile(*found)) {
          ok = false;
          break;
        }
      }
    }
  }
  if (!ok) return false;
  syncFolder(folder);
  if (const auto left = tableFilesIn(folder, base, exts))
    return std::all_of(left->begin(), left->end(), [](const std::vector<std::string>& files) { return files.empty(); });
  for (const std::string& ext : exts)
    if (TableFileExists(folder, base, ext)) return false;
  return true;
}

static bool copyTableFile(const std::string& src, const std::string& target) {
  const std::string staged = target + kStagedSuffix;
  if (!copyToStaged(src, staged)) return false;
  if (!renameOver(staged, target)) {
    ::unlink(staged.c_str());
    return false;
  }
  return true;
}

bool CopyTableFile(const std::string& from, const std::string& to, const std::string& base, const std::string& ext) {
  const auto src = platform::resolveCaseInsensitive(from, base + ext);
  return src && copyTableFile(*src, TableFile(to, base, ext)) && syncFolder(to);
}

bool CopyFileSet(const std::string& from, const std::string& to, const std::string& base, FileSetKind kind) {
  // Each copy makes and renames files of its own extension only, so both
  // folders are read once for the whole set.
  const std::vector<std::string> exts = FileSetExtensions(kind);
  const auto sources = tableFilesIn(from, base, exts);
  const auto targets = tableFilesIn(to, base, exts);
  for (std::size_t i = 0; i < exts.size(); ++i) {
    const std::string& ext = exts[i];
    const auto src = lookedUp(sources, i, from, base + ext);
    if (!src) {
      if (ext == ".dbt" && kind == FileSetKind::dbtWhenPresent) {
        if (!DeleteTableFiles(to, base, {".dbt"})) return false;
        continue;
      }
      return false;
    }
    if (!copyTableFile(*src, lookedUp(targets, i, to, base + ext).value_or(to + UpperCased(base + ext)))) return false;
  }
  return syncFolder(to);
}

std::vector<std::string> ClaimArchiveFolders(const std::string& data) {
  std::vector<std::string> entries;
  for (const char* archive : {"archub92", "arch1500"}) {
    // Links are not followed, at the top or below: the update and the
    // reindex rewrite what they find, and must stay inside the data folder.
    const auto root = platform::resolveCaseInsensitive(data, archive);
    if (!root) continue;
    struct stat top {};
    if (::lstat(root->c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) continue;
    DIR* dir = ::opendir(root->c_str());
    if (!dir) continue;
    const std::string prefix = platform::fileNameOf(*root) + "/";
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::lstat((*root + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) entries.push_back(prefix + name + "/");
    }
    ::closedir(dir);
  }
  return entries;
}

bool SwapTableFiles(const std::string& from, const std::string& live, const std::string& base, FileSetKind kind) {
  std::vector<platform::FileSwapEntry> entries;
  std::vector<std::string> stale;
  auto abandon = [&] {
    for (const auto& e : entries) ::unlink(e.staged.c_str());
    return false;
  };
  for (const std::string& ext : FileSetExtensions(kind)) {
    const auto src = platform::resolveCaseInsensitive(from, base + ext);
    const std::string target = TableFile(live, base, ext);
    if (!src) {
      if (ext == ".dbt" && kind == FileSetKind::dbtWhenPresent) {
        if (TableFileExists(live, base, ext)) stale.push_back(target);
        continue;
      }
      return abandon();
    }
    entries.push_back(platform::FileSwapEntry{target + kStagedSuffix, target});
    if (!copyToStaged(*src, entries.back().staged)) return abandon();
  }
  try {
    platform::SwapFileSet(platform::FileSetSwapJournalPath(TableFile(live, base, ".dbf")), entries);
  } catch (const platform::FileSetSwapError&) {
    // Nothing renamed: the old set stands; else the journal finishes it later.
    for (const auto& e : entries) {
      struct stat st {};
      if (::stat(e.staged.c_str(), &st) == 0 && !platform::FileSetSwapPending(
              platform::FileSetSwapJournalPath(TableFile(live, base, ".dbf"))))
        ::unlink(e.staged.c_str());
    }
    return false;
  }
  // The memo file of the old set that the new one does without.
  for (const std::string& f : stale)
    if (!removeFile(f)) return false;
  return syncFolder(live);
}

bool FinishTableSwaps(const std::string& live) {
  DIR* dir = ::opendir(live.c_str());
  if (!dir) return true;
  std::vector<std::string> journals, staged;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (platform::endsWithIgnoringAsciiCase(name, ".SWP")) journals.push_back(live + name);
    if (platform::endsWithIgnoringAsciiCase(name, kStagedSuffix)) staged.push_back(live + name);
  }
  ::closedir(dir);
  bool ok = true;
  for (const std::string& journal : journals) {
    try {
      if (platform::FinishFileSetSwap(journal) == platform::SwapRecovery::InProgress) ok = false;
    } catch (const platform::FileSetSwapError&) {
      ok = false;
    }
  }
  if (!ok) return false;
  // Staged files that no journal names belong to a swap that never began.
  for (const std::string& name : staged)
    if (::access(name.c_str(), F_OK) == 0 && !removeFile(name)) ok = false;
  return ok;
}

bool WriteFileDurably(const std::string& path, const std::string& bytes) {
  BeforeFileOperation("write", path);
  const std::string temp = path + ".$TMP";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = platform::writeAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok || !renameOver(temp, path)) {
    ::unlink(temp.c_str());
    return false;
  }
  return syncFolder(platform::folderOf(path));
}

}  // namespace dbshape
