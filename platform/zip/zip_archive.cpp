/*
 * Reads single members of zip archives into memory and writes small archives through libzip.
 * ReadZipMember runs in stages (open, locate, stat, open the member, inflate), and each stage sets
 * its own status; the text is handed to the caller only after the last check. The two writers
 * queue sources that libzip reads inside zip_close, so the source data must stay in place until
 * then. ExtractZipEntry goes through ZipArchiveReader, while listing and reading use a libzip
 * handle of their own.
 */
#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/paths/paths.h"
#include "platform/zip/zip_files.h"
#include "platform/zip/zip_stream.h"

namespace platform {
namespace {

// Read handles are discarded, not closed: a read has no changes to write back, and zip_discard
// cannot fail.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string ErrorText(zip_error_t* e) {
  const char* text = zip_error_strerror(e);
  return text ? text : "unknown zip error";
}

// Applies when the member cannot be opened, before a byte of it is read. A code that is not listed
// counts as damage.
ZipReadStatus StatusOfOpenError(int code) {
  switch (code) {
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
      return ZipReadStatus::WrongPassword;
    case ZIP_ER_NOENT:
      return ZipReadStatus::MemberMissing;
    default:
      return ZipReadStatus::Damaged;
  }
}

// A traditional-encryption member opened with the wrong password passes the
// one-byte check one time in 256; its data then fails to inflate or fails its
// CRC, which cannot be told from damage. The password is the likelier cause.
ZipReadStatus StatusOfReadError(int code, bool traditionalEncryption) {
  // With ZIP_ER_CRC, for example, a traditional member gives WrongPassword, while an AES or
  // unencrypted one gives Damaged.
  if (code == ZIP_ER_WRONGPASSWD || traditionalEncryption) return ZipReadStatus::WrongPassword;
  return ZipReadStatus::Damaged;
}

}  // namespace

ZipReadResult ReadZipMember(const std::string& archivePath, std::string_view member, const std::string& password,
                            std::string& contents, std::uint64_t maxSize) {
  // Cleared before anything can fail, so each early return leaves the caller with an empty string,
  // even if it passed in a used one.
  contents.clear();
  ZipReadResult result;
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) {
    // Without an archive handle there is only the bare code, so a temporary error object is built
    // to get its text. The status stays CannotOpen, the default of ZipReadResult.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    result.error = ErrorText(&e);
    zip_error_fini(&e);
    return result;
  }
  // libzip wants a zero-terminated name, which a string_view does not promise.
  const std::string name(member);
  // ZIP_FL_NODIR compares only the part after the last slash, so "extredit.txt" also finds
  // "sub/EXTREDIT.TXT".
  const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE | ZIP_FL_NODIR);
  if (index < 0) {
    result.status = ZipReadStatus::MemberMissing;
    result.error = "no member " + name;
    return result;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) {
    result.status = ZipReadStatus::Damaged;
    result.error = ErrorText(zip_get_error(archive.get()));
    return result;
  }
  // The entry's size is the archive's word, not a fact: it bounds the read
  // as well as the reservation, and neither may pass the limit.
  const bool sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
  if (sizeKnown && st.size > maxSize) {
    result.status = ZipReadStatus::Damaged;
    result.error = "member larger than " + std::to_string(maxSize) + " bytes";
    return result;
  }
  // Without a size in the entry, the caller's maxSize alone ends the read.
  const std::uint64_t limit = sizeKnown ? st.size : maxSize;
  // An empty password is passed as null, so an encrypted member reports that it needs one instead
  // of trying "".
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index_encrypted(
      archive.get(), static_cast<zip_uint64_t>(index), 0, password.empty() ? nullptr : password.c_str()));
  if (!file) {
    zip_error_t* e = zip_get_error(archive.get());
    result.status = StatusOfOpenError(zip_error_code_zip(e));
    result.error = ErrorText(e);
    return result;
  }
  std::string data;
  // The check against maxSize came first, so a false size in the entry cannot reserve more than
  // the caller allows.
  if (sizeKnown) data.reserve(static_cast<std::size_t>(st.size));
  char buffer[1 << 16];
  for (;;) {
    // One byte past the limit is enough to know the member overruns it.
    const std::uint64_t room = limit - data.size() + 1;
    // With a limit of 100 the first pass has room 101 and asks for 101 bytes. If 60 arrive, the
    // next pass has room 41. Filling the room means at least 101 bytes exist, so the member is too
    // long.
    const zip_uint64_t want = room < sizeof buffer ? room : sizeof buffer;
    const zip_int64_t n = zip_fread(file.get(), buffer, want);
    if (n < 0) {
      zip_error_t* e = zip_file_get_error(file.get());
      const bool traditional =
          (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method == ZIP_EM_TRAD_PKWARE;
      result.status = StatusOfReadError(zip_error_code_zip(e), traditional);
      result.error = traditional ? "password mismatch or damaged data: " + ErrorText(e) : ErrorText(e);
      return result;
    }
    if (n == 0) break;
    if (static_cast<std::uint64_t>(n) >= room) {
      result.status = ZipReadStatus::Damaged;
      result.error = sizeKnown ? "member size differs from its entry"
                               : "member larger than " + std::to_string(maxSize) + " bytes";
      return result;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  // The loop catches data that is too long; this catches data that ends early, such as 90 bytes
  // under an entry that says 100.
  if (sizeKnown && data.size() != st.size) {
    result.status = ZipReadStatus::Damaged;
    result.error = "member size differs from its entry";
    return result;
  }
  // The one place that fills contents, reached after the data has ended without an error and its
  // length has matched any known size.
  contents = std::move(data);
  result.status = ZipReadStatus::Ok;
  return result;
}

bool WriteZipArchive(const std::string& archivePath, const std::vector<ZipMemberSpec>& members, std::string* error) {
  // Returns false, so each failure can leave with "return fail(text)"; error may be null.
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // The old archive goes first, so a later failure leaves none at this path.
  // WriteZipArchiveFromFile is the one that keeps the old archive.
  std::remove(archivePath.c_str());
  int code = 0;
  zip_t* z = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (z == nullptr) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = ErrorText(&e);
    zip_error_fini(&e);
    return fail(text);
  }
  for (const ZipMemberSpec& m : members) {
    // The buffer is not copied, and the last argument 0 leaves it with the caller. It is read in
    // zip_close, which is why members must outlive that call.
    zip_source_t* source = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
    if (source == nullptr) {
      // The text is copied before zip_discard, since the error object belongs to the archive.
      std::string text = ErrorText(zip_get_error(z));
      zip_discard(z);
      return fail(text);
    }
    const zip_int64_t index = zip_file_add(z, m.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it must be
      // freed here.
      zip_source_free(source);
      std::string text = ErrorText(zip_get_error(z));
      zip_discard(z);
      return fail(text);
    }
    if (m.encryption != ZipEncryption::None) {
      const zip_uint16_t method = m.encryption == ZipEncryption::Traditional ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
      if (zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), method, m.password.c_str()) != 0) {
        std::string text = ErrorText(zip_get_error(z));
        zip_discard(z);
        return fail(text);
      }
    }
  }
  // A failed zip_close leaves the handle open, so it still has to be discarded.
  if (zip_close(z) != 0) {
    std::string text = ErrorText(zip_get_error(z));
    zip_discard(z);
    return fail(text);
  }
  return true;
}

