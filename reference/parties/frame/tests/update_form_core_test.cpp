// The update form frame on a small member form over the payer table, with
// field and record rules run by the edit engine.
#include "reference/parties/frame/update_form_core.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "dbaccess/cb_table.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::frame {
namespace {

using platform::ModalResult;

// Three edits; PAYID "INFO" gives an informational local finding, "LOCAL" a
// non-fatal one.
class SmallMember : public UpdateFormMember {
 public:
  std::string LockLabel() const override { return "Payer"; }
  std::string FieldPrefix() const override { return "PAYER->"; }
  std::string RuleFile() const override { return "PAYER"; }
  AuditFields Audit() const override { return {"USER_ID", "ADD_DT", "CHG_DT"}; }
  // Runs in the field pass before the edit engine's rules. The comma operator fills both strings
  // and then yields 1, which RunChecks hands on to the engine's run as the local result.
  int CheckField(const FrameField& f, std::string& messages, std::string& fatal) override {
    if (f.FieldName != "PAYID") return 0;
    if (f.Text == "INFO") return messages = "just so you know", fatal = "|i0|", 1;
    if (f.Text == "LOCAL") return messages = "local finding", fatal = "", 1;
    return 0;
  }
};

// Gives each test one payer in row 1, a set of three rules and a form with three bound edits. The
// tests drive the form without widgets, through the calls a window would make.
class UpdateFormFrameTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    // The three rules give one finding of each sort: city FATAL is fatal, description WARN is a
    // plain error, and city REC fails at record level, so leaving the field does not report it.
    AddRule({.file = "PAYER", .field = "PAYCITY", .name = "CITYF", .edit = "TRIM(PAYCITY)<>'FATAL'", .message = "city fatal",
             .fatal = true});
    AddRule({.file = "PAYER", .field = "PAYFULDESC", .name = "DESCW", .edit = "TRIM(PAYFULDESC)<>'WARN'", .message = "desc warn"});
    AddRule({.file = "PAYER", .field = "PAYCITY", .level = 'A', .name = "CITYR", .edit = "TRIM(PAYCITY)<>'REC'",
             .message = "city record"});
    AddPayer("11111", "MCA", "U");
    ASSERT_TRUE(edits::OpenEditEngine(""));
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("PAYER");
    table.Open();
    form = std::make_unique<UpdateFormCore>(member, table, core::core());
    for (const char* name : {"PAYID", "PAYFULDESC", "PAYCITY"})
    {
      FrameField f;
      f.FieldName = f.LinkedField = name;
      f.ParentWeight = 1000000;
      // Read before the add, so the three fields get 0, 1 and 2. ErrorListPosition adds this to
      // the weight, which puts PAYFULDESC before PAYCITY in a sorted error list.
      f.TabOrder = static_cast<int>(form->Fields.size());
      form->AddField(f);
    }
  }
  void TearDown() override {
    // Release needs the table still open: it abandons edits, deletes an unwritten new row and
    // unlocks, and it skips all of that on a closed table.
    form->Release();
    form.reset();
    table.Close();
    edits::CloseEditEngine();
    PartyFormDatabase::TearDown();
  }
  int F(const char* name) { return form->IndexOfField(name); }
  // Activate has to follow OpenRow. Until then Activating stays true, so FieldChanged would keep
  // the text without starting edit mode and FieldExit would return at once.
  void Open(std::int32_t row = 1) {
    ASSERT_TRUE(form->OpenRow(row));
    form->Activate();
  }
  void Type(const char* name, const std::string& text) { form->FieldChanged(F(name), text); }

  SmallMember member;
  dbaccess::TCBTable table;
  std::unique_ptr<UpdateFormCore> form;
};

// The first exit sets ErrorControl to the field, and the next exit finds it there and lets go.
// Typing sets it back to -1, so even the same text typed again traps once more.
TEST_F(UpdateFormFrameTest, FatalFieldErrorTrapsOnceThenLetsGoUntilChangedAgain) {
  Open();
  Type("PAYCITY", "FATAL");
  ExitOutcome first = form->FieldExit(F("PAYCITY"), false);
  EXPECT_TRUE(first.Trapped);
  EXPECT_EQ(first.Result, edits::kEditResultFatal);
  EXPECT_EQ(ui.texts().back(), "city fatal");
  EXPECT_FALSE(form->FieldExit(F("PAYCITY"), false).Trapped);  // the second leave is free
  Type("PAYCITY", "FATAL");
  EXPECT_TRUE(form->FieldExit(F("PAYCITY"), false).Trapped);
  Type("PAYCITY", "DALLAS");
  const ExitOutcome fixed = form->FieldExit(F("PAYCITY"), false);
  EXPECT_FALSE(fixed.Trapped);
  EXPECT_TRUE(form->ErrorList.empty());
}

