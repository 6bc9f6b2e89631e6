// The form's set-up and session preparation over real tables.
#include <gtest/gtest.h>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::form {
namespace {

using namespace testing_support;

// Takes the claim form through construction, InitializeForm, ShowModal and UnInitializeForm, and
// checks what each stage leaves in the controls, the session and the stored tables. Settings and
// the LOB file go in before the step that reads them, which for the row limits is the construction
// of the form. Tests that need a new form for each case reset the old one first, because the
// fixture's open methods build a form only when none exists. Hooks on the form's context take the
// place of saving, cancelling and totalling, so a test decides their outcome and counts the calls.
struct LimitCase {
  std::vector<Lob> lobs;
  int defaultMaxLines;
};

class LineLimits : public FormTest, public ::testing::WithParamInterface<LimitCase> {};

// The smallest maximum above zero is taken and then raised to six, the number of rows in the line
// grid. With MCB 4 and COM 40 the smallest is 4, so the limit becomes 6. With 12, 8 and 0 the zero
// is passed over and the limit is 8. When no positive maximum is listed, or the file lists no LOB,
// the limit is 9999.
TEST_P(LineLimits, TheDefaultIsTheSmallestPositiveMaximumAtLeastSix) {
  const LimitCase& p = GetParam();
  // The LOB file must be written before make(), because the limits are checked straight after
  // construction, with no claim opened in between.
  writeLobs(p.lobs);
  make();
  EXPECT_EQ(form->context().limits.defaultMaxLines, p.defaultMaxLines);
  // With no claim open yet, the limit in force equals the default.
  EXPECT_EQ(form->context().limits.maxLines, p.defaultMaxLines);
}

INSTANTIATE_TEST_SUITE_P(Lobs, LineLimits,
                         ::testing::Values(LimitCase{{{"MCB", 4}, {"COM", 40}}, 6},
                                           LimitCase{{{"MCB", 0}}, 9999}, LimitCase{{}, 9999},
                                           LimitCase{{{"MCB", 12}, {"COM", 8}, {"BSX", 0}}, 8}));

// Each COB limit is the larger of its setting and three: 1, 2 and 0 all become 3, while 7 is kept.
// The settings are changed before make(), since the limits are read from the new form without
// opening a claim.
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

// A new claim is given real rows at once: a header, a first payer and a first line, each with its
// own record number and lock. The single LOB in the file becomes the claim's LOB.
TEST_F(FormTest, ANewClaimGetsItsNumberDefaultsPrimaryPayerAndLockedFirstLine) {
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openNew());
  const long claim = form->claimNumber();
  EXPECT_GT(claim, 0);
  // InitializeForm writes the new number back into the caller's session as well as keeping it in
  // the form.
  EXPECT_EQ(session.ClaimNumber, claim);
  // The header's values are flushed first, so that stored() finds them in the table and not just
  // in the record buffer.
  headerTable.Flush();
  for (const auto& [field, value] : std::vector<std::pair<const char*, std::string>>{
           {"LOCATION", "CL"}, {"STATUS", "UNP"}, {"SOURCE", "K"}, {"MEDIA", ""}, {"C_LOB", "MCB"}})
    EXPECT_EQ(stored("BSCLAIM", form->document().headerRecNo, field), value) << field;
  // A record number above zero means that the working copy's entry has a row in its table; entries
  // without one hold zero.
  const std::int32_t payer = form->document().copy.payers[0].recNo;
  const std::int32_t line = form->document().copy.lines[0].recNo;
  ASSERT_GT(payer, 0);
  ASSERT_GT(line, 0);
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_PAYSEQ"), "01");
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_ANSICVT"), "A");
  EXPECT_EQ(stored("BSCPAYER", payer, "CP_CLAIM"), S(claim));
  EXPECT_EQ(stored("BSLINES", line, "LINE"), "1");
  // The locks on the payer, the line and the header are still held after InitializeForm has
  // returned, since the claim is now in edit mode.
  EXPECT_TRUE(lockedElsewhere("BSCPAYER", payer));
  EXPECT_TRUE(lockedElsewhere("BSLINES", line));
  EXPECT_TRUE(lockedElsewhere("BSCLAIM", form->document().headerRecNo));
  EXPECT_FALSE(view->visible("BtnShowPaymentHistory"));
  EXPECT_TRUE(panel->Editing());
}

