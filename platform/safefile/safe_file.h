// Files in the shared folders (data, server, private, install) are outside
// input: another workstation's user may leave, damage or plant anything at a
// name the program uses. These are the few calls every writer and reader of
// such a file goes through:
//  - a temporary is created exclusively under a fresh name, never through a
//    link, and renamed into place;
//  - an append or a rewrite in place opens a regular file only, never a link;
//  - a read opens without blocking and without following a link, refuses what
//    is not a regular file and reads no more than such a file can hold;
//  - a name a file carries (a journal naming what its run made) is acted on
//    only when it is a name of the run's own pattern directly in its folder.
// Each refusal comes with a reason fit for a log line or a message.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mode of the program's own files in the shared folders: owner and group.
inline constexpr unsigned kSharedFileMode = 0660;

// ---- Temporaries -------------------------------------------------------

// A temporary made for a final name: "<final name>.<pid>.<random>.tmp" in
// the final name's folder, created with O_CREAT|O_EXCL|O_NOFOLLOW and held
// under a lock for as long as it is open, so that a writer still at work,
// here or on another workstation, is told from a dead one.
class SafeTemporary {
 public:
  SafeTemporary() = default;
  // Removes the temporary when it was neither committed nor released.
  ~SafeTemporary();
  SafeTemporary(SafeTemporary&& other) noexcept;
  SafeTemporary& operator=(SafeTemporary&& other) noexcept;
  SafeTemporary(const SafeTemporary&) = delete;
  SafeTemporary& operator=(const SafeTemporary&) = delete;

  // Creates the temporary for finalPath (a file in an existing folder).
  // False with reason() when it cannot be made.
  bool Create(const std::string& finalPath, unsigned mode = kSharedFileMode);

  bool Open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& finalPath() const { return finalPath_; }
  const std::string& reason() const { return reason_; }

  // Every byte, retrying short writes.
  bool Write(std::string_view bytes);
  // Synced, closed and renamed over the final name (a link there is
  // replaced, never followed), then the folder synced. False with reason()
  // when any step fails; the temporary is then removed.
  bool Commit();
  // As Commit, but only when nothing stands at the final name yet.
  bool CommitNoReplace();
  // As CommitNoReplace, but the descriptor (and the writer's lock) stays
  // open on the file now under the final name, until Discard, Release or
  // the destructor closes it (none of them removes it then).
  bool CommitNoReplaceKeepingOpen();
  // Removes the temporary.
  void Discard();
  // Closes it and leaves it on disk under its name (the caller renames it).
  std::string Release();

 private:
  bool finish(bool replace, bool keepOpen = false);
  int fd_ = -1;
  std::string path_, finalPath_, reason_;
};

// True when fileName is a temporary this layer made for finalName
// ("<final name>.<digits>.<hex>.tmp", the final name's case as it stands).
bool IsTemporaryNameFor(std::string_view fileName, std::string_view finalName);

// Removes the temporaries of finalPath left by writers that are gone: a
// temporary whose writer's process no longer runs on this machine and
// which nobody holds locked. A link or anything else not a regular file at
// such a name is removed too (the link itself, never its target). Returns
// the names removed.
std::vector<std::string> ClearDeadTemporaries(const std::string& finalPath);

// Writes the whole file through a temporary, synced, and renames it into
// place. On failure *reason (when given) says why and the old file stands.
bool WriteFileDurably(const std::string& path, std::string_view bytes, unsigned mode = kSharedFileMode,
                      std::string* reason = nullptr);

// Syncs the folder a path lies in, so a rename or removal there lasts.
void SyncFolderOf(const std::string& path);

// ---- Appends and rewrites in place -------------------------------------

enum class OpenForWrite {
  append,       // O_APPEND, made when missing
  appendExisting,
  rewrite,      // read and write in place, made when missing
  rewriteExisting,
};

