// RWT_CHECK_NCCI_EDITS: the procedure code of the line under edit (the
// column 2 code) against every other line of the claim on the same date span
// through the NCCI pairs; ".F." with the message and both codes left for the
// rule's message when a pair applies.
#pragma once

#include <span>

#include "edits/edit_function_table.h"

namespace edits {

void CheckNcciEdits(const EditCall& call, std::string& result);

// The dispatch table rows of this family.
std::span<const EditFunctionEntry> NcciEditFunctions();

}  // namespace edits