// The rowLock hook counts the lock calls and fails the chosen one. The first call is for the payer
// row and the second for the line row, so case 1 must report the payer and case 2 the lines. In
// both cases the open as a whole must fail, with its message given exactly once.
TEST_F(FormTest, ANewClaimWhoseFirstRowsCannotBeLockedIsReported) {
  struct Case {
    int failingLock;
    std::string said;
  };
  for (const Case& k : {Case{1, "Claim payer lock failed (append) ... rc = -1 ["},
                        Case{2, "Claim lines lock failed (append) ... rc = -1 ["}}) {
    // The form is built on the view and the panel, and make() replaces those two before it
    // replaces the form. Resetting the form first lets it go while its view and panel still exist.
    form.reset();
    make();
    int locks = 0;
    // The hook belongs to this form's document, so it has to be set again after each make(). Calls
    // other than the chosen one go to the real d4lock.
    form->document().rowLock = [&locks, k](DATA4 d, long recNo) { return ++locks == k.failingLock ? -1 : d4lock(d, recNo); };
    ui.clear();
    // The previous pass left the header table open, and openNew() opens it again.
    if (headerTable.IsOpen()) headerTable.Close();
    EXPECT_FALSE(openNew()) << k.failingLock;
    EXPECT_EQ(said(k.said), 1) << k.failingLock;
  }
}

// The LOB decides where the user starts. With the only LOB filled in, the focus goes on to the
// billing provider; when the LOB is to come from the patient it stays blank and the focus starts
// at the PCN.
TEST_F(FormTest, ANewClaimTakesTheOnlyLobUnlessTheLobComesFromThePatient) {
  struct Case {
    bool fromPatient;
    std::string lob, focus;
  };
  for (const Case& k : {Case{false, "MCB", "BillProviderID"}, Case{true, "", "PCN"}}) {
    writeLobs({{"MCB", 12}});
    c->settings.Get1500ClaimLobFromPatientPrimary = k.fromPatient;
    // Without a form, openNew() builds one, so each case runs on a form made after its setting was
    // changed.
    form.reset();
    ASSERT_TRUE(openNew());
    EXPECT_EQ(shown("LOB"), k.lob) << k.fromPatient;
    // The starting focus is set when the form is shown, not by InitializeForm, so the modal run
    // has to come before the check.
    form->ShowModal(session);
    EXPECT_EQ(view->activeControl(), k.focus) << k.fromPatient;
    form->UnInitializeForm(session, false);
    headerTable.Close();
  }
}

// The setting alone turns COB on: the indicator shows Y, the COB frames are created and their
// pages become visible, without the user leaving the indicator field.
TEST_F(FormTest, ForcedCobOnANewClaimShowsTheCobPages) {
  c->settings.ForceClaimCobActiveByDefault1500 = true;
  ASSERT_TRUE(openNew());
  EXPECT_EQ(shown("CobInd"), "Y");
  EXPECT_TRUE(form->context().cobActive);
  EXPECT_TRUE(form->cobFrames().exist());
  for (const char* page : {"tabExtPayerPrimaryMedicare", "tabExtPayerSecondaryMedicare", "tabLineCOB"})
    EXPECT_TRUE(view->visible(page)) << page;
}