namespace {

using zip_files::RenameIntoPlace;

std::string TempFolderOf(const std::string& path) { return zip_files::FolderOrCurrent(path); }

}  // namespace

bool WriteZipArchiveFromFile(const std::string& archivePath, const std::string& entryName,
                             const std::string& sourceFile, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // Made in the archive's own folder so that the final rename stays within one file system and
  // replaces the old archive in one step.
  const std::optional<std::string> temp = createTempFile(TempFolderOf(archivePath), "ZIP", ".TMP");
  if (!temp) return fail("Cannot create a temporary file beside " + archivePath);
  int code = 0;
  zip_t* z = zip_open(temp->c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (z == nullptr) {
    std::remove(temp->c_str());
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = ErrorText(&e);
    zip_error_fini(&e);
    return fail(text);
  }
  zip_source_t* source = zip_source_file(z, sourceFile.c_str(), 0, -1);
  // A null source gives -1 as well, so both failures share the branch below.
  const zip_int64_t index =
      source == nullptr ? -1 : zip_file_add(z, entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
  if (index < 0 ||
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, zip_files::kDeflateLevel) != 0) {
    // If only the compression call failed, the archive already owns the source and zip_discard
    // frees it; freeing it here too would be a double free.
    if (source != nullptr && index < 0) zip_source_free(source);
    std::string text = ErrorText(zip_get_error(z));
    zip_discard(z);
    std::remove(temp->c_str());
    return fail(text);
  }
  if (zip_close(z) != 0) {
    std::string text = ErrorText(zip_get_error(z));
    zip_discard(z);
    std::remove(temp->c_str());
    return fail(text);
  }
  if (!RenameIntoPlace(*temp, archivePath)) {
    std::remove(temp->c_str());
    return fail("Cannot rename the new archive to " + archivePath);
  }
  return true;
}

std::optional<std::vector<std::string>> ListZipEntries(const std::string& archivePath) {
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return std::nullopt;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> names;
  // Duplicate names are kept. An archive without entries gives an empty list, which is not the
  // same as nullopt.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (name == nullptr) return std::nullopt;
    names.emplace_back(name);
  }
  return names;
}

bool ExtractZipEntry(const std::string& archivePath, const std::string& entryName, const std::string& targetPath,
                     std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // Checked before the archive is opened. The output path comes from targetPath alone, not from a
  // name in the archive.
  if (!isPlainFileName(entryName)) return fail("The archive entry is not a plain file name: " + entryName);
  ZipArchiveReader reader;
  ZipError failure;
  if (!reader.Open(archivePath, &failure)) return fail(failure.message);
  // As the member read finds it: by its file name, case ignored.
  const auto& entries = reader.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!equalsIgnoringAsciiCase(fileNameOf(entries[i].name), entryName)) continue;
    // The first match decides: if it cannot be extracted, a later entry of the same name is not
    // tried.
    if (reader.ExtractEntry(i, targetPath, &failure)) return true;
    return fail(failure.message);
  }
  return fail("no member " + entryName);
}

}  // namespace platform
