#include "claims/save/error_text.h"

#include "edits/error_list_text.h"

namespace claims::save {

std::string BuildEditErrorText(const edits::TEditValidationList& list) {
  return edits::EditErrorStoreText(list, false);
}

void CopyToRunList(const edits::TEditValidationList& list, edits::TEditValidationList& runList) {
  // The copy keeps the list's order and keys: a sorted list stays sorted.
  runList = list;
}

}  // namespace claims::save
