// The error list's references to a claim form's controls. The form logic
// knows its controls by name; an entry needs a ControlRef. One reference
// per name, the same for the form's whole life, so an entry recorded by a
// check and the control that shows it on screen compare equal.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "edits/validation_list.h"

namespace claims::framework {

class ControlRefs {
 public:
  // The reference of the named control, made on first use.
  edits::ControlRef Ref(std::string_view name);
  // The name behind a reference made here; "" for any other.
  std::string_view Name(edits::ControlRef ref) const;

 private:
  std::deque<std::string> names_;  // a deque keeps its elements where they are
  std::unordered_map<std::string_view, edits::ControlRef> byName_;
  std::unordered_set<const void*> ours_;
};

}  // namespace claims::framework
