/*
 * Pairs the claim's child table handles with their aliases and passes the pairs to the shared open
 * and close routines.
 */
#include "claims/institutional/document/claim_tables.h"

#include <algorithm>
#include <string>

#include "claims/document/child_tables.h"
#include "claims/institutional/document/claim_document.h"
#include "edits/document_handles.h"

namespace claims::institutional::document {

// The order must match kFormChildTables: Slots joins the two lists by index, so a swapped entry
// would open a handle under another table's alias.
std::array<dbaccess::TCBTable*, 8> ClaimTables::All() {
  return {&codes, &payers, &lines, &cob, &lineCob, &recurring, &names, &refIds};
}

namespace {
std::array<claims::document::ChildTableSlot, 8> Slots(ClaimTables& t) {
  const auto tables = t.All();
  std::array<claims::document::ChildTableSlot, 8> slots{};
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string_view alias = kFormChildTables[i].table;
    const auto& a = edits::kSharedClaimTableAliases;
    // The last value marks an alias found among the shared claim tables.
    slots[i] = {tables[i], alias, std::find(a.begin(), a.end(), alias) != a.end()};
  }
  return slots;
}
}  // namespace

void ClaimTables::Open() { claims::document::OpenChildTables(Slots(*this)); }

void ClaimTables::Close(bool keepOpen) { claims::document::CloseChildTables(Slots(*this), keepOpen); }

}  // namespace claims::institutional::document
