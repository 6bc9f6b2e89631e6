// The stored preferred payer and provider lists: "|"-ended fields, three a
// payer (ID, LOB, usage), one a provider (its record sequence). Reading keeps
// only the entries the reference files still name once; what is dropped is
// gone from the text written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reference/parties/lookups/party_records.h"

namespace eligibility {

class EligibilityParties;

// Usage "U" institutional only, "H" professional only, "B" both.
struct TPreferredPayerInfo {
  std::string ID, LOB, Usage, Name;
};

// The preferences dialog's provider row.
struct TPreferredProviderInfo {
  std::int32_t RecSeq = 0;
  std::string ID, LOB, Name;
};

// The fields of a list text, cut at each "|"; the last runs to the end when
// no "|" ends it.
std::vector<std::string> CutListFields(std::string_view text);

// Upper-cased, three fields an entry, an empty usage taken as "B"; an entry
// stays when ID and LOB are set, the usage is U, H or B and the payer file
// holds exactly one payer for it. Name: the payer's full description.
std::vector<TPreferredPayerInfo> ReadPreferredPayers(std::string_view text, EligibilityParties& parties);
std::string WritePreferredPayers(const std::vector<TPreferredPayerInfo>& payers);

// The dialog's row of a provider: institutional by its name; professional by
// the organisation name, or "last, first" without one.
TPreferredProviderInfo PreferencesProviderRow(const reference::parties::TProviderSelection& provider);
TPreferredProviderInfo PreferencesProviderRow(const reference::parties::TProvider1500Selection& provider);

// The record sequences of a provider text; fields that are not a number or
// are 0 are left out.
std::vector<std::int32_t> ReadProviderSequences(std::string_view text);
// The sequences that name a provider of the claim kind, as dialog rows.
std::vector<TPreferredProviderInfo> ReadPreferredProviders(std::string_view text, bool institutional,
                                                           EligibilityParties& parties);
std::string WritePreferredProviders(const std::vector<TPreferredProviderInfo>& providers);

// StrToIntDef(text, 0): an optional sign and decimal digits that fit 32 bits.
std::int32_t TextToInteger(std::string_view text);

}  // namespace eligibility
