/*
 * Saves, hand-writes and loads claim list column layouts, then compares the columns by name,
 * position and values. The fixture comes from the shared installation helper, which supplies the
 * per-user store, the site file and the core object passed to each load and save. Raw writes use
 * the same key layout as the loader, one subkey per column below the key from ClaimFieldListKey,
 * so malformed indexes and widths can be fed in. Together the cases walk the loader's order of
 * preference: the user's key, then the site section, then the built-in default.
 */
#include <gtest/gtest.h>

#include "core/forms/claim_field_list.h"
#include "core/test_support.h"

namespace core::forms {
namespace {

using Installation = core::test_support::Installation;

class CoreFormsClaimFieldList : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }

  // Writes one column subkey directly, without SaveClaimFieldList. An empty index or a null width
  // leaves that value out altogether, so the loader meets a missing value and not an empty one.
  // Field A gets the description "A text" and the heading "A head".
  void storeColumn(const std::string& key, const std::string& field, const std::string& index,
                   const char* width = nullptr) {
    const std::string sub = key + "\\" + field;
    if (!index.empty()) user().writeString(sub, "Index", index);
    user().writeString(sub, "Description", field + " text");
    if (width) user().writeString(sub, "Width", width);
    user().writeString(sub, "Heading", field + " head");
  }

  // Reduces a layout to its field names in list order, so one comparison checks both which columns
  // are present and where they stand.
  static std::vector<std::string> names(const TClaimFieldList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.FieldName);
    return out;
  }
};

TEST_F(CoreFormsClaimFieldList, KeysAndSectionsNameTypeAndKind) {
  EXPECT_EQ(ClaimFieldListKey(true, 0), "Claim\\Field List UB92\\Pre-Transmit Claims");
  EXPECT_EQ(ClaimFieldListKey(false, 1), "Claim\\Field List 1500\\Transmitted Claims");
  EXPECT_EQ(ClaimFieldListKey(false, 2), "Claim\\Field List 1500\\Paid Claims");
  EXPECT_EQ(ClaimFieldListSiteSection(true, 2), "Claim Field List UB92 - Paid Claims");
  // Valid kinds are 0 to 2. Both neighbours of that range must give an empty key, not a key that
  // names the type alone.
  EXPECT_EQ(ClaimFieldListKey(true, 3), "");
  EXPECT_EQ(ClaimFieldListKey(true, -1), "");
}

TEST_F(CoreFormsClaimFieldList, SaveLoadRoundTripForEveryList) {
  for (bool institutional : {true, false}) {
    for (int kind = 0; kind < kClaimListKindCount; ++kind) {
      TClaimFieldList list;
      // Order that differs from the store's sorted key order.
      list.push_back({"C_PCN", "PCN", 13, "PCN", 7});
      list.push_back({"STATUS", "Status", 6, "Status", 0});
      list.push_back({"C_PATLNAME", "Patient Last Name", 19, "Patient Last", 0});
      // A width of 0 and an empty heading are stored values like others: they must come back as
      // they are and not turn into the default width of 10.
      list.push_back({"C_TOB" + std::to_string(kind), "TOB", 0, "", 0});
      ASSERT_TRUE(SaveClaimFieldList(*c, institutional, list, kind));
      // The stale row shows that loading replaces the list. If it appended, the size check below
      // would see five rows instead of four.
      TClaimFieldList loaded{{"OLD", "", 1, "", 0}};
      LoadClaimFieldList(*c, institutional, loaded, kind);
      ASSERT_EQ(loaded.size(), list.size());
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(loaded[i].FieldName, list[i].FieldName);
        EXPECT_EQ(loaded[i].Description, list[i].Description);
        EXPECT_EQ(loaded[i].Width, list[i].Width);
        EXPECT_EQ(loaded[i].Heading, list[i].Heading);
        // Reserved does not survive the store: the first column was saved with 7 and still loads
        // as 0.
        EXPECT_EQ(loaded[i].Reserved, 0u);
      }
    }
  }
  // Each list kept its own columns.
  TClaimFieldList ub92Paid;
  LoadClaimFieldList(*c, true, ub92Paid, 2);
  EXPECT_EQ(ub92Paid.back().FieldName, "C_TOB2");
}