// Opens a regular file for writing without following a link at its name;
// refuses a FIFO, a device, a folder, and a file with more than one name
// (a hard link planted to a file outside). -1 with *reason when refused;
// errno then holds the cause (ENOENT for an ...Existing kind with no file).
int OpenRegularForWrite(const std::string& path, OpenForWrite kind, unsigned mode = kSharedFileMode,
                        std::string* reason = nullptr);

// ---- Reads -------------------------------------------------------------

enum class ReadStatus { ok, missing, notRegular, tooLarge, unreadable };

struct ReadResult {
  ReadStatus status = ReadStatus::unreadable;
  std::string bytes;
  std::string reason;  // empty when ok or missing
  bool ok() const { return status == ReadStatus::ok; }
};

// Opens for reading with O_NONBLOCK|O_NOFOLLOW (a FIFO never holds the
// open, a link is refused) and checks with fstat that it is a regular file
// of at most maxBytes; the descriptor is then made blocking again. -1 with
// *status and *reason when refused. readWrite opens it O_RDWR (for a lock).
int OpenRegularForRead(const std::string& path, std::size_t maxBytes, ReadStatus* status = nullptr,
                       std::string* reason = nullptr, bool readWrite = false);

// The cap of the reads of the flat files a run hands to an outside program
// (prepared claim files, interchanges, print images): far more than any
// batch holds.
inline constexpr std::size_t kFlatFileReadCap = std::size_t{1} << 30;

// The whole of a regular file of at most maxBytes, as OpenRegularForRead
// opens it; the read stops at the cap even when the file grows meanwhile.
ReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

// The whole of an open descriptor from offset 0, at most maxBytes; nullopt
// when a read fails or there is more than maxBytes.
std::optional<std::string> ReadOpenFile(int fd, std::size_t maxBytes);

// ---- Names carried in files --------------------------------------------

// What a name read from a file resolves to.
struct CarriedName {
  bool ok = false;
  std::string path;    // folder + name, when ok
  bool exists = false; // a regular file stands there (when ok)
  std::string reason;  // why it was refused
};

// True for a name of the program's own kinds of file: tables, memo files
// and indexes, journals, settings and control files, logs, staging and
// plan files, markers, files set aside. A name a run's output may carry is
// never one of these.
bool IsProgramsOwnKindOfFile(std::string_view name);

// Checks a name a file carries against the folder it must lie in: either a
// plain name or a path whose folder part is that folder; no '\', no "..",
// no control character; the name accepted by ofRunPattern (null: any plain
// name); and what stands there, looked at without following a link, is a
// regular file or nothing. A link, a FIFO, a folder or a device there is
// refused, as is a name leading anywhere else.
CarriedName CheckCarriedName(std::string_view folder, std::string_view carried,
                             const std::function<bool(std::string_view name)>& ofRunPattern = {});

// As CheckCarriedName for a name that may lie below its folder: a path
// (relative names are taken in folders[0]) whose folder is one of folders
// or lies below one, each step below it a real folder, not a link; no '\',
// no "..", no control character; the file name accepted by ofRunPattern;
// and a regular file or nothing there (anything, when !mustBeRegular: a
// name that is only ever renamed over, which replaces what stands there).
CarriedName CheckCarriedPath(const std::vector<std::string>& folders, std::string_view carried,
                             const std::function<bool(std::string_view name)>& ofRunPattern = {},
                             bool mustBeRegular = true);

// Sets a damaged journal (or marker) aside: renames what stands at path,
// a link or anything else included (the name moves, never its target), to
// "<name>.DAMAGED", or "<name>.DAMAGED2" ... when that is taken, so the
// next start does not find it again and the file stays to be looked at.
// The new path, or nullopt (with *reason) when it cannot be moved.
std::optional<std::string> SetAsideDamaged(const std::string& path, std::string* reason = nullptr);

namespace testing {
// A test's way to fail the making of a temporary (as a full disk would):
// while set, SafeTemporary::Create fails for each final path it returns
// true for. Null: none.
void SetTemporaryFailure(std::function<bool(const std::string& finalPath)> fails);
}  // namespace testing

}  // namespace platform
