/*
 * Decides which user-defined local fields a claim form shows, and under which control names.
 * ProfessionalLocalFieldGroups builds the names of the pages, labels and edits, and
 * ShowLocalFields applies a list of assignments to one such group on the view. LayoutLocalFields
 * is a separate calculation of positions that touches no view. In both, an empty caption means the
 * entry is not shown.
 */
#include "claims/professional/lookups/local_field_layout.h"

namespace claims::professional::lookups {

LocalFieldGroupLayout LayoutLocalFields(const std::vector<LocalFieldEntry>& entries, int firstLabelTop,
                                        int firstEditTop, int spacing, int designedWidth,
                                        const std::function<int(int length, int width)>& editWidth) {
  LocalFieldGroupLayout layout;
  int labelTop = firstLabelTop, editTop = firstEditTop;
  for (const LocalFieldEntry& e : entries) {
    LocalFieldPlace place;
    // An entry without a caption moves no position on but still gets a place, so fields[i] always
    // belongs to entries[i]. With a first label top of 10, a spacing of 20 and the captions A,
    // empty, C, the label tops are 10, 0 and 30.
    if (!e.caption.empty()) {
      layout.pageVisible = true;
      place.visible = true;
      place.caption = e.caption;
      place.maxLength = e.length;
      place.width = editWidth ? editWidth(e.length, designedWidth) : designedWidth;
      place.labelTop = labelTop;
      place.editTop = editTop;
      labelTop += spacing;
      editTop += spacing;
    }
    layout.fields.push_back(place);
  }
  return layout;
}

std::vector<LocalFieldGroup> ProfessionalLocalFieldGroups() {
  std::vector<LocalFieldGroup> groups(3);
  LocalFieldGroup& claim = groups[0];
  claim.page = "tabLocalFields";
  for (int i = 1; i <= 8; ++i) {
    claim.labels.push_back("lblLocal" + std::to_string(i));
    claim.edits.push_back({"LocalField" + std::to_string(i)});
  }
  LocalFieldGroup& payer = groups[1];
  payer.page = "tabPayerLocalFields";
  for (int k = 1; k <= 4; ++k) {
    std::vector<std::string> edits;
    // The first digit is the entry and the second the payer, so PayerLocal23 is the second local
    // field of payer 3. One label serves the three edits.
    for (int n = 1; n <= 3; ++n) edits.push_back("PayerLocal" + std::to_string(k) + std::to_string(n));
    payer.labels.push_back("lblPayerLocal" + std::to_string(k));
    payer.edits.push_back(edits);
  }
  LocalFieldGroup& line = groups[2];
  line.page = "tabLineLocalFields";
  for (int i = 1; i <= 3; ++i) {
    line.labels.push_back("lblLineLocalField" + std::to_string(i));
    line.edits.push_back({"LineLocalField" + std::to_string(i)});
  }
  // These continue the same series: the assignments at index 0 to 2 go to LineLocalField1 to 3,
  // and those at index 3 to 9 to LineLocalExtField1 to 7.
  for (int i = 1; i <= 7; ++i) {
    line.labels.push_back("lblLineLocalExtField" + std::to_string(i));
    line.edits.push_back({"LineLocalExtField" + std::to_string(i)});
  }
  return groups;
}

void ShowLocalFields(framework::FormView& view, const LocalFieldGroup& group,
                     const std::vector<core::TLocalFieldAssignmentInfo>& entries,
                     const SizeLocalFieldEdits& sizeEdits) {
  auto set = [&](const std::string& control, bool on) {
    if (view.hasControl(control)) view.setVisible(control, on);
  };
  bool any = false;
  for (std::size_t i = 0; i < group.labels.size(); ++i) {
    // A list shorter than the group hides the remaining fields, and assignments beyond the group's
    // labels are ignored.
    const std::string caption = i < entries.size() ? entries[i].Caption : std::string();
    const bool shown = !caption.empty();
    any = any || shown;
    set(group.labels[i], shown);
    if (shown && view.hasControl(group.labels[i])) view.setValue(group.labels[i], caption);
    for (const std::string& edit : group.edits[i]) set(edit, shown);
    // From here entries[i] is known to exist, because a caption that is not empty can only have
    // come from it.
    if (!shown) continue;
    const int length = entries[i].Length;
    // A length of zero or less leaves the edit's mask alone, but it is still passed to sizeEdits
    // below.
    if (length > 0)
      for (const std::string& edit : group.edits[i])
        if (view.hasControl(edit)) view.setEditMask(edit, "", length);
    if (sizeEdits) sizeEdits(group.edits[i], length);
  }
  set(group.page, any);
}

}  // namespace claims::professional::lookups
