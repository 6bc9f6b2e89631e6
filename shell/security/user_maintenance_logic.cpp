/*
 * Holds the rules behind the dialogs without using a widget: form checks, writes to the security
 * table, the state of the permission rows and the storing of the level. Update and delete act on
 * the record where the caller has placed the table, and lock it first; exceptions from the writes
 * come back as results. A PermissionListState is loaded with a user's rights, changed by clicks
 * and read back through Result, with level '1' the only one at which the ticks count.
 */
#include "shell/security/user_maintenance_logic.h"

#include <exception>
#include <filesystem>

#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "shell/security/sign_on_check.h"

namespace shell {

// The first failing field wins, so the dialog has one message and one entry to focus. Entries made
// up of blanks count as empty.
UserFormCheck CheckUserForm(std::string_view userID, std::string_view name, std::string_view email) {
  if (common::TrimView(userID).empty()) return {UserFormField::UserID, kMsgUserIDRequired};
  if (common::TrimView(name).empty()) return {UserFormField::Name, kMsgUserNameRequired};
  if (!AcceptableEmailAddress(email)) return {UserFormField::Email, kMsgInvalidEmail};
  return {};
}

// The address is optional, so an empty or blank one passes. Trailing blanks are ignored: "A@B "
// passes, "A @B" fails on its inner blank and "AB" for want of an @.
bool AcceptableEmailAddress(std::string_view email) {
  while (!email.empty() && email.back() == ' ') email.remove_suffix(1);
  if (email.empty()) return true;
  return email.find(' ') == std::string_view::npos && email.find('@') != std::string_view::npos;
}

bool SecUserExists(dbaccess::TCBTable& table, std::string_view userID) { return SeekSecUser(table, userID); }

namespace {

void note(std::string* error, const std::exception& e) {
  if (error) *error = e.what();
}

}  // namespace

// Both refusals, duplicate ID and too narrow a password field, come before AppendStart, so they
// leave no half-made record behind. The width matters only when a password was typed.
SecWriteResult AddSecUser(core::Core& core, dbaccess::TCBTable& table, const SecUserValues& values,
                          std::string* error) {
  try {
    if (SecUserExists(table, values.userID)) return SecWriteResult::Duplicate;
    if (!values.password.empty() && !SecPassHoldsHash(table)) {
      if (error) *error = "The SEC_PASS field of the security file is too narrow for protected passwords.";
      return SecWriteResult::Failed;
    }
    table.AppendStart();
    WriteSecUserFields(table, values, core.settings.EnableSecurityEncryption, core.SessionUserID);
    table.ReplaceDate("SEC_ADD_DT", platform::delphi::Date());
    if (!table.AppendEnd()) return SecWriteResult::Failed;
    table.Flush();
    return SecWriteResult::Written;
  } catch (const std::exception& e) {
    note(error, e);
    // The exception may have come before the append began or after it ended, so edits are dropped
    // only while one is pending.
    if (table.AppendPending()) table.AbandonEdits();
    return SecWriteResult::Failed;
  }
}

// NotLocked is returned before any field is touched. Once the lock is held, every path goes on to
// the unlock.
SecWriteResult UpdateSecUser(core::Core& core, dbaccess::TCBTable& table, const SecUserValues& values,
                             std::string* error) {
  if (!core::LockTableRecord(table, kSecurityLockName)) return SecWriteResult::NotLocked;
  SecWriteResult result = SecWriteResult::Written;
  try {
    WriteSecUserFields(table, values, core.settings.EnableSecurityEncryption, core.SessionUserID);
    table.ReplaceDate("SEC_CHG_DT", platform::delphi::Date());
    table.Flush();
  } catch (const std::exception& e) {
    note(error, e);
    result = SecWriteResult::Failed;
    // A second exception here must neither replace the first error's text nor skip the unlock
    // below.
    try {
      table.AbandonEdits();
    } catch (const std::exception&) {
    }
  }
  try {
    table.Unlock();
  } catch (const std::exception&) {
  }
  return result;
}

SecWriteResult DeleteSecUser(dbaccess::TCBTable& table) {
  if (!core::LockTableRecord(table, kSecurityLockName)) return SecWriteResult::NotLocked;
  SecWriteResult result = SecWriteResult::Written;
  try {
    table.Delete();
    table.Flush();
  } catch (const std::exception&) {
    result = SecWriteResult::Failed;
  }
  // The outcome is settled by now, so a failing unlock does not change the result.
  try {
    table.Unlock();
  } catch (const std::exception&) {
  }
  return result;
}

PermissionListState::PermissionListState(char securityLevel, std::uint8_t offeredGroups)
    : level_(securityLevel), offered_(offeredGroups), rows_(MakePermissionList()) {}

// Checks the range first, so callers may pass any row number, even -1.
bool PermissionListState::offeredRight(int row) const {
  if (row < 0 || row >= kPermissionRowCount) return false;
  const SecListRecord& r = rows_[static_cast<std::size_t>(row)];
  return !r.header && GroupOffered(r.group, offered_);
}

// The loaded rights are kept apart because the ticks can differ from them: at a level other than
// '1', each offered right shows as ticked. A right stored as false then appears ticked, yet Result
// still returns false.
void PermissionListState::Load(const RightSet& values) {
  loaded_ = values;
  for (int i = 0; i < kPermissionRowCount; ++i) {
    SecListRecord& r = rows_[static_cast<std::size_t>(i)];
    if (r.header) continue;
    r.checked = values[static_cast<std::size_t>(r.right)] || (level_ != '1' && offeredRight(i));
  }
}

bool PermissionListState::Toggle(int row) {
  if (level_ != '1' || !offeredRight(row)) return false;
  SecListRecord& r = rows_[static_cast<std::size_t>(row)];
  r.checked = !r.checked;
  return true;
}

// Rows of groups that are not offered keep their loaded ticks, so Result carries those rights
// through unchanged.
void PermissionListState::SetAll(bool checked) {
  if (level_ != '1') return;
  for (int i = 0; i < kPermissionRowCount; ++i)
    if (offeredRight(i)) rows_[static_cast<std::size_t>(i)].checked = checked;
}

// Unlike offeredRight, this goes by the group alone, so a header is greyed along with the rights
// of its group.
bool PermissionListState::Greyed(int row) const {
  if (level_ != '1') return true;
  if (row < 0 || row >= kPermissionRowCount) return true;
  return !GroupOffered(rows_[static_cast<std::size_t>(row)].group, offered_);
}

// At level '1' the set is built from the rows alone, starting from all false. At other levels the
// ticks are only for show, and handing them back would grant rights the user does not have.
RightSet PermissionListState::Result() const {
  if (level_ != '1') return loaded_;
  RightSet rights{};
  for (const SecListRecord& r : rows_)
    if (!r.header) rights[static_cast<std::size_t>(r.right)] = r.checked;
  return rights;
}

int SecurityLevelItem(const core::Settings& settings) {
  if (settings.SecurityLevel == "1") return 0;
  if (settings.SecurityLevel == "2") return 1;
  if (settings.SecurityLevel == "3") return 2;
  return -1;
}

// Item 1 gives '1' + 1 = '2'. An item out of range keeps the present level, which is still
// written.
bool SaveSecurityLevel(core::Core& core, int item) {
  if (item >= 0 && item <= 2) core.settings.SecurityLevel = std::string(1, static_cast<char>('1' + item));
  bool saved = false;
  const std::string path = core.siteWritePath();
  // With an error code passed in, the file test reports a problem as false instead of throwing.
  std::error_code ec;
  // A missing server copy is not created with this key alone.
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
    try {
      common::TRwtIniFile ini(path);
      saved = ini.WriteString("General", "SecurityLevel", core.settings.SecurityLevel);
    } catch (const std::exception&) {
      saved = false;
    }
  }
  // Any failure, a missing file included, puts the running program on level 1, not back on the
  // level it had before.
  if (!saved) core.settings.SecurityLevel = "1";
  return saved;
}

}  // namespace shell
