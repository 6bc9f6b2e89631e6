// The professional provider order of the hub: the six sorts, the options
// each compound tag covers, the typed ranges after the covered prefix, and
// the residual filter of what the key leaves out.
#include "reference/parties/hub/lists/provider_1500_order.h"

#include <gtest/gtest.h>

namespace reference::parties::hub {
namespace {

// Blanks stand for the unfilled part of a fixed-width key field, so Sp gives the padding after a
// value and, for a whole field, the low end of a range.
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// A field full of Z is the high end of a range, the counterpart of the blanks from Sp.
std::string Z(int n) { return std::string(static_cast<std::size_t>(n), 'Z'); }

// Each case checks five results at once: the tag, both scope ends, the seek key and the residual
// filter. Options that the tag's key covers go into the scope prefix at full width, and those it
// leaves out must appear in the filter. An empty low and high mean that no range is set.
TEST(BuildProvider1500Order, TagRangeStartKeyAndFilterBySortAndOptions) {
  struct Case {
    const char* what;
    Provider1500Sort sort;
    providers::ProviderListFilters options;  // RoleBill, ProviderType, LOB, PayerID, GroupNumber, FilterExpression
    std::string start;
    // Left empty, these keep the typed range unset, so the scope comes from the covered options
    // alone.
    std::optional<std::string> typedId, typedName;
    std::string tag, low, high, seek, filter;
  };
  // The widths can be read from the expected keys. For "GMB P1       GRP1" they are type 1, LOB 3,
  // payer 9 and group 15 (GRP1 and 11 blanks), followed by a name of 60. An ID takes 15, and
  // BY_EXACT adds a tail of 12 for LOB and payer. The start text fills only the seek key: "AC"
  // becomes the prefix, AC and 58 blanks. The typed ID " 7 " is trimmed before it is padded, hence
  // "S7" and 14 blanks.
  const Case cases[] = {
      {"the worked example: role and LOB covered, only the caller's expression left", Provider1500Sort::ID,
       {"Y", "", "MB", "", "", "(P_ROLEREND<>'N')"}, "", {}, {}, "BY_RBLOID", "YMB " + Sp(15), "YMB " + Z(15),
       "YMB " + Sp(15), "((P_ROLEREND<>'N'))"},
      {"role with a type, by name: the type stays in the filter", Provider1500Sort::Name, {"Y", "I", "", "", "", ""},
       "", {}, {}, "BY_RBNM", "Y" + Sp(60), "Y" + Z(60), "Y" + Sp(60), "(P_TYPE='I')"},
      {"type, LOB and group by name: group padded in the key", Provider1500Sort::Name,
       {"", "G", "MB", "P1", "GRP1", ""}, "AC", {}, {}, "BY_TYLGPNM", "GMB P1       GRP1" + Sp(11) + Sp(60),
       "GMB P1       GRP1" + Sp(11) + Z(60), "GMB P1       GRP1" + Sp(11) + "AC" + Sp(58), ""},
      {"type and group without LOB by ID: group unpadded in the filter", Provider1500Sort::ID,
       {"", "I", "", "", "GRP1", ""}, "", {}, {}, "BY_EXACT", "I" + Sp(15) + Sp(12), "I" + Z(15) + Z(12),
       "I" + Sp(15), "(P_GRPNUM='GRP1')"},
      {"type and LOB by ID: the payer padded in the filter", Provider1500Sort::ID, {"", "I", "MB", "P1", "", ""}, "",
       {}, {}, "BY_TYLOID", "IMB " + Sp(15), "IMB " + Z(15), "IMB " + Sp(15), "(P_ID_PAYER='P1       ')"},
      {"LOB alone by ID", Provider1500Sort::ID, {"", "", "MB", "", "", ""}, "12", {}, {}, "BY_LOB_ID",
       "MB " + Sp(15), "MB " + Z(15), "MB 12" + Sp(13), ""},
      {"LOB alone by name: nothing covered", Provider1500Sort::Name, {"", "", "MB", "", "", ""}, "", {}, {},
       "PROVNAME", "", "", "", "(P_ID_LOB='MB ')"},
      {"nothing given by ID: no range, the start text as it is", Provider1500Sort::ID, {}, "AB", {}, {}, "PROVID", "",
       "", "AB", ""},
      {"a typed ID on the plain tag", Provider1500Sort::ID, {}, "", "12", {}, "PROVID", "12" + Sp(13),
       "12" + Z(13), "", ""},
      {"a typed name after the covered prefix", Provider1500Sort::Name, {"Y", "", "MB", "", "", ""}, "", {}, "SM",
       "BY_RBLONM", "YMB SM" + Sp(58), "YMB SM" + Z(58), "YMB " + Sp(60), ""},
      {"a typed ID on the type's tag keeps the LOB and payer tail", Provider1500Sort::ID, {"", "S", "", "", "", ""},
       "", " 7 ", {}, "BY_EXACT", "S7" + Sp(14) + Sp(12), "S7" + Z(14) + Z(12), "S" + Sp(15), ""},
      {"LOB sort: every option in the filter, in its order", Provider1500Sort::LOB,
       {"Y", "G", "MB", "P1", "GRP1", "X=1"}, "ST", {}, {}, "BY_LOB_ID", "", "", "ST",
       "(X=1).AND.(P_ROLEBILL='Y').AND.(P_TYPE='G').AND.(P_ID_LOB='MB ').AND.(P_ID_PAYER='P1       ')"
       ".AND.(P_GRPNUM='GRP1')"},
      {"type sort covers no type", Provider1500Sort::Type, {"", "I", "", "", "", ""}, "", {}, {}, "BY_TYPENM", "", "",
       "", "(P_TYPE='I')"},
      {"group label sort", Provider1500Sort::GroupLabel, {"", "", "", "", "GRP1", ""}, "", {}, {}, "BY_GRPNO", "", "",
       "", "(P_GRPNUM='GRP1')"},
      {"tag sort", Provider1500Sort::Tag, {}, "T", {}, {}, "BY_TAGNM", "", "", "T", ""},
      {"a group label with a quote stays a literal", Provider1500Sort::Tag, {"", "", "", "", "A'B", ""}, "", {}, {},
       "BY_TAGNM", "", "", "", "(P_GRPNUM=\"A'B\")"},
  };
  // In the filters the caller's expression comes first in parentheses of its own, so one that
  // already has a pair shows two. The terms after it are joined with .AND. in the order role,
  // type, LOB, payer, group.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Provider1500TypedRanges typed;
    // The typed texts pass through the same range helpers that callers use, so these cases also
    // depend on how those trim and pad.
    if (c.typedId) typed.ID = providers::ProviderIDRange(*c.typedId);
    if (c.typedName) typed.Name = providers::ProviderNameRange(*c.typedName);
    const Provider1500Order o = BuildProvider1500Order(c.sort, c.options, c.start, typed);
    EXPECT_EQ(o.Tag, c.tag);
    EXPECT_EQ(o.ScopeLow, c.low);
    EXPECT_EQ(o.ScopeHigh, c.high);
    // A typed range narrows the scope but not the seek key: with "SM" typed and no start text the
    // seek key is still "YMB " and 60 blanks.
    EXPECT_EQ(o.SeekKey, c.seek);
    EXPECT_EQ(o.Filter, c.filter);
  }
}

// The limit is exclusive: 500 records are not yet large, 501 are.
TEST(IsLargeProviderTable, AboveFiveHundredRecords) {
  EXPECT_FALSE(IsLargeProviderTable(0));
  EXPECT_FALSE(IsLargeProviderTable(500));
  EXPECT_TRUE(IsLargeProviderTable(501));
}

}  // namespace
}  // namespace reference::parties::hub
