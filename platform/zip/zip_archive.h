// Zip archives through libzip: one member of a (possibly password-protected)
// archive read straight into memory, so no plain text ever reaches the disk,
// and archives written with traditional PKWARE or AES encryption for the
// tests and benchmarks. A password never appears in an error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ZipEncryption { None, Traditional, Aes256 };

enum class ZipReadStatus {
  Ok,
  CannotOpen,      // missing, unreadable or not a zip archive
  MemberMissing,
  WrongPassword,   // or a member that needs one and got none; under traditional
                   // encryption also data that fails after the password check
  Damaged,         // the member's data does not inflate or fails its check
};

struct ZipReadResult {
  ZipReadStatus status = ZipReadStatus::CannotOpen;
  std::string error;  // libzip's text, for a log
  bool ok() const { return status == ZipReadStatus::Ok; }
};

// The largest member a read takes unless told otherwise.
inline constexpr std::uint64_t kZipMemberDefaultLimit = std::uint64_t{256} << 20;

// Reads member (name compared without regard to case) of the archive into
// contents; contents is empty unless the read succeeded. A member larger
// than maxSize, by its entry or as it inflates, is refused as damaged, and
// the read never goes past the size the entry claims.
ZipReadResult ReadZipMember(const std::string& archivePath, std::string_view member, const std::string& password,
                            std::string& contents, std::uint64_t maxSize = kZipMemberDefaultLimit);

struct ZipMemberSpec {
  std::string name;
  std::string data;
  ZipEncryption encryption = ZipEncryption::None;
  std::string password;
};

// Creates (or replaces) the archive with these members; false with the
// reason in error on failure.
bool WriteZipArchive(const std::string& archivePath, const std::vector<ZipMemberSpec>& members, std::string* error);

// A one-entry archive of a file on disk, stored under entryName. It is
// written to a temporary file in the archive's folder and renamed over the
// archive, so an archive already there stays whole until the new one is.
bool WriteZipArchiveFromFile(const std::string& archivePath, const std::string& entryName,
                             const std::string& sourceFile, std::string* error);

// The entry names in archive order; nullopt when the archive cannot be read.
std::optional<std::vector<std::string>> ListZipEntries(const std::string& archivePath);

// Writes one entry to targetPath (through a temporary file and a rename). An
// entry whose name is not a plain file name (a folder part, "..") is refused.
bool ExtractZipEntry(const std::string& archivePath, const std::string& entryName, const std::string& targetPath,
                     std::string* error);

}  // namespace platform