TEST_F(UpdateFormFrameTest, LeavingForAButtonStoresTheValueWithoutTheCheck) {
  Open();
  Type("PAYCITY", "FATAL");
  const std::size_t calls = ui.calls().size();
  // SmallMember leaves StoresWhenLeavingForButton at its default, and the stored text below
  // depends on that default being true. The unchanged call count shows that neither a beep nor a
  // message came.
  EXPECT_FALSE(form->FieldExit(F("PAYCITY"), true).Trapped);
  EXPECT_EQ(ui.calls().size(), calls);
  EXPECT_EQ(table.FieldAsString("PAYCITY").substr(0, 5), "FATAL");
  // The save passes still check it.
  EXPECT_TRUE(form->Save(false).Refused);
}

TEST_F(UpdateFormFrameTest, SaveRulesByKindOfFinding) {
  struct Case {
    const char* id;
    const char* desc;
    const char* city;
    // What the first Save(false) does, whether Save With Errors is then offered, and whether
    // Save(true) writes. A case that is not refused leaves the loop before the last two are looked
    // at.
    bool refused, saveWithErrors, secondSaves;
  };
  const Case cases[] = {
      {"11111", "WARN", "DALLAS", true, true, true},   // non-fatal: refused once, then Save With Errors writes
      {"11111", "WARN", "FATAL", true, false, false},  // a fatal error hides Save With Errors
      {"11111", "OK", "REC", true, true, true},        // a record rule counts like a field rule
      {"LOCAL", "OK", "DALLAS", true, true, true},     // a local non-fatal finding
      {"INFO", "OK", "DALLAS", false, false, true},    // informational never blocks
  };
  std::int32_t row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.desc + "/" + c.city);
    // Lets go of the previous case's row, which may still be in edit mode after a refusal.
    form->Release();
    AddPayer("1000" + std::to_string(row), "MCA", "U", "FRESH");  // a row of its own per case
    // Row 1 is the fixture's payer, so the five cases use rows 2 to 6, their first IDs running
    // from 10001 to 10005.
    Open(++row);
    Type("PAYID", c.id);
    Type("PAYFULDESC", c.desc);
    Type("PAYCITY", c.city);
    const SaveOutcome first = form->Save(false);
    EXPECT_EQ(first.Refused, c.refused);
    if (!c.refused) {
      EXPECT_TRUE(first.Saved);
      EXPECT_EQ(FieldOfRow("PAYER", row, "PAYID"), c.id);
      continue;
    }
    EXPECT_EQ(form->SaveWithErrorsVisible(), c.saveWithErrors);
    EXPECT_TRUE(form->Editing());
    // FieldOfRow reads through a table handle of its own, so it sees what was written and not the
    // values waiting in the form's buffer.
    EXPECT_EQ(FieldOfRow("PAYER", row, "PAYFULDESC"), "FRESH");  // nothing written
    const SaveOutcome second = form->Save(true);
    EXPECT_EQ(second.Saved, c.secondSaves);
    if (c.secondSaves) {
      EXPECT_EQ(FieldOfRow("PAYER", row, "PAYCITY"), c.city);
      EXPECT_EQ(FieldOfRow("PAYER", row, "USER_ID"), "TESTER");
    }
  }
}

TEST_F(UpdateFormFrameTest, RefusedSaveShowsTheListInScreenOrderAndFocusesTheChosenEntry) {
  Open();
  Type("PAYFULDESC", "WARN");
  Type("PAYCITY", "FATAL");
  std::vector<std::string> shown;
  form->ShowErrorList = [&](const edits::TEditValidationList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) shown.push_back(list[i].LinkedName);
    // Picks the second entry, PAYCITY. Save turns that entry's control back into a field index for
    // FocusField and ErrorControl.
    return 1;
  };
  const SaveOutcome out = form->Save(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"PAYFULDESC", "PAYCITY"}));
  EXPECT_EQ(out.FocusField, F("PAYCITY"));
  EXPECT_EQ(form->ErrorControl, F("PAYCITY"));
  EXPECT_TRUE(form->ErrorTimerEnabled);
  // The messages are joined in the order the checks ran, before the list is sorted; here both
  // orders agree.
  EXPECT_EQ(out.Messages, "desc warn\r\ncity fatal");
}

