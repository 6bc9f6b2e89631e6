// The local fields of a reference record: the three field sets, their
// settings sections and field references, and the dialog's layout from the
// site's captions and lengths.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/table_catalogue.h"

namespace reference::parties::payers {

enum class LocalFieldSet { Payer, Provider, Provider1500 };

inline constexpr int kLocalFieldCount = 6;

core::LocalFieldSection SectionOf(LocalFieldSet set);
// "PAYER->PAYLOCAL" + n and the providers' "BCPROV->P_LOCAL" + n, "BSPROV->P_LOCAL" + n.
std::string LocalFieldReference(LocalFieldSet set, int n);
// The set's definitions, six of them (missing ones not in use).
std::vector<core::TLocalFieldAssignmentInfo> LocalFieldDefinitions(LocalFieldSet set);
bool AnyLocalFieldInUse(const std::vector<core::TLocalFieldAssignmentInfo>& definitions);

// s: pixels per inch / 96 above 100 pixels per inch, else 1.
double LocalFieldScale(int pixelsPerInch);

struct LocalFieldSlot {
  bool Visible = false;
  std::string Caption;
  int MaxLength = 40;
  int Width = 0;
};

struct LocalFieldsLayout {
  std::array<LocalFieldSlot, kLocalFieldCount> Slots{};
  int LastUsed = 0;     // 1-6, 0 when no field is in use
  int ButtonTop = 0;    // top of OK and Cancel
  int ClientHeight = 0;
};

// The characters a local field's edit takes: the site's length (40 when it
// gives none), never more than the column keeps (columnWidth 0: not known).
int LocalFieldMaxLength(int siteLength, int columnWidth);

// editWidth: the edits' design width; firstTop: the top of the first edit;
// columnWidths: the widths of the set's six columns (0: not known).
LocalFieldsLayout LayOutLocalFields(const std::vector<core::TLocalFieldAssignmentInfo>& definitions, int editWidth,
                                    int firstTop, int buttonHeight, int pixelsPerInch,
                                    const std::array<int, kLocalFieldCount>& columnWidths = {});

}  // namespace reference::parties::payers
