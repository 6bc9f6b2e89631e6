// The payer form's rules on the frame: uniqueness of ID, LOB and usage, the
// usage a LOB forces, the Blues truncation, the matching strings that follow
// a changed key, the copy, the local-field error and the read-only opening.
#include "reference/parties/payers/payer_form_core.h"

#include <gtest/gtest.h>

#include "dbaccess/cb_table.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::payers {
namespace {

using platform::ModalResult;

// Opens the edit engine and a PAYER table on the test database, and builds a new form for each row
// shown. The table opens at the first Make, so a test can add rows before that.
class PayerFormTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    ASSERT_TRUE(edits::OpenEditEngine(""));
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("PAYER");
  }
  void TearDown() override {
    // The frame lets go of its row while the form and the table it refers to still exist; Make
    // does the same before replacing a form.
    if (form) form->Frame().Release();
    form.reset();
    table.Close();
    edits::CloseEditEngine();
    PartyFormDatabase::TearDown();
  }
  frame::UpdateFormCore& Make() {
    if (!table.IsOpen()) table.Open();
    if (form) form->Frame().Release();
    form = std::make_unique<PayerFormCore>(table, core::core());
    return form->Frame();
  }
  // A failed assertion here leaves only this helper, not the test that called it.
  void Show(std::int32_t row) {
    ASSERT_TRUE(Make().OpenRow(row));
    form->Frame().Activate();
  }
  // Only changes the field's text; the checks made on leaving a field need a separate FieldExit or
  // LobExit call.
  void Type(const char* field, const std::string& text) { form->Frame().FieldChanged(form->Field(field), text); }

  dbaccess::TCBTable table;
  std::unique_ptr<PayerFormCore> form;
};

TEST_F(PayerFormTest, IdAndLobMayRepeatOnlyForAnInstitutionalAndAProfessionalRow) {
  struct Case {
    const char* usage;
    const char* existing;
    bool saves;
  };
  // Only U beside H may share an ID and LOB. B and blank stand for both claim kinds, so they
  // collide with either.
  const Case cases[] = {{"U", "H", true}, {"B", "U", false}, {"", "U", false}, {"U", "U", false}, {"H", "B", false}};
  std::int32_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.usage) + " beside " + c.existing);
    const std::string id = "1234" + std::to_string(row);
    AddPayer(id, "XYZ", c.existing);
    AddPayer("77777", "XYZ", "");
    // Each case adds two rows, the existing payer and then the one to edit, so the edited rows are
    // 2, 4, 6 and so on. The ID built from row differs from case to case, which keeps earlier
    // cases out of the check.
    row += 2;
    Show(row);
    Type("PAYID", id);
    Type("PAYUSAGE", c.usage);
    const frame::SaveOutcome out = form->Save(false);
    EXPECT_EQ(out.Saved, c.saves) << out.Messages;
    if (!c.saves) {
      EXPECT_EQ(out.Messages, "Payer ID/LOB Combination Must Be Unique For Usage");
      EXPECT_FALSE(form->Frame().SaveWithErrorsVisible());  // fatal: never saved with errors
    }
  }
}

TEST_F(PayerFormTest, AnUnchangedRowIsNeverCheckedForUniqueness) {
  AddPayer("12345", "XYZ", "U");
  AddPayer("12345", "XYZ", "U");  // an old duplicate
  // Only the description changes, so the key that row 2 shares with row 1 does not stop the save.
  Show(2);
  Type("PAYFULDESC", "NEW NAME");
  EXPECT_TRUE(form->Save(false).Saved);
}

TEST_F(PayerFormTest, TheLobForcesTheUsageWhenItBelongsToOneClaimKindOnly) {
  const struct {
    const char* lob;
    const char* typed;
    const char* stored;
  } cases[] = {{"MCA", "B", "U"}, {"MCB", "", "H"}, {"COM", "B", "B"}, {"GAP", "", "H"}};
  std::int32_t row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lob);
    AddPayer("5000" + std::to_string(++row), c.lob, c.typed);
    Show(row);
    // The LOB is not touched, which shows that the usage is set on saving and not only when the
    // LOB is edited.
    Type("PAYFULDESC", "CHANGED");
    ASSERT_TRUE(form->Save(false).Saved);
    EXPECT_EQ(FieldOfRow("PAYER", row, "PAYUSAGE"), c.stored);
  }
}

