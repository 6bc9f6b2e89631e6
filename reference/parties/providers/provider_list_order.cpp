/*
 * Picks an index tag whose key starts with given filters where one fits, so that a key range
 * selects the rows, and leaves the other filters to a record filter. The branch taken in
 * BuildProviderListOrder sets tag, prefix and covered flags together, and ProviderListFilterText
 * skips what those flags mark. Key parts are padded to fixed widths because they are joined
 * without separators.
 */
#include "reference/parties/providers/provider_list_order.h"

#include "common/text_util.h"
#include "dbaccess/expr_quote.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::providers {

namespace {

using lookups::PadKey;

constexpr int kNameWidth = 60;
constexpr int kIDWidth = 15;
constexpr int kLobPayerWidth = 3 + 9;  // the rest of BY_EXACT after the ID

bool Given(const std::string& s) { return !s.empty(); }

void Join(std::string& to, const std::string& part) {
  if (!to.empty()) to += ".AND.";
  to += part;
}

std::string Condition(const char* field, const std::string& value) {
  return std::string("(") + field + "=" + dbaccess::QuoteExprText(value) + ")";
}

}  // namespace

// "SMITH" gives a range from SMITH and 55 blanks to SMITH and 55 "Z"s.
ProviderKeyRange ProviderNameRange(const std::string& text) {
  const std::string t = common::Trim(text);
  return {PadKey(t, kNameWidth), lookups::ZFillKey(t, kNameWidth)};
}

ProviderKeyRange ProviderIDRange(const std::string& text) {
  const std::string t = common::Trim(text);
  return {PadKey(t, kIDWidth), lookups::ZFillKey(t, kIDWidth)};
}

std::string ProviderListFilterText(const ProviderListFilters& f, const ProviderFiltersCovered& covered) {
  std::string out;
  // The parentheses keep an .OR. in the caller's text from mixing with the conditions joined by
  // .AND. after it.
  if (Given(f.FilterExpression)) out = "(" + f.FilterExpression + ")";
  if (Given(f.RoleBill) && !covered.RoleBill) Join(out, Condition("P_ROLEBILL", PadKey(f.RoleBill, 1)));
  if (Given(f.ProviderType) && !covered.ProviderType) Join(out, Condition("P_TYPE", PadKey(f.ProviderType, 1)));
  if (Given(f.LOB) && !covered.LOB) Join(out, Condition("P_ID_LOB", PadKey(f.LOB, 3)));
  if (Given(f.PayerID) && !covered.PayerID) Join(out, Condition("P_ID_PAYER", PadKey(f.PayerID, 9)));
  if (Given(f.GroupNumber) && !covered.GroupNumber) Join(out, Condition("P_GRPNUM", f.GroupNumber));
  return out;
}

ProviderListOrder BuildProviderListOrder(ProviderSortKey sort, const ProviderListFilters& f,
                                         const std::string& startKey, const std::optional<ProviderKeyRange>& typed) {
  const bool byName = sort == ProviderSortKey::Name;
  const int width = byName ? kNameWidth : kIDWidth;
  const std::string R = PadKey(f.RoleBill, 1), T = PadKey(f.ProviderType, 1), L = PadKey(f.LOB, 3),
                    P = PadKey(f.PayerID, 9), G = PadKey(f.GroupNumber, 15);
  const std::string K = PadKey(startKey, width);
  const ProviderKeyRange rest = typed ? *typed : ProviderKeyRange{std::string(width, ' '), std::string(width, 'Z')};

  ProviderListOrder o;
  ProviderFiltersCovered c;
  std::string prefix;
  bool ranged = true;
  const char* tag = nullptr;
  std::string lowTail = rest.Low, highTail = rest.High;
  // The first match wins, so narrower combinations stand before wider ones. A type given along
  // with a billing role ends up in the record filter. Role "B" with LOB "MC" by name gives the
  // four-character prefix "BMC " and bounds of 64 characters.
  if (Given(f.RoleBill) && Given(f.LOB)) {
    tag = byName ? "BY_RBLONM" : "BY_RBLOID";
    prefix = R + L;
    c.RoleBill = c.LOB = true;
  } else if (Given(f.RoleBill)) {
    tag = byName ? "BY_RBNM" : "BY_RBID";
    prefix = R;
    c.RoleBill = true;
  } else if (Given(f.ProviderType) && Given(f.LOB) && Given(f.GroupNumber)) {
    tag = byName ? "BY_TYLGPNM" : "BY_TYLGPID";
    // The payer lies between LOB and group label in this key, so it always takes its nine
    // characters, blanks if none is given.
    prefix = T + L + P + G;
    c.ProviderType = c.LOB = c.PayerID = c.GroupNumber = true;
  } else if (Given(f.ProviderType) && Given(f.LOB)) {
    tag = byName ? "BY_TYLONM" : "BY_TYLOID";
    prefix = T + L;
    c.ProviderType = c.LOB = true;
  } else if (Given(f.ProviderType)) {
    tag = byName ? "BY_TYPENM" : "BY_EXACT";
    prefix = T;
    c.ProviderType = true;
    // The bounds become 1 + 15 + 12 = 28 characters long.
    if (!byName) {
      // BY_EXACT keys LOB and payer after the ID.
      lowTail += std::string(kLobPayerWidth, ' ');
      highTail += std::string(kLobPayerWidth, 'Z');
    }
  } else if (!byName && Given(f.LOB)) {
    tag = "BY_LOB_ID";
    prefix = L;
    c.LOB = true;
  } else {
    // A LOB sorted by name, or a payer or group label alone, also lands here and is left to the
    // record filter.
    tag = byName ? "PROVNAME" : "PROVID";
    ranged = typed.has_value();
  }
  o.Tag = tag;
  if (ranged) {
    o.ScopeLow = prefix + lowTail;
    o.ScopeHigh = prefix + highTail;
  }
  // With a prefix, an empty start key still seeks the prefix followed by blanks. Without one the
  // key stays unpadded, and an empty one means no seek.
  o.SeekKey = prefix.empty() ? startKey : prefix + K;
  o.Filter = ProviderListFilterText(f, c);
  return o;
}

}  // namespace reference::parties::providers
