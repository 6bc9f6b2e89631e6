/*
 * Packs a control's group, lookup kind and five flags into one 32-bit tag and reads them back.
 * Building and reading use the same masks and shifts, so a field cannot be moved in one function
 * alone. A separate table tells what data each lookup kind in use stands for. Bits 16 to 23 and 29
 * to 31 are neither set nor read here.
 */
#include "core/forms/control_tag.h"

#include <array>

namespace core::forms {

namespace {

constexpr std::uint32_t kGroupMask = 0x3FF;
constexpr int kLookupShift = 10;
// Six bits hold 0 to 63, so the last kind in the table is also the largest that fits.
constexpr std::uint32_t kLookupMask = 0x3F;
constexpr int kFirstFlagBit = 24;

// The size must equal the number of rows. A larger one would add zero-filled entries, and
// FindLookupKind(0) would return one of them instead of nullptr.
constexpr std::array<LookupKindInfo, 29> kLookupKinds{{
    {1, "patient control number"},
    {2, "patient (or insured) name parts"},
    {3, "payer ID in a selection filter"},
    {4, "provider ID in a selection filter"},
    {5, "payer ID (claim payers, line provider payers, patient payers)"},
    {6, "payer or information-source name"},
    {9, "provider or physician number (billing, rendering, PIN)"},
    {10, "information-receiver name (eligibility)"},
    {12, "condition, occurrence, span and value codes"},
    {13, "HCPCS procedure code"},
    {14, "revenue code"},
    {15, "diagnosis code"},
    {16, "ICD procedure code"},
    {17, "physician identifier (referring, ordering, supervising, assistant, UPIN, NPI)"},
    {18, "physician name parts"},
    {19, "procedure modifier"},
    {20, "type of bill"},
    {21, "plan-of-care treatment code"},
    {31, "place of service"},
    {35, "facility identifier"},
    {36, "facility name"},
    {37, "laboratory (CLIA) certification number"},
    {38, "mammography certification number"},
    {58, "remittance remark (MOA) code"},
    {59, "claim adjustment (CAS) reason code"},
    {60, "eligibility service type"},
    {61, "provider taxonomy code"},
    {62, "provider group number"},
    {63, "provider specialty"},
}};

}  // namespace

int GetControlTagValue(std::uint32_t tag, int selector) {
  // Selector 130 thus reads as 2. A remainder of -1 stays negative and ends in the default case.
  selector %= 128;
  switch (selector) {
    case tsGroup:
      return static_cast<int>(tag & kGroupMask);
    case tsLookupKind:
      return static_cast<int>((tag >> kLookupShift) & kLookupMask);
    case tsHideWhenEditEmpty:
    case tsEditOnlyWhenFilled:
    case tsNoCenturyExpansion:
    case tsFutureDateAllowed:
    case tsFirstRowOfGroup:
      // The bit is returned in place, so a set selector 3 gives 33554432, not 1. Compare with zero
      // only.
      return static_cast<int>(tag & (1u << (kFirstFlagBit + selector - tsHideWhenEditEmpty)));
    default:
      return 0;
  }
}

std::uint32_t MakeControlTag(int group, int lookupKind, bool hideWhenEditEmpty, bool editOnlyWhenFilled,
                             bool noCenturyExpansion, bool futureDateAllowed, bool firstRowOfGroup) {
  // A group of 1025 becomes 1; unmasked, it would spill into the lookup kind.
  std::uint32_t tag = static_cast<std::uint32_t>(group) & kGroupMask;
  tag |= (static_cast<std::uint32_t>(lookupKind) & kLookupMask) << kLookupShift;
  // This order is the bit order from 24 up and has to match selectors 2 to 6.
  const bool flags[] = {hideWhenEditEmpty, editOnlyWhenFilled, noCenturyExpansion, futureDateAllowed,
                        firstRowOfGroup};
  for (int i = 0; i < 5; ++i) {
    if (flags[i]) tag |= 1u << (kFirstFlagBit + i);
  }
  return tag;
}

std::span<const LookupKindInfo> LookupKinds() { return kLookupKinds; }

const LookupKindInfo* FindLookupKind(int kind) {
  for (const auto& k : kLookupKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace core::forms
