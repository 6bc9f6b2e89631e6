// The professional form's field exit over real tables.
#include <gtest/gtest.h>

#include "claims/professional/field_exit/tests/prof_exit_fixture.h"
#include "edits/edit_runs.h"

namespace claims::professional::field_exit {
namespace {

using document::testing_support::kClaim;
using document::testing_support::Line;
using document::testing_support::S;
using testing_support::ProfessionalExitTest;

// Each test starts with one rule, which fails for the procedure code BAD and passes codes such as
// 99213.
class ProfessionalFieldExitTest : public ProfessionalExitTest {
 protected:
  void SetUp() override {
    ProfessionalExitTest::SetUp();
    AddRule({.file = "BSLINES", .field = "L_HCPCS", .edit = "L_HCPCS<>'BAD'", .message = "Invalid Procedure Code"});
  }
  // The claim gets a single service line, so the last record number in recNos is that line's.
  void OpenWithLine(bool readOnly = false) {
    Open({{"C_LOB", "MB"}}, {{"BSLINES", Line(1)}}, readOnly);
    lineRecNo = recNos.back();
  }
  long lineRecNo = 0;
};

// The first exit with an error returns the focus, though the value is stored and the entry listed.
// The second exit, with the same value, lets the focus go and leaves the entry in place.
TEST_F(ProfessionalFieldExitTest, AnErrorPullsTheFocusBackOnceAndTheEntryStays) {
  OpenWithLine();
  Type("ProcCode1", "BAD", "Charges1");
  EXPECT_EQ(view->activeControl(), "ProcCode1");
  EXPECT_EQ(view->value("lblErrorMessage"), "Invalid Procedure Code");
  const edits::TEditValidationRecord* entry = EntryFor("L_HCPCS(1)", 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->FieldLevel);
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "BAD");
  view->setFocus("Charges1");
  EXPECT_EQ(view->activeControl(), "Charges1");
  EXPECT_NE(EntryFor("L_HCPCS(1)", 0), nullptr);
}

// BtnSaveClick moves the focus itself. The exit it causes stores and lists the error but must not
// pull the focus back, or the save would never start.
TEST_F(ProfessionalFieldExitTest, SaveClickedInAFieldInErrorValidatesWithoutPullingBackAndSaves) {
  OpenWithLine();
  view->setFocus("ProcCode1");
  view->setValue("ProcCode1", "BAD");
  EXPECT_TRUE(handlers->buttons.BtnSaveClick());
  EXPECT_EQ(view->activeControl(), "BtnSave");
  EXPECT_NE(EntryFor("L_HCPCS(1)", 0), nullptr);
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "BAD");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(closes, 1);
}

// Each case changes one of the form's states and the control the focus goes to. A suspended form
// ignores an exit to another field but still works an exit to a button; a page switch validates
// and stores without pulling the focus back.
TEST_F(ProfessionalFieldExitTest, TheFormsOwnStatesDecideWhetherAndHowAnExitWorks) {
  struct Case {
    const char* name;
    bool suspended, pageSwitch;
    const char* next;
    bool stored, listed;
    const char* focus;
  } cases[] = {
      {"normal", false, false, "Charges1", true, true, "ProcCode1"},
      {"page switch", false, true, "Charges1", true, true, "Charges1"},
      {"closing", true, false, "Charges1", false, false, "Charges1"},
      {"closing, to a button", true, false, "BtnClose", true, true, "BtnClose"},
  };
  OpenWithLine();
  bool suspended = false;
  handlers->exit.formSuspended = [&] { return suspended; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a good stored value, an empty list and no remembered error control.
    // Without this the BAD of the case before would satisfy the stored check, and an error already
    // shown once would no longer return the focus.
    Type("ProcCode1", "99213", "Charges1");
    list = edits::TEditValidationList();
    handlers->exit.processor().ForgetLastErrorControl();
    suspended = c.suspended;
    guards.switchingPage = c.pageSwitch;
    Type("ProcCode1", "BAD", c.next);
    suspended = false;
    guards.switchingPage = false;
    EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS") == "BAD", c.stored);
    EXPECT_EQ(EntryFor("L_HCPCS(1)", 0) != nullptr, c.listed);
    EXPECT_EQ(view->activeControl(), c.focus);
  }
}

