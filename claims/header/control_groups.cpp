/*
 * Sorts a form's data controls by the row group in their Tag once, at construction, and answers
 * lookups in both directions. The control table is kept by reference, so it must outlive the
 * object.
 */
#include "claims/header/control_groups.h"

#include "core/forms/control_tag.h"

namespace claims::header {

int PayerOfRowGroup(int group) {
  switch (group) {
    case 21:
    case 24:
    case 27:
      return 1;
    case 22:
    case 25:
    case 28:
      return 2;
    default:
      return 3;
  }
}

ControlGroups::ControlGroups(const framework::ControlTable& controls) : table_(controls) {
  for (const framework::ControlSpec& c : controls.controls())
    if (framework::IsDataClass(c.cls))
      groups_[core::forms::GetControlTagValue(c.tag, core::forms::tsGroup)].push_back(c.name);
}

// Asks the table, so it also answers for controls that are not data controls, which controls()
// leaves out.
int ControlGroups::groupOf(std::string_view control) const {
  const framework::ControlSpec* s = table_.find(control);
  return s ? core::forms::GetControlTagValue(s->tag, core::forms::tsGroup) : 0;
}

// The empty list is static so that the returned reference stays valid for an unknown group.
const std::vector<std::string>& ControlGroups::controls(int group) const {
  static const std::vector<std::string> kNone;
  const auto it = groups_.find(group);
  return it == groups_.end() ? kNone : it->second;
}

}  // namespace claims::header
