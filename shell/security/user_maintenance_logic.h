// The checks and record writes of the user maintenance dialogs, and the
// permission list's behaviour, as plain logic the dialogs wire up.
#pragma once

#include <string>
#include <string_view>

#include "shell/security/sec_table.h"
#include "shell/security/security_rights.h"

namespace core {
class Core;
struct Settings;
}

namespace dbaccess {
class TCBTable;
}

namespace shell {

inline constexpr const char* kMsgUserIDRequired = "You must specify a unique User ID Code.";
inline constexpr const char* kMsgUserNameRequired = "You must specify a User Name.";
inline constexpr const char* kMsgInvalidEmail = "Invalid E-Mail Address format.";
inline constexpr const char* kMsgUserIDExists =
    "The specified User ID already exists. Please specify a unique User ID or cancel the operation. Use the "
    "'View/Update' option to modify an existing user' security information.";
inline constexpr const char* kMsgConfirmDeleteUser = "Ready to delete the selected user?";
inline constexpr const char* kMsgSecurityLevelSaved = "The selected Security Level has been saved.";
inline constexpr const char* kMsgSecurityLevelNotSaved = "Unable to update security settings. ";
inline constexpr const char* kSecurityLockName = "Security";

enum class UserFormField { None, UserID, Name, Email };
struct UserFormCheck {
  UserFormField field = UserFormField::None;  // where the focus goes
  const char* message = nullptr;
};

// The OK checks of the user dialog, in their order.
UserFormCheck CheckUserForm(std::string_view userID, std::string_view name, std::string_view email);
// Empty, or (trailing blanks removed) no blank and at least one "@".
bool AcceptableEmailAddress(std::string_view email);

// True when the ID exists in either stored form (an open SEC table).
bool SecUserExists(dbaccess::TCBTable& table, std::string_view userID);

enum class SecWriteResult { Written, Duplicate, NotLocked, Failed };

// New: the uniqueness check, then a new row from the values (added by
// SessionUserID, today). The table is open; its tag may change.
SecWriteResult AddSecUser(core::Core& core, dbaccess::TCBTable& table, const SecUserValues& values,
                          std::string* error = nullptr);
// View/Update of the current row: locked ("Security"; no lock, no change),
// rewritten, changed by SessionUserID today, unlocked also after an error.
SecWriteResult UpdateSecUser(core::Core& core, dbaccess::TCBTable& table, const SecUserValues& values,
                             std::string* error = nullptr);
// Delete of the current row under its record lock.
SecWriteResult DeleteSecUser(dbaccess::TCBTable& table);

// The permission list of the user dialog at one security level.
class PermissionListState {
 public:
  PermissionListState(char securityLevel, std::uint8_t offeredGroups);

  // First activation: a right row is checked when the value is on or, at
  // levels 2 and 3, when it is offered.
  void Load(const RightSet& values);
  // A click: toggles an offered right row at level 1 only. True when toggled.
  bool Toggle(int row);
  // Check All / Clear All: every offered right row (level 1 only).
  void SetAll(bool checked);
  bool CheckAllEnabled() const { return level_ == '1'; }
  // Drawn grey: every row at levels 2 and 3, rows whose group is not offered.
  bool Greyed(int row) const;
  // Closing: at level 1 the rows' states, else the values as loaded.
  RightSet Result() const;

  const PermissionList& rows() const { return rows_; }

 private:
  bool offeredRight(int row) const;

  char level_;
  std::uint8_t offered_;
  PermissionList rows_;
  RightSet loaded_{};
};

// The item of the level dialog for the current level: 0, 1, 2, or -1.
int SecurityLevelItem(const core::Settings& settings);
// OK of the level dialog: SecurityLevel becomes the item's level (unchanged
// for -1) and is written to the server copy of the site file. On failure
// SecurityLevel falls back to "1" and the result is false.
bool SaveSecurityLevel(core::Core& core, int item);

}  // namespace shell
