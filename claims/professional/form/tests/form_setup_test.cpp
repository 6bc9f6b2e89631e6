// The form's set-up and session preparation over real tables.
#include <gtest/gtest.h>

#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::form {
namespace {

using namespace testing_support;

struct LimitCase {
  std::vector<Lob> lobs;
  int defaultMaxLines;
};

class LineLimits : public FormTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LineLimits, TheDefaultIsTheSmallestPositiveMaximumAtLeastSix) {
  const LimitCase& p = GetParam();
  writeLobs(p.lobs);
  make();
  EXPECT_EQ(form->context().limits.defaultMaxLines, p.defaultMaxLines);
  EXPECT_EQ(form->context().limits.maxLines, p.defaultMaxLines);
}

INSTANTIATE_TEST_SUITE_P(Lobs, LineLimits,
                         ::testing::Values(LimitCase{{{"MCB", 4}, {"COM", 40}}, 6},
                                           LimitCase{{{"MCB", 0}}, 9999}, LimitCase{{}, 9999},
                                           LimitCase{{{"MCB", 12}, {"COM", 8}, {"BSX", 0}}, 8}));

TEST_F(FormTest, TheCobLimitsAreAtLeastThree) {
  c->settings.MaxPayerCasLineCount1500 = 1;
  c->settings.MaxPayerMoaAmtLineCount1500 = 2;
  c->settings.MaxLineSvdLineCount1500 = 0;
  c->settings.MaxLineSvdCasLineCount1500 = 7;
  make();
  const RowLimits& l = form->context().limits;
  EXPECT_EQ(l.payerCas, 3);
  EXPECT_EQ(l.payerMoa, 3);
  EXPECT_EQ(l.lineSvd, 3);
  EXPECT_EQ(l.lineSvdCas, 7);
}

TEST_F(FormTest, ANewClaimGetsItsNumberDefaultsPrimaryPayerAndLockedFirstLine) {
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openNew());
  const long claim = form->claimNumber();
  EXPECT_GT(claim, 0);
  EXPECT_EQ(session.ClaimNumber, claim);
  headerTable.Flush();
  for (const auto& [field, value] : std::vector<std::pair<const char*, std::string>>{
           {"LOCATION", "CL"}, {"STATUS", "UNP"}, {"SOURCE", "K"}, {"MEDIA", ""}, {"C_LOB", "MCB"}})
    EXPECT_EQ(stored("BSCLAIM", form->document().headerRecNo, field), value) << field;
  const std::int32_t payer = form->document().copy.payers[0].recNo;
  const std::int32_t line = form->document().copy.lines[0].recNo;
  ASSERT_GT(payer, 0);
  ASSERT_GT(line, 0);
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_PAYSEQ"), "01");
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_ANSICVT"), "A");
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_CLAIM"), S(claim));
  EXPECT_EQ(stored("BSLINES", line, "LINE"), "1");
  EXPECT_TRUE(lockedElsewhere("BSCPAYER", payer));
  EXPECT_TRUE(lockedElsewhere("BSLINES", line));
  EXPECT_TRUE(lockedElsewhere("BSCLAIM", form->document().headerRecNo));
  EXPECT_FALSE(view->visible("BtnShowPaymentHistory"));
  EXPECT_TRUE(panel->Editing());
}

TEST_F(FormTest, ANewClaimTakesTheOnlyLobUnlessTheLobComesFromThePatient) {
  struct Case {
    bool fromPatient;
    std::string lob, focus;
  };
  for (const Case& k : {Case{false, "MCB", "BillProviderID"}, Case{true, "", "PCN"}}) {
    writeLobs({{"MCB", 12}});
    c->settings.Get1500ClaimLobFromPatientPrimary = k.fromPatient;
    form.reset();
    ASSERT_TRUE(openNew());
    EXPECT_EQ(shown("LOB"), k.lob) << k.fromPatient;
    form->ShowModal(session);
    EXPECT_EQ(view->activeControl(), k.focus) << k.fromPatient;
    form->UnInitializeForm(session, false);
    headerTable.Close();
  }
}

TEST_F(FormTest, ForcedCobOnANewClaimShowsTheCobPages) {
  c->settings.ForceClaimCobActiveByDefault1500 = true;
  ASSERT_TRUE(openNew());
  EXPECT_EQ(shown("CobInd"), "Y");
  EXPECT_TRUE(form->context().cobActive);
  EXPECT_TRUE(form->cobFrames().exist());
  for (const char* page : {"tabExtPayerPrimaryMedicare", "tabExtPayerSecondaryMedicare", "tabLineCOB"})
    EXPECT_TRUE(view->visible(page)) << page;
}

