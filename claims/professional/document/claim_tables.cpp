/*
 * Pairs the claim's ten detail tables by position with the names in kFormChildTables and passes
 * the pairs to the shared open and close routines.
 */
#include "claims/professional/document/claim_tables.h"

#include "claims/document/child_tables.h"
#include "claims/professional/document/claim_document.h"

namespace claims::professional::document {

std::array<dbaccess::TCBTable*, 10> ClaimTables::All() {
  // Entry i must be the table named by kFormChildTables[i]: Slots joins the two by index, so
  // reordering one list alone would mismatch them.
  return {&payers, &lines, &lineExt, &attach, &cmn, &cob, &lineCob, &recurring, &names, &refIds};
}

namespace {
// Every detail table is read by the edit language.
std::array<claims::document::ChildTableSlot, 10> Slots(ClaimTables& t) {
  const auto tables = t.All();
  std::array<claims::document::ChildTableSlot, 10> slots{};
  for (std::size_t i = 0; i < tables.size(); ++i) slots[i] = {tables[i], kFormChildTables[i].table, true};
  return slots;
}
}  // namespace

void ClaimTables::Open() { claims::document::OpenChildTables(Slots(*this)); }

void ClaimTables::Close(bool keepOpen) { claims::document::CloseChildTables(Slots(*this), keepOpen); }

}  // namespace claims::professional::document
