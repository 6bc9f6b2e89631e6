// The claim's payers 1 to 3 as the payer functions read them: from the
// session's payer slots when they were filled, else from the claim form's
// payer table through a reading clone.
#pragma once

#include <string>

#include "edits/edit_functions.h"

namespace edits {

struct ClaimPayerRow {
  std::string id, lob;  // trimmed
  bool Present() const { return !id.empty(); }
};

struct ClaimPayerRows {
  ClaimPayerRow rows[3];
};

// Aborts when the slots were not filled and the form's payer table is not
// open, and, with strictSequence, when a row's sequence is not a number. A
// second row of one sequence replaces the first.
void ReadClaimPayerRows(const EditCall& call, ClaimPayerRows& payers, bool strictSequence = false);

}  // namespace edits
