/*
 * Writes zip archives from files on disk and reads them back entry by entry through libzip. When
 * writing, Open creates a temporary file, Add checks and queues a file without reading it, and
 * Commit has zip_close pull the bytes through FileSourceCallback before the result is renamed over
 * the archive. When reading, Open copies the directory into a list, and positions in that list are
 * what Find returns and StreamEntry and ExtractEntry accept. A null libzip handle means that
 * nothing is open, on either side.
 */
#include "platform/zip/zip_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/paths/paths.h"
#include "platform/zip/zip_files.h"

namespace platform {
namespace {

using zip_files::FolderOrCurrent;
using zip_files::RenameIntoPlace;

constexpr std::size_t kPieceSize = 64 * 1024;

// Returns false so callers can fail in one statement. It overwrites all three fields, so a later
// call replaces an earlier reason; ExtractEntry relies on that.
bool Fail(ZipError* error, ZipErrorKind kind, std::string message, std::string entry = {}) {
  if (error) {
    error->kind = kind;
    error->message = std::move(message);
    error->entry = std::move(entry);
  }
  return false;
}

std::string TextOfCode(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  // Copied into a string before zip_error_fini, which may free the text.
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Sorts libzip's codes into the kinds a caller can act on. Codes not listed, a failed CRC or
// inflate among them, count as Damaged.
ZipErrorKind KindOfZipError(int code) {
  switch (code) {
    case ZIP_ER_CANCELLED:
      return ZipErrorKind::Cancelled;
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_SEEK:
    case ZIP_ER_CLOSE:
    case ZIP_ER_EOF:
      return ZipErrorKind::InputOutput;
    case ZIP_ER_OPEN:
      return ZipErrorKind::OpenFailed;
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
      return ZipErrorKind::CreateFailed;
    case ZIP_ER_NOENT:
      return ZipErrorKind::Missing;
    default:
      return ZipErrorKind::Damaged;
  }
}

// Builds the key under which names are compared: "Sub\a.txt" and "SUB/A.TXT" both become
// "SUB/A.TXT". Only ASCII letters are folded, other bytes stay as they are. Inserts and lookups
// must both use it.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  return out;
}

// One file read as the zip library writes the archive: opened (links not
// followed) only when its turn comes, so a backup of thousands of files holds
// one descriptor at a time, and a failure names its entry.
struct FileSource {
  std::string path;
  std::string storedName;
  // Size and time as Add saw them; the callback reports these, not the file's state at the time of
  // writing.
  std::uint64_t size = 0;
  time_t mtime = 0;
  int fd = -1;
  zip_error_t error;
  // Points into the writer's Impl, which must therefore outlive the libzip archive holding this
  // source.
  std::string* failedEntry = nullptr;

