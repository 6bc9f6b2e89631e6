// The user-defined local fields of the professional claim: each group's
// defined entries shown one under the other without gaps, in entry order,
// the others hidden, and a group's page only when it has one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "claims/framework/form_view.h"
#include "core/table_catalogue.h"

namespace claims::professional::lookups {

// The local-field layout of one group: entries in order, those with a
// caption placed one under the other from the group's first tops.
struct LocalFieldEntry {
  std::string caption;
  int length = 0;
};
struct LocalFieldPlace {
  bool visible = false;
  std::string caption;
  int maxLength = 0, width = 0, labelTop = 0, editTop = 0;
};
struct LocalFieldGroupLayout {
  bool pageVisible = false;
  std::vector<LocalFieldPlace> fields;
};
LocalFieldGroupLayout LayoutLocalFields(const std::vector<LocalFieldEntry>& entries, int firstLabelTop,
                                        int firstEditTop, int spacing, int designedWidth,
                                        const std::function<int(int length, int width)>& editWidth);


// One group of the form: its page, and per entry its label and edits.
struct LocalFieldGroup {
  std::string page;
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> edits;
};
// The claim, payer and line groups of the form.
std::vector<LocalFieldGroup> ProfessionalLocalFieldGroups();
// A group's layout on the view: the page, each label's caption, the shown
// or hidden labels and edits, and the entry's length as the most its edits
// take; sizeEdits (may be empty) gives the edits their width. A hidden
// entry takes no place: the shown ones follow one another in entry order.
using SizeLocalFieldEdits = std::function<void(const std::vector<std::string>& edits, int length)>;
void ShowLocalFields(framework::FormView& view, const LocalFieldGroup& group,
                     const std::vector<core::TLocalFieldAssignmentInfo>& entries,
                     const SizeLocalFieldEdits& sizeEdits = {});

}  // namespace claims::professional::lookups