TEST_F(PayerFormTest, LeavingTheLobCutsBluesCrossLobsToBC) {
  AddPayer("12345", "MCA", "U");
  const struct {
    const char* typed;
    bool inhibit;
    const char* after;
  } cases[] = {{"BCX", false, "BC"}, {"BCX", true, "BCX"}, {"BC", false, "BC"}, {"XBC", false, "XBC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.inhibit ? " inhibited" : ""));
    core::core().settings.InhibitBluesTruncation = c.inhibit;
    // Nothing is saved, so each case starts again from the stored MCA.
    Show(1);
    Type("PAYLOB", c.typed);
    form->LobExit();
    EXPECT_EQ(form->Frame().Text("PAYLOB"), c.after);
  }
}

TEST_F(PayerFormTest, TheTwoFatalFieldChecks) {
  AddPayer("12345", "MCA", "U");
  Show(1);
  Type("PAYID", "");
  frame::ExitOutcome out = form->Frame().FieldExit(form->Field("PAYID"), false);
  EXPECT_TRUE(out.Trapped);
  EXPECT_EQ(out.Message, "Payer ID Required");
  Type("PAYUSAGE", "X");
  out = form->Frame().FieldExit(form->Field("PAYUSAGE"), false);
  EXPECT_EQ(out.Message, "Payer Usage Must Be 'U', 'H', 'B' Or Blank");
  EXPECT_EQ(out.Result, edits::kEditResultFatal);
}

TEST_F(PayerFormTest, ALobChangeMovesExactlyThatPayersStrings) {
  AddPayer("04412", "MCA", "U");
  AddPayer("04412", "MCA", "H");
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "ONE~"}});
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "TWO|"}});
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "H"}, {"PM_DESC", "OTHER~"}});
  Show(1);
  Type("PAYLOB", "COM");
  ASSERT_TRUE(form->Save(false).Saved);
  // The two U strings move. The H string has the same ID and LOB but belongs to the other row, so
  // it stays.
  EXPECT_EQ(form->CarryOver.Moved, 2);
  const PayerKey moved{"04412", "COM", "U"}, other{"04412", "MCA", "H"}, old{"04412", "MCA", "U"};
  EXPECT_EQ(ReadEntries(&moved).size(), 2u);
  EXPECT_EQ(ReadEntries(&other).size(), 1u);
  EXPECT_TRUE(ReadEntries(&old).empty());
}

TEST_F(PayerFormTest, ALockedStringStaysIsReportedAndEndsTheCarryOver) {
  AddPayer("04412", "MCA", "U");
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "ONE~"}});
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "TWO~"}});
  // Another workstation holds the first string.
  dbaccess::TCBEngine other{"cbeOther"};
  dbaccess::TCBDataBase otherDb{"cdbOther"};
  otherDb.SetCBEngine(&other);
  otherDb.SetDataPath(data);
  other.Start();
  dbaccess::TCBTable held;
  held.DataBaseName = "cdbOther";
  held.SetFileAlias("PAYPM");
  held.Open();
  held.Go(1);
  // Record 1 is ONE~, the first string the carry-over reaches.
  ASSERT_TRUE(held.RecordLock());
  Show(1);
  Type("PAYLOB", "COM");
  // The payer is saved although its strings could not all follow; the locked one is reported
  // instead of undoing the save.
  ASSERT_TRUE(form->Save(false).Saved);
  EXPECT_TRUE(form->CarryOver.Stuck);
  EXPECT_EQ(form->CarryOver.StuckString, "ONE~");
  EXPECT_NE(ui.texts().back().find("ONE~"), std::string::npos);
  // The lock is released and the second database closed and detached from its engine before these
  // local objects are destroyed.
  held.Unlock();
  held.Close();
  otherDb.CloseAll();
  otherDb.SetCBEngine(nullptr);
}

TEST_F(PayerFormTest, ACopyHasABlankLobAndItsCancelDeletesTheRow) {
  AddPayer("04412", "MCA", "U", "NOVITAS");
  Make();
  // Copies row 1 to a new row 2, with BlankLobOfCopy emptying the LOB so that the copy does not
  // start with the original's key.
  const std::int32_t row = form->Frame().AppendRow(1, BlankLobOfCopy);
  ASSERT_EQ(row, 2);
  form->Frame().Activate();
  EXPECT_EQ(form->Frame().Text("PAYID"), "04412");
  EXPECT_EQ(form->Frame().Text("PAYFULDESC"), "NOVITAS");
  EXPECT_EQ(form->Frame().Text("PAYLOB"), "");
  // The answer is queued first because Cancel asks its question during the call.
  ui.answerNext(ModalResult::yes);
  ASSERT_TRUE(form->Frame().Cancel());
  EXPECT_EQ(ValidRows("PAYER", "BY_IDLOB"), 1);
}

TEST_F(PayerFormTest, ALocalFieldErrorIsRememberedForTheEditor) {
  AddRule({.file = "PAYER", .field = "PAYLOCAL2", .name = "LOC2", .edit = "TRIM(PAYLOCAL2)<>'BAD'", .message = "local two"});
  // SetUp opened the engine before this rule existed, so it is opened again to read the rule.
  edits::CloseEditEngine();
  ASSERT_TRUE(edits::OpenEditEngine(""));
  AddPayer("12345", "MCA", "U");
  Show(1);
  Type("PAYLOCAL2", "BAD");
  const frame::SaveOutcome out = form->Save(false);
  ASSERT_TRUE(out.Refused);
  // The refused save leaves the index of the failing field here, and its error list position is
  // 1300000 plus that index.
  EXPECT_EQ(form->LocalFieldError, form->Field("PAYLOCAL2"));
  EXPECT_EQ(form->Frame().ErrorListPosition(form->Frame().Fields[form->Field("PAYLOCAL2")]),
            1300000 + form->Field("PAYLOCAL2"));
}

TEST_F(PayerFormTest, WithoutRight17TheFormIsReadOnly) {
  AddPayer("12345", "MCA", "U");
  // The right is taken away before Show builds the form.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  Show(1);
  EXPECT_FALSE(form->Frame().UpdateAllowed());
  Type("PAYID", "");
  // Typing into a field does not start an edit when updates are not allowed.
  EXPECT_FALSE(form->Frame().Editing());
}

}  // namespace
}  // namespace reference::parties::payers
