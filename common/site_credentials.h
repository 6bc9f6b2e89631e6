// The host credentials of the data-communication set-up (host ID, user ID,
// password) as they are kept in the COMM table: encrypted (AES-256-GCM)
// under the site key, a file of the server folder that only its owner and
// group may read. The stored text says which form it is in, so a reader
// tells it from the shift-and-reverse scramble of older installations and
// from values kept as typed.
//
// Errors never carry a credential, only what went wrong and the key's path.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

// The longest value the user may type.
inline constexpr std::size_t kCredentialMaxLength = 20;
// The stored text of a protected value always has this length.
inline constexpr std::size_t kProtectedCredentialLength = 68;
// The file of the server folder that holds the site key.
inline constexpr std::string_view kSiteKeyFileName = "KESTRKEY.DAT";

class CredentialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the stored text is in the protected form (padding blanks aside).
bool IsProtectedCredential(std::string_view stored);

// Creates the site key of the server folder unless it exists: random, with
// permissions for owner and group only. Two workstations creating it at once
// end with one key. Throws CredentialError when it cannot be created.
void EnsureSiteKey(const std::string& serverDir);

// The submitter's passwords in SUBMIT, kept protected like the host
// credentials; only a prepare run opens them, to write them into its file.
inline constexpr std::array<std::string_view, 3> kSealedSubmitterFields = {"S_PASSWD", "S_AUTHINF", "S_SECINFO"};

class SiteCredentials {
 public:
  explicit SiteCredentials(std::string serverDir);

  // The stored text of a typed value: blank stays blank, anything else is
  // encrypted under the site key. Throws CredentialError when the key is
  // missing or unreadable, or the value is longer than kCredentialMaxLength.
  std::string Protect(std::string_view plain) const;

  // The plain text of a value stored by a row whose protection flag is set:
  // the protected form decrypted, anything else read as the old scramble.
  // Throws CredentialError when a protected value cannot be decrypted (no
  // key, a wrong key, an altered value): never a wrong plain text.
  std::string Reveal(std::string_view stored) const;

  // The plain text of a stored value by the row's flag: a blank flag means
  // the value was stored as typed.
  std::string RevealStored(std::string_view flag, std::string_view stored) const;

  // The plain text of a value of a table whose rows carry no flag: the
  // protected form decrypted, anything else kept as typed by an older
  // release (trailing blanks aside), so that it reads until its next save.
  std::string RevealSealedOrTyped(std::string_view stored) const;

  std::string KeyPath() const;

 private:
  const std::array<unsigned char, 32>& Key() const;

  std::string serverDir_;
  mutable std::optional<std::array<unsigned char, 32>> key_;
};

}  // namespace common