TEST_F(CoreFormsClaimFieldList, SaveReplacesTheWholeLayout) {
  TClaimFieldList list{{"A", "", 10, "", 0}, {"B", "", 10, "", 0}, {"C", "", 10, "", 0}};
  ASSERT_TRUE(SaveClaimFieldList(*c, true, list, 0));
  list = {{"C", "", 5, "", 0}};
  // The second save has to remove the subkeys of A and B. Left behind, they would be read back
  // beside C with their old indexes.
  ASSERT_TRUE(SaveClaimFieldList(*c, true, list, 0));
  TClaimFieldList loaded;
  LoadClaimFieldList(*c, true, loaded, 0);
  EXPECT_EQ(names(loaded), (std::vector<std::string>{"C"}));
  EXPECT_EQ(loaded[0].Width, 5);
}

// An index is a target position, not a sort key. In the third case B asks for position 7 among
// five columns and is dropped, not moved to the end, and the other four keep their order.
TEST_F(CoreFormsClaimFieldList, StoredIndexesDecidePositions) {
  const std::string key = ClaimFieldListKey(true, 1);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> columns;  // field, Index
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"in order", {{"A", "2"}, {"B", "0"}, {"C", "1"}}, {"B", "C", "A"}},
      // B (read after A) overwrites A at 1; position 0 stays empty and goes.
      {"same index", {{"A", "1"}, {"B", "1"}, {"C", "2"}}, {"B", "C"}},
      {"index too high", {{"A", "0"}, {"B", "7"}, {"C", "1"}, {"D", "2"}, {"E", "3"}}, {"A", "C", "D", "E"}},
      {"no index", {{"A", ""}, {"B", "0"}}, {"B"}},
      {"garbage index", {{"A", "x1"}, {"B", "-3"}, {"C", "0"}}, {"C"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The cases share one key, so without this the columns of the previous case would be loaded
    // along with the new ones.
    user().eraseKey(key);
    for (const auto& [field, index] : tc.columns) storeColumn(key, field, index);
    TClaimFieldList loaded;
    LoadClaimFieldList(*c, true, loaded, 1);
    EXPECT_EQ(names(loaded), tc.expected);
  }
}

