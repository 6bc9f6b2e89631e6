/*
 * Turns the stored list texts into checked rows and back. Both readers cut the text with
 * CutListFields, drop malformed entries and ask EligibilityParties for each remaining one, so
 * names are looked up at every read and are not stored. The writers put back the keys alone, in
 * row order, which makes the order of the vector the order of the saved list.
 */
#include "eligibility/preferences/preferred_lists.h"

#include <limits>

#include "common/text_util.h"
#include "eligibility/preferences/eligibility_parties.h"

namespace eligibility {

// An empty field between two bars is kept, but a closing bar adds none: "A||B|" gives "A", "" and
// "B". The payer reader needs this, as it finds its fields by position.
std::vector<std::string> CutListFields(std::string_view text) {
  std::vector<std::string> fields;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    fields.emplace_back(text.substr(0, bar));
    text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
  }
  return fields;
}

std::vector<TPreferredPayerInfo> ReadPreferredPayers(std::string_view text, EligibilityParties& parties) {
  const std::vector<std::string> fields = CutListFields(text);
  std::vector<TPreferredPayerInfo> payers;
  // A text that ends inside an entry is read as if the rest were empty: "P1|COM" becomes P1, COM
  // and usage B, while "P1" alone is dropped for want of an LOB.
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    TPreferredPayerInfo p;
    p.ID = common::UpperCase(fields[i]);
    p.LOB = i + 1 < fields.size() ? common::UpperCase(fields[i + 1]) : std::string();
    p.Usage = i + 2 < fields.size() ? common::UpperCase(fields[i + 2]) : std::string();
    if (p.Usage.empty()) p.Usage.push_back('B');  // not = "B": GCC 12 warns falsely on that copy
    if (p.ID.empty() || p.LOB.empty() || (p.Usage != "U" && p.Usage != "H" && p.Usage != "B")) continue;
    parties::TPayerSelection payer;
    // The usage becomes the two claim kind flags: U asks for true and false, H for false and true,
    // B for both true.
    if (!parties.RetrievePayer(p.ID, p.LOB, p.Usage != "H", p.Usage != "U", payer) || !payer.Found) continue;
    p.Name = payer.Description;
    payers.push_back(std::move(p));
  }
  return payers;
}

std::string WritePreferredPayers(const std::vector<TPreferredPayerInfo>& payers) {
  std::string text;
  for (const auto& p : payers) text += p.ID + "|" + p.LOB + "|" + p.Usage + "|";
  return text;
}

// Anything but blanks, a sign and digits gives 0, and so does a blank after the number: " -12" is
// -12, "12 " is 0.
std::int32_t TextToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // One above the maximum passes here because the sign is applied later: 2147483648 is valid
    // with a minus and becomes 0 without it. Stopping at once also keeps value from overflowing on
    // a long run of digits.
    if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(value);
}

TPreferredProviderInfo PreferencesProviderRow(const parties::TProviderSelection& provider) {
  return {provider.RecSeq, provider.ProviderID, provider.LOB, provider.Name};
}

TPreferredProviderInfo PreferencesProviderRow(const parties::TProvider1500Selection& provider) {
  std::string name = provider.GroupName;
  if (name.empty()) name = provider.LastName + ", " + provider.FirstName;
  return {provider.RecSeq, provider.ProviderID, provider.LOB, name};
}

std::vector<std::int32_t> ReadProviderSequences(std::string_view text) {
  std::vector<std::int32_t> sequences;
  for (const std::string& field : CutListFields(text)) {
    const std::int32_t seq = TextToInteger(field);
    // 0 is also what TextToInteger returns for unreadable text, so this one test drops both.
    if (seq != 0) sequences.push_back(seq);
  }
  return sequences;
}

std::vector<TPreferredProviderInfo> ReadPreferredProviders(std::string_view text, bool institutional,
                                                           EligibilityParties& parties) {
  std::vector<TPreferredProviderInfo> providers;
  for (const std::int32_t seq : ReadProviderSequences(text)) {
    if (institutional) {
      parties::TProviderSelection p;
      if (parties.RetrieveProviderUB92(seq, p)) providers.push_back(PreferencesProviderRow(p));
    } else {
      parties::TProvider1500Selection p;
      if (parties.RetrieveProvider1500(seq, p)) providers.push_back(PreferencesProviderRow(p));
    }
  }
  return providers;
}

std::string WritePreferredProviders(const std::vector<TPreferredProviderInfo>& providers) {
  std::string text;
  for (const auto& p : providers) text += std::to_string(p.RecSeq) + "|";
  return text;
}

}  // namespace eligibility
