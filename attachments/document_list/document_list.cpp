/*
 * Window-free rules for a document list: when a filter must be handed over again, which documents
 * are checked, where the cursor goes and how a date reads. State lives only in the two classes;
 * the free functions depend on their arguments alone.
 */
#include "attachments/document_list/document_list.h"

#include "platform/delphi/format_date_time.h"

namespace attachments::document_list {

bool ListQueryHandover::ShouldHandOver(const std::string& expression, bool force) {
  // handed_ lets the first call through even for an empty expression, which would otherwise equal
  // the initial last_.
  if (handed_ && !force && expression == last_) return false;
  last_ = expression;
  handed_ = true;
  return true;
}

bool DocumentCheckedSet::Toggle(const TSelectionListInfo& info) {
  const std::string key = std::to_string(info.number);
  if (set_.erase(key)) return false;
  set_[key] = info;
  return true;
}

// The order is that of the text keys, so 10 comes out before 9.
std::vector<long> DocumentCheckedSet::Numbers() const {
  std::vector<long> out;
  out.reserve(set_.size());
  for (const auto& [key, info] : set_) out.push_back(info.number);
  return out;
}

std::vector<TSelectionListInfo> DocumentCheckedSet::Entries() const {
  std::vector<TSelectionListInfo> out;
  out.reserve(set_.size());
  for (const auto& [key, info] : set_) out.push_back(info);
  return out;
}

int ScreenPlaceSteps(int visibleRows, int screenIndex) {
  const int steps = visibleRows - screenIndex - 2;
  return steps > 0 ? steps : 0;
}

// With 20 visible rows half is 9: index 4 gives 14 forward, index 12 gives -12, index 9 gives 0.
int CheckAllRestoreSteps(int visibleRows, int screenIndex) {
  const int half = visibleRows / 2 - 1;
  if (screenIndex < half) return ScreenPlaceSteps(visibleRows, screenIndex);
  if (screenIndex > half) return -screenIndex;
  return 0;
}

// A single row is both first and last; first wins.
RequeryFallback ChooseRequeryFallback(bool wasFirst, bool wasLast) {
  if (wasFirst) return RequeryFallback::FirstRow;
  if (wasLast) return RequeryFallback::LastRow;
  return RequeryFallback::RememberedRecord;
}

std::string ListDateText(double date) {
  return date == 0 ? std::string() : platform::delphi::FormatDateTime("mm/dd/yyyy", date);
}

bool QuickSaveStatus(std::string_view status) { return status == "UNP" || status == "ERR" || status == "ERF"; }

}  // namespace attachments::document_list