TEST_F(UpdateFormFrameTest, FieldExitEditsOffRunsNoCheckButSaveStillDoes) {
  // FieldExit reads this setting after it has stored the text, so the value reaches the buffer
  // unchecked. Save does not read the setting.
  form->Settings.PerformFieldExitEdits = false;
  Open();
  Type("PAYCITY", "FATAL");
  EXPECT_FALSE(form->FieldExit(F("PAYCITY"), false).Trapped);
  EXPECT_TRUE(form->ErrorList.empty());
  EXPECT_TRUE(form->Save(false).Refused);
}

TEST_F(UpdateFormFrameTest, CancellingANewRowDeletesIt) {
  ASSERT_GT(form->AppendRow(0), 0);
  form->Activate();
  EXPECT_TRUE(form->Editing());
  // AppendRow puts a real row into the table before anything is typed, so a second handle already
  // counts two.
  EXPECT_EQ(ValidRows("PAYER", "BY_IDLOB"), 2);
  // The answer is queued before the call that asks the question.
  ui.answerNext(ModalResult::yes);
  EXPECT_TRUE(form->Cancel());
  EXPECT_EQ(ui.texts().back(), "Are you sure you wish to abandon these changes?");
  EXPECT_EQ(ValidRows("PAYER", "BY_IDLOB"), 1);
  EXPECT_EQ(form->AddResult(), 0);
}

TEST_F(UpdateFormFrameTest, ClosingWhileEditingAsksAndStaysOnNo) {
  Open();
  EXPECT_TRUE(form->CloseQuery());  // nothing changed: no question
  // A granted CloseQuery leaves Closing set; opening the row again clears it.
  form->Release();
  Open();
  Type("PAYCITY", "AUSTIN");
  ui.answerNext(ModalResult::no);
  EXPECT_FALSE(form->CloseQuery());
  EXPECT_TRUE(form->Editing());
  ui.answerNext(ModalResult::yes);
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_NE(FieldOfRow("PAYER", 1, "PAYCITY"), "AUSTIN");  // closing never writes
  EXPECT_EQ(form->Text("PAYCITY"), FieldOfRow("PAYER", 1, "PAYCITY"));  // the abandoned text is gone
}

TEST_F(UpdateFormFrameTest, ReadOnlyOpeningRunsNoChecksAndNeverEdits) {
  // UpdateAllowed looks the right up on each call, so withdrawing or granting it takes effect
  // without a new form.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  Open();
  EXPECT_FALSE(form->UpdateAllowed());
  Type("PAYCITY", "FATAL");
  EXPECT_FALSE(form->Editing());
  EXPECT_FALSE(form->FieldExit(F("PAYCITY"), false).Trapped);
  // The add routine opens updatable whatever the earlier opening was.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = true;
  // Stands for an earlier read-only opening; AppendRow has to set the flag back by itself.
  form->CanUpdate = false;
  form->Release();
  ASSERT_GT(form->AppendRow(0), 0);
  EXPECT_TRUE(form->CanUpdate);
}

TEST_F(UpdateFormFrameTest, FieldReferenceOfABoundEditAndOfNothing) {
  EXPECT_EQ(form->FieldReference(F("PAYCITY")), "PAYER->PAYCITY");
  EXPECT_EQ(form->FieldReference(-1), "");
}

TEST_F(UpdateFormFrameTest, AnAddWhoseLockIsRefusedLeavesNoRow) {
  form->LockRow = [] { return false; };
  // Copies row 1, so the refused row carries real key values. It must be gone from both tags,
  // which shows that the delete was written and not just the blank row hidden.
  EXPECT_EQ(form->AppendRow(1), 0);
  EXPECT_EQ(ValidRows("PAYER", "BY_IDLOB"), 1);
  EXPECT_EQ(ValidRows("PAYER", "BYDESC"), 1);
}

TEST_F(UpdateFormFrameTest, AFailedWriteKeepsTheFormEditingAndTheAddReturnsZero) {
  const std::int32_t row = form->AppendRow(0);
  ASSERT_GT(row, 0);
  form->Activate();
  Type("PAYID", "22222");
  // Replaces the default FlushRecord call. Save catches the exception, shows its text and leaves
  // the lock and edit mode alone, so the row can be tried again; here Release deletes it in
  // TearDown because RecordExists is still false.
  form->WriteRow = [] { throw std::runtime_error("Could not flush record."); };
  const SaveOutcome out = form->Save(false);
  EXPECT_FALSE(out.Saved);
  EXPECT_EQ(out.WriteError, "Could not flush record.");
  EXPECT_EQ(ui.texts().back(), "Could not flush record.");
  EXPECT_FALSE(form->Saved);
  EXPECT_FALSE(form->RecordExists);
  EXPECT_TRUE(form->Editing());
  EXPECT_EQ(form->AddResult(), 0);
}

