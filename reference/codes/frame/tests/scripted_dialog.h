// The edit dialog of the code-table frame answered from a script, for
// headless tests of its members: each step fills the entries and says OK
// or Cancel; OK passes only with a passing close query; what the dialog was
// shown is kept.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "reference/codes/frame/code_list_controller.h"

namespace reference::codes::frame::testing {

class ScriptedDialog : public CodeEditDialog {
 public:
  using Step = std::function<bool(EditRequest&)>;
  bool Execute(EditRequest& request) override {
    shown.push_back(request);
    if (steps.empty()) return false;
    Step step = steps.front();
    steps.pop_front();
    const bool ok = step(request);
    return ok && !CheckEntries(*request.Member, request.Values);
  }
  std::deque<Step> steps;
  std::vector<EditRequest> shown;
};

inline ScriptedDialog::Step Cancel() {
  return [](EditRequest&) { return false; };
}

}  // namespace reference::codes::frame::testing
