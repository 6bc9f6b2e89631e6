// Which request list commands are offered and how they read, the targets
// of hold and release, and the texts of the list's questions. The checked
// set is the claim list's check marks keyed by request number.
#pragma once

#include <string>
#include <string_view>

#include "claims/operations/list/checked_claims.h"

namespace eligibility::list {

using CheckedRequests = claims::operations::list::CheckedClaims;
using CheckedRequest = claims::operations::list::TSelectionListInfo;  // claim: the request number

std::string CheckedCountText(const CheckedRequests& checked);

struct EligRowState {
  std::string location, status, lob, responseName;  // responseName: E_RESPRPT
};

bool CanUpdate(bool modifyRight, std::string_view location);
bool IsHoldable(bool modifyRight, std::string_view location, std::string_view status);
bool IsHeld(bool modifyRight, std::string_view location, std::string_view status);
// Shift with View/Update saves and closes: an unprocessed or failed request.
bool SaveAndCloseOnShift(bool modifyRight, const EligRowState& row);

struct EligListCommands {
  bool newRequest = false, copy = false, view = false, remove = false, hold = false, reactivate = false,
       viewResponse = false, checkAll = false, holdAll = false, deleteAll = false, reactivateAll = false,
       clearFilters = false;
  std::string viewButton = "&View", viewMenu = "View Selected Request";
  std::string holdMenu = "Hold Selected Request", holdAllMenu = "Hold All Checked Requests";
};

struct EligListEnablingInput {
  bool enterRight = false, modifyRight = false, deleteRight = false;
  bool hasRow = false;
  EligRowState row;
  const CheckedRequests* checked = nullptr;
  bool filtersNarrow = false;  // status or LOB chosen, or the advanced values active
};

EligListCommands ComputeEligListCommands(const EligListEnablingInput& in);

// "HLD" unless the status is "HLD", then "UNP".
std::string HoldTarget(std::string_view status);

enum class EligAction { Hold, Release, Reactivate, Delete };
// "Ready to hold the selected eligibility request?" and the others.
std::string ConfirmText(EligAction action, bool checked);

inline constexpr const char* kNoLongerEligible = "The selected request is no longer eligible for this operation.";
inline constexpr const char* kSkippedWarning =
    "One or more of the selected eligibility requests could not be processed. These requests may be locked by "
    "another user or may no longer be eligible for this operation.";
inline constexpr const char* kAbortQuestion = "Are you sure you want to abort this multiple request operation?";
inline constexpr const char* kCompileFailure =
    "The requested eligibility request set could not be compiled. This is typically caused by a filter which is "
    "too complicated to be processed. Try simplifying the filter conditions.";
inline constexpr const char* kCopyQuestion = "Ready to copy the selected eligibility request?";

}  // namespace eligibility::list

namespace eligibility {
struct EligibilityLibraryResult;
}
namespace eligibility::list {
// The error after a failed service type generation ("" when it ran), with
// the support sentence appended.
std::string ServiceTypeFailureText(const EligibilityLibraryResult& result, std::string_view supportSentence);
}  // namespace eligibility::list
