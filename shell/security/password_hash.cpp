/*
 * Turns passwords into salted hash records and checks typed passwords against them. HashPassword
 * draws a salt, runs the derivation and writes marker, count, salt and hash as text;
 * VerifyPasswordHash takes that text apart, repeats the derivation with the stored salt and count,
 * and compares. Both sides share the size constants and the alphabet, so a change to either stops
 * existing records from matching. CredentialMatches picks between this check and a plain compare
 * by the marker alone. The one piece of shared state is an atomic count of derivations.
 */
#include "shell/security/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

namespace shell {

namespace {

// 16 bytes encode to 22 characters and 32 bytes to 43. With the five-character marker, a six-digit
// count and two separators, a default record has 5 + 6 + 1 + 22 + 1 + 43 = 78.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Bounds a stored count so that a damaged record cannot stall a sign-on.
constexpr int kMaxIterations = 9999999;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters; one byte left over gives two more and two bytes give three,
// with no '=' added. A 16-byte salt is five full groups and one byte: 20 + 2 = 22 characters.
std::string encode(const unsigned char* bytes, std::size_t n) {
  std::string out;
  out.reserve((n * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (n - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Exactly `expected` bytes or nothing.
std::optional<std::vector<unsigned char>> decode(std::string_view text, std::size_t expected) {
  // The same rounding as in encode: (16 * 4 + 2) / 3 = 22 and (32 * 4 + 2) / 3 = 43, so a cut-off
  // or padded field fails before any decoding.
  if (text.size() != (expected * 4 + 2) / 3) return std::nullopt;
  std::vector<unsigned char> out;
  out.reserve(expected);
  // Bits already written out stay in `acc` and are shifted off the top, which is well defined for
  // an unsigned type; only the lowest `bits` bits are still pending.
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = valueOf(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  if (out.size() != expected) return std::nullopt;
  return out;
}

// Returns a view into the caller's text, valid only as long as that text is.
std::string_view stripPadding(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Relaxed order is enough, as no other data is published through this count.
std::atomic<std::uint64_t> derivations{0};

// `out` must have room for kHashBytes. The run is counted before it starts, so a failed one counts
// too.
bool derive(std::string_view plain, const unsigned char* salt, std::size_t saltLen, int iterations,
            unsigned char* out) {
  derivations.fetch_add(1, std::memory_order_relaxed);
  return PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()), salt, static_cast<int>(saltLen),
                           iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

}  // namespace

// Accepts the same range of counts as VerifyPasswordHash, so a record written here can be read
// back; a count outside it throws std::invalid_argument.
std::string HashPassword(std::string_view plain, int iterations) {
  if (iterations < 1 || iterations > kMaxIterations) throw std::invalid_argument("iteration count out of range");
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("No random bytes are available for a password salt.");
  std::array<unsigned char, kHashBytes> hash{};
  if (!derive(plain, salt.data(), salt.size(), iterations, hash.data()))
    throw std::runtime_error("The password hash could not be computed.");
  std::string out(kPasswordHashMarker);
  out += std::to_string(iterations);
  out += '$';
  out += encode(salt.data(), salt.size());
  out += '$';
  out += encode(hash.data(), hash.size());
  // Unlike a plain memset on a buffer about to go out of scope, this call is not optimized away.
  OPENSSL_cleanse(hash.data(), hash.size());
  return out;
}

bool IsPasswordHash(std::string_view stored) {
  return stripPadding(stored).substr(0, kPasswordHashMarker.size()) == kPasswordHashMarker;
}

bool VerifyPasswordHash(std::string_view stored, std::string_view plain) {
  std::string_view rest = stripPadding(stored);
  if (rest.substr(0, kPasswordHashMarker.size()) != kPasswordHashMarker) return false;
  rest.remove_prefix(kPasswordHashMarker.size());
  const std::size_t d1 = rest.find('$');
  // `d1` is also the number of digits: none is malformed, and more than seven would exceed
  // kMaxIterations.
  if (d1 == std::string_view::npos || d1 == 0 || d1 > 7) return false;
  int iterations = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + d1, iterations);
  // from_chars stops at the first non-digit, so "12a" converts to 12 and is caught only by the
  // test on `end`.
  if (ec != std::errc() || end != rest.data() + d1 || iterations < 1 || iterations > kMaxIterations) return false;
  rest.remove_prefix(d1 + 1);
  const std::size_t d2 = rest.find('$');
  if (d2 == std::string_view::npos) return false;
  const auto salt = decode(rest.substr(0, d2), kSaltBytes);
  const auto expected = decode(rest.substr(d2 + 1), kHashBytes);
  if (!salt || !expected) return false;
  std::array<unsigned char, kHashBytes> hash{};
  if (!derive(plain, salt->data(), salt->size(), iterations, hash.data())) return false;
  const bool same = CRYPTO_memcmp(hash.data(), expected->data(), kHashBytes) == 0;
  OPENSSL_cleanse(hash.data(), hash.size());
  return same;
}

// Uses the default count, so the time matches that of records written with it.
void DeriveForNoStoredHash(std::string_view plain) {
  const std::array<unsigned char, kSaltBytes> salt{};
  std::array<unsigned char, kHashBytes> hash{};
  derive(plain, salt.data(), salt.size(), kPasswordHashIterations, hash.data());
  OPENSSL_cleanse(hash.data(), hash.size());
}

std::uint64_t PasswordDerivationCount() { return derivations.load(std::memory_order_relaxed); }

bool CredentialMatches(std::string_view stored, std::string_view typed) {
  // An empty setting must not let an empty entry through.
  if (typed.empty()) return false;
  // Text with the marker is never compared as plain text, even when the record is malformed.
  if (IsPasswordHash(stored)) return VerifyPasswordHash(stored, typed);
  return stored == typed;
}

}  // namespace shell