// The add date is written by AppendRow and the change date by Save, so both are filled after the
// first save of a new row.
TEST_F(UpdateFormFrameTest, AnAddedRowGetsBothDatesAndItsNumberBack) {
  const std::int32_t row = form->AppendRow(0);
  form->Activate();
  Type("PAYID", "33333");
  ASSERT_TRUE(form->Save(false).Saved);
  EXPECT_EQ(form->AddResult(), row);
  EXPECT_EQ(FieldOfRow("PAYER", row, "PAYID"), "33333");
  EXPECT_NE(FieldOfRow("PAYER", row, "ADD_DT"), "");
  EXPECT_NE(FieldOfRow("PAYER", row, "CHG_DT"), "");
}

// A date that does not read is a fatal finding: neither Save nor Save With
// Errors stores it as a blank; blank and complete dates are stored as typed.
TEST_F(UpdateFormFrameTest, AnUnreadableDateIsFatalAndNeverStoredBlank) {
  FrameField added;
  added.FieldName = added.LinkedField = "ADD_DT";
  added.Date = true;
  // The fourth field, so its index is 3. It is added before Open, which fills the texts of the
  // fields present at that time.
  const int date = form->AddField(added);
  Open();
  Type("ADD_DT", "03/15/2024");
  ASSERT_TRUE(form->Save(false).Saved);
  const struct {
    // The refused texts are a day that February lacks, a two-digit year and month 13. They come
    // before the readable ones because those overwrite the 20240315 that the refused cases expect
    // to find.
    const char* typed;
    const char* stored;  // nullptr: refused, the row keeps 20240315
  } cases[] = {{"02/30/2020", nullptr}, {"12/31/20", nullptr}, {"13/01/2021", nullptr},
               {"01/15/2020", "20200115"}, {"//", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Release();
    Open();
    Type("PAYFULDESC", "WARN");  // a non-fatal finding, so Save With Errors is offered
    Type("ADD_DT", c.typed);
    const ExitOutcome exit = form->FieldExit(date, false);
    for (bool withErrors : {false, true}) {
      const SaveOutcome out = form->Save(withErrors);
      // For a readable date the WARN description refuses Save(false), and the second round with
      // Save(true) writes the row.
      if (c.stored) continue;
      EXPECT_EQ(exit.Result, edits::kEditResultFatal);
      EXPECT_TRUE(out.Refused);
      EXPECT_NE(out.Messages.find("'" + std::string(c.typed) + "' is not a valid date"), std::string::npos)
          << out.Messages;
      EXPECT_FALSE(form->SaveWithErrorsVisible());
    }
    EXPECT_EQ(FieldOfRow("PAYER", 1, "ADD_DT"), c.stored ? c.stored : "20240315");
  }
}

TEST_F(UpdateFormFrameTest, LoadCounterBelowZeroIsResetWithItsMessage) {
  ui.clear();
  // Up to 1 and down to 0 is silent. One more down reaches -1, which is put back to 0 with the
  // message.
  form->ChangeLoadCounter(true);
  form->ChangeLoadCounter(false);
  EXPECT_TRUE(ui.calls().empty());
  form->ChangeLoadCounter(false);
  EXPECT_EQ(form->LoadCounter, 0);
  EXPECT_EQ(ui.texts().back(), "Load counter is invalid.");
}

TEST_F(UpdateFormFrameTest, ErrorColoursByLevelBlinkOrStay) {
  for (bool blink : {true, false}) {
    SCOPED_TRACE(blink);
    form->Release();
    form->Settings.FlashEditErrors = blink;
    Open();
    Type("PAYFULDESC", "WARN");
    Type("PAYCITY", "REC");
    ASSERT_TRUE(form->Save(false).Refused);
    // The first tick colours the fields with findings. The second clears them when blinking and
    // keeps them otherwise; StopErrorFlash restores the window colour in both rounds.
    form->FlashErrorTick();
    EXPECT_EQ(form->Fields[F("PAYFULDESC")].Color, 255u);       // field level
    EXPECT_EQ(form->Fields[F("PAYCITY")].Color, 0xFF00FFu);     // record level only
    EXPECT_EQ(form->Fields[F("PAYID")].Color, clWindow);
    form->FlashErrorTick();
    EXPECT_EQ(form->Fields[F("PAYFULDESC")].Color, blink ? clWindow : 255u);
    form->StopErrorFlash();
    EXPECT_EQ(form->Fields[F("PAYFULDESC")].Color, clWindow);
  }
}

}  // namespace
}  // namespace reference::parties::frame
