/*
 * Finds, reads and writes user rows in a security table whose user IDs come in two forms,
 * scrambled or plain, told apart by SEC_SECFLG. The flag is also the first character of the search
 * key and decides how an old-form password is read, so ID, flag and password have to change
 * together. WriteSecUserFields sees to that, while hashed passwords do not depend on the flag.
 */
#include "shell/security/sec_table.h"

#include <stdexcept>

#include "common/legacy_text.h"
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "shell/security/password_hash.h"

namespace shell {

namespace {

// Cuts or pads the ID to the full field width, so that a key has one length and a short ID cannot
// match as the beginning of a longer one.
std::string keyOf(char flag, std::string id) {
  if (id.size() > kSecUserWidth) id.resize(kSecUserWidth);
  id.resize(kSecUserWidth, ' ');
  return flag + id;
}

}  // namespace

std::string SecScrambledKey(std::string_view userID) {
  return keyOf('Y', common::LegacyShiftAndReverseSeekKey(userID));
}

std::string SecPlainKey(std::string_view userID) { return keyOf(' ', common::Trim(userID)); }

// Tries the scrambled form first, so it wins if a user has rows in both forms.
bool SeekSecUser(dbaccess::TCBTable& table, std::string_view userID) {
  table.SetTag(kSecTagBySfUser);
  if (table.Seek(SecScrambledKey(userID))) return true;
  return table.Seek(SecPlainKey(userID));
}

std::string SecDisplayUserID(std::string_view storedUser, std::string_view secFlag) {
  if (common::TrimView(secFlag).empty()) return std::string(common::TrimRightView(storedUser));
  return common::DecodeShiftAndReverseText(storedUser);
}

SecRow ReadSecRow(dbaccess::TCBTable& table) {
  SecRow row;
  // Read first, because the line below needs the flag to tell how to decode the ID.
  row.secFlag = table.FieldAsString("SEC_SECFLG");
  row.userID = SecDisplayUserID(table.FieldAsString("SEC_USER"), row.secFlag);
  row.storedPassword = table.FieldAsString("SEC_PASS");
  row.name = table.FieldAsString("SEC_NAME");
  row.email = table.FieldAsString("SEC_EMAIL");
  row.changedBy = table.FieldAsString("SEC_USERID");
  row.added = table.FieldAsDate("SEC_ADD_DT");
  row.changed = table.FieldAsDate("SEC_CHG_DT");
  row.flags0 = table.FieldAsInteger("SEC_FLAGS0");
  row.flags1 = table.FieldAsInteger("SEC_FLAGS1");
  return row;
}

// Asks for the longest form, 79 characters, and not just the 78 of the default count.
bool SecPassHoldsHash(dbaccess::TCBTable& table) {
  return table.FieldLength("SEC_PASS") >= static_cast<int>(kPasswordHashMaxLength);
}

// Works out the new password before the first Replace call, so a field that is too narrow or a
// failed hash throws with the row unchanged. An empty password keeps the stored one. The added and
// changed dates are not written here.
void WriteSecUserFields(dbaccess::TCBTable& table, const SecUserValues& values, bool encrypt,
                        const std::string& changedBy) {
  std::string newPass;
  if (!values.password.empty()) {
    if (!SecPassHoldsHash(table))
      throw std::runtime_error("The SEC_PASS field of the security file is too narrow for protected passwords.");
    newPass = HashPassword(values.password);
  } else if (!table.AppendPending()) {
    // An old-form password is read by the row's flag: when the flag changes
    // with the ID's form, the kept password must not change its meaning.
    const std::string stored = table.FieldAsString("SEC_PASS");
    // Must be read before SEC_SECFLG is replaced further down, since it tells how the stored
    // password was written.
    const bool wasScrambled = table.FieldAsString("SEC_SECFLG") == "Y";
    if (!stored.empty() && !IsPasswordHash(stored) && wasScrambled != encrypt) {
      const std::string plain = wasScrambled ? common::DecodeShiftAndReverseText(stored) : stored;
      if (SecPassHoldsHash(table)) {
        newPass = HashPassword(plain);
      } else {
        // Too narrow for the hash form: the old form the new flag reads.
        newPass = encrypt ? common::LegacyShiftAndReverseSeekKey(plain) : plain;
      }
    }
  }
  const std::string id = common::Trim(values.userID);
  if (encrypt) {
    table.ReplaceString("SEC_USER", common::LegacyShiftAndReverseSeekKey(id));
    table.ReplaceString("SEC_SECFLG", "Y");
  } else {
    table.ReplaceString("SEC_USER", id);
    table.ReplaceString("SEC_SECFLG", "");
  }
  if (!newPass.empty()) table.ReplaceString("SEC_PASS", newPass);
  table.ReplaceString("SEC_NAME", values.name);
  table.ReplaceString("SEC_EMAIL", values.email);
  // The row's present flags are the starting point into which StoreRightsInFlags puts the rights.
  std::int32_t flags0 = table.FieldAsInteger("SEC_FLAGS0");
  std::int32_t flags1 = table.FieldAsInteger("SEC_FLAGS1");
  StoreRightsInFlags(values.rights, flags0, flags1);
  // Keeps the low 16 bits as a value from 0 to 65535; -1, for example, is stored as 65535.
  table.ReplaceInteger("SEC_FLAGS0", flags0 & 0xFFFF);
  table.ReplaceInteger("SEC_FLAGS1", flags1 & 0xFFFF);
  table.ReplaceString("SEC_USERID", changedBy);
}

}  // namespace shell
