// The 270 prepare process table (BCELIGPR / BSELIGPR): its fields and its one
// tag as data, from which the run creates it and which the eligibility
// library reads; and the tables of a claim type that both sides open.
#pragma once

#include <string_view>

#include "platform/engine/include/engine4.h"

namespace eligibility {

// The process table's fields in order, closed by an entry with a null name.
const FIELD4INFO* EligibilityProcessFields();
// The tag ELIST, closed by an entry with a null name.
const TAG4INFO* EligibilityProcessTags();
inline constexpr const char* kEligibilityProcessTag = "ELIST";

// "BCELIGPR" or "BSELIGPR".
const char* EligibilityProcessTableName(bool institutional);
// The request header and line tables: "BCELGRQ" / "BSELGRQ", "BCELGRQL" / "BSELGRQL".
const char* EligibilityRequestTableName(bool institutional);
const char* EligibilityRequestLinesTableName(bool institutional);

// A request's information source counts as a payer when its entity code is
// empty or "PR" and its qualifier empty, "PI" or "NI" (texts as stored).
bool IsPayerInformationSource(std::string_view entityCode, std::string_view qualifier);

}  // namespace eligibility
