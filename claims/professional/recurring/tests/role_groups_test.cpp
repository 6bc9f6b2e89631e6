// The provider roles over real tables: a known ID fills an empty name, an
// ambiguous one forces the lookup, the pick list lists the identifiers,
// names carry their role's codes, and a line's roles copy to another line.
#include <gtest/gtest.h>

#include "claims/professional/recurring/tests/recurring_fixture.h"

namespace claims::professional::recurring {
namespace {

using namespace testing_support;

// shownRow counts from 0. An empty nameBefore means no name is typed first, and an empty nameAfter
// that no name row may be stored.
struct FillCase {
  const char* name;
  int shownRow;
  const char* nameBefore;
  const char* nameAfter;
};
class NameFill : public RecurringTest, public ::testing::WithParamInterface<FillCase> {};

// The fill needs both conditions: the ID sits on the role's first row and the name is empty. On
// the second row U123 brings no name, and a typed DOE is not replaced by SMITH.
TEST_P(NameFill, AKnownIdOnTheFirstRowFillsAnEmptyName) {
  const FillCase& k = GetParam();
  CreateTables({"Physicians"});
  addRow("UPIN", {{"UPIN", "U123"}, {"LASTNAME", "SMITH"}, {"FIRSTNAME", "JO"}, {"NPI", "1234567893"}});
  ASSERT_TRUE(open({}));
  // The name is typed and left before the ID, so it is already in place when leaving the ID edit
  // looks U123 up.
  if (*k.nameBefore) typeAndLeave("RefPhysLastName", k.nameBefore, "RefPhysFirstName");
  roles().ShowRefIDRow(1, -1, k.shownRow);
  typeAndLeave("RefPhysID", "U123", "RefPhysIDType");
  EXPECT_EQ(shown("RefPhysLastName"), k.nameAfter);
  const auto names = live("BSRECNM", "NM_TYPE", "REFC");
  if (*k.nameAfter) {
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].at("NM_LNAME"), k.nameAfter);
  } else {
    EXPECT_TRUE(names.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameFill,
                         ::testing::Values(FillCase{"FirstRowEmptyName", 0, "", "SMITH"},
                                           FillCase{"SecondRow", 1, "", ""},
                                           FillCase{"NameAlreadyThere", 0, "DOE", "DOE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// NORTH and SOUTH share the ID F1, so it can't decide the facility. Leaving the edit puts the
// focus back on FacilityID and posts F2 there, and the name stays empty.
TEST_F(RecurringTest, AnAmbiguousFacilityIdForcesTheLookup) {
  CreateTables({"Facilities"});
  for (const char* name : {"NORTH", "SOUTH"}) addRow("FACILITY", {{"FAC_ID", "F1"}, {"FAC_NAME", name}});
  c->settings.EnableNonUniqueForcedLookup = true;
  ASSERT_TRUE(open({}));
  view->showPage("tabExtPatient");
  typeAndLeave("FacilityID", "F1", "FacilityIDType");
  EXPECT_EQ(view->activeControl(), "FacilityID");
  ASSERT_FALSE(view->postedKeys().empty());
  EXPECT_EQ(view->postedKeys().back().key, framework::vkF2);
  EXPECT_EQ(shown("FacilityName"), "");
}

// The claim-level rows of these tests carry 0 as their ID_SEQB, where a line's rows carry its
// number.
Rows ThreeSupervisingIds() {
  return {{"BSRECID", Id("SUPC", 0, 1, "S1", "1G")},
          {"BSRECID", Id("SUPC", 0, 2, "S2", "G2")},
          {"BSRECID", Id("SUPC", 0, 3, "S3", "LU")}};
}

// Entries 0 to 2 are the stored IDs and 3 is the first free slot. Choosing 3 closes the list,
// shows an empty ID and stores a row with sequence 4 at once, before anything is typed.
TEST_F(RecurringTest, ThePickListOffersANewIdUnlessReadOnlyAndTheNewItemAppendsTheFreeSlot) {
  ASSERT_TRUE(open(ThreeSupervisingIds()));
  const int supc = FindRefIDGroupByType("SUPC");
  click("SpeedButtonSuperPhysID");
  const auto& list = roles().pickList(supc);
  ASSERT_TRUE(list.visible);
  EXPECT_EQ(list.items.entries, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(list.items.offersNew);
  roles().RefIDListClick(supc, 3);
  EXPECT_FALSE(roles().pickList(supc).visible);
  EXPECT_EQ(roles().ShownRow(supc), 3);
  EXPECT_EQ(shown("SuperPhysID"), "");
  const auto ids = live("BSRECID", "ID_TYPE", "SUPC");
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[3].at("ID_SEQC"), "4");
  // A second press of the button closes the list.
  click("SpeedButtonSuperPhysID");
  click("SpeedButtonSuperPhysID");
  EXPECT_FALSE(roles().pickList(supc).visible);
}

// The same three IDs give just the entries 0 to 2 here: a claim that can't be changed has no free
// slot to offer.
TEST_F(RecurringTest, AReadOnlyClaimsPickListHasNoNewItem) {
  ASSERT_TRUE(open(ThreeSupervisingIds(), true));
  click("SpeedButtonSuperPhysID");
  const auto& list = roles().pickList(FindRefIDGroupByType("SUPC"));
  EXPECT_EQ(list.items.entries, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(list.items.offersNew);
}

TEST(PickListLayout, ItsSizeFollowsTheItemsAndUpwardListsEndAtTheEdit) {
  const PickListMetrics m{.textHeight = 13, .idLeft = 100, .idTop = 400, .buttonLeft = 260, .scrollBarWidth = 17,
                          .designedTop = 421};
  // Worked from the metrics: an item is 13 + 2 = 15 high. Four items show three rows, 3 * 15 + 6 =
  // 51 high, and are 260 - 100 = 160 wide plus 17 + 1 for the scroll bar, 178; ending at the edit,
  // their top is 400 - 51 = 349. Two items need 2 * 15 + 6 = 36. An empty list is still 17 high.
  struct Case {
    int items;
    bool upward;
    PickListGeometry expect;
  } cases[] = {
      {4, true, {15, 51, 178, 349, true}},   // three rows shown, a scroll bar, above the edit
      {2, false, {15, 36, 160, 421, false}},  // below, where it was designed
      {0, false, {15, 17, 160, 421, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.items);
    const PickListGeometry g = LayOutPickList(k.items, k.upward, m);
    EXPECT_EQ(g.itemHeight, k.expect.itemHeight);
    EXPECT_EQ(g.height, k.expect.height);
    EXPECT_EQ(g.width, k.expect.width);
    EXPECT_EQ(g.top, k.expect.top);
    EXPECT_EQ(g.scrollBar, k.expect.scrollBar);
  }
  EXPECT_TRUE(RefIdGroup(FindRefIDGroupByType("SUPC")).opensUpward);
}

// Row 1 has no stored ID, so the role must not be left showing it. The return to row 0 comes when
// the focus goes to a control outside the role; a move between the role's own edits keeps the row.
TEST_F(RecurringTest, ARoleLeftOnAnEmptyLaterIdReturnsToItsFirst) {
  ASSERT_TRUE(open({{"BSRECID", Id("REFC", 0, 1, "R1", "1G")}}));
  roles().ShowRefIDRow(1, -1, 1);
  view->setFocus("RefPhysID");
  EXPECT_EQ(shown("RefPhysID"), "");
  view->setFocus("RefPhysIDType");  // inside the role: it stays
  EXPECT_EQ(roles().ShownRow(1), 1);
  view->setFocus("PatLName");
  EXPECT_EQ(roles().ShownRow(1), 0);
  EXPECT_EQ(shown("RefPhysID"), "R1");
}

TEST_F(RecurringTest, TabOffARolesLastEditShowsItsNextIdAndShiftTabGoesBack) {
  ASSERT_TRUE(open({{"BSRECID", Id("REFC", 0, 1, "R1", "1G")}, {"BSRECID", Id("REFC", 0, 2, "R2", "XX")}}));
  view->setFocus("RefPhysIDType");
  // What the Tab navigation asks for when Tab leaves the role's last edit.
  roles().SetPendingFocus(1, "RefPhysID");
  // The pending focus wins over the control asked for: instead of RefPhysLastName, the role's
  // second ID is shown and its ID edit gets the focus.
  view->setFocus("RefPhysLastName");
  EXPECT_EQ(roles().ShownRow(1), 1);
  EXPECT_EQ(view->activeControl(), "RefPhysID");
  EXPECT_EQ(shown("RefPhysID"), "R2");
  // Shift+Tab off the ID edit of the second.
  roles().SetPendingFocus(1, "RefPhysIDType");
  // A pending focus on RefPhysIDType, the later of the two ID edits, means going back, so the
  // first ID returns with its type 1G.
  view->setFocus("PatLName");
  EXPECT_EQ(roles().ShownRow(1), 0);
  EXPECT_EQ(view->activeControl(), "RefPhysIDType");
  EXPECT_EQ(shown("RefPhysIDType"), "1G");
}

TEST_F(RecurringTest, CopyingALinesRolesGivesTheOtherLineNewRowsAndDropsItsOldOnes) {
  ASSERT_TRUE(open({{"BSLINES", Line(1)},
                    {"BSLINES", Line(2)},
                    {"BSRECID", Id("RNDL", 1, 1, "N1", "XX")},
                    {"BSRECID", Id("RNDL", 1, 2, "N2", "1G")},
                    {"BSRECID", Id("RNDL", 2, 1, "OLD", "XX")},
                    {"BSRECNM", Nm("ORDL", 1, "ORDERER")},
                    {"BSRECNM", Nm("ORDL", 2, "FORMER")}}));
  groups->CopyLineGroups(0, 1);
  std::vector<std::string> line2Ids;
  for (const StoredRow& r : live("BSRECID", "ID_TYPE", "RNDL"))
    if (r.at("ID_SEQB") == "2") line2Ids.push_back(r.at("ID_ID") + "/" + r.at("ID_SEQC"));
  EXPECT_EQ(line2Ids, (std::vector<std::string>{"N1/1", "N2/2"}));
  std::vector<std::string> names;
  for (const StoredRow& r : live("BSRECNM", "NM_TYPE", "ORDL")) names.push_back(r.at("NM_LNAME") + "/" + r.at("NM_SEQB"));
  EXPECT_EQ(names, (std::vector<std::string>{"ORDERER/1", "ORDERER/2"}));
  EXPECT_EQ(shown("LineRndProvID"), "N1");
}

struct NameCodes {
  const char* control;
  const char* page;
  const char* type;
  const char* qualifier;
  const char* entity;
};
class NameRows : public RecurringTest, public ::testing::WithParamInterface<NameCodes> {};

TEST_P(NameRows, ANewNameRowCarriesItsRolesCodes) {
  const NameCodes& k = GetParam();
  ASSERT_TRUE(open({{"BSLINES", Line(1)}}));
  view->showPage(k.page);
  std::string next = k.control;
  // Turns LinePurSvcsLastName into LinePurSvcsFirstName, say, so the name is left for its
  // neighbour. A control name without LastName in it would make replace throw, since find then
  // returns npos.
  next.replace(next.find("LastName"), 8, "FirstName");
  typeAndLeave(k.control, "ROLE NAME", next);
  const auto rows = live("BSRECNM", "NM_TYPE", k.type);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("NM_LNAME"), "ROLE NAME");
  EXPECT_EQ(rows[0].at("NM_QUAL"), k.qualifier);
  EXPECT_EQ(rows[0].at("NM_ENTCD"), k.entity);
}

// PSSL differs from the other three in expecting the entity code 2.
INSTANTIATE_TEST_SUITE_P(Roles, NameRows,
                         ::testing::Values(NameCodes{"LinePurSvcsLastName", "tabLineDetailExt2", "PSSL", "QB", "2"},
                                           NameCodes{"LineOrdProvLastName", "tabLineDetailExt2", "ORDL", "DK", "1"},
                                           NameCodes{"RefPhysLastName", "tabPatient", "REFC", "DN", "1"},
                                           NameCodes{"SuperPhysLastName", "tabExtPatient2", "SUPC", "DQ", "1"}));

}  // namespace
}  // namespace claims::professional::recurring
