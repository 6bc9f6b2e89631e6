/*
 * Builds the blank-padded keys that the assignment lists seek and scope with, opens tables for one
 * short use, and deletes a list's current row. Padding matters because key parts are joined
 * without separators: a LOB that is too short would shift the type and code after it. ScopedTable
 * ties a table's opening and closing to a block.
 */
#include "reference/codes/assignments/assignment_support.h"

#include <cctype>

#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"

namespace reference::codes::assignments {

std::string Padded(std::string_view text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string Fixed(std::string_view text, int width) {
  std::string s = Padded(text, width);
  s.resize(static_cast<std::size_t>(width));
  return s;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, so characters above 127 have to pass through
  // unsigned char.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// "45  Fall" gives "45"; an item without a blank is returned whole.
std::string CodeOfItem(std::string_view item) {
  const std::size_t blank = item.find(' ');
  return std::string(blank == std::string_view::npos ? item : item.substr(0, blank));
}

// LOB "MC" with width 2 gives "MC   " to "MC ZZ": every upper-case or numeric two-character value
// of that LOB sorts between them.
std::pair<std::string, std::string> LobRange(std::string_view lob, int width) {
  const std::string key = Padded(lob, 3);
  return {key + std::string(static_cast<std::size_t>(width), ' '), key + std::string(static_cast<std::size_t>(width), 'Z')};
}

std::vector<std::string> LobCodes(LobList list) {
  std::vector<std::string> codes;
  switch (list) {
    case LobList::Institutional: common::GetInstitutionalLobCodes(codes); break;
    case LobList::Professional: common::GetProfessionalLobCodes(codes, false); break;
    case LobList::All: common::GetAllLobCodes(codes, false); break;
  }
  return codes;
}

ScopedTable::ScopedTable(const std::string& alias, const std::string& tag, const std::string& database, bool readOnly) {
  table_.DataBaseName = database;
  table_.SetFileAlias(alias);
  if (readOnly) table_.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table_.Open();
  if (!tag.empty()) table_.SetTag(tag);
  table_.GoTop();
}

ScopedTable::~ScopedTable() {
  try {
    table_.Close();
  } catch (...) {
  }
}

// On success the table stands on the row found, so the caller can read its fields straight away.
bool ScopedTable::Holds(const std::string& key) {
  table_.GoTop();
  return table_.Seek(key);
}

bool MayUpdateReferenceFiles(const core::Core& core) {
  return core::HasSessionRight(core, core::kRightUpdateReferenceFiles);
}

bool DeleteCurrentRow(dbaccess::TCBDataSet& set, const std::string& question, const std::string& lockName) {
  if (!set.IsFileOpen() || !set.IsValidRecord()) {
    if (set.Active()) set.Refresh();
    return false;
  }
  if (platform::currentInteraction().confirm(question, platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return false;
  if (!core::LockDataSetRecord(set, lockName)) return false;
  try {
    set.Delete();
  } catch (...) {
    // A failed delete must not leave the row locked, so the lock is released before the error goes
    // on.
    set.PostAndUnlock();
    throw;
  }
  set.PostAndUnlock();
  return true;
}

}  // namespace reference::codes::assignments
