// The security table SEC: lookup keys, reading and writing one user's row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"
#include "shell/security/security_rights.h"

namespace dbaccess {
class TCBTable;
}

namespace shell {

inline constexpr const char* kSecTableAlias = "Isec";
inline constexpr const char* kSecTagByName = "BY_NAME";
inline constexpr const char* kSecTagBySfUser = "BY_SFUSER";
inline constexpr std::size_t kSecUserWidth = 10;
// SEC_PASS must hold the hash form (kPasswordHashMaxLength) and more.
inline constexpr int kSecPassWidth = 80;

// The BY_SFUSER keys of a typed user ID: "Y" + the scrambled ID, and " " +
// the plain ID, each left-aligned in 10 characters.
std::string SecScrambledKey(std::string_view userID);
std::string SecPlainKey(std::string_view userID);

// Positions an open SEC table on the user's row (scrambled form first, then
// plain) and leaves its tag BY_SFUSER selected. False when neither exists.
bool SeekSecUser(dbaccess::TCBTable& table, std::string_view userID);

// The user ID a person reads: unscrambled when the row's flag is not blank.
std::string SecDisplayUserID(std::string_view storedUser, std::string_view secFlag);

// One row as the program reads it.
struct SecRow {
  std::string userID;  // plain
  std::string storedPassword;
  std::string secFlag;
  std::string name;
  std::string email;
  std::string changedBy;  // SEC_USERID
  platform::delphi::TDateTime added = 0;
  platform::delphi::TDateTime changed = 0;
  std::int32_t flags0 = 0;
  std::int32_t flags1 = 0;
};
SecRow ReadSecRow(dbaccess::TCBTable& table);

// What the user dialog hands back for writing.
struct SecUserValues {
  std::string userID;
  std::string password;  // typed; empty keeps the stored password (update)
  std::string name;
  std::string email;
  RightSet rights{};
};

// Writes the current row's fields (the caller has locked it or is appending):
// SEC_USER / SEC_SECFLG scrambled when `encrypt`, else plain; SEC_PASS in
// the hash form when a password was typed; name, e-mail, every right bit,
// SEC_USERID = changedBy. Throws std::runtime_error when SEC_PASS is too
// narrow for the hash form (nothing is written then).
void WriteSecUserFields(dbaccess::TCBTable& table, const SecUserValues& values, bool encrypt,
                        const std::string& changedBy);

// True when the table's SEC_PASS can hold the hash form.
bool SecPassHoldsHash(dbaccess::TCBTable& table);

}  // namespace shell
