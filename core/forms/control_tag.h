// The bit fields of a control's 32-bit Tag, set in the form design: the group
// or row number, the lookup kind and five behaviour flags. Form code reads
// them only through GetControlTagValue.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace core::forms {

enum TControlTagSelector : int {
  tsGroup = 0,               // bits 0-9: group or row number, 0 = none
  tsLookupKind = 1,          // bits 10-15: lookup kind, 0 = none
  tsHideWhenEditEmpty = 2,   // bit 24
  tsEditOnlyWhenFilled = 3,  // bit 25
  tsNoCenturyExpansion = 4,  // bit 26
  tsFutureDateAllowed = 5,   // bit 27
  tsFirstRowOfGroup = 6,     // bit 28
};

// Selector 0 and 1 give the field shifted down; 2-6 give the tag masked
// with their bit (non-zero when set). The selector is taken modulo 128
// first; any other selector gives 0.
int GetControlTagValue(std::uint32_t tag, int selector);

inline bool ControlTagHas(std::uint32_t tag, TControlTagSelector flag) {
  return flag >= tsHideWhenEditEmpty && GetControlTagValue(tag, flag) != 0;
}

// Builds a tag from its parts (form designs and tests); out-of-range parts
// are masked to their field.
std::uint32_t MakeControlTag(int group, int lookupKind, bool hideWhenEditEmpty = false,
                             bool editOnlyWhenFilled = false, bool noCenturyExpansion = false,
                             bool futureDateAllowed = false, bool firstRowOfGroup = false);

// The lookup kinds in use: which data the marked controls hold, and so which
// code list or picker the form's lookup popup offers.
struct LookupKindInfo {
  int kind;
  std::string_view data;
};

std::span<const LookupKindInfo> LookupKinds();
// The entry of a kind, or nullptr for 0 and kinds not in use.
const LookupKindInfo* FindLookupKind(int kind);

}  // namespace core::forms