TEST_F(ProfessionalFieldExitTest, SaveWaitsWhenAnExitKeepsTheFocus) {
  OpenWithLine();
  // An exit that forces a lookup keeps the focus in its field.
  context->handlers.Attach("ProcCode1", framework::ControlEvent::Exit,
                           [this](std::string_view) { view->setFocus("ProcCode1"); });
  // The attached handler puts the focus back, so BtnSaveClick finds it has not reached the button
  // and returns false before saving or closing.
  view->setFocus("ProcCode1");
  EXPECT_FALSE(handlers->buttons.BtnSaveClick());
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(closes, 0);
}

// With the edits off an exit only stores. It neither adds an entry nor removes the one a save
// left.
TEST_F(ProfessionalFieldExitTest, WithFieldExitEditsOffTheValueIsStoredAndAChangeRemovesTheSaveEntry) {
  OpenWithLine();
  handlers->exit.processor().settings.performFieldExitEdits = false;
  // The entry a save pass left for the field.
  edits::SetEditValidationEntry(list, {}, 0, "L_HCPCS(1)", 2, false, false, "Invalid Procedure Code", "", 0, 0, 0);
  Type("ProcCode1", "BAD", "Charges1");
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "BAD");
  EXPECT_EQ(view->activeControl(), "Charges1");
  ASSERT_EQ(list.size(), 1u);  // only a change takes it away
  // The fixture wires enter and exit only, so the change is reported by calling the hook directly.
  context->hooks.controlChanged("ProcCode1");
  EXPECT_TRUE(list.empty());
}

// ProcCode2 belongs to a line without a row, so an unchanged row count shows that the exit
// appended nothing either.
TEST_F(ProfessionalFieldExitTest, AReadOnlyClaimWritesNothingUntilModifyingIsGranted) {
  OpenWithLine(true);
  const long before = count("BSLINES");
  Type("ProcCode1", "BAD", "Charges1");
  Type("ProcCode2", "99214", "Charges2");
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "99213");
  EXPECT_EQ(count("BSLINES"), before);
  EXPECT_TRUE(list.empty());

  // Ctrl+Alt+F7: editable controls are written, nothing is validated.
  doc->gate.GrantModifyTransmitted();
  // The grant is kept both in the document's gate and in the form context, and the test sets the
  // two together.
  context->modifyTransmittedGranted = true;
  Type("ProcCode1", "BAD", "Charges1");
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "BAD");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(view->activeControl(), "Charges1");
  // A control that is itself read-only is still not stored after the grant: 99215 is typed and BAD
  // stays in the table.
  view->setReadOnly("ProcCode1", true);
  Type("ProcCode1", "99215", "Charges1");
  EXPECT_EQ(stored("BSLINES", lineRecNo, "L_HCPCS"), "BAD");
}

// Leaving an empty control of a line or payer that has no row must not append one. Typing P2 for
// the second payer then appends exactly one.
TEST_F(ProfessionalFieldExitTest, EmptyLinePayerAndRowControlsCreateNoRows) {
  OpenWithLine();
  const long lines = count("BSLINES"), payers = count("BSCPAYER");
  for (const char* control : {"ProcCode3", "Charges3", "ServDateFrom4", "PayerID2", "InsDOB2"})
    Type(control, "", "ShippedDate");
  EXPECT_EQ(count("BSLINES"), lines);
  EXPECT_EQ(count("BSCPAYER"), payers);
  Type("PayerID2", "P2", "ShippedDate");
  EXPECT_EQ(count("BSCPAYER"), payers + 1);
}

// PayerHasData takes a slot counted from 0, while control names count from 1: InsPhone2 and
// InsDOB2 belong to slot 1. The phone number alone leaves the slot empty, the birth date fills it,
// and slot 2 is unaffected.
TEST_F(ProfessionalFieldExitTest, APhoneEditNeverCountsAsPayerData) {
  OpenWithLine();
  view->setValue("InsPhone2", "5551234567");
  EXPECT_FALSE(handlers->exit.PayerHasData(1));
  view->setValue("InsDOB2", "01/02/1950");
  EXPECT_TRUE(handlers->exit.PayerHasData(1));
  EXPECT_FALSE(handlers->exit.PayerHasData(2));
}

