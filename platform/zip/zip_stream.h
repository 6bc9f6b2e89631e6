// Archives of many files, for backups: a writer that streams each entry
// from its file into a temporary archive beside the real one and renames it
// into place only when it is complete, and a reader that lists the entries,
// streams one through a bounded buffer with its CRC checked, or extracts one
// through a temporary file. No entry is ever held whole in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What went wrong, in classes a caller can report an item failure by.
enum class ZipErrorKind {
  None,
  OpenFailed,    // an archive or source file that exists could not be opened
  CreateFailed,  // the temporary archive, a target or temporary file could not be made
  InputOutput,   // a read or write failed on the way
  Damaged,       // not a zip archive, data that does not inflate, a CRC that does not match
  BadName,       // a stored name refused by CheckStoredName, or an entry that is no regular file
  Missing,       // no such entry, or a source file that is not there
  Cancelled,     // the cancel callback asked to stop
};

struct ZipError {
  ZipErrorKind kind = ZipErrorKind::None;
  std::string message;  // for the user and the log
  std::string entry;    // the stored name concerned, when there is one
};

// The kind of an entry, from its external attributes (a Unix mode when the
// entry was made on Unix, else the MS-DOS directory bit) and a name ending
// in a separator.
enum class ZipEntryKind { RegularFile, Directory, SymbolicLink, Other };

struct ZipEntryInfo {
  std::uint64_t index = 0;
  std::string name;  // as stored (bytes as written)
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  std::uint32_t crc = 0;
  ZipEntryKind kind = ZipEntryKind::RegularFile;
};

// The one check of a stored name before it becomes a path. "\" and "/" both
// separate. Refused: an empty name, an absolute name, a drive letter, an
// empty or ".." component, a control character. On success the components
// come back in order (the caller maps the first one to a root folder).
std::optional<std::vector<std::string>> CheckStoredName(std::string_view name, std::string* reason = nullptr);
// As above, and the entry must be a regular file (no folder, no link).
std::optional<std::vector<std::string>> CheckStoredEntry(const ZipEntryInfo& entry, std::string* reason = nullptr);

struct ZipProgress {
  // 0 to 100 while the archive is written (reported when it changes).
  std::function<void(int percent)> progress;
  // Asked along the way; true stops the write.
  std::function<bool()> cancel;
  // Just before the complete archive is renamed into place, and just after
  // (for tests that stop the process there).
  std::function<void()> beforeRename = {}, afterRename = {};
};

// Writes <archive>.tmp in the archive's folder: Add names the entries, Commit
// compresses them (deflate) from their files, flushes the file and its
// folder and renames it over the archive. Until then an archive already
// there stays as it was; a failed, cancelled or abandoned write removes the
// temporary file.
class ZipArchiveWriter {
 public:
  ZipArchiveWriter();
  ~ZipArchiveWriter();
  ZipArchiveWriter(const ZipArchiveWriter&) = delete;
  ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

  // Starts a new archive. A temporary file a killed run left beside it
  // (<archive>.tmp and the zip library's own <archive>.tmp.XXXXXX) is
  // removed first.
  bool Open(const std::string& archivePath, ZipError* error);
  // Adds the regular file sourcePath (a symbolic link is refused) under
  // storedName, which must pass CheckStoredName; read when Commit runs.
  bool Add(const std::string& storedName, const std::string& sourcePath, ZipError* error);
  bool Commit(const ZipProgress& progress, ZipError* error);
  // Abandons the write (also done by the destructor).
  void Discard();

  std::size_t Count() const;
  // True when an entry of that name was added (compared ignoring case).
  bool Contains(std::string_view storedName) const;
  // The temporary archive of an archive path.
  static std::string TemporaryPathOf(const std::string& archivePath);
  // Removes what a killed write left beside the archive.
  static void RemoveLeftovers(const std::string& archivePath);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads an archive written here or by any other zip tool.
class ZipArchiveReader {
 public:
  ZipArchiveReader();
  ~ZipArchiveReader();
  ZipArchiveReader(const ZipArchiveReader&) = delete;
  ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

  bool Open(const std::string& archivePath, ZipError* error);
  void Close();
  bool IsOpen() const;

  const std::vector<ZipEntryInfo>& Entries() const;
  // The entry of that stored name: case ignored, "\" and "/" alike.
  std::optional<std::size_t> Find(std::string_view storedName) const;

  // Passes the entry's data to sink in pieces of at most 64 KiB; sink false
  // stops as cancelled. The data's CRC and size are checked at the end.
  bool StreamEntry(std::size_t entry, const std::function<bool(std::string_view piece)>& sink, ZipError* error);
  // Writes the entry to targetPath through a temporary file in its folder,
  // flushed and renamed into place; the folder must exist.
  bool ExtractEntry(std::size_t entry, const std::string& targetPath, ZipError* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