// Showing the form records the LOB, the PCN and the billing provider with its sequence, against
// which later changes can be compared. The same activation gives the three purchased service
// controls their lookup tags, which depend on whether physicians are used for that lookup.
TEST_F(FormTest, ActivationRemembersTheComparedValuesAndSetsThePurchasedServiceLookups) {
  struct Case {
    bool physician;
    std::uint32_t id, lastName, firstName;
  };
  for (const Case& k : {Case{true, 17890, 18432, 18432}, Case{false, 36322, 36864, 0}}) {
    c->settings.Use1500PhysicianForPurchSvcsLookup = k.physician;
    form.reset();
    headerTable.Close();
    // Both cases store a claim under the same number. Recreating the claim table keeps the header
    // of the first case out of the second, where Seek could otherwise land on it. The header table
    // is closed beforehand so that its file can be removed.
    std::filesystem::remove(data + "bsclaim.dbf");
    CreateTables({"Professional Claims"});
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "COM"}, {"C_PCN", "DEMO0002"}, {"C_BILLPROV", "G100200"},
                              {"C_BILLSEQ", "1"}},
                             {{"BSLINES", Line(1)}}));
    form->ShowModal(session);
    const RememberedValues& r = form->context().remembered;
    EXPECT_EQ(r.lob, "COM");
    EXPECT_EQ(r.pcn, "DEMO0002");
    EXPECT_EQ(r.billProvider, "G100200");
    EXPECT_EQ(r.billProviderSeq, 1);
    // The flag is a separate mark for a change by the user, so remembering a provider that came
    // from the stored claim must not set it.
    EXPECT_FALSE(r.billProviderChanged);
    EXPECT_EQ(form->context().tags.at("LinePurSvcsID"), k.id) << k.physician;
    EXPECT_EQ(form->context().tags.at("LinePurSvcsLastName"), k.lastName);
    EXPECT_EQ(form->context().tags.at("LinePurSvcsFirstName"), k.firstName);
    EXPECT_EQ(view->activeControl(), "LOB");  // an existing claim starts at the LOB
    form->UnInitializeForm(session, false);
  }
}

// The mode follows the indicator and not the stored rows: the claim has a COB row, yet with N it
// opens with COB off and the line COB page hidden.
TEST_F(FormTest, LeavingTheCobIndicatorSwitchesCobModeAndItsPages) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "N"}},
                           {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01")}, {"BSCOB", Cob("CP", 0, 0, 1)}}));
  ui.answerNext(platform::ModalResult::yes);  // the close at the end of the modal run abandons the edit
  form->ShowModal(session);
  ASSERT_FALSE(form->context().cobActive);
  EXPECT_FALSE(view->visible("tabLineCOB"));
  view->showPage("tabPatient");
  ASSERT_TRUE(view->setFocus("CobInd"));
  view->setValue("CobInd", "Y");
  // Moving the focus away fires the exit handler that make() attached, and this is what switches
  // the mode. Setting the value alone is not the step under test.
  ASSERT_TRUE(view->setFocus("PatLName"));
  EXPECT_TRUE(form->context().cobActive);
  EXPECT_TRUE(form->cobFrames().exist());
  for (const char* page : {"tabExtPayerPrimaryMedicare", "tabExtPayerSecondaryMedicare", "tabLineCOB"})
    EXPECT_TRUE(view->visible(page)) << page;
  // Switching COB on also gives the page an anchor, the control that paging uses as its starting
  // point there.
  EXPECT_EQ(form->paging().pageAnchors["tabLineCOB"], "LineMspApproved");
  ASSERT_TRUE(view->setFocus("CobInd"));
  view->setValue("CobInd", "N");
  ASSERT_TRUE(view->setFocus("PatLName"));
  EXPECT_FALSE(form->context().cobActive);
  EXPECT_FALSE(view->visible("tabLineCOB"));
  EXPECT_TRUE(form->cobFrames().exist());  // kept for the next time
}

// Closing while in edit mode depends on the cancel hook. A refusal keeps both the form and the
// edit; an acceptance ends the edit and lets the form close.
TEST_F(FormTest, ClosingAnEditedClaimAsksTheCancelAndStaysOpenWhenRefused) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}));
  ASSERT_TRUE(panel->Editing());
  bool answer = false;
  int asked = 0;
  form->context().hooks.cancel = [&] {
    ++asked;
    return answer;
  };
  EXPECT_FALSE(form->FormCloseQuery());
  EXPECT_TRUE(panel->Editing());
  answer = true;
  EXPECT_TRUE(form->FormCloseQuery());
  // Both close queries asked once each. The count is taken before ShowModal, so it covers just
  // those two calls.
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(panel->Editing());
  form->ShowModal(session);
  // The accepted cancel reaches the session through the modal run, where the edit cycle can read
  // it.
  EXPECT_TRUE(session.Cancelled);
}

