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

#include "platform/safefile/followed_read.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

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

bool removeFile(const std::string& path, FolderListings* seen = nullptr) {
  BeforeFileOperation("delete", path);
  const bool gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
  if (gone && seen) seen->removed(path);
  return gone;
}

// Copies src into a new file `staged` and forces it to disk.
bool copyToStaged(const std::string& src, const std::string& staged) {
  BeforeFileOperation("copy", staged);
  // A FIFO at the source's name must not hold the open.
  platform::ReadResult refused;
  struct stat st {};
  const int in = platform::OpenRegularFollowingLinks(src, refused, st);
  if (in < 0) return false;
  // Made afresh, never through what stands at its name: a link planted there
  // goes (the link itself), and one planted again meanwhile fails the copy.
  ::unlink(staged.c_str());
  const int out = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
                                                                   const std::vector<std::string>& exts,
                                                                   FolderListings* seen = nullptr) {
  std::vector<std::vector<std::string>> found(exts.size());
  if (seen) {
    for (std::size_t i = 0; i < exts.size(); ++i) {
      auto files = seen->filesNamed(folder, base + exts[i]);
      if (!files) return std::nullopt;
      found[i] = std::move(*files);
    }
    return found;
  }
  const std::string dir = platform::folderPath(folder);
  if (dir.find('\0') != std::string::npos) return std::nullopt;
  DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return std::nullopt;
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

// platform::resolveCaseInsensitive, from the listing when there is one.
std::optional<std::string> resolved(const std::string& folder, const std::string& name, FolderListings* seen) {
  if (seen)
    if (const auto files = seen->filesNamed(folder, name)) {
      if (files->empty()) return std::nullopt;
      return files->front();
    }
  return platform::resolveCaseInsensitive(folder, name);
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

std::string FolderListings::key(const std::string& folder) { return platform::folderPath(folder); }

FolderListings::Listing* FolderListings::listing(const std::string& folder) {
  const std::string dir = key(folder);
  if (const auto found = folders_.find(dir); found != folders_.end()) return &found->second;
  if (dir.find('\0') != std::string::npos) return nullptr;
  Listing listed;
  if (DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") listed.emplace_back(name);
    }
    ::closedir(stream);
  } else if (errno != ENOENT) {
    return nullptr;
  }
  // A missing folder is empty until the run makes it and fills it.
  return &(folders_[dir] = std::move(listed));
}

std::optional<std::vector<std::string>> FolderListings::filesNamed(const std::string& folder, const std::string& name) {
  if (!platform::isPlainFileName(name)) return std::vector<std::string>{};
  const Listing* listed = listing(folder);
  if (!listed) return std::nullopt;
  std::vector<std::string> files;
  for (const std::string& n : *listed)
    if (platform::equalsIgnoringAsciiCase(n, name)) files.push_back(n);
  std::sort(files.begin(), files.end());
  if (const auto exact = std::find(files.begin(), files.end(), name); exact != files.end())
    std::rotate(files.begin(), exact, exact + 1);
  const std::string dir = key(folder);
  for (std::string& n : files) n.insert(0, dir);
  return files;
}

const std::vector<std::string>* FolderListings::names(const std::string& folder) { return listing(folder); }

void FolderListings::added(const std::string& path) {
  const auto found = folders_.find(key(platform::folderOf(path)));
  if (found == folders_.end()) return;
  const std::string name = platform::fileNameOf(path);
  Listing& names = found->second;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void FolderListings::removed(const std::string& path) {
  const auto found = folders_.find(key(platform::folderOf(path)));
  if (found == folders_.end()) return;
  Listing& names = found->second;
  const auto at = std::find(names.begin(), names.end(), platform::fileNameOf(path));
  if (at == names.end()) return;
  *at = std::move(names.back());
  names.pop_back();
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

std::string TableFile(const std::string& folder, const std::string& base, const std::string& ext,
                      FolderListings* seen) {
  if (auto found = resolved(folder, base + ext, seen)) return *found;
  return folder + UpperCased(base + ext);
}

bool TableFileExists(const std::string& folder, const std::string& base, const std::string& ext,
                     FolderListings* seen) {
  return resolved(folder, base + ext, seen).has_value();
}

bool DeleteTableFiles(const std::string& folder, const std::string& base, const std::vector<std::string>& exts,
                      FolderListings* seen) {
  if (const auto listed = tableFilesIn(folder, base, exts, seen)) {
    // Every name the folder held is gone once its removal succeeds: the
    // folder is read no second time, and flushed only when it changed.
    bool ok = true, removed = false;
    for (const std::vector<std::string>& files : *listed)
      for (const std::string& file : files) {
        if (!removeFile(file, seen)) {
          ok = false;
          break;
        }
        removed = true;
      }
    if (ok && removed) syncFolder(folder);
    return ok;
  }
  // A folder that cannot be read: the names a lookup still finds.
  for (const std::string& ext : exts)
    while (auto found = platform::resolveCaseInsensitive(folder, base + ext))
      if (!removeFile(*found)) return false;
  syncFolder(folder);
  for (const std::string& ext : exts)
    if (TableFileExists(folder, base, ext)) return false;
  return true;
}

static bool copyTableFile(const std::string& src, const std::string& target, FolderListings* seen) {
  const std::string staged = target + kStagedSuffix;
  const bool copied = copyToStaged(src, staged) && renameOver(staged, target);
  if (!copied) ::unlink(staged.c_str());
  if (seen) {
    // A staged file left by an earlier run is gone either way.
    seen->removed(staged);
    if (copied) seen->added(target);
  }
  return copied;
}

bool CopyTableFile(const std::string& from, const std::string& to, const std::string& base, const std::string& ext,
                   FolderListings* seen) {
  const auto src = resolved(from, base + ext, seen);
  return src && copyTableFile(*src, TableFile(to, base, ext, seen), seen) && syncFolder(to);
}

bool CopyFileSet(const std::string& from, const std::string& to, const std::string& base, FileSetKind kind,
                 FolderListings* seen) {
  // Each copy makes and renames files of its own extension only, so both
  // folders are read once for the whole set.
  const std::vector<std::string> exts = FileSetExtensions(kind);
  const auto sources = tableFilesIn(from, base, exts, seen);
  const auto targets = tableFilesIn(to, base, exts, seen);
  for (std::size_t i = 0; i < exts.size(); ++i) {
    const std::string& ext = exts[i];
    const auto src = lookedUp(sources, i, from, base + ext);
    if (!src) {
      if (ext == ".dbt" && kind == FileSetKind::dbtWhenPresent) {
        if (!DeleteTableFiles(to, base, {".dbt"}, seen)) return false;
        continue;
      }
      return false;
    }
    if (!copyTableFile(*src, lookedUp(targets, i, to, base + ext).value_or(to + UpperCased(base + ext)), seen))
      return false;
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

bool SwapTableFiles(const std::string& from, const std::string& live, const std::string& base, FileSetKind kind,
                    FolderListings* seen) {
  std::vector<platform::FileSwapEntry> entries;
  std::vector<std::string> stale;
  auto abandon = [&] {
    for (const auto& e : entries) ::unlink(e.staged.c_str());
    return false;
  };
  for (const std::string& ext : FileSetExtensions(kind)) {
    const auto src = resolved(from, base + ext, seen);
    const auto existing = resolved(live, base + ext, seen);
    const std::string target = existing.value_or(live + UpperCased(base + ext));
    if (!src) {
      if (ext == ".dbt" && kind == FileSetKind::dbtWhenPresent) {
        if (existing) stale.push_back(target);
        continue;
      }
      return abandon();
    }
    entries.push_back(platform::FileSwapEntry{target + kStagedSuffix, target});
    if (!copyToStaged(*src, entries.back().staged)) return abandon();
  }
  const std::string journal = platform::FileSetSwapJournalPath(TableFile(live, base, ".dbf", seen));
  try {
    // Each staged file was forced to disk as it was written.
    platform::SwapFileSet(journal, entries, platform::StagedFiles::flushed);
  } catch (const platform::FileSetSwapError&) {
    if (seen) seen->forget(live);
    // Nothing renamed: the old set stands; else the journal finishes it later.
    for (const auto& e : entries) {
      struct stat st {};
      if (::stat(e.staged.c_str(), &st) == 0 && !platform::FileSetSwapPending(journal)) ::unlink(e.staged.c_str());
    }
    return false;
  }
  if (seen)
    for (const auto& e : entries) {
      seen->removed(e.staged);
      seen->added(e.live);
    }
  // The memo file of the old set that the new one does without. Without
  // one, the swap's removal of its journal flushed the folder last.
  if (stale.empty()) return true;
  for (const std::string& f : stale)
    if (!removeFile(f, seen)) return false;
  return syncFolder(live);
}

bool FinishTableSwaps(const std::string& live, FolderListings* seen) {
  std::vector<std::string> journals, staged;
  auto note = [&](const std::string& name) {
    if (platform::endsWithIgnoringAsciiCase(name, ".SWP")) journals.push_back(live + name);
    if (platform::endsWithIgnoringAsciiCase(name, kStagedSuffix)) staged.push_back(live + name);
  };
  if (const std::vector<std::string>* listed = seen ? seen->names(live) : nullptr) {
    for (const std::string& name : *listed) note(name);
    if (journals.empty() && staged.empty()) return true;
    seen->forget(live);
  } else {
    DIR* dir = ::opendir(live.c_str());
    if (!dir) return true;
    while (const dirent* e = ::readdir(dir)) note(e->d_name);
    ::closedir(dir);
    if (seen) seen->forget(live);
  }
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

bool WriteFileDurably(const std::string& path, const std::string& bytes, FolderListings* seen) {
  BeforeFileOperation("write", path);
  const std::string folder = platform::folderOf(path);
  // A temporary of a fresh name of its own, never a link planted at a known
  // one; those a killed run left go first.
  if (!platform::ClearDeadTemporaries(path).empty() && seen) seen->forget(folder);
  platform::SafeTemporary temp;
  bool ok = temp.Create(path, 0666) && temp.Write(bytes);
  if (ok) {
    BeforeFileOperation("rename", path);
    ok = temp.Commit();
  }
  if (seen) {
    if (!ok) {
      seen->forget(folder);
      return false;
    }
    seen->added(path);
  }
  return ok && syncFolder(folder);
}

}  // namespace dbshape
