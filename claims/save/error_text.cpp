#include "claims/save/error_text.h"

namespace claims::save {

std::string BuildEditErrorText(const edits::TEditValidationList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const edits::TEditValidationRecord& e = list[i];
    if (e.IsInfo) continue;
    text += e.FieldLevel ? "1|" : "0|";
    text += e.IsFatal ? "1|" : "0|";
    text += e.LinkedName + "|" + e.Messages + "|" + std::to_string(e.RowKeyA) + "|" + std::to_string(e.RowKeyB) + "|" +
            std::to_string(e.RowKeyC) + "\r\n";
  }
  return text;
}

void CopyToRunList(const edits::TEditValidationList& list, edits::TEditValidationList& runList) {
  // The copy keeps the list's order and keys: a sorted list stays sorted.
  runList = list;
}

}  // namespace claims::save