  // Takes errno as it stands, so call it before anything else can change it. Only the first
  // failing entry is recorded, as that is the one Commit names.
  zip_int64_t Fail(int zipCode) {
    zip_error_set(&error, zipCode, errno);
    if (failedEntry && failedEntry->empty()) *failedEntry = storedName;
    return -1;
  }
};

// libzip drives this with one command at a time. A failure returns -1 and leaves its reason in
// source->error, which libzip then fetches with ZIP_SOURCE_ERROR.
zip_int64_t FileSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      // The source was a regular file when it was added; another user of the
      // folder may have put a FIFO at its name since, which must never hold
      // the open.
      source->fd = ::open(source->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (source->fd < 0) return source->Fail(ZIP_ER_OPEN);
      struct stat st;
      // Checks the opened descriptor, not the path, so the file tested is the file read. Once it
      // is known to be regular, O_NONBLOCK is taken off again.
      if (::fstat(source->fd, &st) != 0 || !S_ISREG(st.st_mode) ||
          ::fcntl(source->fd, F_SETFL, ::fcntl(source->fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(source->fd);
        source->fd = -1;
        // When the type is what was wrong, no call has set errno, so a value is set for Fail to
        // record.
        errno = EINVAL;
        return source->Fail(ZIP_ER_OPEN);
      }
      return 0;
    }
    case ZIP_SOURCE_READ: {
      for (;;) {
        // A read interrupted by a signal is repeated. A short count is passed on as it is, and 0
        // tells libzip that the file has ended.
        const ssize_t n = ::read(source->fd, data, length);
        if (n >= 0) return n;
        if (errno != EINTR) return source->Fail(ZIP_ER_READ);
      }
    }
    case ZIP_SOURCE_CLOSE:
      if (source->fd >= 0) ::close(source->fd);
      source->fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = source->size;
      st->mtime = source->mtime;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    // Ends the life of the FileSource made in Add. Nothing may use it after this command.
    case ZIP_SOURCE_FREE:
      if (source->fd >= 0) ::close(source->fd);
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list of commands ends with -1.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

namespace zip_files {

namespace {
// Syncs a file or, with folder set, a directory. A read-only descriptor is enough for fsync.
bool SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string FolderOrCurrent(const std::string& path) {
  const std::string folder = folderOf(path);
  // An empty string cannot be opened as a directory, hence "./".
  return folder.empty() ? std::string("./") : folder;
}

// The file on disk, renamed over target, then the folder's entry on disk.
bool RenameIntoPlace(const std::string& temp, const std::string& target) {
  // The content must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file. On failure temp is left for the caller to remove.
  if (!SyncPath(temp, false) || std::rename(temp.c_str(), target.c_str()) != 0) return false;
  // The result is ignored because the target has already been replaced, and reporting failure now
  // would be misleading.
  SyncPath(FolderOrCurrent(target), true);
  return true;
}

}  // namespace zip_files

// ---------------------------------------------------------------------------
// Stored names

std::optional<std::vector<std::string>> CheckStoredName(std::string_view name, std::string* reason) {
  // Returns the components of an acceptable name, so "a/b\c.txt" gives "a", "b" and "c.txt".
  // Otherwise it returns nullopt, with the cause in reason if that is not null.
  auto refuse = [&](const char* why) -> std::optional<std::vector<std::string>> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (name.empty()) return refuse("the stored name is empty");
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // the cast keeps names with non-ASCII bytes acceptable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return refuse("the stored name holds a control character");
  }
  if (name.front() == '/' || name.front() == '\\') return refuse("the stored name is absolute");
  if (name.size() >= 2 && name[1] == ':') return refuse("the stored name holds a drive letter");
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Catches "a//b" and also a trailing slash: after "a/" the last component is empty.
    if (part.empty()) return refuse("the stored name holds an empty component");
    if (part == "..") return refuse("the stored name leaves its folder");
    parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::optional<std::vector<std::string>> CheckStoredEntry(const ZipEntryInfo& entry, std::string* reason) {
  // The kind is tested before the name, so a folder entry "a/" is reported as a folder and not as
  // a name with an empty component.
  if (entry.kind != ZipEntryKind::RegularFile) {
    if (reason) {
      *reason = entry.kind == ZipEntryKind::Directory      ? "the entry is a folder"
                : entry.kind == ZipEntryKind::SymbolicLink ? "the entry is a symbolic link"
                                                           : "the entry is not a regular file";
    }
    return std::nullopt;
  }
  return CheckStoredName(entry.name, reason);
}

// ---------------------------------------------------------------------------
// Writer

struct ZipArchiveWriter::Impl {
  // A non-empty tempPath means this writer has files on disk to clean up; Abandon removes nothing
  // when it is empty.
  std::string archivePath, tempPath;
  zip_t* archive = nullptr;
  std::unordered_set<std::string> names;  // upper case, "/" separated
  std::string failedEntry;

  // Discards the handle, then deletes the temporary files. It leaves tempPath set, so callers
  // clear it afterwards, and repeated calls do no harm.
  void Abandon() {
    if (archive) zip_discard(archive);
    archive = nullptr;
    names.clear();
    if (!tempPath.empty()) RemoveLeftovers(archivePath);
  }
};

ZipArchiveWriter::ZipArchiveWriter() : impl_(std::make_unique<Impl>()) {}
ZipArchiveWriter::~ZipArchiveWriter() { Discard(); }

std::string ZipArchiveWriter::TemporaryPathOf(const std::string& archivePath) { return archivePath + ".tmp"; }

// Removes the temporary file of an interrupted write and the ones libzip made next to it. It works
// from the archive's path alone, so it also clears what an earlier process left.
void ZipArchiveWriter::RemoveLeftovers(const std::string& archivePath) {
  const std::string temp = TemporaryPathOf(archivePath);
  ::unlink(temp.c_str());
  // The zip library writes <name>.XXXXXX beside the file it was opened on.
  const std::string folder = FolderOrCurrent(temp);
  const std::string prefix = fileNameOf(temp) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> doomed;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    // For B.ZIP the prefix is "B.ZIP.tmp.", so "B.ZIP.tmp.a1B2c3" qualifies, while a name with a
    // longer or shorter ending is left alone.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool random = true;
    for (const char c : name.substr(prefix.size())) {
      random = random && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    }
    if (random) doomed.emplace_back(name);
  }
  ::closedir(dir);
  // Deleted only after the listing is finished, so the directory does not change while it is being
  // read.
  for (const std::string& name : doomed) ::unlink(joinPath(folder, name).c_str());
}

bool ZipArchiveWriter::Open(const std::string& archivePath, ZipError* error) {
  // Drops an archive still in progress, together with its temporary file, before its paths are
  // overwritten.
  Discard();
  impl_->archivePath = archivePath;
  impl_->tempPath = TemporaryPathOf(archivePath);
  RemoveLeftovers(archivePath);
  // Made now, so a folder that cannot be written is known before any work.
  // Owner and group only: a backup holds every claim and patient; the zip
  // library keeps the mode of the file it writes over.
  // Made exclusively: whatever stood at the name went with the leftovers, and
  // a FIFO or a second name of a file elsewhere put there since is refused.
  const int fd = ::open(impl_->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) {
    const std::string text = "Cannot create the archive " + impl_->tempPath + ": " + std::strerror(errno);
    // Cleared because the file at that name, if there is one, was not made here; a later Discard
    // must not delete it.
    impl_->tempPath.clear();
    return Fail(error, ZipErrorKind::CreateFailed, text);
  }
  ::close(fd);
  int code = 0;
  impl_->archive = zip_open(impl_->tempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (impl_->archive == nullptr) {
    ::unlink(impl_->tempPath.c_str());
    impl_->tempPath.clear();
    return Fail(error, ZipErrorKind::CreateFailed, "Cannot create the archive " + archivePath + ": " + TextOfCode(code));
  }
  return true;
}

// Checks and queues one file; its content is read only in Commit, so it must stay in place until
// then. A failure here adds nothing to the archive or to names.
bool ZipArchiveWriter::Add(const std::string& storedName, const std::string& sourcePath, ZipError* error) {
  if (impl_->archive == nullptr) return Fail(error, ZipErrorKind::CreateFailed, "No archive is open", storedName);
  std::string reason;
  if (!CheckStoredName(storedName, &reason)) {
    return Fail(error, ZipErrorKind::BadName, "Cannot store '" + storedName + "': " + reason, storedName);
  }
  // Names that differ only in ASCII case or in the kind of slash count as the same entry, so
  // "a.txt" after "A.TXT" is refused.
  std::string key = Upper(storedName);
  if (impl_->names.count(key) != 0) {
    return Fail(error, ZipErrorKind::BadName, "'" + storedName + "' is stored twice", storedName);
  }
  struct stat st;
  // lstat looks at the link itself, which is what lets the next test refuse it; stat would report
  // the file behind it.
  if (::lstat(sourcePath.c_str(), &st) != 0) {
    return Fail(error, errno == ENOENT ? ZipErrorKind::Missing : ZipErrorKind::OpenFailed,
                "Cannot read " + sourcePath + ": " + std::strerror(errno), storedName);
  }
  if (S_ISLNK(st.st_mode)) {
    return Fail(error, ZipErrorKind::BadName, sourcePath + " is a symbolic link", storedName);
  }
  if (!S_ISREG(st.st_mode)) return Fail(error, ZipErrorKind::BadName, sourcePath + " is not a regular file", storedName);
  // An early answer while the caller can still react; the open that counts comes later, in the
  // callback.
  if (::access(sourcePath.c_str(), R_OK) != 0) {
    return Fail(error, ZipErrorKind::OpenFailed, "Cannot open " + sourcePath + ": " + std::strerror(errno), storedName);
  }
  auto* state = new FileSource;
  state->path = sourcePath;
  state->storedName = storedName;
  state->size = static_cast<std::uint64_t>(st.st_size);
  state->mtime = st.st_mtime;
  state->failedEntry = &impl_->failedEntry;
  zip_error_init(&state->error);
  zip_error_t createError;
  zip_error_init(&createError);
  zip_source_t* source = zip_source_function_create(FileSourceCallback, state, &createError);
  if (source == nullptr) {
    // No source was created, so no ZIP_SOURCE_FREE will come and the state is deleted by hand.
    // Once creation succeeds, the source owns it.
    zip_error_fini(&state->error);
    delete state;
    std::string text = zip_error_strerror(&createError);
    zip_error_fini(&createError);
    return Fail(error, ZipErrorKind::CreateFailed, text, storedName);
  }
  zip_error_fini(&createError);
  std::string slashed = toSlashes(storedName);
  const zip_int64_t index = zip_file_add(impl_->archive, slashed.c_str(), source, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    // Drops the last reference to the source, which runs ZIP_SOURCE_FREE and so deletes state as
    // well.
    zip_source_free(source);
    zip_error_t* e = zip_get_error(impl_->archive);
    return Fail(error, KindOfZipError(zip_error_code_zip(e)), zip_error_strerror(e), storedName);
  }
  const auto at = static_cast<zip_uint64_t>(index);
  zip_set_file_compression(impl_->archive, at, ZIP_CM_DEFLATE, zip_files::kDeflateLevel);
  // The Unix mode goes in the upper 16 bits: a file with mode 0644 gives 0x81A4 and is stored as
  // 0x81A40000. KindOf shifts it back down when reading.
  zip_file_set_external_attributes(impl_->archive, at, 0, ZIP_OPSYS_UNIX,
                                   static_cast<zip_uint32_t>(S_IFREG | (st.st_mode & 0777)) << 16);
  // Entered only after libzip accepted the entry, so Count and Contains match what is queued.
  impl_->names.insert(std::move(key));
  return true;
}

namespace {
struct CommitState {
  const ZipProgress* callbacks;
  // Starts below 0 so that 0 per cent is reported too.
  int last = -1;
};
void ProgressCallback(zip_t*, double done, void* data) {
  auto* state = static_cast<CommitState*>(data);
  // The small addition makes up for rounding: 0.29 * 100.0 comes out just under 29 and would
  // otherwise be cut to 28.
  const int percent = static_cast<int>(done * 100.0 + 1e-9);
  // Passes on rising values only, so the caller does not see the same percentage twice.
  if (percent > state->last && state->callbacks->progress) {
    state->last = percent;
    state->callbacks->progress(percent);
  }
}
int CancelCallback(zip_t*, void* data) {
  auto* state = static_cast<CommitState*>(data);
  return state->callbacks->cancel && state->callbacks->cancel() ? 1 : 0;
}
}  // namespace

// Ends the write either way: afterwards no archive is open, and another one needs a new Open. On
// failure the temporary files are removed and whatever stood at archivePath stays.
bool ZipArchiveWriter::Commit(const ZipProgress& progress, ZipError* error) {
  if (impl_->archive == nullptr) return Fail(error, ZipErrorKind::CreateFailed, "No archive is open");
  // libzip keeps a pointer to this local, which works because the handle is closed or discarded
  // before the function returns.
  CommitState state{&progress};
  zip_register_progress_callback_with_state(impl_->archive, 0.01, ProgressCallback, nullptr, &state);
  zip_register_cancel_callback_with_state(impl_->archive, CancelCallback, nullptr, &state);
  impl_->failedEntry.clear();
  // An empty archive is no file to the zip library: write the bare end record.
  const bool empty = zip_get_num_entries(impl_->archive, 0) == 0;
  // The queued files are opened, read and compressed inside this call, and the progress and cancel
  // callbacks run from it.
  if (zip_close(impl_->archive) != 0) {
    zip_error_t* e = zip_get_error(impl_->archive);
    const ZipErrorKind kind = KindOfZipError(zip_error_code_zip(e));
    std::string text = kind == ZipErrorKind::Cancelled ? std::string("The archive write was cancelled")
                                                       : std::string(zip_error_strerror(e));
    if (!impl_->failedEntry.empty()) text = impl_->failedEntry + ": " + text;
    // Copied, like text, before Abandon frees the archive that owns the error. Abandon in turn
    // needs tempPath, so that is cleared last.
    const std::string entry = impl_->failedEntry;
    impl_->Abandon();
    impl_->tempPath.clear();
    return Fail(error, kind, text, entry);
  }
  // zip_close has freed the handle; leaving the pointer set would make a later Discard free it
  // again.
  impl_->archive = nullptr;
  if (empty) {
    // The four signature bytes are followed by 18 zero bytes from the initializer: no entries, no
    // directory, no comment.
    static constexpr char kEndRecord[22] = {'P', 'K', 5, 6};
    // The zip library removed the empty file it closed: made again exclusively.
    const int fd = ::open(impl_->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0660);
    const bool written = fd >= 0 && writeAll(fd, std::string_view(kEndRecord, sizeof kEndRecord));
    if (fd >= 0) ::close(fd);
    if (!written) {
      const std::string text = "Cannot write " + impl_->tempPath;
      impl_->Abandon();
      impl_->tempPath.clear();
      return Fail(error, ZipErrorKind::InputOutput, text);
    }
  }
  // Runs once the new archive is complete under its temporary name and while the old one is still
  // in place; afterRename runs only if the swap succeeded.
  if (progress.beforeRename) progress.beforeRename();
  if (!RenameIntoPlace(impl_->tempPath, impl_->archivePath)) {
    const std::string why = std::strerror(errno);
    impl_->Abandon();
    impl_->tempPath.clear();
    return Fail(error, ZipErrorKind::CreateFailed, "Cannot rename the new archive to " + impl_->archivePath + ": " + why);
  }
  if (progress.afterRename) progress.afterRename();
  // The temporary name no longer exists, so there is nothing left for Discard to remove.
  impl_->tempPath.clear();
  impl_->names.clear();
  // Makes sure a successful commit ends at 100, even if libzip's last report was lower or none
  // came.
  if (state.last < 100 && progress.progress) progress.progress(100);
  return true;
}

void ZipArchiveWriter::Discard() {
  impl_->Abandon();
  impl_->tempPath.clear();
}

// Counts entries queued since Open; it is 0 again after Commit or Discard.
std::size_t ZipArchiveWriter::Count() const { return impl_->names.size(); }

bool ZipArchiveWriter::Contains(std::string_view storedName) const {
  return impl_->names.count(Upper(storedName)) != 0;
}

// ---------------------------------------------------------------------------
// Reader

struct ZipArchiveReader::Impl {
  zip_t* archive = nullptr;
  std::string path;
  std::vector<ZipEntryInfo> entries;
  // Maps to positions in entries, not to libzip indexes.
  std::unordered_map<std::string, std::size_t> byName;  // upper case, "/" separated; first wins
};

ZipArchiveReader::ZipArchiveReader() : impl_(std::make_unique<Impl>()) {}
ZipArchiveReader::~ZipArchiveReader() { Close(); }

// May be called repeatedly. It empties the list that Entries refers to, so references to its
// elements do not survive it or a new Open.
void ZipArchiveReader::Close() {
  if (impl_->archive) zip_discard(impl_->archive);
  impl_->archive = nullptr;
  impl_->entries.clear();
  impl_->byName.clear();
}

bool ZipArchiveReader::IsOpen() const { return impl_->archive != nullptr; }

namespace {
// Unix attributes with type bits decide first: 0xA1FF0000 has mode 0120777 and is a symbolic link,
// whatever its name. Without them, a trailing slash or bit 0x10 makes a folder, and the rest
// counts as a regular file.
ZipEntryKind KindOf(std::string_view name, zip_uint8_t opsys, zip_uint32_t attributes) {
  const bool slashEnd = !name.empty() && (name.back() == '/' || name.back() == '\\');
  const unsigned mode = attributes >> 16;
  if (opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0) {
    if (S_ISLNK(mode)) return ZipEntryKind::SymbolicLink;
    if (S_ISDIR(mode) || slashEnd) return ZipEntryKind::Directory;
    return S_ISREG(mode) ? ZipEntryKind::RegularFile : ZipEntryKind::Other;
  }
  if (slashEnd || (attributes & 0x10) != 0) return ZipEntryKind::Directory;
  return ZipEntryKind::RegularFile;
}
}  // namespace

bool ZipArchiveReader::Open(const std::string& archivePath, ZipError* error) {
  Close();
  impl_->path = archivePath;
  int code = 0;
  impl_->archive = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (impl_->archive == nullptr) {
    const ZipErrorKind kind = code == ZIP_ER_NOENT ? ZipErrorKind::Missing
                              : code == ZIP_ER_OPEN || code == ZIP_ER_READ ? ZipErrorKind::OpenFailed
                                                                           : ZipErrorKind::Damaged;
    return Fail(error, kind, "Cannot open the archive " + archivePath + ": " + TextOfCode(code));
  }
  const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
  impl_->entries.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto at = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Raw names are the stored bytes without conversion, so Find matches on those bytes too.
    const char* name = zip_get_name(impl_->archive, at, ZIP_FL_ENC_RAW);
    if (name == nullptr || zip_stat_index(impl_->archive, at, ZIP_FL_ENC_RAW, &st) != 0 ||
        zip_file_get_external_attributes(impl_->archive, at, 0, &opsys, &attributes) != 0) {
      // Copied before Close, which frees the archive and its error text.
      std::string text = zip_error_strerror(zip_get_error(impl_->archive));
      Close();
      return Fail(error, ZipErrorKind::Damaged, "Cannot read the directory of " + archivePath + ": " + text);
    }
    ZipEntryInfo info;
    info.index = at;
    info.name = name;
    info.size = st.size;
    info.compressedSize = st.comp_size;
    info.crc = st.crc;
    info.kind = KindOf(info.name, opsys, attributes);
    // Must come before the push_back, while size() is still the new entry's position. emplace
    // keeps an existing key: with "a.txt" at 0 and "A.TXT" at 1, Find returns 0, and the second is
    // reachable only by position.
    impl_->byName.emplace(Upper(info.name), impl_->entries.size());
    impl_->entries.push_back(std::move(info));
  }
  return true;
}

const std::vector<ZipEntryInfo>& ZipArchiveReader::Entries() const { return impl_->entries; }

std::optional<std::size_t> ZipArchiveReader::Find(std::string_view storedName) const {
  const auto it = impl_->byName.find(Upper(storedName));
  if (it == impl_->byName.end()) return std::nullopt;
  return it->second;
}

// Hands the entry to sink in pieces of up to 64 KiB. Length and CRC are settled only at the end,
// so the sink's data is provisional until this returns true. An empty entry succeeds without a
// call to sink.
bool ZipArchiveReader::StreamEntry(std::size_t entry, const std::function<bool(std::string_view piece)>& sink,
                                   ZipError* error) {
  if (impl_->archive == nullptr || entry >= impl_->entries.size()) {
    return Fail(error, ZipErrorKind::Missing, "No such archive entry");
  }
  const ZipEntryInfo& info = impl_->entries[entry];
  zip_file_t* file = zip_fopen_index(impl_->archive, info.index, 0);
  if (file == nullptr) {
    zip_error_t* e = zip_get_error(impl_->archive);
    return Fail(error, KindOfZipError(zip_error_code_zip(e)), info.name + ": " + zip_error_strerror(e), info.name);
  }
  std::unique_ptr<char[]> buffer(new char[kPieceSize]);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.get(), kPieceSize);
    if (n < 0) {
      zip_error_t* e = zip_file_get_error(file);
      const int code = zip_error_code_zip(e);
      std::string text = code == ZIP_ER_CRC ? "the CRC check failed" : zip_error_strerror(e);
      zip_fclose(file);
      return Fail(error, KindOfZipError(code), info.name + ": " + text, info.name);
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Tested before the piece is passed on, so sink does not receive more bytes than the entry
    // states. With a size of 100, a first piece of 150 is refused whole.
    if (total > info.size) {
      zip_fclose(file);
      return Fail(error, ZipErrorKind::Damaged, info.name + ": the data is longer than its entry says", info.name);
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.get()), static_cast<uInt>(n));
    // A false from sink stops the read and is reported as Cancelled, whatever the sink's reason
    // was.
    if (!sink(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
      zip_fclose(file);
      return Fail(error, ZipErrorKind::Cancelled, info.name + ": cancelled", info.name);
    }
  }
  zip_fclose(file);
  if (total != info.size) {
    return Fail(error, ZipErrorKind::Damaged, info.name + ": the data is shorter than its entry says", info.name);
  }
  // zlib's uLong can be 64 bits wide, while the stored CRC has 32.
  if (static_cast<std::uint32_t>(crc) != info.crc) {
    return Fail(error, ZipErrorKind::Damaged, info.name + ": the CRC check failed", info.name);
  }
  return true;
}

// Writes to a temporary file beside the target and renames it only after StreamEntry has verified
// length and CRC. A damaged entry therefore leaves an existing target as it was.
bool ZipArchiveReader::ExtractEntry(std::size_t entry, const std::string& targetPath, ZipError* error) {
  if (impl_->archive == nullptr || entry >= impl_->entries.size()) {
    return Fail(error, ZipErrorKind::Missing, "No such archive entry");
  }
  const ZipEntryInfo& info = impl_->entries[entry];
  if (info.kind != ZipEntryKind::RegularFile) {
    return Fail(error, ZipErrorKind::BadName, info.name + " is not a regular file", info.name);
  }
  const std::optional<std::string> temp = createTempFile(FolderOrCurrent(targetPath), "ZIP", ".TMP");
  if (!temp) {
    return Fail(error, ZipErrorKind::CreateFailed, "Cannot create a temporary file beside " + targetPath, info.name);
  }
  const int fd = ::open(temp->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  // What a backup holds is patient data: owner and group only, whatever the
  // umask gave the temporary file.
  if (fd >= 0 && ::fchmod(fd, 0660) != 0) {
    ::close(fd);
    ::unlink(temp->c_str());
    return Fail(error, ZipErrorKind::CreateFailed, "Cannot write " + *temp, info.name);
  }
  if (fd < 0) {
    ::unlink(temp->c_str());
    return Fail(error, ZipErrorKind::CreateFailed, "Cannot write " + *temp, info.name);
  }
  bool writeFailed = false;
  // The sink can only say stop, so writeFailed records that a write was the cause and not the
  // archive.
  const bool read = StreamEntry(entry, [&](std::string_view piece) {
    if (writeAll(fd, piece)) return true;
    writeFailed = true;
    return false;
  }, error);
  ::close(fd);
  if (!read || !RenameIntoPlace(*temp, targetPath)) {
    ::unlink(temp->c_str());
    // Replaces the Cancelled that StreamEntry reported for a failed write, and also covers a good
    // read whose rename failed. In the remaining case the error StreamEntry set stands.
    if (writeFailed || read) return Fail(error, ZipErrorKind::InputOutput, "Cannot write " + targetPath, info.name);
    return false;
  }
  return true;
}

}  // namespace platform
