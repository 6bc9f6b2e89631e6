// The institutional form's common field exit over real tables: store and
// validate, the focus kept once, the bottom buttons, the settings and the
// protections that decide whether anything is written.
#include <gtest/gtest.h>

#include "claims/institutional/field_exit/tests/exit_fixture.h"
#include "edits/edit_runs.h"

namespace claims::institutional::field_exit {
namespace {

using testing_support::ExitTest;

class FieldExitTest : public ExitTest {
 protected:
  void SetUp() override {
    ExitTest::SetUp();
    AddRule({.file = "BCLINES", .field = "L_HCPCS", .edit = "L_HCPCS<>'BAD'", .message = "Procedure Code Is Bad"});
    addClaim(1, {{"C_LOB", "MA"}, {"C_TOB", "131"}});
    addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0450"}, {"L_HCPCS", "99213"}});
  }
};

TEST_F(FieldExitTest, AnErrorKeepsTheFocusOnceAndTheSecondExitLetsTheUserGo) {
  Open(1);
  Type("HCPCS1", "BAD", "Rate1");
  EXPECT_EQ(view->activeControl(), "HCPCS1");
  EXPECT_EQ(view->value("lblErrorMessage"), "Procedure Code Is Bad");
  const edits::TEditValidationRecord* entry = EntryFor("L_HCPCS(1)", 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->FieldLevel);
  EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_HCPCS"), "BAD");
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().type, platform::RecordedCall::Type::beep);
  EXPECT_EQ(ui.calls().back().sound, platform::Sound::warning);

  view->setFocus("Rate1");  // the second exit of the same field in error
  EXPECT_EQ(view->activeControl(), "Rate1");
  EXPECT_NE(EntryFor("L_HCPCS(1)", 0), nullptr);
  EXPECT_EQ(view->value("lblErrorMessage"), "Procedure Code Is Bad");

  Type("HCPCS1", "99214", "Rate1");  // mended: the entry and the message go
  EXPECT_EQ(view->activeControl(), "Rate1");
  EXPECT_EQ(EntryFor("L_HCPCS(1)", 0), nullptr);
  EXPECT_EQ(view->value("lblErrorMessage"), "");
}

TEST_F(FieldExitTest, LeavingTowardsABottomButtonStoresAndValidatesWithoutRefocusing) {
  for (const char* button : {"BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnErrorList"}) {
    SCOPED_TRACE(button);
    list = edits::TEditValidationList();
    if (!context) Open(1);
    Type("HCPCS1", "BAD", button);
    EXPECT_EQ(view->activeControl(), button);
    EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_HCPCS"), "BAD");
    EXPECT_NE(EntryFor("L_HCPCS(1)", 0), nullptr);
    Type("HCPCS1", "99213", "Rate1");
  }
}

TEST_F(FieldExitTest, WithFieldExitEditsOffTheExitOnlyStores) {
  Open(1);
  handlers->exit.processor().settings.performFieldExitEdits = false;
  Type("HCPCS1", "BAD", "Rate1");
  EXPECT_EQ(view->activeControl(), "Rate1");
  EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_HCPCS"), "BAD");
  EXPECT_TRUE(list.empty());
}

TEST_F(FieldExitTest, AClaimOpenedForViewingOnlyStoresNothing) {
  Open(1, true);
  const auto before = snapshot();
  Type("HCPCS1", "BAD", "Rate1");
  Type("Revcd2", "0300", "HCPCS2");
  Type("CondCode1", "A1", "CondCode2");
  Type("LOB", "BC", "TOB");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(view->activeControl(), "TOB");
}

TEST_F(FieldExitTest, AfterModifyTransmittedIsGrantedEditableControlsAreStoredButNotValidated) {
  Open(1, true);
  doc->gate.GrantModifyTransmitted();
  Type("HCPCS1", "BAD", "Rate1");
  EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_HCPCS"), "BAD");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(view->activeControl(), "Rate1");

  view->setReadOnly("HCPCS1", true);  // a protected edit stays as stored
  Type("HCPCS1", "99999", "Rate1");
  EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_HCPCS"), "BAD");
}

TEST_F(FieldExitTest, EmptyRowsAreNeverAppended) {
  Open(1);
  const int codes = RowsOf("BCCCODES"), lines = RowsOf("BCLINES");
  Type("CondCode3", "", "CondCode4");
  Type("Revcd5", "", "HCPCS5");
  Type("HCPCS5", "", "Mod15");
  EXPECT_EQ(RowsOf("BCCCODES"), codes);
  EXPECT_EQ(RowsOf("BCLINES"), lines);
  // A code typed into the same cell is a row.
  Type("CondCode3", "A1", "CondCode4");
  EXPECT_EQ(RowsOf("BCCCODES"), codes + 1);
}

TEST_F(FieldExitTest, AnEvaluationFailureMovesTheFocusOnWithoutAnEntry) {
  AddRule({.file = "BCLINES", .field = "L_MOD1", .edit = "L_MOD1=(", .message = "never shown"});
  Open(1);
  Type("Mod11", "25", "TotChgs1");  // the user clicked further on
  EXPECT_EQ(view->activeControl(), "Rate1");  // the next tab stop after Mod11
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(stored("BCLINES", doc->copy.lines[0].recNo, "L_MOD1"), "25");
}

TEST_F(FieldExitTest, AnEntryIsListedUnderTheLineTheGridRowShows) {
  Open(1);
  doc->copy.lines.setLimit(1000);
  doc->copy.CoverLines(16);
  doc->copy.lines.show(*view, doc->guards.load, 8);  // lines 9-16 in the grid
  Type("HCPCS2", "BAD", "Rate2");
  const edits::TEditValidationRecord* entry = EntryFor("L_HCPCS(1)", 9);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->RowKeyB, 0);
  EXPECT_EQ(doc->copy.lines[9].hcpcs, "BAD");
  // The same line shown in another grid row is the same entry.
  doc->copy.lines.show(*view, doc->guards.load, 5);
  Type("HCPCS5", "99213", "Rate5");
  EXPECT_EQ(EntryFor("L_HCPCS(1)", 9), nullptr);
}