// A claim to be validated on opening is saved during its first activation. If the save succeeds
// the form closes without being seen; if it fails the form is shown, so the user can correct the
// claim. Without the flag no save is tried and the form is shown as usual.
TEST_F(FormTest, ValidateOnOpenSavesAtTheFirstActivationAndClosesWhenSaved) {
  struct Case {
    bool validateOnOpen, saves;
    int saveCalls;
    bool saved, shownToTheUser;
  };
  for (const Case& k : {Case{true, true, 1, true, false}, Case{true, false, 1, false, true},
                        Case{false, true, 0, false, true}}) {
    form.reset();
    headerTable.Close();
    std::filesystem::remove(data + "bsclaim.dbf");
    CreateTables({"Professional Claims"});
    // The form is made here and not left to openExisting(), because the hooks below must be on it
    // before the claim opens.
    make();
    int saves = 0;
    // This local hides the fixture's shown() method for the rest of the loop body.
    bool shown = false;
    form->context().hooks.save = [&](const SaveRequest&) {
      ++saves;
      if (k.saves) panel->EndEdit();  // as a save that went through leaves edit mode
      return k.saves;
    };
    // whileShown runs during the modal run, so the flag stays false when the form closes before it
    // is displayed.
    form->whileShown = [&](ProfessionalClaimForm& f) { shown = f.IsVisible(); };
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}));
    // The cycle sets the flag after the preparation.
    session.ValidateOnOpen = k.validateOnOpen;
    // The flag could not have been set earlier, as openExisting() starts with a fresh session.
    form->ShowModal(session);
    EXPECT_EQ(saves, k.saveCalls) << k.validateOnOpen << k.saves;
    EXPECT_EQ(session.Saved, k.saved) << k.validateOnOpen << k.saves;
    EXPECT_EQ(shown, k.shownToTheUser) << k.validateOnOpen << k.saves;
    form->UnInitializeForm(session, false);
  }
}

struct OpenCase {
  const char* status;
  const char* location;
  bool editing;
  bool paymentHistory;
};

class ExistingClaimOpen : public FormTest, public ::testing::WithParamInterface<OpenCase> {};

// The two outcomes are independent. ERR, ERF and UNP open for editing and CLN does not, while the
// locations PD and TR show the payment history button and CL does not. A CLN claim at TR therefore
// has the button but no edit mode.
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

// The status is ERR, which would normally open in edit mode, so the read-only session must be what
// prevents it here.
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

// A pick normally sets the code and moves the focus. On a read-only claim both effects must be
// absent, so the test parks the focus on another field and checks that it stays there.
TEST_F(FormTest, ALookupListPickOnAReadOnlyFormChangesNothing) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}, true));
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("ServDateFrom1"));
  form->LookupListItemClick("PosCode1", "11 OFFICE");
  EXPECT_EQ(shown("PosCode1"), "");
  EXPECT_EQ(view->activeControl(), "ServDateFrom1");
}

// The code is the first word of the picked entry, with leading blanks skipped: "  11 OFFICE" gives
// 11. The focus then goes to the next field of the line.
TEST_F(FormTest, ALookupListPickTakesTheCodeAndMovesOnExceptWhereTheFocusStays) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}));
  view->showPage("tabLineDetail");
  form->LookupListItemClick("PosCode1", "  11 OFFICE");
  EXPECT_EQ(shown("PosCode1"), "11");
  EXPECT_EQ(view->activeControl(), "LineEM1");
  // After typing into the edit, a pick leaves the focus there.
  form->FormShow();
  form->FormActivate();
  view->showPage("tabLineDetail");
  // The Change event sent by type() marks the edit as begun, which is what makes the following
  // pick keep the focus.
  type("PosCode2", "2");
  form->LookupListItemClick("PosCode2", "21 INPATIENT");
  EXPECT_EQ(shown("PosCode2"), "21");
  EXPECT_EQ(view->activeControl(), "PosCode2");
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
  // The rows are added by hand, and not through openExisting(), so that this snapshot can be taken
  // before the form exists and touches the tables.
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
  // The third case expects a difference. It shows that the data does provoke writes, without which
  // the two protected cases would prove nothing.
  EXPECT_EQ(snapshot() == before, k.unchanged);
}

INSTANTIATE_TEST_SUITE_P(Protection, ProtectedOpen,
                         ::testing::Values(ProtectedCase{true, false, true}, ProtectedCase{false, true, true},
                                           ProtectedCase{false, false, false}));

}  // namespace
}  // namespace claims::professional::form

