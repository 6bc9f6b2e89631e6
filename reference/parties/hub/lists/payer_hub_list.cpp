/*
 * Supplies the hub's rules to the payer list it derives from: the usage condition, the choice
 * between table and query, and the key range of a typed ID. The flags and start payer set by
 * SetSelectionOptions feed both the condition and the choice.
 */
#include "reference/parties/hub/lists/payer_hub_list.h"

#include "common/text_util.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::hub {

namespace {

constexpr int kPayerIdWidth = 9;
constexpr int kLobWidth = 3;

}  // namespace

std::string BuildPayerUsageFilter(bool institutional, bool professional, bool bothOnly) {
  return payers::PayerKindCondition(institutional, professional, bothOnly, true);
}

void PayerHubList::SetSelectionOptions(const TPayerSelectionOptions& o) {
  Institutional = o.Institutional;
  Professional = o.Professional;
  BothOnly = o.BothOnly;
  Sort = o.SortOrder == 0 ? payers::PayerSort::Description : payers::PayerSort::ID;
  StartPayerID = common::Trim(o.StartPayerID);
  StartLOB = common::Trim(o.StartLOB);
}

std::string PayerHubList::BaseCondition() const { return BuildPayerUsageFilter(Institutional, Professional, BothOnly); }

bool PayerHubList::ChooseQueryMode() {
  if (PayerRecordCount() < payers::kPayerQueryThreshold) return false;
  if (Filter != payers::PayerFilter::All || StartPayerID.empty()) return true;
  const std::vector<std::string> accepted = payers::AcceptedPayerUsages(Institutional, Professional, BothOnly);
  // With no accepted usages there is nothing to count, so even a large file stays a table view.
  if (accepted.empty()) return false;
  return CountPayerRowsWithUsage(accepted, payers::kAcceptableRowsForTable) < payers::kAcceptableRowsForTable;
}

void PayerHubList::TableIdRange(const std::string& id, std::string& low, std::string& high) const {
  // ID "12" gives "12" with 10 blanks up to "12" with 10 Zs, 12 characters each.
  low = lookups::PadKey(id, kPayerIdWidth) + std::string(kLobWidth, ' ');
  high = lookups::ZFillKey(id, kPayerIdWidth) + std::string(kLobWidth, 'Z');
}

void PayerHubList::RebuildQuery() {
  // The old expression is forgotten first so that an unchanged filter still runs the query again;
  // false keeps the present source.
  ForgetQueryExpression();
  ApplyPayerFilter(false);
}

bool PayerHubList::RestorePosition(const frame::ListPosition& before, std::int32_t recNo) {
  if (QueryMode()) return frame::RestoreListPosition(*querySet_, before, recNo);
  return frame::RestoreListPosition(static_cast<dbaccess::TCBDataSet&>(*tableSet_), before, recNo);
}

}  // namespace reference::parties::hub
