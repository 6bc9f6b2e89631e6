/*
 * Checks which ANSI version a claim gets, how a run holding several versions is split, and which
 * LOB and payer combinations are restricted. The first four tests use plain values or a local
 * Core, while the last one looks claims up among submitter rows added through a fixture. The cases
 * stand in tables that one loop runs through, and each failure names its row. Some tests change
 * settings or global lists between expectations, so the order of their statements is part of the
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "prepare/run/claim_ansi_version.h"
#include "prepare/run/restricted_prepare.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

TEST(PrepareRunChecks, VersionTextOfARun) {
  // Each expected text is the second to fourth characters of the version plus whatever follows the
  // sixth: 004010A1 gives 040 and A1, while 005010 has no suffix and gives 050.
  const std::pair<const char*, const char*> cases[] = {
      {"004010A1", "040A1"}, {"005010", "050"}, {"005010A1", "050A1"}, {"005010A2", "050A2"}};
  for (const auto& [version, text] : cases) EXPECT_EQ(AnsiVersionText(version), text) << version;
}

TEST(PrepareRunChecks, VersionSplitOverTheClaimsInOrder) {
  using Info = TPrepareClaimAnsiInfoRecord;
  // The braces of a claim give its version, then the separate-file flag, then the separate-addenda
  // flag; flags left out are false. A run without a split reads MIXED unless exactly one version
  // is present, so the row without claims reads MIXED too.
  struct Case {
    const char* name;
    std::vector<Info> claims;
    std::vector<std::string> kept;
    bool split;
    const char* text;
  } cases[] = {
      {"no claim", {}, {}, false, "MIXED"},
      {"one version", {{"005010", true, true}}, {"005010"}, false, "050"},
      {"4010 and 5010 without flags", {{"004010A1"}, {"005010"}}, {"004010A1", "005010"}, false, "MIXED"},
      {"a separate-file claim of any version", {{"005010"}, {"004010A1"}, {"005010A2", true}}, {"004010A1"}, true,
       "040A1"},
      {"5010 versions, the first addenda claim decides",
       {{"005010"}, {"005010A1", false, true}, {"005010", false, true}}, {"005010A1"}, true, "050A1"},
      {"separate file among 5010 versions only is no split",
       {{"005010", true}, {"005010A1"}}, {"005010", "005010A1"}, false, "MIXED"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The decision takes pointers in claim order, and order matters: in the addenda row the second
    // and third claims both carry the flag, and the second one's 005010A1 is kept. The pointers
    // stay valid because test.claims isn't changed.
    std::vector<const Info*> inOrder;
    for (const Info& claim : test.claims) inOrder.push_back(&claim);
    const AnsiVersionDecision d = DecideAnsiVersions(inOrder);
    EXPECT_EQ(d.keptVersions, test.kept);
    EXPECT_EQ(d.split.Found, test.split);
    // A split leaves a single version in each of these rows. The condition also keeps front() away
    // from the empty list of the row without claims.
    if (test.split) {
      EXPECT_EQ(d.split.AnsiVersion, test.kept.front());
    }
    EXPECT_EQ(d.runVersionText, test.text);
  }
}

TEST(PrepareRunChecks, RestrictedListOfTheSettingAndTheSubmitters) {
  // The closing bar of the first list serves as the opening bar of the second, so joining must not
  // double it. An empty side returns the other unchanged.
  EXPECT_EQ(JoinRestrictedPrepareLists("|MCA|12345|E|", "|MCB||A|"), "|MCA|12345|E|MCB||A|");
  EXPECT_EQ(JoinRestrictedPrepareLists("", "|MCB||A|"), "|MCB||A|");
  EXPECT_EQ(JoinRestrictedPrepareLists("|MCA|12345|E|", ""), "|MCA|12345|E|");

  core::Core c;
  c.settings.PrepareUB92RestrictedLOBsAndPayers = "|MCA|12345|E|";
  core::globalLists().UB92SeparatePrepareSubmitterList = "|COM||A|";
  // The submitter list is already filled here but must not count until the setting below is
  // switched on.
  EXPECT_EQ(RestrictedPrepareList(c, InstitutionalPrepare()), "|MCA|12345|E|");
  c.settings.AllowSubmitterForceSeparatePrepare = true;
  EXPECT_EQ(RestrictedPrepareList(c, InstitutionalPrepare()), "|MCA|12345|E|COM||A|");
  // Only the UB92 lists were filled, so the professional family must come back empty even with the
  // setting on.
  EXPECT_EQ(RestrictedPrepareList(c, ProfessionalPrepare()), "");
  // The lists are global to the process; without the reset the COM entry would reach later tests.
  core::ResetGlobalLists();
}

// A list holds groups of LOB, payer and format, where an empty payer stands for any. A claim is
// reported when it matches a group and the run's own filters don't already confine it to that
// combination.
TEST(PrepareRunChecks, RestrictedCombinationsOfOneRow) {
  struct Case {
    const char* name;
    const char* list;
    bool attachment;
    char format;
    const char* lobFilter;
    const char* payerFilter;
    const char* lob;
    const char* payer;
    bool found;
    const char* foundPayer;
  } cases[] = {
      {"payer cut to five", "|MCA|12345|E|", false, 'E', "", "", "MCA", "12345XY", true, "12345"},
      {"run keeps to it", "|MCA|12345|E|", false, 'E', "MCA", "12345XY", "MCA", "12345XY", false, ""},
      {"payer filter of another payer", "|MCA|12345|E|", false, 'E', "MCA", "54321", "MCA", "12345", true, "12345"},
      {"other format", "|MCA|12345|E|", false, 'A', "", "", "MCA", "12345", false, ""},
      {"attachment counts as NSF", "|MCA|12345|E|", true, 'A', "", "", "MCA", "12345", true, "12345"},
      {"any payer of the LOB", "|MCB||A|", false, 'A', "", "", "MCB", "777", true, ""},
      {"any payer, LOB filter kept", "|MCB||A|", false, 'A', "MCB", "", "MCB", "777", false, ""},
      {"not listed", "|MCB||A|", false, 'A', "", "", "COM", "777", false, ""},
  };
  core::Core c;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    common::TPrepareClaimsRequest request;
    // The record is declared without initial values, so it is zeroed before the format and filters
    // of the row go in.
    std::memset(&request, 0, sizeof request);
    request.OutputFormat = test.format;
    request.Lob.Set(test.lobFilter);
    request.PayerID.Set(test.payerFilter);
    TRestrictedPrepareViolationInfo restricted;
    CheckRestrictedPrepare(test.list, c, InstitutionalPrepare(), test.attachment, test.lob, test.payer, request,
                           restricted);
    EXPECT_EQ(restricted.Found, test.found);
    EXPECT_EQ(restricted.Payer, test.foundPayer);
  }
  // A combination found earlier stays while its payer is at least as long.
  common::TPrepareClaimsRequest request;
  std::memset(&request, 0, sizeof request);
  request.OutputFormat = 'E';
  TRestrictedPrepareViolationInfo restricted;
  // Payer 999 matches only the group with the empty payer, so Payer is empty. 12345 also matches
  // the second group, and the longer payer replaces the empty one. The last 999 finds the empty
  // payer again, which is shorter than the five characters held, so 12345 stays.
  const std::string list = "|MCA||E|MCA|12345|E|";
  CheckRestrictedPrepare(list, c, InstitutionalPrepare(), false, "MCA", "999", request, restricted);
  EXPECT_EQ(restricted.Payer, "");
  CheckRestrictedPrepare(list, c, InstitutionalPrepare(), false, "MCA", "12345", request, restricted);
  EXPECT_EQ(restricted.Payer, "12345");
  CheckRestrictedPrepare(list, c, InstitutionalPrepare(), false, "MCA", "999", request, restricted);
  EXPECT_EQ(restricted.Payer, "12345");
}

class ClaimAnsiVersionSearch : public testing::PrepareRunFixture {
 protected:
  // Appends one SUBMIT row. An empty LOB or payer makes the row a fallback for any value, and the
  // dental version is empty unless given.
  void AddSubmitter(const char* type, const char* lob, const char* payer, const char* version,
                    const char* dentalVersion = "") {
    Append("SUBMIT", {{"S_TYPE", type}, {"S_LOB", lob}, {"S_PAYID", payer}, {"S_ANSIVER", version},
                      {"S_ANSIVDN", dentalVersion}});
  }
};

TEST_F(ClaimAnsiVersionSearch, RulesFirstThenTheSixSubmitterKeys) {
  const PrepareFamily& inst = InstitutionalPrepare();
  TPrepareClaimAnsiInfoRecord info;
  FindClaimAnsiVersion(*c, inst, "MCA", "12345", request.RunDateTime, false, info);
  EXPECT_EQ(info.AnsiVersion, "004010A1");  // no submitter at all

  // Each row has its own combination of type, LOB and payer, and the versions differ so that the
  // result shows which row answered. Type U rows serve the institutional family and type 1 rows
  // the professional one. For example, COM/12345XY has no U row for COM, so the payer is cut to
  // 12345 and the row without LOB gives 005010A1.
  AddSubmitter("U", "MCA", "12345", "005010");
  AddSubmitter("U", "", "12345", "005010A1");
  AddSubmitter("U", "", "77777", "");
  AddSubmitter("U", "MCA", "", "005010A2");
  AddSubmitter("U", "", "", "004010A1");
  AddSubmitter("1", "COM", "", "005010", "005010A2");
  struct Case {
    const PrepareFamily* family;
    const char* lob;
    const char* payer;
    bool dental;
    const char* version;
  } cases[] = {
      {&inst, "MCA", "12345", false, "005010"},
      {&inst, "MCA", "12345XY", false, "005010"},  // first five of a longer payer
      {&inst, "COM", "12345", false, "005010A1"},  // any LOB
      {&inst, "COM", "12345XY", false, "005010A1"},
      {&inst, "COM", "77777", false, "004010A1"},  // an empty version
      {&inst, "MCA", "99999", false, "005010A2"},  // the LOB for all payers
      {&inst, "COM", "99999", false, "004010A1"},  // the default submitter
      {&ProfessionalPrepare(), "COM", "99999", false, "005010"},
      {&ProfessionalPrepare(), "COM", "99999", true, "005010A2"},
      {&ProfessionalPrepare(), "BCB", "99999", true, "004010A1"},  // no submitter of its own
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.family->kindWord) + " " + test.lob + "/" + test.payer);
    FindClaimAnsiVersion(*c, *test.family, test.lob, test.payer, request.RunDateTime, test.dental, info);
    EXPECT_EQ(info.AnsiVersion, test.version);
    EXPECT_FALSE(info.SeparateFile);
  }

  // The flag now comes from the setting, although the version still comes from the submitter row.
  c->settings.Ansi5010PrepareSeparateFileInst = true;
  FindClaimAnsiVersion(*c, inst, "MCA", "12345", request.RunDateTime, false, info);
  EXPECT_TRUE(info.SeparateFile);  // the setting's flag with a submitter's version
  // Two rules for the same LOB and payer follow, parted by a bar. The first applies to the
  // fixture's run date, and its 5A1 gives 005010A1 in place of the submitter's 005010. The same
  // info is reused, so this also shows that SeparateFile is cleared again.
  common::ParsePrepare5010ControlSettings("MCA:12345:20240101::5A1:4|MCA:12345:20300101::5:1",
                                          core::globalLists().MasterUB92Prepare5010ControlList);
  FindClaimAnsiVersion(*c, inst, "MCA", "12345", request.RunDateTime, false, info);
  EXPECT_EQ(info.AnsiVersion, "005010A1");
  EXPECT_FALSE(info.SeparateFile);
  EXPECT_TRUE(info.SeparateAddendaFiles);
}

}  // namespace
}  // namespace prepare::run
