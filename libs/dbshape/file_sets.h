// A table's file set and the file operations of the structure update: every
// copy that lands in a folder is written under a temporary name, forced to
// disk with its folder and then renamed over the target, so a crash leaves
// the old file or the new one, never a part of either.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dbshape {

enum class FileSetKind {
  dbfMdx,          // ".dbf", ".mdx"
  dbtWhenPresent,  // ".dbf", ".dbt" when the source folder has one, ".mdx"
  dbtRequired,     // ".dbf", ".dbt", ".mdx"; a missing ".dbt" fails the copy
  dbtRequiredLast,  // ".dbf", ".mdx", ".dbt"; a missing ".dbt" fails the copy
};

// The extensions of a set in copy order.
std::vector<std::string> FileSetExtensions(FileSetKind kind);
inline const std::vector<std::string> kAllTableExtensions{".dbf", ".dbt", ".mdx"};

// The text in capitals (ASCII letters only).
std::string UpperCased(std::string text);

// The entries of folders that a run reads again and again, each folder read
// once and then kept up to date by the operations below that are given it.
// Good only while those operations are the only writers in the folder: the
// run forgets a folder, or all, wherever something else may have written.
class FolderListings {
 public:
  // The entries named `name` whatever their case in lookup order (the
  // spelling asked for, then the smallest name first), each as folder +
  // name; nullopt when the folder cannot be read. A missing folder has none.
  std::optional<std::vector<std::string>> filesNamed(const std::string& folder, const std::string& name);
  // Every entry name of the folder; null when it cannot be read. Good until
  // the next call.
  const std::vector<std::string>* names(const std::string& folder);
  // The path now names an entry, or none.
  void added(const std::string& path);
  void removed(const std::string& path);
  void forget(const std::string& folder) { folders_.erase(key(folder)); }
  void clear() { folders_.clear(); }

 private:
  // The entry names, in no order: a folder holds a few hundred at most, and
  // a scan of them costs less than keeping them sorted.
  using Listing = std::vector<std::string>;
  static std::string key(const std::string& folder);
  Listing* listing(const std::string& folder);
  std::map<std::string, Listing> folders_;
};

// folder + base + ext, spelled as the file is in the folder when it exists
// (names are found whatever their case), else in capitals as the engine
// creates them.
// The operations below read a folder from `seen` when given and keep it
// up to date there.
std::string TableFile(const std::string& folder, const std::string& base, const std::string& ext,
                      FolderListings* seen = nullptr);
bool TableFileExists(const std::string& folder, const std::string& base, const std::string& ext,
                     FolderListings* seen = nullptr);

// Deletes each of the files that exists; true when none is left.
bool DeleteTableFiles(const std::string& folder, const std::string& base, const std::vector<std::string>& exts,
                      FolderListings* seen = nullptr);

// Copies the set from one folder to another, each file written whole before
// it takes its name. A ".dbt" of a dbtWhenPresent set that the source lacks
// is passed over (and a stale one in the target removed).
bool CopyFileSet(const std::string& from, const std::string& to, const std::string& base, FileSetKind kind,
                 FolderListings* seen = nullptr);

// Copies one file of the table (whole, then renamed into place); false when
// the source has none.
bool CopyTableFile(const std::string& from, const std::string& to, const std::string& base, const std::string& ext,
                   FolderListings* seen = nullptr);

// The claim-archive folders under the data folder, as entries relative to
// it ("archub92/NAME/", then "arch1500/NAME/"), in the order the folder
// search returns them. Links are left out.
std::vector<std::string> ClaimArchiveFolders(const std::string& data);

// Replaces the table's file set in a live folder by the one in `from`, as a
// set: the new files are staged beside the live ones and swapped in by the
// platform's file-set swap (journal, renames); a memo file of the old set
// that the new one lacks goes last. A crash at any point leaves either the
// old set or a swap that FinishTableSwaps (or any later open) completes.
bool SwapTableFiles(const std::string& from, const std::string& live, const std::string& base, FileSetKind kind,
                    FolderListings* seen = nullptr);
// Completes any swap of `live` that a crash interrupted and removes staged
// files that no swap journal names. False when a swap could not be finished.
bool FinishTableSwaps(const std::string& live, FolderListings* seen = nullptr);

// Writes a small file whole (temporary file, flush, rename, folder flush).
bool WriteFileDurably(const std::string& path, const std::string& bytes, FolderListings* seen = nullptr);

// Every file operation (copy, rename, delete, durable write) first calls
// this hook when set; tests stop a run there.
using FileOperationHook = std::function<void(const char* what, const std::string& path)>;
void SetFileOperationHook(FileOperationHook hook);
void BeforeFileOperation(const char* what, const std::string& path);

}  // namespace dbshape
