/*
 * Keeps one GlobalLists object for the whole process, built on the first call to globalLists.
 * ResetGlobalLists assigns new contents to that same object, so references to it stay valid, but
 * iterators into its queues do not.
 */
#include "core/sharedtables/global_lists.h"

#include "core/settings.h"

namespace core {

GlobalLists& globalLists() {
  static GlobalLists lists;
  return lists;
}

void ResetGlobalLists() { globalLists() = GlobalLists{}; }

void FillAdviceTexts(GlobalLists& lists, const Settings& settings) {
  lists.SupportContactText = ComposeSupportContactText(settings);
  lists.SupportPersistText = ComposeSupportPersistText(settings);
  lists.DatabaseConsistencyText = ComposeDatabaseConsistencyText();
  lists.DatabaseErrorAdviceText = ComposeDatabaseErrorAdviceText(settings);
}

bool ClaimStatusRequestsQueued(const GlobalLists& lists) {
  return !lists.UB92ClaimStatusRequestQueue.empty() || !lists.P1500ClaimStatusRequestQueue.empty();
}

}  // namespace core
