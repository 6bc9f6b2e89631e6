/*
 * Drives the claim form from outside, through a fixture with real tables, a view and a session,
 * and checks what the form shows, stores, locks and leaves alone. A typical test adds rows, opens
 * or creates a claim, then reads controls through the view and table fields through stored().
 * Where several cases share one fixture, the previous form is uninitialized and the header table
 * closed before the next claim is opened. Site settings and the LOB menu are put in place before
 * the claim is opened or created, since the form acts on them at that point. Window placement is
 * tested at the end as a plain calculation, without the fixture.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::form {
namespace {

using core::testing::FieldValues;
using framework::FormKey;
using testing_support::FormTest;

constexpr long kClaim = 77;

// The row is tied to kClaim, so a test that opens another claim number has to spell out its own
// line rows. Charges are the same on each line; only the line number and units vary.
FieldValues Line(int line, const char* units = "2") {
  return {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(line)}, {"L_REVCD", "0250"},
          {"L_UNITS", units}, {"L_TOTCHGS", "12.5"}};
}
// Tied to kClaim like Line. The sequence is text with a leading zero and decides the slot: "01" is
// shown in PayerID1, "02" in PayerID2.
FieldValues Payer(const char* seq, const char* id, const char* lob = "MCR", const char* provRec = "0") {
  return {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", seq}, {"CP_PAYID", id}, {"CP_PAYLOB", lob},
          {"CP_PROVREC", provRec}};
}

class ClaimForm : public FormTest {};

// One claim number, 501, has to reach the session, the header, the payer row and the line row
// alike, because the rows are joined to the claim by that number alone.
TEST_F(ClaimForm, NewClaimGetsOnePayerRowAndLineOneBothLocked) {
  ASSERT_TRUE(newClaim());
  EXPECT_EQ(session.ClaimNumber, 501);
  EXPECT_EQ(rows("BCCPAYER"), 1);
  EXPECT_EQ(rows("BCLINES"), 1);
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_CLAIM"), "501");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PAYSEQ"), "01");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_ANSICVT"), "A");
  EXPECT_EQ(stored("BCLINES", 1, "CLAIM"), "501");
  EXPECT_EQ(stored("BCLINES", 1, "LINE"), "1");
  // Three separate records make up the new claim, and a lock on one says nothing about the others,
  // so the payer row, the line and the header are each probed.
  EXPECT_TRUE(lockedElsewhere("BCCPAYER", 1));
  EXPECT_TRUE(lockedElsewhere("BCLINES", 1));
  EXPECT_TRUE(lockedElsewhere("BCCLAIM", headerTable.RecNo()));
  // Header fields are read back after this flush; the payer and line rows above are expected in
  // their files without one.
  headerTable.Flush();
  const long h = headerTable.RecNo();
  EXPECT_EQ(stored("BCCLAIM", h, "CLAIM"), "501");
  EXPECT_EQ(stored("BCCLAIM", h, "LOCATION"), "CL");
  EXPECT_EQ(stored("BCCLAIM", h, "STATUS"), "UNP");
  EXPECT_EQ(stored("BCCLAIM", h, "SOURCE"), "K");
  EXPECT_EQ(stored("BCCLAIM", h, "CLERK"), "CLERK1");
  EXPECT_EQ(form->document().copy.payers[0].recNo, 1);
  EXPECT_EQ(form->document().copy.lines[0].recNo, 1);
  EXPECT_TRUE(form->editing());
  EXPECT_FALSE(view->visible("BtnShowPaymentHistory"));
}

// A preset is made only when the menu leaves no choice. "MCR Medicare" alone gives "MCR", the part
// before the space; with two entries or none the LOB stays empty in the control and in C_LOB.
TEST_F(ClaimForm, OneLobEntryPresetsTheNewClaimsLobTwoDoNot) {
  struct Case {
    std::vector<std::string> menu;
    std::string lob;
  };
  const Case cases[] = {{{"MCR Medicare"}, "MCR"}, {{"MCR Medicare", "MCD Medicaid"}, ""}, {{}, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.menu.size());
    // The guards let the first pass through, when no form has been made. Passing false closes the
    // form's tables as well, so nothing stays open for the next case.
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    makeForm();
    // The menu has to be set between makeForm and newClaim: it lives in the new form's document,
    // and newClaim is what reads it for the preset.
    form->document().lobMenu = k.menu;
    ASSERT_TRUE(newClaim());
    EXPECT_EQ(view->value("LOB"), k.lob);
    headerTable.Flush();
    EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_LOB"), k.lob);
  }
}

TEST_F(ClaimForm, ReadOnlyHidesSaveAndRecalculateDisablesClearPayerAndSaysSo) {
  for (bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    // With no form left, openClaim builds a fresh one, so control states from the read-only pass
    // cannot carry over into the editable pass.
    form.reset();
    // The bool is added as 0 or 1, which gives each pass its own claim: 78 for the read-only pass
    // and 77 for the editable one.
    addClaim(kClaim + readOnly, {{"STATUS", "ERR"}});
    ASSERT_TRUE(openClaim(kClaim + readOnly, readOnly));
    EXPECT_EQ(view->visible("BtnSave"), !readOnly);
    EXPECT_EQ(view->visible("BtnRecalculate"), !readOnly);
    for (const char* b : {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"})
      EXPECT_EQ(view->enabled(b), !readOnly) << b;
    EXPECT_EQ(view->value("lblErrorMessage"), readOnly ? "Claim cannot be modified." : "");
    EXPECT_EQ(view->readOnly("PCN"), readOnly);
    EXPECT_EQ(view->readOnly("PayerID1"), readOnly);
    // Read-only in both passes, because the total is computed from the lines and is not typed in.
    EXPECT_TRUE(view->readOnly("TotalUnitsDays"));
    EXPECT_EQ(form->editing(), !readOnly);
  }
}

// The stored status alone decides here: ERR, ERF and UNP open for editing, while CLN and HLD open
// for viewing even though read-only was not asked for.
TEST_F(ClaimForm, OnlyAnUnfinishedClaimOpensInEditMode) {
  struct Case {
    const char* status;
    bool editing;
  };
  const Case cases[] = {{"CLN", false}, {"ERR", true}, {"ERF", true}, {"UNP", true}, {"HLD", false}};
  // Incremented before use, so the five cases become claims 78 to 82 and no number is added twice
  // to the header table.
  long n = kClaim;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    addClaim(++n, {{"STATUS", k.status}});
    ASSERT_TRUE(openClaim(n));
    EXPECT_EQ(form->editing(), k.editing);
  }
}

// Tries the header's payer sequence first, then the provider record, then the LOB of a paper
// claim. Slots count from 0, and -1 means that no payer is marked.
TEST_F(ClaimForm, SubmissionPayerMarkerFallsBackFromSequenceToProviderToPaperLob) {
  struct Case {
    const char* name;
    FieldValues header;
    int slot;
  };
  // In the second case sequence 02 belongs to P2 while the header names P3, so the sequence is
  // dropped. Rows 02 and 03 both have provider record 9, but only row 03 also has ID P3, which
  // gives slot 2. In the third case there is no sequence or provider, and the paper claim's LOB
  // MCD equals that of row 01, giving slot 0; LOB BLS matches nothing.
  const Case cases[] = {
      {"sequence", {{"C_PAYER_S", "02"}, {"C_PAYER_I", "P2"}, {"C_PROVID", "9"}}, 1},
      {"sequence of another payer ID falls to the provider",
       {{"C_PAYER_S", "02"}, {"C_PAYER_I", "P3"}, {"C_PROVID", "9"}},
       2},
      {"paper LOB", {{"C_PAYER_I", "P1"}, {"MEDIA", "P"}, {"C_LOB", "MCD"}}, 0},
      {"paper, other LOB", {{"C_PAYER_I", "P1"}, {"MEDIA", "P"}, {"C_LOB", "BLS"}}, -1},
      {"electronic without sequence or provider", {{"C_PAYER_I", "P1"}, {"MEDIA", "E"}, {"C_LOB", "MCD"}}, -1},
  };
  long n = kClaim;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    ++n;
    FieldValues h = k.header;
    h.push_back({"STATUS", "CLN"});
    addClaim(n, h);
    const std::string c = std::to_string(n);
    addRow("BCCPAYER", {{"CP_CLAIM", c}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCD"}});
    addRow("BCCPAYER", {{"CP_CLAIM", c}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P2"}, {"CP_PROVREC", "9"}});
    addRow("BCCPAYER", {{"CP_CLAIM", c}, {"CP_PAYSEQ", "03"}, {"CP_PAYID", "P3"}, {"CP_PROVREC", "9"}});
    ASSERT_TRUE(openClaim(n));
    EXPECT_EQ(form->markedPayerSlot(), k.slot);
    for (int s = 0; s < 3; ++s) {
      const std::string i = std::to_string(s + 1);
      // The two images of a slot must be opposites. For slot -1 the comparison fails for all three
      // payers, so each shows its off image.
      EXPECT_EQ(view->visible("Payer" + i + "OnImage"), s == k.slot);
      EXPECT_EQ(view->visible("Payer" + i + "OffImage"), s != k.slot);
    }
  }
}

// Stored forms differ from shown ones: 20260102 appears as 01/02/2026, and units of 2 and 3.5 add
// up to a total of 5.5. Slots without a row must read as empty, not keep a default.
TEST_F(ClaimForm, OpeningShowsTheHeaderPayersCodesAndLines) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN77"}, {"C_PATLNAME", "DOE"}, {"C_SERVFROM", "20260102"},
                    {"C_PATPHONE", "5551234567"}, {"LOCATION", "TR"}});
  addRow("BCCPAYER", Payer("01", "MCR01"));
  // The only occurrence code has sequence 02, so it must appear in OccCode2: the place comes from
  // CD_SEQ, not from the order of the rows.
  addRow("BCCCODES", {{"CD_CLAIM", std::to_string(kClaim)}, {"CD_TYPE", "O"}, {"CD_SEQ", "02"}, {"CD_CODE", "11"},
                      {"CD_DATE", "20260101"}});
  addRow("BCLINES", Line(1));
  addRow("BCLINES", Line(2, "3.5"));
  ASSERT_TRUE(openClaim(kClaim));
  EXPECT_EQ(view->value("PCN"), "PCN77");
  EXPECT_EQ(view->value("PatLName"), "DOE");
  EXPECT_EQ(view->value("StmtFrom"), "01/02/2026");
  EXPECT_EQ(view->value("PayerID1"), "MCR01");
  EXPECT_EQ(view->value("PayerLOB1"), "MCR");
  EXPECT_EQ(view->value("PayerID2"), "");
  EXPECT_EQ(view->value("OccCode2"), "11");
  EXPECT_EQ(view->value("OccDate2"), "01/01/2026");
  EXPECT_EQ(view->value("Revcd2"), "0250");
  EXPECT_EQ(view->value("Units2"), "3.5");
  EXPECT_EQ(view->value("Revcd3"), "");
  EXPECT_EQ(view->value("lblLine1"), "1");
  EXPECT_EQ(view->value("TotalUnitsDays"), "5.5");
  EXPECT_TRUE(view->visible("BtnShowPaymentHistory"));
  for (const char* page : {"tabLineCOB", "tabExtPayerPrimaryMedicare", "tabExtPayerSecondaryMedicare"})
    EXPECT_FALSE(view->visible(page)) << page;
}

// One form over claims in turn, its tables kept open as a processing run
// keeps them: each claim shows its own code rows, never its neighbour's,
// the rows of a type in their places and the first of two with one place.
TEST_F(ClaimForm, EachClaimShowsItsOwnCodeRows) {
  using Rows = std::vector<std::array<const char*, 4>>;  // type, seq, code, amount
  // The shown map lists controls that must be empty as well as filled ones, since a value left
  // from the neighbouring claim is what the test looks for.
  struct Case {
    long claim;
    Rows rows;
    std::map<std::string, std::string> shown;
  };
  // Claim 77 has two rows of type O with sequence 02, codes 11 and 22, and 11 is expected because
  // it was added first. Claim 78 has no rows at all and so must blank what 77 showed. In claim 79
  // the amount 5 is shown as 5.00, and its V row is stored before its C row.
  const Case cases[] = {
      {kClaim, {{"C", "01", "01", ""}, {"O", "02", "11", ""}, {"O", "02", "22", ""}},
       {{"CondCode1", "01"}, {"OccCode2", "11"}, {"OccCode1", ""}, {"ValueCode1", ""}}},
      {kClaim + 1, {}, {{"CondCode1", ""}, {"OccCode2", ""}, {"ValueCode1", ""}, {"ValueAmt1", ""}}},
      {kClaim + 2, {{"V", "01", "80", "5"}, {"C", "03", "07", ""}},
       {{"ValueCode1", "80"}, {"ValueAmt1", "5.00"}, {"CondCode3", "07"}, {"CondCode1", ""}, {"OccCode2", ""}}},
  };
  for (const Case& k : cases) {
    // Rows of all three claims are written before the first open, so they lie side by side in
    // BCCCODES and the form has to pick out its own.
    addClaim(k.claim, {{"STATUS", "ERR"}});
    for (const auto& [type, seq, code, amount] : k.rows) {
      FieldValues row{{"CD_CLAIM", std::to_string(k.claim)}, {"CD_TYPE", type}, {"CD_SEQ", seq}, {"CD_CODE", code}};
      // An empty amount leaves the field out of the row instead of writing an empty text to it.
      if (*amount) row.push_back({"CD_AMOUNT", amount});
      addRow("BCCCODES", row);
    }
  }
  // The second round steps from claim 79 back to 77, so a move to a lower claim number is covered
  // along with the upward ones.
  for (int round = 0; round < 2; ++round)
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << "claim " << k.claim << " round " << round);
      if (form) form->UnInitializeForm(session, true);
      if (headerTable.IsOpen()) headerTable.Close();
      ASSERT_TRUE(openClaim(k.claim));
      for (const auto& [control, text] : k.shown) EXPECT_EQ(view->value(control), text) << control;
    }
}

// Claims of different line counts and payers opened in turn on one form,
// its tables kept open between them as a run keeps them, then closed at the
// run's end and opened by the next: each claim shows its own header, lines
// and payers, and nothing of the claim before.
TEST_F(ClaimForm, EachClaimShowsItsOwnHeaderLinesAndPayers) {
  struct Case {
    long claim;
    const char* pcn;
    std::vector<std::array<const char*, 3>> lines;  // revenue code, charges, service date
    std::vector<std::array<const char*, 2>> payers;  // sequence, payer ID
    std::map<std::string, std::string> shown;
  };
  // Each claim is shorter than another in some way. Claim 78 has one line and no payers after 77's
  // three lines and two payers, so Revcd2, ServDate3 and both payer IDs must become empty. Claim
  // 79 has a payer with sequence 02 only, which must land in PayerID2 and leave PayerID1 empty
  // rather than move up.
  const Case cases[] = {
      {kClaim, "P77", {{"0250", "12.5", "20240105"}, {"0300", "7", ""}, {"0450", "", "20231231"}},
       {{"01", "111"}, {"02", "333"}},
       {{"Revcd2", "0300"}, {"TotChgs2", "7.00"}, {"ServDate3", "12/31/2023"}, {"TotChgs3", ""},
        {"PayerID1", "111"}, {"PayerID2", "333"}}},
      {kClaim + 1, "P78", {{"0120", "", ""}}, {},
       {{"Revcd1", "0120"}, {"TotChgs1", ""}, {"Revcd2", ""}, {"ServDate3", ""}, {"PayerID1", ""},
        {"PayerID2", ""}}},
      {kClaim + 2, "", {{"0270", "3", "20240301"}, {"0280", "", ""}}, {{"02", "444"}},
       {{"Revcd1", "0270"}, {"ServDate1", "03/01/2024"}, {"Revcd3", ""}, {"TotChgs2", ""}, {"PayerID1", ""},
        {"PayerID2", "444"}}},
  };
  for (const Case& k : cases) {
    const std::string n = std::to_string(k.claim);
    addClaim(k.claim, {{"STATUS", "ERR"}, {"C_PCN", k.pcn}});
    int line = 0;
    for (const auto& [revcd, charges, date] : k.lines) {
      FieldValues row{{"CLAIM", n}, {"LINE", std::to_string(++line)}, {"L_REVCD", revcd}, {"L_SERVDATE", date}};
      // Without charges the field is left out of the row, and the control is expected to stay
      // empty rather than show 0.00.
      if (*charges) row.push_back({"L_TOTCHGS", charges});
      addRow("BCLINES", row);
    }
    for (const auto& [seq, id] : k.payers) addRow("BCCPAYER", {{"CP_CLAIM", n}, {"CP_PAYSEQ", seq}, {"CP_PAYID", id}});
  }
  // Twelve opens in all: two rounds over three claims with the tables kept open, then the same
  // with them closed after each claim. The last kept-open claim hands its open tables to the first
  // claim of the second half.
  for (const bool keepTablesOpen : {true, false})
    for (int round = 0; round < 2; ++round)
      for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "claim " << k.claim << " round " << round << " keep " << keepTablesOpen);
        if (headerTable.IsOpen()) headerTable.Close();
        ASSERT_TRUE(openClaim(k.claim));
        EXPECT_EQ(view->value("PCN"), k.pcn);
        for (const auto& [control, text] : k.shown) EXPECT_EQ(view->value(control), text) << control;
        form->UnInitializeForm(session, keepTablesOpen);
      }
}

// The grid's first showing after the open takes the texts the load read;
// a line typed into after it shows its new value whenever the grid is
// shown again.
TEST_F(ClaimForm, ALineTypedIntoShowsItsNewValueWhenTheGridIsShownAgain) {
  addClaim(kClaim, {{"STATUS", "ERR"}});
  for (int n = 1; n <= 10; ++n) addRow("BCLINES", Line(n));
  ASSERT_TRUE(openClaim(kClaim));
  // The handlers must be bound before typing, since the new value reaches the document through the
  // focus change below and not through setValue alone.
  bindHandlers();
  form->FormActivate();
  ASSERT_EQ(view->value("Units1"), "2.0");
  view->showPage("tabLines");
  ASSERT_TRUE(view->setFocus("Units1"));
  view->setValue("Units1", "3");
  // Leaving the control commits the text: the document's copy is checked right after this move,
  // before any scrolling.
  ASSERT_TRUE(view->setFocus("TotChgs1"));
  ASSERT_EQ(form->document().copy.lines[0].units, 3);
  form->ButtonClick("BtnLinesDown");
  EXPECT_EQ(view->value("Units1"), "2.0");  // line 2
  form->ButtonClick("BtnLinesUp");
  EXPECT_EQ(view->value("Units1"), "3.0");
}

// The totals recalculation at open stores C_TOTUNITS; a claim opened
// read-only or over a list table keeps every byte of its tables, through the
// page walk and the close query as well.
TEST_F(ClaimForm, ProtectedOpenPageWalkAndCloseLeaveEveryTableUnchanged) {
  struct Case {
    bool readOnly, listTable;
  };
  long n = kClaim;
  for (const Case k : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(k.readOnly ? "read-only" : "list table");
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    ++n;
    // The stored total of 99 deliberately disagrees with the line's 2 units, so a recalculation
    // that wrote to the table would change the file and be noticed.
    addClaim(n, {{"STATUS", "ERR"}, {"C_TOTUNITS", "99"}});
    const std::string c = std::to_string(n);
    addRow("BCLINES", {{"CLAIM", c}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "2"}});
    addRow("BCLINES", {{"CLAIM", c}, {"LINE", "2"}});  // empty: a full clean-up would drop it
    addRow("BCCPAYER", {{"CP_CLAIM", c}, {"CP_PAYSEQ", "01"}});
    // Taken after the last row is added and before the open, so any difference later comes from
    // the form.
    const auto before = files();
    ASSERT_TRUE(openClaim(n, k.readOnly, k.listTable));
    // The recalculated total is shown even here, 2.0 instead of 99; only the storing of it is held
    // back.
    EXPECT_EQ(view->value("TotalUnitsDays"), "2.0");
    for (const std::string& page : AllPages()) view->showPage(page);
    form->FormActivate();
    // The list-table case may still be in edit mode, and then the close query asks a question. The
    // answer has to be queued before the call.
    if (form->editing()) ui.answerNext(platform::ModalResult::yes);  // abandon the edit
    EXPECT_TRUE(form->FormCloseQuery());
    // The files are compared after this step, so writes made while the form lets go of its tables
    // would count as well.
    form->UnInitializeForm(session, false);
    EXPECT_EQ(files(), before);
  }
}

// The counterpart of the protected open: 2 and 1.5 units replace the stored 99 with 3.5, without
// any save being asked for.
TEST_F(ClaimForm, AnEditableOpenStoresTheTotalUnitsOfItsLines) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_TOTUNITS", "99"}});
  addRow("BCLINES", Line(1));
  addRow("BCLINES", Line(2, "1.5"));
  ASSERT_TRUE(openClaim(kClaim));
  headerTable.Flush();
  EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_TOTUNITS"), "3.5");
}

TEST_F(ClaimForm, CloseQueryAsksTheCancelOfAnEditAndKeepsTheFormOpenWhenDeclined) {
  addClaim(kClaim, {{"STATUS", "ERR"}});
  ASSERT_TRUE(openClaim(kClaim));
  int asked = 0;
  bool answer = false;
  // The hook captures answer by reference, so changing the variable between the calls turns a
  // declined cancel into an accepted one. A declined cancel must leave closeAccepted false too.
  form->context().hooks.cancel = [&] {
    ++asked;
    return answer;
  };
  EXPECT_FALSE(form->FormCloseQuery());
  EXPECT_FALSE(form->closeAccepted());
  answer = true;
  EXPECT_TRUE(form->FormCloseQuery());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(form->FormCloseQuery());  // no longer editing: nothing asked
  EXPECT_EQ(asked, 2);
}

TEST_F(ClaimForm, ValidateOnOpenClosesACleanSaveByItselfAfterTheFirstActivation) {
  for (bool clean : {true, false}) {
    SCOPED_TRACE(clean);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    form.reset();
    // The count is kept by the fixture across passes. Left alone, the clean pass, which runs
    // first, would make the failing one look as if it had closed.
    closes = 0;
    addClaim(kClaim + clean, {{"STATUS", "ERR"}});
    ASSERT_TRUE(openClaim(kClaim + clean));
    // Set after the open but before the activation, which is the step that reads it.
    session.ValidateOnOpen = true;
    int saves = 0;
    form->context().hooks.save = [&](const SaveRequest&) {
      ++saves;
      return clean;
    };
    // This activation runs the save. If the hook returns true the form marks the session as saved
    // and closes; if it returns false the form stays open with Saved false.
    form->FormActivate();
    form->FormActivate();  // a later activation does not save again
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(session.Saved, clean);
    EXPECT_EQ(closes > 0, clean);
  }
}

// An existing claim starts on the LOB whatever the settings say. A new claim skips to the PCN once
// its LOB is settled, by a single menu entry or by the setting that takes it from the patient.
TEST_F(ClaimForm, FirstActivationFocusesLobOrPcn) {
  struct Case {
    const char* name;
    bool existing;
    std::vector<std::string> menu;  // one entry presets the LOB
    bool lobFromPatient;
    const char* focus;
  };
  const Case cases[] = {{"existing", true, {}, false, "LOB"},
                        {"new without LOB", false, {"MCR Medicare", "MCD Medicaid"}, false, "LOB"},
                        {"new with its LOB", false, {"MCR Medicare"}, false, "PCN"},
                        {"new, LOB from the patient", false, {}, true, "PCN"},
                        {"existing, LOB from the patient", true, {}, true, "LOB"}};
  long n = kClaim;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    c->settings.GetUB92ClaimLobFromPatientPrimary = k.lobFromPatient;
    makeForm();
    form->document().lobMenu = k.menu;
    if (k.existing) {
      addClaim(++n);
      ASSERT_TRUE(openClaim(n));
    } else {
      ASSERT_TRUE(newClaim());
    }
    // Moves to another page first, so that the activation itself has to bring tabPatient back.
    view->showPage("tabPayer");
    form->FormActivate();
    EXPECT_EQ(view->currentPage("PageControl1"), "tabPatient");
    EXPECT_EQ(view->activeControl(), k.focus);
  }
}

TEST_F(ClaimForm, ReadBufferingFollowsTheSiteSettingAndAnExclusiveRun) {
  struct Case {
    bool disable, exclusive, bypass;
    int buffered;
  };
  // Buffering is on unless the site disables it. An exclusive session turns it on again in spite
  // of that, as in {true, true, false}, but not when user monitoring is bypassed, as in {true,
  // true, true}.
  const Case cases[] = {{false, false, false, 1}, {true, false, false, 0}, {true, true, false, 1},
                        {true, true, true, 0}};
  long n = kClaim;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.disable) + std::to_string(k.exclusive) + std::to_string(k.bypass));
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    c->settings.DisableClaimTableOptimization = k.disable;
    c->modes.ExclusiveSession = k.exclusive;
    c->settings.BypassUserMonitoring = k.bypass;
    addClaim(++n);
    ASSERT_TRUE(openClaim(n));
    EXPECT_EQ(d4optimize(headerTable.DataHandle(), k.buffered), k.buffered);
    // The header table is checked apart from the document's own tables, and all of them must
    // follow the same decision.
    for (dbaccess::TCBTable* t : form->document().tables.All())
      EXPECT_EQ(d4optimize(t->DataHandle(), k.buffered), k.buffered);
  }
}

// What the form's creation takes from the site: the postal code masks and
// captions, and the code-set owners' notices.
TEST_F(ClaimForm, CreationSetsThePostalCodeFieldsAndTheNotices) {
  c->settings.CopyrightAMA_CPT = "CPT copyright American Medical Association.";
  c->settings.CopyrightAHA_UB04 = "UB-04 data copyright American Hospital Association.";
  struct Case {
    bool nonZip;
    const char *patientCaption, *insuredCaption, *mask;
    int patientLength, insuredLength;
  };
  const Case cases[] = {{false, "Zip", "City", "", 0, 0}, {true, "Zip/Post Cd.", "City/St/Cd.", "", 10, 9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.nonZip);
    // Read while the form is created, so each case needs a new form after the setting changes.
    c->settings.EnableUB92NonZipPostalCodes = k.nonZip;
    makeForm();
    EXPECT_EQ(view->value("lblPatZip"), k.patientCaption);
    EXPECT_EQ(view->maxLength("PatZip"), k.patientLength);
    for (const char* n : {"1", "2", "3"}) {
      EXPECT_EQ(view->value(std::string("lblExtInsCity") + n), k.insuredCaption);
      // With non-ZIP codes allowed the mask has to go, as it would refuse them. A length limit
      // takes its place: 9 for the insured's control, 10 for the patient's.
      EXPECT_EQ(view->editMask(std::string("ExtInsZip") + n), k.nonZip ? "" : std::string(kZipMask));
      EXPECT_EQ(view->maxLength(std::string("ExtInsZip") + n), k.insuredLength);
    }
    EXPECT_EQ(view->value("lblCPTNotice"), "CPT copyright American Medical Association.");
    EXPECT_EQ(view->value("lblUB04Notice"), "UB-04 data copyright American Hospital Association.");
  }
  // Without the setting the ZIP controls keep the US ZIP mask they are built with.
  EXPECT_EQ(InstitutionalClaimControls().find("PatZip")->mask, kZipMask);
  EXPECT_EQ(InstitutionalClaimControls().find("ExtInsZip2")->mask, kZipMask);
}

// Hidden does not mean empty: the opening test reads "MCR" from PayerLOB1 while it cannot be seen.
TEST_F(ClaimForm, TheFieldsTheFormKeepsToItselfAreHidden) {
  makeForm();
  for (const char* hidden : {"PayerLOB1", "ProvRec2", "ProvNPI3", "PDiagVS", "ODiagVS", "OProcVS"})
    EXPECT_FALSE(view->visible(hidden)) << hidden;
  for (const char* shown : {"PayerID1", "Provider2", "PDiag", "OProc1"}) EXPECT_TRUE(view->visible(shown)) << shown;
}

TEST_F(ClaimForm, TheFirstActivationStretchesTheMessageLineToTheFirstButton) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run);
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    // A new form for each pass, because the stretching belongs to a form's first activation.
    makeForm();
    std::map<std::string, ControlBox> placed;
    form->window.place = [&](std::string_view control, ControlBox b) { placed[std::string(control)] = b; };
    ASSERT_TRUE(newClaim());
    // Set after newClaim and before the activation, since the visible buttons decide where the
    // message line ends: at BtnCancelRun during a run, otherwise at BtnErrorList.
    view->setVisible("BtnCancelRun", run);
    form->FormActivate();
    const ControlBox label = form->window.box("lblErrorMessage");
    const ControlBox button = form->window.box(run ? "BtnCancelRun" : "BtnErrorList");
    ASSERT_EQ(placed.count("lblErrorMessage"), 1u);
    const ControlBox& stretched = placed["lblErrorMessage"];
    EXPECT_EQ(stretched.left, label.left);
    EXPECT_EQ(stretched.top, label.top);
    // Left and top stay put and only the width changes, leaving a gap of 8 before the button. A
    // label at 10 and a button at 400 would give a width of 382.
    EXPECT_EQ(stretched.left + stretched.width, button.left - 8);
  }
}

TEST(FormPlacement, CentredOrAtTheTopLeftFillingTheWorkAreaLessEight) {
  struct Case {
    int w, h, workW, workH;
    FormPlacement at;
  };
  // A window that fits is centred: (1000 - 800) / 2 = 100 and (800 - 600) / 2 = 100. Too large in
  // either direction, it goes to the top left with 1000 - 8 = 992 by 800 - 8 = 792. An exact fit
  // counts as fitting, so it keeps its full size at 0, 0.
  const Case cases[] = {{800, 600, 1000, 800, {100, 100, 800, 600}},
                        {1200, 600, 1000, 800, {0, 0, 992, 792}},
                        {800, 900, 1000, 800, {0, 0, 992, 792}},
                        {1000, 800, 1000, 800, {0, 0, 1000, 800}}};
  for (const Case& k : cases) {
    const FormPlacement p = PlaceForm(k.w, k.h, k.workW, k.workH);
    EXPECT_EQ(p.left, k.at.left);
    EXPECT_EQ(p.top, k.at.top);
    EXPECT_EQ(p.width, k.at.width);
    EXPECT_EQ(p.height, k.at.height);
  }
}

}  // namespace
}  // namespace claims::institutional::form