TEST_F(ProfessionalFieldExitTest, EntriesCarryTheRowsOfTheirKind) {
  Open({{"C_LOB", "MB"}}, {{"BSLINES", Line(1)}, {"BSLINES", Line(2)}, {"BSLINES", Line(3)}});
  struct Case {
    const char* control;
    int currentLine;
    const char* linkedName;
    int line, sub, cas;
  } cases[] = {
      {"ProcCode3", 0, "L_HCPCS(1)", 2, 0, 0},    // the grid row's line
      {"ShippedDate", 1, "LA_SHIPDDT", 1, 0, 0},  // the current line
      {"PayerID2", 0, "CP_PAYID(2)", 0, 0, 0},
      {"LOB", 2, "C_LOB", 0, 0, 0},
      {"LineSvdPaidAmount1", 2, "LC_PAIDAMT(1)", 2, 0, 0},  // the SVD row shown there
      {"LineSvdAdjDate", 2, "LC_PAYDT", 2, 1, 0},            // the current SVD row
      {"LineSvdCasGroup1", 2, "CO_GRPCD(1),CL", 2, 1, 0},    // the CAS row of the current SVD row
      {"PayerInsRefNo21", 0, "ID_ID(2,1),MSCP", 0, 0, 0},   // payer kept, row 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    doc->currentLine = c.currentLine;
    doc->currentSvd = 1;
    const claims::field_exit::ExitIdentity id = handlers->exit.Identify(c.control);
    EXPECT_EQ(id.linkedName, c.linkedName);
    EXPECT_EQ(id.rowKeyA, c.line);
    EXPECT_EQ(id.rowKeyB, c.sub);
    EXPECT_EQ(id.rowKeyC, c.cas);
  }
}

TEST_F(ProfessionalFieldExitTest, TheAttachmentNarrativeChangeRemovesTheCurrentLinesSaveEntry) {
  // The attachment controls are added before the claim is opened, because Open registers the field
  // exit and wires the view from the table as it stands then.
  table.add({.name = "ScrollBoxAttachAMB", .cls = framework::ControlClass::Panel});
  table.add({.name = "AttAmbPurposeRoundTrip", .cls = framework::ControlClass::Memo, .parent = "ScrollBoxAttachAMB",
             .tabOrder = 700, .linkedField = "A_AMBPUAD1"});
  OpenWithLine();
  doc->currentLine = 2;
  edits::SetEditValidationEntry(list, {}, 0, "A_AMBPUAD1", 2, false, false, "x", "", 2, 0, 0);
  edits::SetEditValidationEntry(list, {}, 0, "A_AMBPUAD1", 2, false, false, "x", "", 1, 0, 0);
  context->hooks.controlChanged("AttAmbPurposeRoundTrip");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].RowKeyA, 1);
  EXPECT_TRUE(IsOnAttachmentPage(table, "AttAmbPurposeRoundTrip"));
  EXPECT_EQ(AttachmentPageOfControl(table, nullptr, "AttAmbPurposeRoundTrip"), "tabAttachAMB");
  EXPECT_EQ(AttachmentPageOfControl(table, nullptr, "ProcCode1"), "");
}

// Cancelling a run sets the shared cancelled flag and closes once. The later close click comes
// while the form is loading, so the count stays at 1.
TEST_F(ProfessionalFieldExitTest, CancelRunStopsTheProcessingRunAndCloses) {
  OpenWithLine();
  context->handlers.Run("BtnCancelRun", framework::ControlEvent::Click);
  EXPECT_TRUE(core::core().ProcessingRunCancelled);
  EXPECT_EQ(closes, 1);
  guards.load.AdjustLoadCounter(1);  // while the form fills its controls a click does nothing
  handlers->buttons.BtnCloseClick();
  EXPECT_EQ(closes, 1);
  guards.load.AdjustLoadCounter(0);
}

}  // namespace
}  // namespace claims::professional::field_exit
