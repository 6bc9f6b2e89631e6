/*
 * Turns plain facts about the current request, the user's rights and the checked set into enabled
 * commands, captions and message texts. Nothing here touches a widget or a table and no state is
 * kept between calls: the caller gathers the input, gets an EligListCommands back and copies it
 * onto its controls. CanUpdate is the base that the hold, release and save rules add their status
 * tests to.
 */
#include "eligibility/list/elig_list_rules.h"

namespace eligibility::list {

namespace {
bool OneOf(std::string_view s, std::initializer_list<std::string_view> codes) {
  for (std::string_view c : codes)
    if (s == c) return true;
  return false;
}
}  // namespace

std::string CheckedCountText(const CheckedRequests& checked) {
  return "Checked request count: " + std::to_string(checked.Count());
}

// Both conditions are needed: a request in location "TR" fails here even with the modify right,
// which also rules out hold and release for it.
bool CanUpdate(bool modifyRight, std::string_view location) { return modifyRight && location == "EL"; }

bool IsHoldable(bool modifyRight, std::string_view location, std::string_view status) {
  return CanUpdate(modifyRight, location) && OneOf(status, {"UNP", "CLN", "ERR", "ERF"});
}

bool IsHeld(bool modifyRight, std::string_view location, std::string_view status) {
  return CanUpdate(modifyRight, location) && status == "HLD";
}

bool SaveAndCloseOnShift(bool modifyRight, const EligRowState& row) {
  return CanUpdate(modifyRight, row.location) && OneOf(row.status, {"UNP", "ERR", "ERF"});
}

EligListCommands ComputeEligListCommands(const EligListEnablingInput& in) {
  EligListCommands c;
  const bool row = in.hasRow;
  c.newRequest = in.enterRight;
  c.copy = row && in.enterRight;
  c.view = row;
  // Button and menu captions change together, so a row that may only be viewed keeps both default
  // texts.
  if (row && CanUpdate(in.modifyRight, in.row.location)) {
    c.viewButton = "&View/Update";
    c.viewMenu = "View/Update Selected Request";
  }
  c.remove = row && in.deleteRight;
  const bool held = row && IsHeld(in.modifyRight, in.row.location, in.row.status);
  // One command serves both directions: "HLD" enables it as release, "UNP", "CLN", "ERR" and "ERF"
  // as hold. Other statuses leave it disabled.
  c.hold = held || (row && IsHoldable(in.modifyRight, in.row.location, in.row.status));
  if (held) c.holdMenu = "Release Selected Request";
  c.reactivate = row && in.row.location == "TR";
  c.viewResponse = c.reactivate && !in.row.responseName.empty();
  c.checkAll = row;
  c.clearFilters = in.filtersNarrow;
  if (in.checked && in.checked->Count() > 0) {
    // The flags start true and are ANDed over the entries, so one "CLN" beside one "HLD" makes
    // allHoldable and allHeld both false and the bulk command stays disabled. The Count test above
    // keeps an empty set from passing as all true.
    bool allHoldable = true, allHeld = true, allTR = true;
    for (const auto& [key, e] : in.checked->Entries()) {
      allHoldable = allHoldable && IsHoldable(in.modifyRight, e.location, e.status);
      allHeld = allHeld && IsHeld(in.modifyRight, e.location, e.status);
      allTR = allTR && e.location == "TR";
    }
    c.holdAll = allHoldable || allHeld;
    if (allHeld) c.holdAllMenu = "Release All Checked Requests";
    c.deleteAll = in.deleteRight;
    c.reactivateAll = allTR;
  }
  return c;
}

std::string HoldTarget(std::string_view status) { return status == "HLD" ? "UNP" : "HLD"; }

std::string ConfirmText(EligAction action, bool checked) {
  const std::string which = checked ? "all checked eligibility requests" : "the selected eligibility request";
  switch (action) {
    case EligAction::Hold: return "Ready to hold " + which + "?";
    case EligAction::Release: return "Ready to release " + which + "?";
    case EligAction::Reactivate: return "Ready to reactivate " + which + "?";
    // Delete leaves the switch for the return below, the one question that warns of a permanent
    // loss.
    case EligAction::Delete: break;
  }
  return "Deleted eligibility requests cannot be recovered. Ready to permanently delete " + which + "?";
}

}  // namespace eligibility::list

#include "eligibility/library/eligibility_library.h"

namespace eligibility::list {

std::string ServiceTypeFailureText(const EligibilityLibraryResult& r, std::string_view support) {
  constexpr const char* tail = "The service type request has not been properly generated and should not be prepared. ";
  std::string text;
  switch (r.failure) {
    case EligibilityLibraryFailure::NotLoaded:
      text = std::string("Unable to load the eligibility/benefit request prepare library. ") + tail;
      break;
    case EligibilityLibraryFailure::NoExports:
      text = std::string("Unable to retrieve function addresses from eligibility/benefit request prepare library. ") +
             tail;
      break;
    case EligibilityLibraryFailure::Unexpected:
      text = std::string("Unable to locate and/or load the eligibility/benefit request prepare library. ") + tail;
      break;
    case EligibilityLibraryFailure::None:
      // Failure None alone is not success: the code must also be kEligibilityDone to give the
      // empty text.
      if (r.code == kEligibilityDone) return "";
      text = "Error during eligibility/benefit request file preparation [" + r.message + "]. " +
             "The service type request has not been properly generated and " + "should not be prepared. ";
      break;
  }
  return text + std::string(support);
}

}  // namespace eligibility::list
