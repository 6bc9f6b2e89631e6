/*
 * Decides from one claim header row whether a run takes the claim. ProcessSelection splits the
 * provider filter once, then IsClaimSelectedForProcessing checks row after row against it; a claim
 * must pass each filter that is set.
 */
#include "claims/operations/processing/process_selection.h"

#include "common/text_util.h"

namespace claims::operations::processing {

std::vector<std::string> SplitProviderFilter(std::string_view filter) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // "12; ;34" gives "12" and "34": the blank middle piece is dropped, and start ends at 8, past
  // the size of 7.
  while (start <= filter.size()) {
    std::size_t end = filter.find(';', start);
    if (end == std::string_view::npos) end = filter.size();
    const std::string_view id = common::TrimView(filter.substr(start, end - start));
    if (!id.empty()) ids.emplace_back(id);
    start = end + 1;
  }
  return ids;
}

// Info is kept as a reference, so the caller's record must outlive the selection.
ProcessSelection::ProcessSelection(const TProcessClaimsInfo& info, bool institutional, bool userIDFilterEnabled)
    : Info(info),
      Institutional(institutional),
      UserIDFilterEnabled(userIDFilterEnabled),
      ProviderIDs(SplitProviderFilter(info.ProviderFilter)) {}

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsClaimSelectedForProcessing(const ClaimSelectionRow& row, const ProcessSelection& selection) {
  const TProcessClaimsInfo& info = selection.Info;
  const bool waiting =
      row.Status == "UNP" || (info.ReprocessErrorClaims && (row.Status == "ERR" || row.Status == "ERF"));
  if (!waiting) return false;
  if (!info.LobFilter.empty() && !startsWith(row.Lob, info.LobFilter)) return false;
  if (selection.Institutional && !info.TobFilter.empty() && !startsWith(row.TypeOfBill, info.TobFilter))
    return false;
  if (!info.ProviderFilter.empty()) {
    // With "123", provider "12345" is cut to "123" and matches; with "123;456" the cut is seven
    // characters, so "12345" stays whole and fails.
    const std::string_view head = row.BillingProvider.substr(0, info.ProviderFilter.size());
    bool listed = false;
    for (const std::string& id : selection.ProviderIDs)
      if (common::CompareTextAscii(head, id) == 0) {
        listed = true;
        break;
      }
    if (!listed) return false;
  }
  if (selection.UserIDFilterEnabled && !info.UserIDFilter.empty() && row.Clerk != info.UserIDFilter) return false;
  return true;
}

}  // namespace claims::operations::processing
