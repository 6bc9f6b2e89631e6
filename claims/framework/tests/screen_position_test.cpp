/*
 * Checks the sort key that puts screen positions in order. A query names the parent container,
 * frame, tag group, tab order and rows; the layout of a form turns it into a container code and an
 * offset inside that container's span. Tables of cases compare both with sums written out by hand,
 * and further tests build long runs of keys and require them to rise across lines, columns and
 * container borders. Tab orders of anchor controls come from a fixed table through a callback, so
 * no form is needed.
 */
#include "claims/framework/screen_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>

namespace claims::framework {
namespace {

constexpr std::int64_t M = 1'000'000;

// Tab orders of the anchor controls of a made-up form; names are unique
// across both forms' anchors, so one table serves both.
const std::map<std::string, int, std::less<>> kTabs = {
    {"LineOperPhysID", 10},      {"LineOperPhysIDPayerID", 12},    {"LineOtherOperPhysID", 13},
    {"LineOtherOperPhysIDPayerID", 15}, {"LineRenderPhysID", 16},  {"LineRenderPhysIDPayerID", 18},
    {"LineReferPhysID", 19},     {"LineReferPhysIDPayerID", 21},   {"AttPhysID", 5},
    {"AttPhysIDType", 6},        {"OperPhysID", 7},                {"OperPhysIDType", 8},
    {"OtherPhysID", 9},          {"OtherPhysIDType", 10},          {"ExtMspCasGroup1", 30},
    {"ExtMspMoaAmtCode1", 40},   {"LineSvdPayerType1", 50},        {"LineSvdCasGroup1", 60},
    {"LineSvdProcDesc", 70},     {"LinePwkType1", 3},              {"ClmPwkType", 2},
    {"ServDateFrom1", 20},       {"RefPhysID", 30},                {"RefPhysIDType", 31},
    {"LineSupProvID", 40},       {"LineRndProvIDPayerID", 32},     {"LinePurSvcsIDPayerID", 37},
    {"LineSupProvIDPayerID", 42}, {"LineOrdProvIDPayerID", 47},    {"LineRefProvIDPayerID", 52},
    {"LineRef2ndProvIDPayerID", 57}, {"LineAsstSurgIDPayerID", 62}, {"LineFacilityID", 10},
    {"LineFacilityIDPayerID", 12}, {"LineMiscRefNo1", 20},         {"LineMiscRefNoPayerID3", 28},
    {"SuperPhysID", 50},         {"Refer2ndPhysLastName", 45},     {"SuperPhysLastName", 54},
    {"AstSurgPhysLastName", 60}, {"PayerInsRefNo21", 10},          {"PayerInsRefNoType13", 15},
    {"grpLineExtPwk", 8},        {"ClmNoteType", 4},               {"LineNoteType", 2},
};

// Builds a query whose anchor lookup goes to kTabs. A name that is not in the table gives nullopt,
// as a form without that control would.
PositionQuery Query(std::string_view parent, int group, int tab, int row, int subRow, int frame = kFormFrame,
                    bool inUse = true) {
  PositionQuery q;
  q.Parent = parent;
  q.Frame = frame;
  q.FrameInUse = inUse;
  q.Group = group;
  q.TabOrder = tab;
  q.Row = row;
  q.SubRow = subRow;
  q.TabOf = [](std::string_view name) -> std::optional<int> {
    auto it = kTabs.find(name);
    return it == kTabs.end() ? std::nullopt : std::optional<int>(it->second);
  };
  return q;
}

// A key from the container code and the offset the forms' sums give inside it.
std::int64_t Key(std::int64_t code, std::int64_t offset) { return code / kContainerCodeStep * kContainerSpan + offset; }

struct Case {
  const char* what;
  const char* parent;
  int group, tab, row, subRow, frame;
  bool inUse;
  std::int64_t code, offset;
};

// Tests the container code on its own as well as the full key, so a failure shows whether the
// container or the offset inside it is wrong.
void Check(const ScreenPositionLayout& layout, const Case& c) {
  SCOPED_TRACE(c.what);
  const PositionQuery q = Query(c.parent, c.group, c.tab, c.row, c.subRow, c.frame, c.inUse);
  EXPECT_EQ(ContainerCode(layout, q), c.code);
  EXPECT_EQ(ScreenPositionKey(layout, q), Key(c.code, c.offset));
}

// The offsets are left as sums so that their parts can be seen. In the line grid a row counts 100
// and the tag group is added, while the tab order plays no part: row 4 with group 203 gives 603
// for both tab 5 and tab 9. Without a group the offset is 100,000 plus the tab order, which puts
// the totals behind the rows.
TEST(ScreenPosition, InstitutionalFormulas) {
  // Inside a row the column is the distance from the first anchor, modulo the number of columns.
  // For payer CAS row 2, tab 36 lies 6 past ExtMspCasGroup1 at 30, and 6 % 4 gives column 2. In
  // the diagnosis box each anchor type already passed adds 700: tab 9 is past the types at 6 and 8
  // and gets 1,400, tab 11 is also past the one at 10 and gets 2,100. A frame that is not in use
  // falls to the same container as an unlisted parent, code 2,140 million.
  const Case cases[] = {
      {"line row, revenue code", "ScrollBoxLines", 203, 5, 0, 4, 0, true, 20 * M, 400 + 203},
      {"line row, units: the same key", "ScrollBoxLines", 203, 9, 0, 4, 0, true, 20 * M, 400 + 203},
      {"line totals", "ScrollBoxLines", 0, 40, 0, 0, 0, true, 20 * M, 100'000 + 40},
      {"payer 2 CAS row 2", "grpPayerMspInfoAnsi", 101, 36, 0, 1, kCobPayerFrame2, true, 440 * M, 100 + 2},
      {"payer 1 CAS row 2", "grpPayerMspInfoAnsi", 101, 36, 0, 1, kCobPayerFrame1, true, 420 * M, 100 + 2},
      {"payer amount row", "grpPayerMspInfoAnsi", 106, 43, 0, 2, kCobPayerFrame1, true, 420 * M, 3'000 + 200 + 1},
      {"payer frame, other", "grpPayerMspInfoAnsi", 0, 12, 0, 0, kCobPayerFrame1, true, 420 * M, 8'000 + 12},
      {"COB panels off: last", "grpPayerMspInfoAnsi", 101, 36, 0, 1, kCobPayerFrame2, false, 2'140 * M, 100 + 36},
      {"parent not listed", "TabSheetGeneral", 0, 3, 0, 0, 0, true, 2'140 * M, 3},
      {"diagnosis OPRC ID row", "ScrollBoxDiagnosis", 442, 8, 0, 1, 0, true, 90 * M, 700 + 100 + 7 + 1},
      {"diagnosis after OPRC type", "ScrollBoxDiagnosis", 0, 9, 0, 0, 0, true, 90 * M, 1'400 + 9},
      {"diagnosis after OTHC type", "ScrollBoxDiagnosis", 0, 11, 0, 0, 0, true, 90 * M, 2'100 + 11},
      {"line RNDL ID row", "grpLineDetailsSupProviders", 494, 17, 3, 2, 0, true, 40 * M,
       100 + 4'200 + 300'000 + 200 + 16 + 1},
      {"line providers after RNDL payer", "grpLineDetailsSupProviders", 0, 20, 0, 7, 0, true, 40 * M,
       100 + 6'300 + 700'000 + 20},
      {"line details: S is the line", "grpLineDetails", 0, 4, 9, 12, 0, true, 40 * M, 1'200'000 + 4},
      {"line paperwork", "grpLineDetailsPwk", 320, 7, 1, 2, 0, true, 50 * M, 100'000 + 200 + 1},
      {"SVD row of line 170", "grpLineMspInfoAnsi", 301, 62, 170, 2, kCobLineFrame, true, 70 * M,
       59'925 * 170 + 2'397 * 2 + 1},
      {"CAS row", "grpLineMspInfoAnsiMisc", 311, 65, 4'002, 3, kCobLineFrame, true, 70 * M,
       59'925 * 4 + 2'376 * 2 + 21 * 3 + 4 * 3 + 1},
      {"COB line, other", "grpLineMspInfoAnsi", 0, 73, 4, 2, kCobLineFrame, true, 70 * M,
       59'925 * 4 + 2'376 * 2 + 10 * 2 + 11 * 3 + 3},
      {"claim paperwork, other", "grpExtPatientClmPwk", 0, 9, 3, 4, 0, true, 130 * M, 0},
      {"claim note row", "grpExtPatientClmNote", 420, 7, 0, 1, 0, true, 140 * M, 100 + 1},
  };
  for (const Case& c : cases) Check(InstitutionalScreenPositions(), c);
}

// The line grid has 15 columns, counted from ServDateFrom1 at tab 20. Tab 39 is 19 past it, and 19
// % 15 gives 4, the fifth column; row 3 adds 300 and the grid itself 100. Tab orders before the
// grid stay as they are, and those behind it start at 250,100, beyond 2,500 lines of 100.
TEST(ScreenPosition, ProfessionalFormulas) {
  const Case cases[] = {
      {"fourth line, fifth column", "ScrollBoxLines", 202, 39, 0, 3, 0, true, 30 * M, 300 + 100 + 4},
      {"before the grid", "ScrollBoxLines", 0, 10, 0, 0, 0, true, 30 * M, 10},
      {"after the grid", "ScrollBoxLines", 0, 200, 0, 0, 0, true, 30 * M, 250'100 + 200},
      {"referring ID row", "ScrollBoxPatient", 450, 31, 0, 1, 0, true, 10 * M, 100 + 30 + 1},
      {"after referring type", "ScrollBoxPatient", 0, 33, 0, 0, 0, true, 10 * M, 700 + 33},
      {"line supervising ID row", "grpLineDetails", 486, 42, 5, 1, 0, true, 50 * M,
       500'000 + 100 + 100 + 4'200 + 40 + 2},
      {"line details after SUP payer", "grpLineDetails", 0, 45, 9, 5, 0, true, 50 * M, 500'000 + 100 + 6'300 + 45},
      {"misc info between facility and refs", "grpLineExtMiscInfo", 0, 15, 0, 0, 0, true, 100 * M, 2'100 + 15},
      {"misc info after refs", "grpLineExtMiscInfo", 0, 30, 0, 0, 0, true, 100 * M, 3'600 + 30},
      {"misc info before facility", "grpLineExtMiscInfo", 0, 5, 0, 0, 0, true, 100 * M, 5},
      {"SVD CAS row", "grpLineMspInfoAnsi", 310, 63, 3 * 2'500 + 1, 2, kCobLineFrame, true, 150 * M,
       59'900 * 3 + 2'396 + 20 + 8 + 3},
      {"SUPC ID row", "ScrollBoxExtPatient2", 456, 51, 0, 0, 0, true, 610 * M, 6'600 + 50 + 1},
      {"after SUPC name", "ScrollBoxExtPatient2", 0, 55, 0, 0, 0, true, 610 * M, 7'300 + 55},
      {"tooth status, other", "grpExtPatientToothStatus", 0, 9, 2, 2, 0, true, 610 * M, 0},
      {"payer 2 reference row", "grpExtendedPayer2", 514, 11, 0, 1, 0, true, 720 * M, 100 + 10 + 1},
      {"payer 2 after references", "grpExtendedPayer2", 0, 20, 0, 0, 0, true, 720 * M, 1'500 + 20},
      {"misc info 2 after PWK", "grpLineExtMiscInfo2", 0, 9, 0, 4, 0, true, 120 * M, 400'000 + 3'600 + 9},
      {"misc info 2 before PWK", "grpLineExtMiscInfo2", 0, 3, 7, 4, 0, true, 120 * M, 400'003},
      {"line note row", "grpLineExtNote", 564, 5, 2, 1, 0, true, 120 * M, 200'000 + 100 + 1'600 + 1},
      {"DME page", "ScrollBoxCmnOxygen2", 0, 4, 0, 0, kDmeFrame, true, 540 * M, 4},
      {"DME frame not made", "ScrollBoxCmnOxygen2", 0, 4, 0, 0, kDmeFrame, false, 2'140 * M, 4},
      {"last attachment page", "ScrollBoxAttachDEN", 0, 4, 1, 0, 0, true, 250 * M, 100'004},
      {"secondary COB payer box", "grpPayerMspInfo", 0, 6, 0, 0, kCobPayerFrame2, true, 870 * M, 6},
  };
  for (const Case& c : cases) Check(ProfessionalScreenPositions(), c);
}

// Every key of a container lies below every key of the next one.
void ExpectIncreasing(const std::vector<std::int64_t>& keys, const char* what) {
  // Equal keys fail too, since two positions with one key would have no order. The search ends at
  // the first break so that one mistake does not fill the output; a list of fewer than two keys
  // passes.
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i] <= keys[i - 1]) {
      ADD_FAILURE() << what << ": key " << i << " does not follow " << i - 1;
      return;
    }
}

TEST(ScreenPosition, KeysFollowLinesAndColumnsOfTheLongestClaim) {
  const ScreenPositionLayout& prof = ProfessionalScreenPositions();
  const ScreenPositionLayout& inst = InstitutionalScreenPositions();
  constexpr int kLines = 2'500;
  {
    std::vector<std::int64_t> keys;
    // Tabs 20 to 34 are the 15 columns of one line, and the line itself is given as SubRow. The
    // last cell comes to 249,900 + 100 + 14 = 250,014.
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < 15; ++column)
        keys.push_back(ScreenPositionKey(prof, Query("ScrollBoxLines", 200, 20 + column, 0, line)));
    // Tab 110 is the first one after six visible rows of 15 columns. Its offset, 250,100 + 110,
    // must still lie above the last line of the grid.
    keys.push_back(ScreenPositionKey(prof, Query("ScrollBoxLines", 0, 20 + 15 * 6, 0, 0)));  // after the grid
    keys.push_back(ScreenPositionKey(prof, Query("ScrollBoxLineExt", 0, 0, 0, 0)));
    ExpectIncreasing(keys, "professional line grid");
  }
  // Each entry names a container and one that must sort after it, so the last key pushed shows
  // that 2,500 lines do not run into the next container.
  for (const auto& [layout, parent, next] :
       {std::tuple{&inst, "grpLineDetails", "grpLineDetails2"},
        std::tuple{&prof, "grpLineDetails", "ScrollBoxLineExt2"},
        std::tuple{&prof, "grpLineExtMiscInfo2", "ScrollBoxLineCOB"}}) {
    std::vector<std::int64_t> keys;
    // With group 0 the line goes in as SubRow. The four tab orders fall before, between and after
    // the anchors, so the amounts added for passed anchors must also stay below the step to the
    // next line.
    for (int line = 1; line <= kLines; ++line)
      for (int tab : {0, 13, 40, 90}) keys.push_back(ScreenPositionKey(*layout, Query(parent, 0, tab, 0, line)));
    // ScrollBoxLineCOB is asked for in the COB line frame, while the other containers in this loop
    // belong to the form itself.
    const int frame = std::string_view(next) == "ScrollBoxLineCOB" ? kCobLineFrame : kFormFrame;
    keys.push_back(ScreenPositionKey(*layout, Query(next, 0, 0, 0, 0, frame)));
    ExpectIncreasing(keys, parent);
  }
  // The COB line frame's rows have no line cap: line 166 on sorts after 165.
  for (const auto& [layout, columns, split] : {std::tuple{&inst, 11, 1'000}, std::tuple{&prof, 10, 2'500}}) {
    std::vector<std::int64_t> keys;
    for (int line = 1; line <= kLines; line += line < 200 ? 1 : 37) {
      // The keys are pushed in the order wanted on the screen: the columns of an SVD row, then its
      // CAS rows with four columns each, then the next SVD row.
      for (int svd = 0; svd < 3; ++svd) {
        for (int column = 0; column < columns; ++column)
          keys.push_back(ScreenPositionKey(*layout, Query("grpLineMspInfoAnsi", 300, 50 + column, line, svd,
                                                          kCobLineFrame)));
        for (int cas = 0; cas < 3; ++cas)
          for (int column = 0; column < 4; ++column)
            keys.push_back(ScreenPositionKey(*layout, Query("grpLineMspInfoAnsi", 310, 60 + column,
                                                            line * split + svd, cas, kCobLineFrame)));
      }
    }
    ExpectIncreasing(keys, "COB line frame");
  }
}

TEST(ScreenPosition, RowsPastTheBandsStayInTheirContainer) {
  const ScreenPositionLayout& inst = InstitutionalScreenPositions();
  // The catch-all takes any row without wrapping and sorts after every listed container.
  const std::int64_t lastListed = ScreenPositionKey(inst, Query("grpPayerMspInfoAnsi", 0, 99, INT_MAX, INT_MAX,
                                                                kCobPayerFrame2));
  std::vector<std::int64_t> keys = {lastListed};
  // The keys must rise strictly up to INT_MAX, so large rows may neither wrap nor be cut to a
  // common value in this container.
  for (int row : {0, 74, 75, 100, 10'000, 2'000'000, INT_MAX})
    keys.push_back(ScreenPositionKey(inst, Query("TabSheetGeneral", 0, 3, row, 0)));
  ExpectIncreasing(keys, "catch-all rows");
  // No row, however large, reaches the next container.
  for (const ScreenPositionLayout* layout : {&inst, &ProfessionalScreenPositions()}) {
    // A listed container works the other way: its offset is held below the next container. The key
    // must still be greater than that of row 2,500, so the cut may not touch rows within the
    // longest claim.
    const std::int64_t huge = ScreenPositionKey(*layout, Query("ScrollBoxPatient", 0, 99, INT_MAX, INT_MAX));
    const std::int64_t next = ScreenPositionKey(*layout, Query(layout == &inst ? "ScrollBoxLines" : "ScrollBoxPayer",
                                                               0, 0, 0, 0));
    EXPECT_LT(huge, next);
    EXPECT_GT(huge, ScreenPositionKey(*layout, Query("ScrollBoxPatient", 0, 99, 2'500, 2'500)));
  }
}

TEST(ScreenPosition, MissingAnchorsCountAsNone) {
  // With no anchors there is nothing to pass, so tab 11 gets no 700 added and the offset is just
  // 11.
  PositionQuery q = Query("ScrollBoxDiagnosis", 0, 11, 0, 0);
  q.TabOf = [](std::string_view) { return std::optional<int>(); };
  EXPECT_EQ(ScreenPositionKey(InstitutionalScreenPositions(), q), Key(90 * M, 11));
  // The group still selects its 700 band, but the missing anchor counts as 0: the column is 11 % 2
  // = 1 and the offset 701.
  q.Group = 442;
  EXPECT_EQ(ScreenPositionKey(InstitutionalScreenPositions(), q), Key(90 * M, 700 + (11 % 2)));
}

}  // namespace
}  // namespace claims::framework

namespace claims::framework {
namespace {

// Each form's anchors, as its control table must hold them.
TEST(ScreenPosition, AnchorNamesOfBothForms) {
  // binary_search needs sorted names, so the order that AnchorNames gives is part of what is
  // tested. The checks at the end cover it for one form and, for the other, that no two
  // neighbouring names are equal.
  const std::vector<std::string> inst = AnchorNames(InstitutionalScreenPositions());
  const std::vector<std::string> prof = AnchorNames(ProfessionalScreenPositions());
  for (const char* name : {"LineOperPhysIDPayerID", "LineSvdCasGroup1", "ExtMspMoaAmtCode1", "ReferPhysIDType",
                           "ClmPwkType", "LinePwkType1"})
    EXPECT_TRUE(std::binary_search(inst.begin(), inst.end(), name)) << name;
  for (const char* name : {"ServDateFrom1", "LineAsstSurgIDPayerID", "LineMiscRefNoPayerID3", "grpLineExtPwk",
                           "PayerInsRefNoType13", "AstSurgPhysLastName", "ClmToothStatusToothNo1"})
    EXPECT_TRUE(std::binary_search(prof.begin(), prof.end(), name)) << name;
  EXPECT_TRUE(std::is_sorted(inst.begin(), inst.end()));
  EXPECT_EQ(std::adjacent_find(prof.begin(), prof.end()), prof.end());
}

}  // namespace
}  // namespace claims::framework
