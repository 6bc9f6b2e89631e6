/*
 * Checks the list's rules as plain functions, with no table or window: the filter text, the
 * statuses and sorts of a location, which actions are enabled with which captions, and a few
 * display conversions. Everything goes in as arguments and comes back as a value, so the tests
 * share no state and can run in any order. The expressions are compared character by character, so
 * a change in brackets or spacing fails here even if it selects the same rows.
 */
#include "attachments/medical/list/med_list_state.h"

#include <gtest/gtest.h>

namespace attachments::medical::list {
namespace {

using advanced::SelectionValues;

TEST(MedListQuery, BaseChoicesThenAdvancedPartsWithTheInvertOnTheseOnly) {
  MedListChoices c;
  EXPECT_EQ(MedListFilterExpression(c, {}), "(M_LOCATION='CL').AND.(M_MEDNUM>0)");
  // Location and status are given as list texts; only the code before the dashes reaches the
  // expression, here TR.
  c.location = "TR -- transmitted";
  c.status = "ERR -- has errors";
  c.type = "AMB";
  SelectionValues v;
  v.SetText("CSelPayerID", "MCR");
  v.SetText("CSelTOB", "33");
  EXPECT_EQ(MedListFilterExpression(c, v),
            "(M_LOCATION='TR').AND.(M_MEDNUM>0).AND.(M_STATUS='ERR').AND.M_TYPE='AMB'.AND.M_PAYID='MCR'"
            ".AND.SUBSTR(M_TOB,1,2)='33'");
  // Only the advanced part is negated, and as a whole: a transmitted ambulance row with payer MCR
  // but bill type 13 now passes, while location, status and type still apply.
  v.invert = true;
  EXPECT_EQ(MedListFilterExpression(c, v),
            "((M_LOCATION='TR').AND.(M_MEDNUM>0).AND.(M_STATUS='ERR').AND.M_TYPE='AMB')"
            ".AND.(.NOT.(M_PAYID='MCR'.AND.SUBSTR(M_TOB,1,2)='33'))");
}

TEST(MedListQuery, StatusListAndSortsFollowTheLocation) {
  EXPECT_EQ(StatusChoices("CL").size(), 6u);
  EXPECT_EQ(StatusChoices("TR"), (std::vector<std::string_view>{"<< All >>", "CLN -- clean/ready", "ERR -- has errors"}));
  EXPECT_FALSE(SortOffered(MedListSort::TransmitDate, "CL"));
  // A sort the new location lacks falls back to patient name; one it has, such as Pcn, is kept.
  EXPECT_EQ(SortAfterLocation(MedListSort::TransmitDate, "CL"), MedListSort::PatientName);
  EXPECT_EQ(SortAfterLocation(MedListSort::Pcn, "CL"), MedListSort::Pcn);
  EXPECT_EQ(MedListSortExpression(MedListSort::PatientName, "CL"), "M_PTLNAME+M_PTFNAME+M_PCNSEQ+DTOS(M_ADDDT)");
  // The closing date of the key follows the location: entry date at CL, transmit date at TR.
  EXPECT_EQ(MedListSortExpression(MedListSort::PatientName, "TR"), "M_PTLNAME+M_PTFNAME+M_PCNSEQ+DTOS(M_XMITDT)");
  EXPECT_EQ(MedListSortExpression(MedListSort::Pcn, "TR"), "M_PCN+M_PCNSEQ+DTOS(M_XMITDT)");
  EXPECT_EQ(MedListSortExpression(MedListSort::ServiceDate, "TR"), "DTOS(M_SRVFRDT)+M_PTLNAME+M_PTFNAME+M_PCNSEQ");
}

TEST(MedListActions, RulesAndCaptions) {
  const MedListRights all{true, true, true}, none{};
  // No rights and a transmitted row: viewing and reactivating are all that is left.
  MedListActionStates s = ComputeMedListActions({5, "TR", "CLN", "700"}, none, {}, false);
  EXPECT_TRUE(s.reactivate);  // any user
  EXPECT_FALSE(s.hold);
  EXPECT_FALSE(s.del);
  EXPECT_FALSE(s.create);
  EXPECT_EQ(s.buttonCaption, "&View");
  s = ComputeMedListActions({5, "TR", "CLN", "700"}, all, {}, false);
  EXPECT_TRUE(s.del);  // transmitted ones may be deleted
  EXPECT_FALSE(s.hold);
  EXPECT_EQ(s.menuCaption, "View Selected Attachment");
  s = ComputeMedListActions({5, "CL", "HLD", "700"}, all, {}, true);
  EXPECT_TRUE(s.hold);
  EXPECT_FALSE(s.reactivate);
  EXPECT_TRUE(s.clearFilters);
  EXPECT_EQ(s.holdCaption, "Release Selected Attachment");
  EXPECT_EQ(s.buttonCaption, "&View/Update");

  struct Case {
    std::vector<TSelectionListInfo> checked;
    bool hold, reactivate;
    const char* caption;
  };
  // The release caption needs every checked row held; one held and one not gives the hold caption,
  // disabled. Mixed locations disable both actions, and reactivation needs all of them at TR.
  const Case cases[] = {
      {{{1, "CL", "HLD"}, {2, "CL", "UNP"}}, false, false, "Hold All Checked Attachments"},
      {{{1, "CL", "HLD"}, {2, "CL", "HLD"}}, true, false, "Release All Checked Attachments"},
      {{{1, "CL", "ERR"}, {2, "CL", "UNP"}}, true, false, "Hold All Checked Attachments"},
      {{{1, "TR", "CLN"}, {2, "CL", "UNP"}}, false, false, "Hold All Checked Attachments"},
      {{{1, "TR", "CLN"}, {2, "TR", "ERR"}}, false, true, "Hold All Checked Attachments"},
  };
  for (const Case& c : cases) {
    // There is no current row here, so View is off while the actions on the checked rows still
    // work.
    s = ComputeMedListActions({}, all, c.checked, false);
    EXPECT_EQ(s.holdChecked, c.hold) << c.caption;
    EXPECT_EQ(s.reactivateChecked, c.reactivate);
    EXPECT_EQ(s.holdCheckedCaption, c.caption);
    EXPECT_TRUE(s.deleteChecked);
    EXPECT_FALSE(s.viewUpdate);
  }
}

TEST(MedListDisplay, BatchBlankWhenZeroAndHoldTarget) {
  // The number arrives padded with blanks; zero and empty text both show as nothing.
  EXPECT_EQ(MedListBatchText("     0"), "");
  EXPECT_EQ(MedListBatchText(""), "");
  EXPECT_EQ(MedListBatchText("    12"), "12");
  EXPECT_EQ(HoldTargetStatus("HLD"), "UNP");
  EXPECT_EQ(HoldTargetStatus("ERR"), "HLD");
  EXPECT_EQ(TypeOfChoice(1), "701");
}

}  // namespace
}  // namespace attachments::medical::list
