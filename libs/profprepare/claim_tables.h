// The claim's tables as a professional run opened them; a missing optional
// table is a closed BoundTable and an empty reader.
#pragma once

#include <functional>
#include <memory>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/supplemental_tables.h"

namespace profprepare {

// The fields the claim load reads row after row, found once for the
// handles they belong to (the load keeps them here, from claim to claim).
struct ClaimLoadFields;

struct ClaimTables {
  CODE4 Session = 0;
  prepcore::BoundTable Claims, ClaimPayers, Lines, Extensions, Attachments, DmeAttachments;
  prepcore::BoundTable Payers, Providers, Upin;
  prepcore::SupplementalTables Supplemental;
  prepcore::OtherPayerTables OtherPayers;
  std::shared_ptr<ClaimLoadFields> LoadFields;
};

// Opens a table by name with its tag selected; 0 for an optional table the
// site does not have.
using OpenClaimTable = std::function<DATA4(const char* name, const char* tag)>;
// The claim's tables on their production tags, in the run's order.
ClaimTables BindClaimTables(CODE4 session, const OpenClaimTable& open);
// The optional tables of a claim: the supplemental and other-payer tables.
bool IsOptionalClaimTable(const char* name);

}  // namespace profprepare
