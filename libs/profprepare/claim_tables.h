// The claim's tables as a professional run opened them; a missing optional
// table is a closed BoundTable and an empty reader.
#pragma once

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/supplemental_tables.h"

namespace profprepare {

struct ClaimTables {
  CODE4 Session = 0;
  prepcore::BoundTable Claims, ClaimPayers, Lines, Extensions, Attachments, DmeAttachments;
  prepcore::BoundTable Payers, Providers, Upin;
  prepcore::SupplementalTables Supplemental;
  prepcore::OtherPayerTables OtherPayers;
};

}  // namespace profprepare
