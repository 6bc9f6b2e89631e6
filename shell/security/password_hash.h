// The stored form of passwords: a salted one-way hash (PBKDF2-HMAC-SHA256
// with a random salt) behind a marker that tells it from the old forms:
//   "$K5P$" iterations "$" salt "$" hash     (salt and hash in base64, no padding)
// 78 characters with the default iteration count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kPasswordHashMarker = "$K5P$";
inline constexpr int kPasswordHashIterations = 120000;
// Longest hash form HashPassword writes (iteration counts up to 7 digits).
inline constexpr std::size_t kPasswordHashMaxLength = 79;

// The hash form of `plain` with a fresh random salt. Throws std::runtime_error
// when the system cannot supply random bytes.
std::string HashPassword(std::string_view plain, int iterations = kPasswordHashIterations);

// True when `stored` (padding blanks aside) begins with the marker.
bool IsPasswordHash(std::string_view stored);

// True when `stored` is a well-formed hash form of `plain`. A malformed or
// truncated hash form never matches; the compare takes constant time.
bool VerifyPasswordHash(std::string_view stored, std::string_view plain);

// Runs the key derivation a stored hash form costs, on a fixed salt, and
// throws the result away: a refusal that has no stored hash to check (an
// unknown user ID, an old-form password) takes as long as one that has.
void DeriveForNoStoredHash(std::string_view plain);

// How many key derivations this process has run.
std::uint64_t PasswordDerivationCount();

// A credential kept in a setting (AdministratorPassword, SuperuserPassword):
// the hash form is verified; any other text is an old plain value (or the
// built-in default) compared exactly.
bool CredentialMatches(std::string_view stored, std::string_view typed);

}  // namespace shell
