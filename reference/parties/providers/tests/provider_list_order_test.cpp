// The order of the provider lists: every rule of the name and ID sorts with
// its tag, key range, seek key and record filter; the group label unpadded
// in the filter and padded in a key; values holding both quote kinds; and
// the typed ranges the hub's page passes.
#include "reference/parties/providers/provider_list_order.h"

#include <gtest/gtest.h>

namespace reference::parties::providers {
namespace {

// Blanks and Zs fill a key part to its width and form the low and high ends of a range: every key
// that starts with the same fixed parts and goes on with letters or digits in capitals sorts
// between them.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Z(int n) { return std::string(static_cast<std::size_t>(n), 'Z'); }
// Pads on the right to the full width. The width must not be less than the text's length: a
// negative count would turn into a huge size and throw.
std::string Pad(const std::string& s, int n) { return s + B(n - static_cast<int>(s.size())); }

// The filters are listed as billing role, type, LOB, payer, group label and the caller's own
// filter. The five texts are the expected results for them.
struct Case {
  const char* what;
  ProviderSortKey sort;
  ProviderListFilters filters;
  std::string tag, low, high, seek, filter;
};

// A role outranks a type, and a type outranks the LOB, in choosing the tag. Whatever the chosen
// tag does not cover moves to the record filter, such as the type G in the first case.
TEST(ProviderListOrder, EveryRuleOfBothSorts) {
  const std::string K = "SMI";
  const std::string K60 = Pad(K, 60), K15 = Pad(K, 15);
  // Key parts have fixed widths: 3 for the LOB, 9 for the payer and 15 for the label. A payer left
  // out of a tag that holds one still takes its nine blanks, or the label would start at the wrong
  // place.
  const std::string MB = "MB ", PAY = Pad("12345", 9), GRP = Pad("GRP1", 15);
  using S = ProviderSortKey;
  // Name keys end in 60 characters and ID keys in 15. With role Y and LOB MB a name key is 1 + 3 +
  // 60 = 64 long. BY_EXACT keeps 12 more open behind the ID, the LOB and payer widths together.
  const Case cases[] = {
      {"name: role and LOB", S::Name, {"Y", "G", "MB", "", "", ""}, "BY_RBLONM", "Y" + MB + B(60), "Y" + MB + Z(60),
       "Y" + MB + K60, "(P_TYPE='G')"},
      {"name: role", S::Name, {"Y", "", "", "12345", "", ""}, "BY_RBNM", "Y" + B(60), "Y" + Z(60), "Y" + K60,
       "(P_ID_PAYER='12345    ')"},
      {"name: type, LOB and group", S::Name, {"", "I", "MB", "", "GRP1", ""}, "BY_TYLGPNM",
       "I" + MB + B(9) + GRP + B(60), "I" + MB + B(9) + GRP + Z(60), "I" + MB + B(9) + GRP + K60, ""},
      {"name: type and LOB", S::Name, {"", "G", "MB", "", "", ""}, "BY_TYLONM", "G" + MB + B(60), "G" + MB + Z(60),
       "G" + MB + K60, ""},
      {"name: type and LOB, payer filtered", S::Name, {"", "G", "MB", "12345", "", ""}, "BY_TYLONM",
       "G" + MB + B(60), "G" + MB + Z(60), "G" + MB + K60, "(P_ID_PAYER='" + PAY + "')"},
      {"name: type", S::Name, {"", "S", "", "", "GRP1", ""}, "BY_TYPENM", "S" + B(60), "S" + Z(60), "S" + K60,
       "(P_GRPNUM='GRP1')"},
      {"name: LOB alone is a filter", S::Name, {"", "", "MB", "", "", ""}, "PROVNAME", "", "", K,
       "(P_ID_LOB='MB ')"},
      {"name: none", S::Name, {}, "PROVNAME", "", "", K, ""},
      {"ID: role and LOB", S::ID, {"Y", "", "MB", "", "", ""}, "BY_RBLOID", "Y" + MB + B(15), "Y" + MB + Z(15),
       "Y" + MB + K15, ""},
      {"ID: role", S::ID, {"Y", "", "", "", "", ""}, "BY_RBID", "Y" + B(15), "Y" + Z(15), "Y" + K15, ""},
      {"ID: type, LOB and group with payer", S::ID, {"", "I", "MB", "12345", "GRP1", ""}, "BY_TYLGPID",
       "I" + MB + PAY + GRP + B(15), "I" + MB + PAY + GRP + Z(15), "I" + MB + PAY + GRP + K15, ""},
      {"ID: type and LOB", S::ID, {"", "G", "MB", "", "", ""}, "BY_TYLOID", "G" + MB + B(15), "G" + MB + Z(15),
       "G" + MB + K15, ""},
      {"ID: type", S::ID, {"", "G", "", "", "", ""}, "BY_EXACT", "G" + B(15 + 12), "G" + Z(15 + 12), "G" + K15, ""},
      {"ID: LOB", S::ID, {"", "", "MB", "", "", ""}, "BY_LOB_ID", MB + B(15), MB + Z(15), MB + K15, ""},
      {"ID: none", S::ID, {}, "PROVID", "", "", K, ""},
      {"the caller's filter first, then the rest", S::ID, {"", "", "", "1", "G2", "P_ROLEREND<>'N'"}, "PROVID", "",
       "", K, "(P_ROLEREND<>'N').AND.(P_ID_PAYER='1        ').AND.(P_GRPNUM='G2')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProviderListOrder o = BuildProviderListOrder(c.sort, c.filters, K);
    EXPECT_EQ(o.Tag, c.tag);
    EXPECT_EQ(o.ScopeLow, c.low);
    EXPECT_EQ(o.ScopeHigh, c.high);
    EXPECT_EQ(o.SeekKey, c.seek);
    EXPECT_EQ(o.Filter, c.filter);
  }
}

TEST(ProviderListOrder, NoStartKeyStillSeeksTheRangeAndTheDefaultTagSeeksNothing) {
  // With a fixed part but no start key, the seek goes to the low end of the range. With neither
  // there is nothing to seek.
  EXPECT_EQ(BuildProviderListOrder(ProviderSortKey::Name, {"", "G", "", "", "", ""}, "").SeekKey, "G" + B(60));
  EXPECT_EQ(BuildProviderListOrder(ProviderSortKey::Name, {}, "").SeekKey, "");
}

TEST(ProviderListOrder, ValuesHoldingBothQuoteKindsStayLiterals) {
  ProviderListFilters f;
  f.PayerID = "A'B\"C";
  f.GroupNumber = "O'NEIL \"X\"";
  const ProviderListOrder o = BuildProviderListOrder(ProviderSortKey::Name, f, "");
  // Square brackets delimit the text when it holds both kinds of quotes, so neither ends it early.
  // The payer's five characters are padded to nine, while the label stays unpadded.
  EXPECT_EQ(o.Filter, "(P_ID_PAYER=[A'B\"C    ])" ".AND." "(P_GRPNUM=[O'NEIL \"X\"])");
}

TEST(ProviderListOrder, TypedRangesReplaceTheBlanksAndZs) {
  // The typed text is trimmed first. SMI then gets 57 blanks for the low end and 57 Zs for the
  // high end, 60 characters each.
  const ProviderKeyRange names = ProviderNameRange(" SMI ");
  EXPECT_EQ(names.Low, Pad("SMI", 60));
  EXPECT_EQ(names.High, "SMI" + Z(57));
  ProviderListFilters f;
  f.RoleBill = "Y";
  // The typed range takes the place of the open name part, and the fixed role still goes in front
  // of both ends.
  ProviderListOrder o = BuildProviderListOrder(ProviderSortKey::Name, f, "", names);
  EXPECT_EQ(o.ScopeLow, "Y" + Pad("SMI", 60));
  EXPECT_EQ(o.ScopeHigh, "YSMI" + Z(57));
  // The default tag takes the typed range as it is.
  o = BuildProviderListOrder(ProviderSortKey::ID, {}, "", ProviderIDRange("12"));
  EXPECT_EQ(o.Tag, "PROVID");
  EXPECT_EQ(o.ScopeLow, Pad("12", 15));
  EXPECT_EQ(o.ScopeHigh, "12" + Z(13));
  // BY_EXACT keeps LOB and payer open after a typed ID.
  f = {};
  f.ProviderType = "G";
  // The typed ID fills 15 places, 2 typed and 13 filled, and the 12 places behind it run from
  // blanks to Zs, so any LOB and payer with that ID is within the range.
  o = BuildProviderListOrder(ProviderSortKey::ID, f, "", ProviderIDRange("12"));
  EXPECT_EQ(o.ScopeLow, "G" + Pad("12", 15) + B(12));
  EXPECT_EQ(o.ScopeHigh, "G12" + Z(13) + Z(12));
}

}  // namespace
}  // namespace reference::parties::providers
