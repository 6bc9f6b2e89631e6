// The claim list's filter boxes and the dBASE filter and sort expressions
// built from them and from the advanced criteria.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/operations/list/advanced_criteria.h"

namespace core {
class Core;
}

namespace claims::operations::list {

inline constexpr const char* kLocationCL = "CL -- to be transmitted";
inline constexpr const char* kLocationTRPD = "TR/PD -- transmitted + paid";
inline constexpr const char* kLocationTR = "TR -- transmitted only";
inline constexpr const char* kLocationPD = "PD -- paid only";
inline constexpr const char* kAllItem = "<< All >>";

enum class ClaimListSort { None, PatientName, EntryDate, ServiceDate, Pcn, TransmitDate };

// The location box's items; archive view has no "CL".
std::vector<std::string> LocationItems(bool archiveView);
// The status box's items for a location.
std::vector<std::string> StatusItems(std::string_view location);
// 0 for "CL", 1 for "TR" only, 2 for the others: the column set and the
// layout kind shown.
int LocationClass(std::string_view location);

struct ClaimListFilterInput {
    std::string location = kLocationCL;
    std::string status = kAllItem;
    std::string lob = kAllItem;
    ClaimListAdvancedCriteria advanced;
    bool professional = false;
    std::string inpatientTobList;  // "|LOB-TB|..." from GetInpatientTobList
    TDateTime today = 0;           // for the unpaid age
};

// Appends a condition, joined by ".AND." to what is there.
void AddFilterCondition(const std::string& condition, std::string& expression);

std::string BasicFilterExpression(const ClaimListFilterInput& in);
std::string AdvancedFilterExpression(const ClaimListFilterInput& in);
// Basic and advanced together; inversion applies to the advanced part only.
std::string ClaimListFilterExpression(const ClaimListFilterInput& in);
std::string ClaimListSortExpression(ClaimListSort sort, std::string_view location);

// The line a query the engine could not compile leaves, in the claim
// activity log of each claim type.
void LogClaimListQueryError(const core::Core& core, const std::string& filter, const std::string& sort);

}  // namespace claims::operations::list