struct OpenCase {
  const char* status;
  const char* location;
  bool editing;
  bool paymentHistory;
};

class ExistingClaimOpen : public FormTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ExistingClaimOpen, StatusDecidesEditModeAndLocationThePaymentHistoryButton) {
  const OpenCase& k = GetParam();
  ASSERT_TRUE(openExisting({{"STATUS", k.status}, {"LOCATION", k.location}}, {{"BSLINES", Line(1)}}));
  EXPECT_EQ(panel->Editing(), k.editing);
  EXPECT_EQ(view->visible("BtnShowPaymentHistory"), k.paymentHistory);
  EXPECT_TRUE(view->visible("BtnSave"));
  EXPECT_EQ(shown("ProcCode1"), "99213");
  EXPECT_EQ(shown("lblErrorMessage"), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, ExistingClaimOpen,
                         ::testing::Values(OpenCase{"CLN", "CL", false, false}, OpenCase{"ERR", "CL", true, false},
                                           OpenCase{"ERF", "PD", true, true}, OpenCase{"UNP", "TR", true, true},
                                           OpenCase{"CLN", "TR", false, true}));

TEST_F(FormTest, AReadOnlyClaimSaysSoAndOffersNoSaveRecalculateOrClearPayer) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01")}}, true));
  EXPECT_EQ(shown("lblErrorMessage"), "Claim cannot be modified.");
  EXPECT_FALSE(view->visible("BtnSave"));
  EXPECT_FALSE(view->visible("BtnRecalculate"));
  for (const char* b : {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"})
    EXPECT_FALSE(view->enabled(b)) << b;
  EXPECT_TRUE(view->readOnly("ProcCode1"));
  EXPECT_TRUE(view->readOnly("LOB"));
  EXPECT_FALSE(panel->Editing());
}

TEST_F(FormTest, ALookupListPickOnAReadOnlyFormChangesNothing) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}, true));
  view->showPage("tabLineItems");
  ASSERT_TRUE(view->setFocus("ServDateFrom1"));
  form->LookupListItemClick("PosCode1", "11 OFFICE");
  EXPECT_EQ(shown("PosCode1"), "");
  EXPECT_EQ(view->activeControl(), "ServDateFrom1");
}

TEST_F(FormTest, ALookupListPickTakesTheCodeAndMovesOnExceptWhereTheFocusStays) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}));
  view->showPage("tabLineItems");
  form->LookupListItemClick("PosCode1", "  11 OFFICE");
  EXPECT_EQ(shown("PosCode1"), "11");
  EXPECT_EQ(view->activeControl(), "LineEM1");
}

struct ProtectedCase {
  bool readOnly, listTable, unchanged;
};

class ProtectedOpen : public FormTest, public ::testing::WithParamInterface<ProtectedCase> {};

// Opening recomputes the unit total and closing cleans the line numbers up:
// both are writes a protected claim never takes.
TEST_P(ProtectedOpen, OpenAndCloseLeaveAProtectedClaimsTablesUnchanged) {
  const ProtectedCase& k = GetParam();
  FieldValues first = Line(1), third = Line(3);
  first.push_back({"L_UNITS", "3"});
  const Rows rows = {{"BSLINES", first}, {"BSLINES", third}, {"BSCPAYER", Payer("01")}};
  addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "CLN"}, {"C_TOTUNITS", "0"}});
  for (const auto& [alias, values] : rows) addRow(alias, values);
  const auto before = snapshot();
  make();
  openHeader();
  ASSERT_TRUE(headerTable.Seek(S(kClaim)));
  ASSERT_TRUE(headerTable.RecordLock());
  session.ExistingClaim = true;
  session.ReadOnly = k.readOnly;
  session.UseListTable = k.listTable;
  session.ClaimNumber = kClaim;
  // A totals unit that writes straight into the header.
  form->context().hooks.recalculateClaimTotals = [this](bool) {
    headerTable.ReplaceFloat("C_TOTUNITS", 3);
    headerTable.FlushRecord();
  };
  ASSERT_TRUE(form->InitializeForm(session));
  form->ShowModal(session);
  form->UnInitializeForm(session, false);
  headerTable.Unlock();
  EXPECT_EQ(snapshot() == before, k.unchanged);
}

INSTANTIATE_TEST_SUITE_P(Protection, ProtectedOpen,
                         ::testing::Values(ProtectedCase{true, false, true}, ProtectedCase{false, true, true},
                                           ProtectedCase{false, false, false}));

}  // namespace
}  // namespace claims::professional::form
