/*
 * Turns the site's definitions of a record's local fields into what a dialog needs: the settings
 * section and field reference of each set, six definitions to work with, and the position and size
 * of everything shown. A field counts as in use when it has a caption, and both the usage check
 * and the layout go by that. The layout is plain arithmetic on the values passed in and creates no
 * widgets.
 */
#include "reference/parties/payers/local_fields.h"

#include <algorithm>
#include <cmath>

namespace reference::parties::payers {

core::LocalFieldSection SectionOf(LocalFieldSet set) {
  switch (set) {
    case LocalFieldSet::Provider: return core::LocalFieldSection::Provider;
    case LocalFieldSet::Provider1500: return core::LocalFieldSection::Provider1500;
    case LocalFieldSet::Payer: break;
  }
  return core::LocalFieldSection::Payer;
}

std::string LocalFieldReference(LocalFieldSet set, int n) {
  const char* prefix = set == LocalFieldSet::Payer      ? "PAYER->PAYLOCAL"
                       : set == LocalFieldSet::Provider ? "BCPROV->P_LOCAL"
                                                        : "BSPROV->P_LOCAL";
  return prefix + std::to_string(n);
}

std::vector<core::TLocalFieldAssignmentInfo> LocalFieldDefinitions(LocalFieldSet set) {
  std::vector<core::TLocalFieldAssignmentInfo> defs = core::LocalFields()[SectionOf(set)];
  // Works on a copy, so the settings keep their own length. Missing definitions are filled with
  // default ones, and any beyond the sixth are dropped.
  defs.resize(kLocalFieldCount);
  return defs;
}

bool AnyLocalFieldInUse(const std::vector<core::TLocalFieldAssignmentInfo>& definitions) {
  for (const auto& d : definitions)
    if (!d.Caption.empty()) return true;
  return false;
}

// 96 and 100 give 1.0, 120 gives 1.25 and 144 gives 1.5.
double LocalFieldScale(int pixelsPerInch) { return pixelsPerInch > 100 ? pixelsPerInch / 96.0 : 1.0; }

int LocalFieldMaxLength(int siteLength, int columnWidth) {
  // A site length of 0 with a column of 30 gives 30; a site length of 25 with an unknown column
  // stays 25.
  const int length = siteLength > 0 ? siteLength : 40;
  return columnWidth > 0 ? std::min(length, columnWidth) : length;
}

LocalFieldsLayout LayOutLocalFields(const std::vector<core::TLocalFieldAssignmentInfo>& definitions, int editWidth,
                                    int firstTop, int buttonHeight, int pixelsPerInch,
                                    const std::array<int, kLocalFieldCount>& columnWidths) {
  LocalFieldsLayout layout;
  for (int n = 1; n <= kLocalFieldCount; ++n) {
    LocalFieldSlot& slot = layout.Slots[static_cast<std::size_t>(n - 1)];
    slot.Width = editWidth;
    // Fewer than six definitions are allowed; the remaining slots stay hidden with the design
    // width.
    if (static_cast<std::size_t>(n) > definitions.size()) continue;
    const core::TLocalFieldAssignmentInfo& d = definitions[static_cast<std::size_t>(n - 1)];
    if (d.Caption.empty()) continue;
    slot.Visible = true;
    slot.Caption = d.Caption;
    slot.MaxLength = LocalFieldMaxLength(d.Length, columnWidths[static_cast<std::size_t>(n - 1)]);
    // Without a site length the unset value itself is passed on, not the 40 that MaxLength has
    // fallen back to, so the width function can tell the two cases apart.
    slot.Width = core::GetLocalFieldEditWidth(d.Length > 0 ? slot.MaxLength : d.Length, editWidth, pixelsPerInch);
    layout.LastUsed = n;
  }
  // Rows are 28 pixels apart at normal scale and 35 at 120 pixels per inch. Unused fields before
  // the last used one keep their row: with only fields 1 and 3 in use, LastUsed is 3. With
  // firstTop 16 and a button height of 25 at 96, ButtonTop is 84 + 16 + 4 = 104 and ClientHeight
  // 104 + 25 + 8 = 137.
  const int step = static_cast<int>(std::lround(28 * LocalFieldScale(pixelsPerInch)));
  layout.ButtonTop = step * layout.LastUsed + firstTop + 4;
  layout.ClientHeight = layout.ButtonTop + buttonHeight + 8;
  return layout;
}

}  // namespace reference::parties::payers
