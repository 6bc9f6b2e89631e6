/*
 * Adds one control's result to the run, joining messages with line breaks and ignoring result
 * codes outside the range from informational to fatal.
 */
#include "claims/save/save_run.h"

#include "edits/edit_runs.h"

namespace claims::save {

void SaveRun::Note(std::uint8_t result, std::string_view messages) {
  if (result < edits::kEditResultInformational || result > edits::kEditResultFatal) return;
  if (!messages.empty()) {
    if (!messages_.empty()) messages_ += "\r\n";
    messages_ += messages;
  }
  if (result != edits::kEditResultInformational) clean_ = false;
}

}  // namespace claims::save
