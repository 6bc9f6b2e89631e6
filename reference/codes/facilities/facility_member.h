// The service facilities (FACILITY) kept through the code-table frame: the
// member, with a sort choice in place of the filter panel, and the start
// row of a list that opens on a facility.
#pragma once

#include <cstdint>
#include <string>

#include "reference/codes/frame/code_member.h"
#include "reference/codes/lookups/code_records.h"

namespace reference::codes::frame {
class CodeListController;
}

namespace reference::codes::facilities {

const frame::CodeMember& FacilityMember();

// BY_NAME for sort order 1, else BY_ID.
std::string FacilitySortTag(std::uint8_t SortOrder);

// Sets the list's order and start row from the options: on the facility
// with the start ID (or, sorted by name, the start name) whose ID type and
// name (ID and ID type) equal the start values, else on the first row with
// that ID (name), else on the list's first row.
void PrepareFacilityList(frame::CodeListController& list, const TFacilitySelectionOptions& Options);

}  // namespace reference::codes::facilities