namespace claims::professional::form {
namespace {

using namespace testing_support;

// Buffering is on unless the site disables it, and an exclusive session turns it back on as long
// as user monitoring is not bypassed. With disable and exclusive set the answer is 1; adding
// bypass makes it 0.
TEST_F(FormTest, ReadBufferingFollowsTheSiteSettingAndAnExclusiveRun) {
  struct Case {
    bool disable, exclusive, bypass;
    int buffered;
  };
  const Case cases[] = {{false, false, false, 1}, {true, false, false, 0}, {true, true, false, 1},
                        {true, true, true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.disable) + std::to_string(k.exclusive) + std::to_string(k.bypass));
    c->settings.DisableClaimTableOptimization = k.disable;
    c->modes.ExclusiveSession = k.exclusive;
    c->settings.BypassUserMonitoring = k.bypass;
    // One form serves the four cases, so the setting has to be read at each InitializeForm and not
    // once at construction.
    if (!form) make();
    openHeader();
    // The assignment yields the member itself, so the form fills in the same session that
    // UnInitializeForm receives below.
    ASSERT_TRUE(form->InitializeForm(session = framework::ClaimSession{}));
    // d4optimize answers the setting it replaces.
    EXPECT_EQ(d4optimize(headerTable.DataHandle(), k.buffered), k.buffered);
    // The document's own tables must agree with the header table, which the fixture opens
    // separately.
    for (dbaccess::TCBTable* t : form->document().tables.All())
      EXPECT_EQ(d4optimize(t->DataHandle(), k.buffered), k.buffered);
    form->UnInitializeForm(session, false);
    headerTable.Close();
  }
}

// Whenever the header is shown again (a cancel, a redisplay), the repeating
// areas follow it from their first rows.
TEST_F(FormTest, ShowingTheHeaderShowsTheLinesAndPayersFromTheTop) {
  FieldValues payer = Payer("01");
  payer.push_back({"CP_PAYNAME", "MEDICARE"});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSCPAYER", payer}, {"BSLINES", Line(1)}}));
  // The junk goes straight into the controls without a Change event, so the working copy still
  // holds the stored values that Activate() has to bring back.
  view->setValue("ProcCode1", "JUNK");
  view->setValue("PayerName1", "JUNK");
  panel->Activate();
  EXPECT_EQ(shown("ProcCode1"), "99213");
  EXPECT_EQ(shown("PayerName1"), "MEDICARE");
}

// One form over stored claims in turn, as a processing run keeps it: its
// tables kept open, then opened afresh for each claim. Each claim shows
// its own lines, payers and recurring rows and nothing of the claim before,
// whatever their line counts.
TEST_F(FormTest, EachClaimOfARunShowsItsOwnLinesPayersAndRows) {
  // The first claim has twelve lines and the second three, so values left over from the longer
  // claim would show up in the shorter one.
  const long a = kClaim, b = kClaim + 1;
  // Puts another claim number into a ready-made row. It relies on the claim number being the row's
  // first value.
  auto of = [](long claim, FieldValues v) {
    v.front().second = S(claim);
    return v;
  };
  FieldValues first = Payer("01"), second = Payer("02");
  first.push_back({"CP_PAYNAME", "FIRST"});
  second.push_back({"CP_PAYNAME", "SECOND"});
  addRow("BSCLAIM", {{"CLAIM", S(a)}, {"STATUS", "ERR"}, {"C_PATLNAME", "ALPHA"}});
  addRow("BSCPAYER", first);
  addRow("BSCPAYER", second);
  for (long line = 1; line <= 12; ++line) {
    FieldValues l = Line(a, line);
    if (line == 2) l.push_back({"L_CHARGES", "75"});
    addRow("BSLINES", l);
  }
  addRow("BSLINESA", {{"CLAIM", S(a)}, {"LINE", "2"}, {"LA_PROCDSC", "SECOND LINE"}});
  for (const FieldValues& r : {Recurring("PWC", 0, 1), Recurring("NKC", 0, 1), Recurring("PWL", 2, 1),
                               Recurring("NKL", 2, 1), Name("REFC", 0), Name("REFL", 2), RefId("REFC", 0, 1),
                               RefId("RNDL", 2, 1), RefId("MSCL", 2, 1), RefId("MSCP", 2, 1), Name("REFL", 8)})
    addRow(r.front().first[0] == 'R' ? "BSRECRN" : r.front().first[0] == 'N' ? "BSRECNM" : "BSRECID", r);
  FieldValues only = of(b, Payer("01"));
  only.push_back({"CP_PAYNAME", "ONLY"});
  addRow("BSCLAIM", {{"CLAIM", S(b)}, {"STATUS", "ERR"}});
  addRow("BSCPAYER", only);
  for (long line = 1; line <= 3; ++line) addRow("BSLINES", Line(b, line));

  struct Expected {
    long claim;
    std::size_t lines;
    std::vector<std::pair<const char*, const char*>> shown, onLineTwo;
  };
  // The second claim stores three lines but expects six entries, as the copy is filled up to the
  // size of the grid.
  const Expected claims[] = {
      {a, 12,
       {{"PatLName", "ALPHA"}, {"PayerName1", "FIRST"}, {"PayerName2", "SECOND"}, {"Charges2", "75.00"},
        {"ProcCode6", "99213"}, {"ClmPwkACN", "x"}, {"ClmNoteNarrative", "x"}, {"RefPhysLastName", "DOE"},
        {"RefPhysID", "A1"}, {"PayerInsRefNo21", "A1"}},
       {{"LineProcDesc", "SECOND LINE"}, {"LinePwkACN", "x"}, {"LineNoteNarrative", "x"},
        {"LineRefProvLastName", "DOE"}, {"LineRndProvID", "A1"}, {"LineMiscRefNo1", "A1"}}},
      {b, 6,
       {{"PatLName", ""}, {"PayerName1", "ONLY"}, {"PayerName2", ""}, {"Charges2", ""}, {"ProcCode3", "99213"},
        {"ProcCode4", ""}, {"ClmPwkACN", ""}, {"ClmNoteNarrative", ""}, {"RefPhysLastName", ""}, {"RefPhysID", ""},
        {"PayerInsRefNo21", ""}},
       {{"LineProcDesc", ""}, {"LinePwkACN", ""}, {"LineNoteNarrative", ""}, {"LineRefProvLastName", ""},
        {"LineRndProvID", ""}, {"LineMiscRefNo1", ""}}},
  };
  if (!form) make();
  for (int round = 0; round < 2; ++round)
    for (const Expected& k : claims) {
      SCOPED_TRACE(::testing::Message() << "claim " << k.claim << " round " << round);
      // The old session is needed to close the old claim, so this comes before the session is
      // replaced. The second argument keeps the tables open in round 0 and closes them in round 1.
      // On the very first pass there is no claim to close.
      if (session.ClaimNumber != 0) form->UnInitializeForm(session, round == 0);
      if (round == 1 && headerTable.IsOpen()) headerTable.Close();
      if (!headerTable.IsOpen()) openHeader();
      ASSERT_TRUE(headerTable.Seek(S(k.claim)));
      ASSERT_TRUE(headerTable.RecordLock());
      session = framework::ClaimSession{};
      session.ExistingClaim = true;
      session.ClaimNumber = k.claim;
      ASSERT_TRUE(form->InitializeForm(session));
      const document::WorkingCopy& copy = form->document().copy;
      EXPECT_EQ(copy.lines.size(), k.lines);
      for (const auto& [control, text] : k.shown) EXPECT_EQ(shown(control), text) << control;
      // Lines are selected by an index from zero, so 1 is line two, the one with the extra rows.
      form->paging().SelectServiceLine(1);
      for (const auto& [control, text] : k.onLineTwo) EXPECT_EQ(shown(control), text) << control;
      if (k.claim != b) continue;
      // Nothing of the longer claim stays behind in the entries it left.
      for (const document::LineRecord& l : copy.lines) {
        EXPECT_TRUE(l.ext.Get("LA_PROCDSC").empty());
        for (const auto& n : l.names) EXPECT_EQ(n, document::NameRow{});
        for (const auto& group : l.refIds)
          for (const auto& r : group) EXPECT_EQ(r, document::RefIdRow{});
        for (const auto& r : l.miscRefIds) EXPECT_EQ(r, document::RefIdRow{});
        for (const auto& r : l.paperwork) EXPECT_EQ(r, document::PaperworkRow{});
        for (const auto& r : l.notes) EXPECT_EQ(r, document::NoteRow{});
      }
    }
}

}  // namespace
}  // namespace claims::professional::form
