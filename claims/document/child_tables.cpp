/*
 * Opens and closes a form's child tables from one list of slots. Opening passes over open tables
 * and closing over closed ones, so either can be repeated.
 */
#include "claims/document/child_tables.h"

#include <string>

#include "core/sharedtables/shared_tables.h"
#include "edits/document_handles.h"

namespace claims::document {

void OpenChildTables(std::span<const ChildTableSlot> slots) {
  for (const ChildTableSlot& s : slots) {
    dbaccess::TCBTable& t = *s.table;
    if (t.IsOpen()) continue;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(std::string(s.alias));
    t.Open();
    if (s.published) edits::PublishDocumentTable(s.alias, t.DataHandle());
  }
}

void CloseChildTables(std::span<const ChildTableSlot> slots, bool keepOpen) {
  for (const ChildTableSlot& s : slots) {
    dbaccess::TCBTable& t = *s.table;
    if (!t.IsOpen()) continue;
    if (keepOpen) {
      // Written before the unlock, so nobody else can lock a row whose changes are still pending.
      t.Flush();
      t.Unlock();
      continue;
    }
    // Withdrawn first, while the handle is still open.
    if (s.published) edits::WithdrawDocumentTable(s.alias);
    t.Close();
  }
}

}  // namespace claims::document