TEST_F(CoreFormsClaimFieldList, MissingOrGarbageValuesTakeDefaults) {
  const std::string key = ClaimFieldListKey(false, 0);
  storeColumn(key, "A", "0");
  storeColumn(key, "B", "1", "wide");
  storeColumn(key, "C", "2", "25");
  // An index alone is enough to make D a column. Its description and heading load as empty text.
  user().writeString(key + "\\D", "Index", "3");
  TClaimFieldList loaded;
  LoadClaimFieldList(*c, false, loaded, 0);
  ASSERT_EQ(names(loaded), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(loaded[0].Width, 10);
  // The text "wide" is no number, so B gets the same default of 10 as A, which has no width
  // stored.
  EXPECT_EQ(loaded[1].Width, 10);
  EXPECT_EQ(loaded[2].Width, 25);
  EXPECT_EQ(loaded[0].Heading, "A head");
  EXPECT_EQ(loaded[3].Description, "");
  EXPECT_EQ(loaded[3].Heading, "");
}

TEST_F(CoreFormsClaimFieldList, SiteDefaultOnlyWithoutAUserKey) {
  // The keys of the main section name the columns and their values do not matter, as "anything"
  // and the empty value show. The order comes from the Index in each column's own section, so
  // C_PCN at 0 precedes C_PAIDAMT at 1 although it is listed second. BOGUS asks for position 9
  // among three columns and is dropped.
  writeSite(
      "[Claim Field List UB92 - Paid Claims]\r\n"
      "C_PAIDAMT=anything\r\n"
      "C_PCN=\r\n"
      "BOGUS=1\r\n"
      "[Claim Field List UB92 - Paid Claims - C_PCN]\r\n"
      "Index=0\r\nDescription=PCN\r\nWidth=13\r\nHeading=PCN\r\n"
      "[Claim Field List UB92 - Paid Claims - C_PAIDAMT]\r\n"
      "Index=1\r\nDescription=Paid Amount\r\nHeading=Paid Amount\r\n"
      "[Claim Field List UB92 - Paid Claims - BOGUS]\r\n"
      "Index=9\r\n");
  TClaimFieldList loaded;
  LoadClaimFieldList(*c, true, loaded, 2);
  ASSERT_EQ(names(loaded), (std::vector<std::string>{"C_PCN", "C_PAIDAMT"}));
  EXPECT_EQ(loaded[0].Width, 13);
  EXPECT_EQ(loaded[1].Width, 10);
  EXPECT_EQ(loaded[1].Description, "Paid Amount");

  // The professional list has no site default: the built-in one.
  LoadClaimFieldList(*c, false, loaded, 2);
  EXPECT_EQ(names(loaded), names(DefaultClaimFieldList(false, 2)));

  // An empty saved layout stays empty; the site default is no longer used.
  ASSERT_TRUE(SaveClaimFieldList(*c, true, {}, 2));
  // The key must exist even with no columns below it, because its existence is what keeps the
  // loader from going on to the site file. Without it, a user who removed all columns would get
  // the two site columns back.
  EXPECT_TRUE(user().keyExists(ClaimFieldListKey(true, 2)));
  LoadClaimFieldList(*c, true, loaded, 2);
  EXPECT_TRUE(loaded.empty());
}

TEST_F(CoreFormsClaimFieldList, EmptySiteSectionGivesAnEmptyList) {
  // A section header without entries counts as a site default of no columns, so the built-in
  // layout is not used.
  writeSite("[Claim Field List 1500 - Pre-Transmit Claims]\r\n[Other]\r\nX=1\r\n");
  TClaimFieldList loaded{{"OLD", "", 1, "", 0}};
  LoadClaimFieldList(*c, false, loaded, 0);
  EXPECT_TRUE(loaded.empty());
}

// Nothing is stored here, so the three loads reach the built-in default. C_PROCDATE is absent
// before transmission and present once afterwards; C_PAIDAMT is missing from the transmitted list
// and appears in the paid one.
TEST_F(CoreFormsClaimFieldList, BuiltInDefaultsGrowWithTheListKind) {
  TClaimFieldList loaded;
  LoadClaimFieldList(*c, true, loaded, 0);
  const auto pre = names(loaded);
  ASSERT_FALSE(pre.empty());
  EXPECT_EQ(std::count(pre.begin(), pre.end(), "C_PROCDATE"), 0);
  LoadClaimFieldList(*c, true, loaded, 1);
  const auto xmit = names(loaded);
  EXPECT_EQ(std::count(xmit.begin(), xmit.end(), "C_PROCDATE"), 1);
  EXPECT_EQ(std::count(xmit.begin(), xmit.end(), "C_PAIDAMT"), 0);
  LoadClaimFieldList(*c, true, loaded, 2);
  const auto paid = names(loaded);
  EXPECT_EQ(std::count(paid.begin(), paid.end(), "C_PAIDAMT"), 1);
  for (const auto& r : loaded) EXPECT_GT(r.Width, 0) << r.FieldName;
}

TEST_F(CoreFormsClaimFieldList, BadKindsAndUnstorableNames) {
  TClaimFieldList loaded{{"OLD", "", 1, "", 0}};
  // A bad kind empties the list on load, so rows of an earlier list do not linger, while a save
  // reports it by returning false.
  LoadClaimFieldList(*c, true, loaded, 3);
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(SaveClaimFieldList(*c, true, {{"A", "", 1, "", 0}}, -1));

  // Names that would nest keys or break the store are left out; the rest
  // keep consecutive positions.
  TClaimFieldList list{{"A", "", 10, "", 0}, {"X\\Y", "", 10, "", 0}, {"", "", 10, "", 0},
                       {"B]", "", 10, "", 0}, {"C", "", 10, "", 0}};
  // Skipped columns do not make the save fail. A and C have to be numbered 0 and 1: with its list
  // position of 4, C would lie beyond the two columns stored.
  ASSERT_TRUE(SaveClaimFieldList(*c, true, list, 0));
  LoadClaimFieldList(*c, true, loaded, 0);
  EXPECT_EQ(names(loaded), (std::vector<std::string>{"A", "C"}));
}

TEST_F(CoreFormsClaimFieldList, ClearAndCopy) {
  TClaimFieldList list{{"A", "a", 3, "h", 9}};
  TClaimFieldListRecord copy;
  CopyClaimFieldListRecord(list[0], copy);
  EXPECT_EQ(copy.FieldName, "A");
  EXPECT_EQ(copy.Description, "a");
  EXPECT_EQ(copy.Width, 3);
  EXPECT_EQ(copy.Heading, "h");
  // Copying takes Reserved over, unlike a trip through the store, which brings it back as 0.
  EXPECT_EQ(copy.Reserved, 9u);
  ClearClaimFieldList(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace core::forms
