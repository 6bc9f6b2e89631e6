/*
 * Seals short credentials into fixed-length text with AES-256-GCM and opens them again, using one
 * 32-byte key kept in a file of the server folder. EnsureSiteKey must have created that file
 * before a value can be sealed or a sealed one opened; neither step creates it. Both get the key
 * through Key(), which reads the file on first need. The reveal methods differ in how they choose
 * between sealed, scrambled and typed text, and only the sealed form needs the key.
 */
#include "common/site_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/legacy_text.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace common {

namespace {

// "KC1:" + base64 of nonce, ciphertext and tag; the value is padded with
// NULs to the longest length, so the stored text does not tell its length.
constexpr std::string_view kPrefix = "KC1:";
constexpr std::size_t kNonceLength = 12;
constexpr std::size_t kTagLength = 16;
constexpr std::size_t kSealedLength = kNonceLength + kCredentialMaxLength + kTagLength;
// 12 nonce, 20 text and 16 tag bytes make 48, which base64 turns into 64 characters; with the 4 of
// the prefix that is 68.
static_assert(kPrefix.size() + kSealedLength / 3 * 4 == kProtectedCredentialLength);
static_assert(kSealedLength % 3 == 0, "the base64 text needs no padding");

using KeyBytes = std::array<unsigned char, 32>;

std::string_view stripBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Frees the context on each way out, including a throw. ctx is null when allocation fails, so
// callers test it first; a copy would free it twice.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  CipherContext() = default;
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
};

// Never a key beside the program's working folder: without a server folder
// there is no key.
std::string keyPathOf(const std::string& serverDir) {
  if (serverDir.empty()) throw CredentialError("The site key cannot be found: no server folder is set.");
  return platform::resolvePath(platform::joinPath(platform::folderPath(serverDir), kSiteKeyFileName));
}

std::optional<KeyBytes> readKeyFile(const std::string& path, std::string& problem) {
  // The server folder is shared: only a regular file is read as the key, so
  // a FIFO, or a link to one or to /dev/zero, at its name is refused at once.
  KeyBytes key{};
  // The limit is the key length, so a longer file comes back as tooLarge and only a shorter one is
  // left for the size test below.
  const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, key.size());
  if (!read.ok()) {
    problem = read.status == platform::ReadStatus::missing    ? "is missing"
              : read.status == platform::ReadStatus::tooLarge ? "is not a valid key"
                                                              : "cannot be opened";
    return std::nullopt;
  }
  if (read.bytes.size() != key.size()) {
    problem = "is not a valid key";
    return std::nullopt;
  }
  std::memcpy(key.data(), read.bytes.data(), key.size());
  return key;
}

}  // namespace

bool IsProtectedCredential(std::string_view stored) {
  const std::string_view text = stripBlanks(stored);
  if (text.size() != kProtectedCredentialLength || text.substr(0, kPrefix.size()) != kPrefix) return false;
  for (const char c : text.substr(kPrefix.size()))
    if (!isBase64Char(c)) return false;
  return true;
}

