// What a save leaves of its error list beyond the form: the text stored in
// the claim's ERROR_CD memo, and the processing run's copy.
#pragma once

#include <string>

#include "edits/validation_list.h"

namespace claims::save {

// One line per entry that is not informational, in list order:
// field level|fatal|linked name|messages|row|sub-row|third row, each line
// ended by CR LF.
std::string BuildEditErrorText(const edits::TEditValidationList& list);

// The run list emptied, then a copy of every entry in list order.
void CopyToRunList(const edits::TEditValidationList& list, edits::TEditValidationList& runList);

}  // namespace claims::save