TEST_F(FieldExitTest, HeaderFieldsAreStoredAndValidatedAgainstTheHeader) {
  AddRule({.file = "BCCLAIM", .field = "C_TOB", .edit = "LEFT(C_TOB,1)<>'9'", .message = "Type Of Bill Invalid"});
  Open(1);
  Type("TOB", "911", "LOB");
  EXPECT_EQ(view->activeControl(), "TOB");
  ASSERT_NE(EntryFor("C_TOB"), nullptr);
  doc->header->Flush();
  EXPECT_EQ(stored("BCCLAIM", doc->headerRecNo ? doc->headerRecNo : 1, "C_TOB"), "911");
}

}  // namespace
}  // namespace claims::institutional::field_exit

namespace claims::institutional::field_exit {
namespace {

using testing_support::ExitTest;

TEST_F(ExitTest, EveryRowKindIsListedUnderItsOwnRows) {
  addClaim(1, {{"C_LOB", "MA"}, {"C_COBIND", "Y"}});
  Open(1);
  doc->copy.lines.setLimit(1000);
  doc->copy.CoverLines(24);
  doc->copy.lines.show(*view, doc->guards.load, 8);
  doc->copy.currentLine = 4;
  document::CoverRows(doc->copy.lines[4].svd, 3);
  doc->copy.lines[4].svd.setCurrent(2);
  struct Case {
    const char* control;
    const char* linkedName;
    int a, b, c;          // the entry's rows
    int row, subRow;      // the screen position's
  } cases[] = {
      {"Revcd2", "L_REVCD(1)", 9, 0, 0, 0, 9},                 // the line the grid row shows
      {"FL49", "L_FL49", 4, 0, 0, 0, 4},                       // the current line
      {"LineSvdRevCode2", "LC_REVCD(1)", 4, 1, 0, 4, 1},       // the SVD row shown there
      {"LineSvdAdjDate", "LC_PAYDT", 4, 2, 0, 4, 2},           // the current SVD row
      {"LineSvdCasGroup3", "CO_GRPCD(1),CL", 4, 2, 2, 4002, 2}, // the CAS row of the current SVD row
      {"CondCode2", "CD_CODE(2),C", 0, 0, 0, 0, 0},
      {"TOB", "C_TOB", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const ExitIdentity id = handlers->exit.Identify(c.control);
    EXPECT_EQ(id, (ExitIdentity{c.linkedName, c.a, c.b, c.c, c.row, c.subRow}));
  }
}

}  // namespace
}  // namespace claims::institutional::field_exit