void EnsureSiteKey(const std::string& serverDir) {
  const std::string path = keyPathOf(serverDir);
  struct stat st{};
  // Whatever already answers to the name is kept and not examined; a bad key shows up when it is
  // first read.
  if (::stat(path.c_str(), &st) == 0) return;
  KeyBytes key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw CredentialError("The site key " + path + " could not be created: no random numbers are available.");
  // Written whole under a temporary name and linked into place, so that a
  // reader never sees half a key and a second creator keeps the first key.
  std::string temp = platform::joinPath(platform::folderOf(path), ".keytmpXXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw CredentialError("The site key " + path + " could not be created: " + std::strerror(errno) + ".");
  const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
  // Mode and contents are complete and flushed before the file gets its final name. fchmod sets
  // 0640 whatever the umask.
  bool written = ::fchmod(fd, 0640) == 0 && platform::writeAll(fd, bytes) && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even after a failed write.
  written = ::close(fd) == 0 && written;
  // link fails when the name exists, where rename would replace the other creator's key and make
  // values sealed with it unreadable.
  const int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
  // Saved before unlink can overwrite errno.
  const int linkError = errno;
  ::unlink(temp.c_str());
  // EEXIST counts as success, since another creator's key is then in place.
  if (!written || (linked != 0 && linkError != EEXIST))
    throw CredentialError("The site key " + path + " could not be created: " +
                          std::strerror(written ? linkError : EIO) + ".");
}

SiteCredentials::SiteCredentials(std::string serverDir) : serverDir_(std::move(serverDir)) {}

std::string SiteCredentials::KeyPath() const { return keyPathOf(serverDir_); }

// Reads the file once and keeps the key, so a file replaced later goes unnoticed by this object; a
// failed read is not kept and the next call tries again.
const KeyBytes& SiteCredentials::Key() const {
  if (!key_) {
    std::string problem;
    key_ = readKeyFile(KeyPath(), problem);
    if (!key_) throw CredentialError("The site key " + KeyPath() + " " + problem + ".");
  }
  return *key_;
}

std::string SiteCredentials::Protect(std::string_view plain) const {
  const std::string_view text = stripBlanks(plain);
  // Returns before Key(), so a blank value can be stored without a site key.
  if (text.empty()) return {};
  if (text.size() > kCredentialMaxLength)
    throw CredentialError("A communication value is longer than " + std::to_string(kCredentialMaxLength) +
                          " characters.");
  const auto& key = Key();
  unsigned char sealed[kSealedLength] = {};
  unsigned char padded[kCredentialMaxLength] = {};
  std::memcpy(padded, text.data(), text.size());
  // GCM must not reuse a nonce under the same key, so each value gets a random one in the first 12
  // bytes.
  if (RAND_bytes(sealed, kNonceLength) != 1) throw CredentialError("No random numbers are available.");
  CipherContext c;
  int n = 0, tail = 0;
  const auto* aad = reinterpret_cast<const unsigned char*>(kPrefix.data());
  // The call order matters: nonce length before key and nonce, then the prefix as authenticated
  // but unencrypted data, then the text, and the tag only after Final. Sealed bytes 0 to 11 hold
  // the nonce, 12 to 31 the ciphertext and 32 to 47 the tag.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), sealed) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &n, aad, static_cast<int>(kPrefix.size())) != 1 ||
      EVP_EncryptUpdate(c.ctx, sealed + kNonceLength, &n, padded, kCredentialMaxLength) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, sealed + kNonceLength + n, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, sealed + kNonceLength + kCredentialMaxLength) != 1)
    throw CredentialError("A communication value could not be encrypted.");
  std::string out(kPrefix);
  std::string encoded(kSealedLength / 3 * 4 + 1, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), sealed, kSealedLength);
  encoded.resize(kSealedLength / 3 * 4);
  return out + encoded;
}

std::string SiteCredentials::Reveal(std::string_view stored) const {
  if (!IsProtectedCredential(stored)) {
    return DecodeShiftAndReverseText(stored);
  }
  const std::string_view text = stripBlanks(stored).substr(kPrefix.size());
  unsigned char sealed[kSealedLength + 3] = {};
  if (EVP_DecodeBlock(sealed, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) !=
      static_cast<int>(kSealedLength))
    throw CredentialError("A stored communication value is damaged.");
  const auto& key = Key();
  unsigned char padded[kCredentialMaxLength] = {};
  CipherContext c;
  int n = 0, tail = 0;
  const auto* aad = reinterpret_cast<const unsigned char*>(kPrefix.data());
  // The tag is checked by DecryptFinal, so nothing in padded may be used until that call succeeds.
  // The prefix must be passed again exactly as it was when sealing, or the check fails.
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), sealed) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &n, aad, static_cast<int>(kPrefix.size())) != 1 ||
      EVP_DecryptUpdate(c.ctx, padded, &n, sealed + kNonceLength, kCredentialMaxLength) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagLength, sealed + kNonceLength + kCredentialMaxLength) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, padded + n, &tail) != 1)
    throw CredentialError("A stored communication value cannot be read with the site key " + KeyPath() +
                          ": the key is not the one it was stored with, or the value was altered.");
  // Drops the NUL padding: HOST01 fills 6 of the 20 bytes, so length falls from 20 to 6.
  std::size_t length = kCredentialMaxLength;
  while (length > 0 && padded[length - 1] == 0) --length;
  std::string out(reinterpret_cast<const char*>(padded), length);
  OPENSSL_cleanse(padded, sizeof padded);
  return out;
}

std::string SiteCredentials::RevealStored(std::string_view flag, std::string_view stored) const {
  // Leading blanks are kept here, unlike in Protect, and a sealed text would come back undecoded,
  // because a blank flag decides alone.
  if (stripBlanks(flag).empty()) {
    std::string_view text = stored;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
  }
  return Reveal(stored);
}

std::string SiteCredentials::RevealSealedOrTyped(std::string_view stored) const {
  // The empty flag picks the as-typed path, so such text never goes through the old unscrambling.
  return IsProtectedCredential(stored) ? Reveal(stored) : RevealStored("", stored);
}

}  // namespace common
