// Where an error entry sits on the roster form, the key the error list is
// sorted by and Tab to errors steps along: the header fields, the patient
// page with its grid (line, then column), the insured page (line, then tab
// order), the extended page, then anything else.
#pragma once

#include <cstdint>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/framework/screen_position.h"

namespace rosterbilling {

const claims::framework::ScreenPositionLayout& RosterScreenPositions();

// The key of a control of the form or of its line grid for line lineIndex
// (0-based; 0 for the header). A grid control stands for its column on
// every row. None: a control the form does not know, last.
std::int64_t RosterScreenPosition(const claims::framework::ControlSpec* spec, int lineIndex = 0);

}  // namespace rosterbilling
