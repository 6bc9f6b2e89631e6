/*
 * Checks which claims a processing run picks up and how the provider filter text is cut into IDs.
 * Each table row carries the filters, the run's settings, one claim and the expected answer. A
 * single parameterised body turns it into a TProcessClaimsInfo, a ProcessSelection and a
 * ClaimSelectionRow and compares the result. The cases share no state, as the body builds fresh
 * objects for each row.
 */
#include "claims/operations/processing/process_selection.h"

#include <gtest/gtest.h>

namespace claims::operations::processing {
namespace {

// The table fills these members by position, so a member added or moved here must be matched in
// every row of kCases. An empty filter text stands for no filter.
struct SelectionCase {
  const char* what;
  // Filters.
  const char* lob;
  const char* tob;
  const char* provider;
  const char* user;
  // ERR and ERF claims are expected only with this on; CLN and HLD stay out even then.
  bool reprocess;
  // Without it the user text has no effect: filter ANN still selects a claim of clerk BOB.
  bool userFilterOn;
  // When false the TOB filter is skipped, so filter 11 still selects a claim whose TOB is empty.
  bool institutional;
  // The row.
  const char* status;
  const char* rowLob;
  const char* rowTob;
  const char* rowProvider;
  const char* clerk;
  bool selected;
};

// The provider rows pin two different rules. One ID matches as a prefix in either case, so ABC or
// abc takes ABC123. With two IDs the provider must equal one of them, so ABC;XYZ takes ABC but
// turns down ABC1234.
const SelectionCase kCases[] = {
    {"waiting claim, no filters", "", "", "", "", false, false, true, "UNP", "MCA", "131", "P1", "ANN", true},
    {"error claim without reprocess", "", "", "", "", false, false, true, "ERR", "MCA", "131", "P1", "ANN", false},
    {"fatal claim without reprocess", "", "", "", "", false, false, true, "ERF", "MCA", "131", "P1", "ANN", false},
    {"error claim with reprocess", "", "", "", "", true, false, true, "ERR", "MCA", "131", "P1", "ANN", true},
    {"fatal claim with reprocess", "", "", "", "", true, false, true, "ERF", "MCA", "131", "P1", "ANN", true},
    {"clean claim even with reprocess", "", "", "", "", true, false, true, "CLN", "MCA", "131", "P1", "ANN", false},
    {"held claim", "", "", "", "", true, false, true, "HLD", "MCA", "131", "P1", "ANN", false},
    {"LOB prefix", "BC", "", "", "", false, false, true, "UNP", "BCX", "131", "P1", "ANN", true},
    {"LOB exact", "MCA", "", "", "", false, false, true, "UNP", "MCA", "131", "P1", "ANN", true},
    {"LOB other", "MCA", "", "", "", false, false, true, "UNP", "MCD", "131", "P1", "ANN", false},
    {"LOB is case-sensitive", "mca", "", "", "", false, false, true, "UNP", "MCA", "131", "P1", "ANN", false},
    {"TOB prefix", "", "13", "", "", false, false, true, "UNP", "MCA", "131", "P1", "ANN", true},
    {"TOB other", "", "11", "", "", false, false, true, "UNP", "MCA", "131", "P1", "ANN", false},
    {"TOB ignored by the professional run", "", "11", "", "", false, false, false, "UNP", "MCB", "", "P1", "ANN",
     true},
    {"one provider ID is a prefix", "", "", "ABC", "", false, false, true, "UNP", "MCA", "131", "ABC123", "ANN",
     true},
    {"one provider ID without regard to case", "", "", "abc", "", false, false, true, "UNP", "MCA", "131",
     "ABC123", "ANN", true},
    {"one provider ID, other provider", "", "", "ABC", "", false, false, true, "UNP", "MCA", "131", "ABD123",
     "ANN", false},
    {"two IDs: equal to the first", "", "", "ABC;XYZ", "", false, false, true, "UNP", "MCA", "131", "ABC", "ANN",
     true},
    {"two IDs: equal to the second", "", "", "ABC;XYZ", "", false, false, true, "UNP", "MCA", "131", "XYZ", "ANN",
     true},
    {"two IDs: a longer provider is compared on seven characters", "", "", "ABC;XYZ", "", false, false, true,
     "UNP", "MCA", "131", "ABC1234", "ANN", false},
    {"two IDs: an unlisted provider", "", "", "ABC;XYZ", "", false, false, true, "UNP", "MCA", "131", "QRS",
     "ANN", false},
    {"user ID filter applied with its setting", "", "", "", "ANN", false, true, true, "UNP", "MCA", "131", "P1",
     "ANN", true},
    {"user ID filter, other clerk", "", "", "", "ANN", false, true, true, "UNP", "MCA", "131", "P1", "BOB",
     false},
    {"user ID filter ignored without its setting", "", "", "", "ANN", false, false, true, "UNP", "MCA", "131",
     "P1", "BOB", true},
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, FollowsTheFilters) {
  const SelectionCase& c = GetParam();
  TProcessClaimsInfo info;
  info.LobFilter = c.lob;
  info.TobFilter = c.tob;
  info.ProviderFilter = c.provider;
  info.UserIDFilter = c.user;
  info.ReprocessErrorClaims = c.reprocess;
  const ProcessSelection selection(info, c.institutional, c.userFilterOn);
  const ClaimSelectionRow row{c.status, c.rowLob, c.rowTob, c.rowProvider, c.clerk};
  // The text is printed on failure, since the generated test names carry just the row's index.
  EXPECT_EQ(IsClaimSelectedForProcessing(row, selection), c.selected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Selection, ::testing::ValuesIn(kCases));

TEST(ProviderFilter, SplitsTrimsAndDropsEmptyIDs) {
  // The pieces are " ABC ", " ", "XYZ" and an empty one after the last semicolon; trimming leaves
  // two with text, in their original order.
  EXPECT_EQ(SplitProviderFilter(" ABC ; ;XYZ;"), (std::vector<std::string>{"ABC", "XYZ"}));
  EXPECT_TRUE(SplitProviderFilter("").empty());
}

}  // namespace
}  // namespace claims::operations::processing
