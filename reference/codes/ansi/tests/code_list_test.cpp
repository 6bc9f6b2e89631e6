// The code-table frame driven headless over the ANSI code lists, on tables
// built from the installed dictionary: opening, buttons, filters, New,
// View/Update and Delete with their checks and locks, and each member's
// own rules. A scripted dialog stands in for the edit dialog.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/date_time.h"
#include "reference/codes/ansi/ansi_code_members.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/tests/scripted_dialog.h"
#include "reference/codes/lookups/code_sort_key.h"

namespace reference::codes::ansi {
namespace {

using frame::CodeListController;
using frame::EditRequest;
using frame::FilterOption;

using frame::testing::Cancel;
using frame::testing::ScriptedDialog;

// Entries by field position: code, description, then dates as given.
ScriptedDialog::Step Enter(std::string code, std::string desc, platform::delphi::TDateTime eff = 0,
                           platform::delphi::TDateTime ter = 0) {
  // Copies the arguments into the step, which runs later, when the controller shows the dialog.
  // Values are placed by the kind of field, so one helper serves members with different dialog
  // layouts.
  return [=](EditRequest& r) {
    const auto& f = r.Member->DialogFields;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (f[i].Kind == frame::FieldKind::Code) r.Values[i].Text = code;
      if (f[i].Kind == frame::FieldKind::Memo || f[i].Kind == frame::FieldKind::Text) r.Values[i].Text = desc;
      // A date field whose name does not end in EFFDT gets the second date. Zero stands for a
      // blank date.
      if (f[i].Kind == frame::FieldKind::Date) r.Values[i].Date = f[i].Field.ends_with("EFFDT") ? eff : ter;
    }
    // True is the answer OK; a step that returns false cancels.
    return true;
  };
}

// Each test opens a controller over real tables, scripts the dialog's answers in advance, and then
// checks three things: what the list shows, what the table holds and which messages came up.
class CodeLists : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Claim Adjustment Reason Codes", "Remittance Remark Codes", "Eligibility Service Types",
                  "Claim Status Response Codes"});
    // With a single attempt, a row locked elsewhere is refused at once instead of being tried
    // again.
    core::core().settings.CheckRecordLockAttempts = 1;
    core::core().SessionUserID = "TESTER";
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
  }
  void TearDown() override {
    // The controller works on tables of the test database, so it goes before the database does.
    list.reset();
    MainDatabase::TearDown();
  }
  // The start code and the maintenance flag are set before OpenList, then the list is activated.
  // Opening again replaces the controller, so a reference from an earlier call is dead afterwards.
  CodeListController& Open(const frame::CodeMember& member, std::string start = "", bool allow = true) {
    list = std::make_unique<CodeListController>(member, *c, dialog);
    list->StartCode = std::move(start);
    list->AllowMaintenance = allow;
    list->OpenList();
    list->Activate();
    return *list;
  }
  void AddCodes(std::initializer_list<const char*> codes) {
    for (const char* code : codes)
      AddRow("CAREASON", {{"CARC_CODE", code},
                          {"CARC_SORT", CodeSortKey(code, kReasonSortKeyWidth)},
                          {"CARC_DESC", std::string("REASON ") + code}});
  }
  // The codes the list shows, in order.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = list->DataSet();
    // The walk moves the dataset's current row, so the record number is kept and restored; a test
    // can call this and still act on the selected row. Without a positive number there is no row
    // to go back to.
    const std::int32_t here = ds.GetActiveRecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString(list->Member().CodeField)));
    if (here > 0) ds.GoToRecNo(here);
    return out;
  }
  // Counts through a table handle of its own, so the filter and position of the open list play no
  // part.
  int Rows(const char* alias, const char* field, const std::string& value) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    int n = 0;
    // A value matches the field as stored or with its blanks trimmed. So "45" finds a padded code,
    // while " 1" or eight blanks can still be asked for exactly.
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.FieldAsStringRaw(field) == value || dbaccess::TrimBlanks(t.FieldAsStringRaw(field)) == value) ++n;
    t.Close();
    return n;
  }

  ScriptedDialog dialog;
  std::unique_ptr<CodeListController> list;
};

// A missing code opens on the next higher one: 44 gives 45 and 46 gives 50. ZZ lies past the last
// row and falls back to the first, as an empty start does. Blanks around the 2 do not count.
TEST_F(CodeLists, OpensOnTheStartCodeOrTheNextHigherShownInSortOrder) {
  AddCodes({"10", "2", "A1", "45", "1", "50"});
  const struct {
    const char* start;
    const char* row;
  } cases[] = {{"45", "45"}, {"44", "45"}, {"46", "50"}, {"ZZ", "1"}, {"", "1"}, {"  2 ", "2"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.start);
    Open(CasReasonMember(), k.start);
    EXPECT_EQ(list->SelectedCode(), k.row);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1", "2", "10", "45", "50", "A1"}));
    list->CloseList();
  }
}

TEST_F(CodeLists, ButtonsFollowRightAndMaintenanceAndRow) {
  const struct {
    bool right, allow, row;
    bool newOn, updateOn, deleteOn, selectOn;
    const char* caption;
  } cases[] = {
      {true, true, true, true, true, true, true, "&View/Update"},
      {true, true, false, true, false, false, false, "&View/Update"},
      {true, false, true, false, true, false, true, "&View"},
      {false, true, true, false, true, false, true, "&View"},
      {false, false, false, false, false, false, false, "&View"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.right << k.allow << k.row);
    // Each case starts from a new database, since the case before may have left a changed row. The
    // base class's SetUp is called directly, so the right is set again by hand before the list
    // opens.
    MainDatabase::TearDown();
    MainDatabase::SetUp();
    CreateTables({"Claim Adjustment Reason Codes"});
    if (k.row) AddCodes({"1"});
    c->SessionRights[core::kRightUpdateReferenceFiles] = k.right;
    Open(CasReasonMember(), "", k.allow);
    const frame::ButtonState b = list->Buttons();
    EXPECT_EQ(b.New, k.newOn);
    EXPECT_EQ(b.Update, k.updateOn);
    EXPECT_EQ(b.Delete, k.deleteOn);
    EXPECT_EQ(b.Select, k.selectOn);
    EXPECT_EQ(b.UpdateCaption, k.caption);
    if (k.row) {
      // The scripted dialog answers OK with a new text even when it is read-only. The row may
      // change only if both the right and the maintenance flag are set.
      dialog.steps = {Enter("1", "CHANGED")};
      list->ViewUpdate();
      ASSERT_EQ(dialog.shown.size(), 1u);
      EXPECT_EQ(dialog.shown[0].ReadOnly, !(k.right && k.allow));
      EXPECT_TRUE(dialog.shown[0].CodeReadOnly);
      EXPECT_EQ(Rows("CAREASON", "CARC_DESC", "CHANGED"), k.right && k.allow ? 1 : 0);
      // Emptied so that the next case again finds exactly one dialog.
      dialog.shown.clear();
    }
    // The next round begins by tearing down the database, and the controller must be gone by then.
    list.reset();
  }
}

TEST_F(CodeLists, CodeFilterAndContainingTextMatchLiterally) {
  AddCodes({"1", "2", "20", "25", "A2"});
  AddRow("CAREASON", {{"CARC_CODE", "Q1"}, {"CARC_SORT", CodeSortKey("Q1", 10)}, {"CARC_DESC", "IT'S \"ODD\" [X]$ OK"}});
  AddRow("CAREASON", {{"CARC_CODE", "Q2"}, {"CARC_SORT", CodeSortKey("Q2", 10)}, {"CARC_DESC", "ITS ODD X OK"}});
  Open(CasReasonMember());
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingCodes);
  // The code filter compares the beginning of the code: 2, 20 and 25 stay, while A2 drops out
  // although it contains a 2.
  list->CodeTextChanged("2");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"2", "20", "25"}));
  list->CodeTextChanged("");
  EXPECT_EQ(Listed().size(), 7u);

  list->ChangeFilter(FilterOption::ContainingDesc);
  const struct {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {{"'", {"Q1"}}, {"\"ODD\"", {"Q1"}}, {"[X]", {"Q1"}}, {"]$", {"Q1"}}, {"IT'S \"ODD\" [X]$", {"Q1"}},
               {"ODD", {"Q1", "Q2"}}, {"\")", {}}};
  // Quotes, brackets and the dollar sign must count as plain text. Q1 contains them and Q2 does
  // not, so ODD finds both rows, [X] finds Q1 alone, and a quote followed by a parenthesis finds
  // none.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    list->ApplySearch(k.text);
    EXPECT_EQ(Listed(), k.rows);
  }
  list->CodeTextChanged("2");  // a stale code text does not carry over
  list->ChangeFilter(FilterOption::StartingCodes);
  EXPECT_EQ(list->CodeText(), "");
  EXPECT_EQ(list->DescAllText(), "");
  EXPECT_EQ(Listed().size(), 7u);
  const frame::FilterState f = list->Filter();
  EXPECT_TRUE(f.CodeEnabled);
  EXPECT_FALSE(f.DescAllEnabled || f.ApplyEnabled);
}

TEST_F(CodeLists, NewRefusesADuplicateKeepsTheEntriesAndWritesNothingOnCancel) {
  AddCodes({"45"});
  Open(CasReasonMember());
  // The first OK meets the stored 45, so New reports it and shows the dialog again; the second
  // step cancels. That makes two showings, the second with the user's entries still in it.
  dialog.steps = {Enter("45", "AGAIN"), Cancel()};
  list->New();
  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_EQ(dialog.shown[1].Values[0].Text, "45");
  EXPECT_EQ(dialog.shown[1].Values[1].Text, "AGAIN");
  EXPECT_EQ(ui.texts(), std::vector<std::string>{CasReasonMember().Texts.CodeExists});
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "45"), 1);

  dialog.steps = {Enter("46", "NEW ONE")};
  // Fills in the fields and then cancels, so the entries reach the request but must not reach the
  // table.
  dialog.steps.front() = [](EditRequest& r) {
    r.Values[0].Text = "46";
    r.Values[1].Text = "NOT KEPT";
    return false;
  };
  list->New();
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "46"), 0);
  EXPECT_FALSE(list->Busy());
}

// A code given with a line break or a tab (a paste from a spreadsheet, a
// program's fill) is the code without it: a duplicate, never a second row.
TEST_F(CodeLists, ACodeWithALineBreakIsTheCodeWithoutIt) {
  AddCodes({"45"});
  Open(CasReasonMember());
  // Each variant must reduce to 45 before the duplicate check; otherwise it would pass as a new
  // code and give a second row.
  for (const char* code : {"45\r\n", "\t45", "45\n"}) {
    SCOPED_TRACE(code);
    ui.clear();
    dialog.steps = {Enter(code, "AGAIN"), Cancel()};
    list->New();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{CasReasonMember().Texts.CodeExists});
  }
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "45"), 1);
  // In the code the line break is dropped, while inside the description it turns into one blank,
  // so the two words do not run together.
  dialog.steps = {Enter("46\r\n", "NEW\r\nONE")};
  list->New();
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "46"), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_DESC", "NEW ONE"), 1);
}

TEST_F(CodeLists, ADeletedCodeCanBeAddedAgainAndLeavesNoBlankRow) {
  AddCodes({"1", "2", "3"});
  Open(CasReasonMember(), "2");
  // Delete asks for confirmation, and the answer has to be queued before the call.
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(list->TableSet().Table().CountRowsByKey(), 2);  // what the grid shows

  // The code is free again once its row is deleted. It is typed with blanks, yet stored as 2, and
  // sorts back between 1 and 3.
  dialog.steps = {Enter(" 2 ", "BACK AGAIN")};
  list->New();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Rows("CAREASON", "CARC_DESC", "BACK AGAIN"), 1);
}

TEST_F(CodeLists, ASecondHandleAddingTheSameCodeMeanwhileLeavesOneRow) {
  Open(CasReasonMember());
  // The code is still free when the dialog opens and is taken when the user presses OK, so a check
  // made before showing the dialog would miss it.
  dialog.steps = {[this](EditRequest& r) {
    // Another workstation stores the code while this dialog is open.
    AddCodes({"77"});
    r.Values[0].Text = "77";
    r.Values[1].Text = "SECOND";
    return true;
  }};
  // The check after OK sees it: the message, then Cancel.
  list->New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{CasReasonMember().Texts.CodeExists});
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "77"), 1);

  // Between the check and the append: the unique tag refuses it.
  ui.clear();
  dialog.steps = {[](EditRequest& r) {
    r.Values[0].Text = "78";
    r.Values[1].Text = "MINE";
    return true;
  }};
  // BeforePost fires after the duplicate check has passed and before the row is written, which is
  // the gap this part needs. Here the table's unique tag has to stop the second row.
  list->DataSet().BeforePost = [this](dbaccess::TCBDataSet&) {
    list->DataSet().BeforePost = nullptr;
    AddCodes({"78"});
  };
  EXPECT_THROW(list->New(), dbaccess::EDatabaseError);
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "78"), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_DESC", "MINE"), 0);
  // The exception must not leave the controller busy or the dataset in the middle of an insert, or
  // the New of 79 below could not run.
  EXPECT_FALSE(list->Busy());
  EXPECT_EQ(list->DataSet().State(), dbaccess::TDataSetState::dsBrowse);
  // The list goes on.
  dialog.steps = {Enter("79", "NEXT")};
  list->New();
  EXPECT_EQ(Rows("CAREASON", "CARC_CODE", "79"), 1);
}

TEST_F(CodeLists, ARowLockedElsewhereIsNeitherChangedNorDeleted) {
  AddCodes({"5"});
  Open(CasReasonMember(), "5");
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("CAREASON");
  other.Open();
  // The handle stands on the table's single row after opening, so this locks code 5 until Close.
  ASSERT_TRUE(other.RecordLock());
  const std::string refused = "Unable to lock the Claim Adjustment Reason Code table record.";

  dialog.steps = {Enter("5", "CHANGED")};
  list->ViewUpdate();
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  const auto texts = ui.texts();
  // The update gives one message. The delete gives two, because it asks first and tries the lock
  // only after the OK.
  ASSERT_EQ(texts.size(), 3u);
  // Tests for a beginning, as the message may go on after this sentence.
  EXPECT_EQ(texts[0].rfind(refused, 0), 0u) << texts[0];
  EXPECT_EQ(texts[1], CasReasonMember().Texts.DeleteConfirm);
  EXPECT_EQ(texts[2].rfind(refused, 0), 0u);
  EXPECT_EQ(Rows("CAREASON", "CARC_DESC", "REASON 5"), 1);
  EXPECT_EQ(Listed(), std::vector<std::string>{"5"});
  other.Close();
}

TEST_F(CodeLists, BlankDatesStayBlankAndAnyOrderOfDatesIsAccepted) {
  Open(CasReasonMember());
  const auto jan = platform::delphi::EncodeDate(2024, 1, 1), dec = platform::delphi::EncodeDate(2024, 12, 31);
  // The second entry takes effect on 31 December and ends on 1 January of the same year; both
  // dates are stored as given.
  dialog.steps = {Enter("1", "NO DATES"), Enter("2", "BACKWARD", dec, jan)};
  list->New();
  list->New();
  // A blank date is stored as eight blanks, the width of a yyyymmdd date, and only the first row
  // has them.
  EXPECT_EQ(Rows("CAREASON", "CARC_EFFDT", std::string(8, ' ')), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_TERDT", std::string(8, ' ')), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_EFFDT", "20241231"), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_TERDT", "20240101"), 1);
}

TEST_F(CodeLists, ReasonCodesListInSortKeyOrder) {
  Open(CasReasonMember());
  for (const char* code : {"A1", "10", "2", "1"}) {
    dialog.steps = {Enter(code, "SORTED")};
    list->New();
  }
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1", "2", "10", "A1"}));
  // The key is ten characters wide: a leading letter stays in front and the number is
  // right-aligned behind it. A1 becomes A, eight blanks and 1, and 10 becomes eight blanks and 10.
  EXPECT_EQ(Rows("CAREASON", "CARC_SORT", "A        1"), 1);
  EXPECT_EQ(Rows("CAREASON", "CARC_SORT", "        10"), 1);
}

TEST_F(CodeLists, RemarkTextsAreShortenedForTheGridAndSearchedInFull) {
  Open(RemitRemarkMember());
  // 128 characters just fit the grid's description field. The other text has 100 + 9 + 20 = 129,
  // one too many.
  const std::string exact(128, 'A');
  const std::string longer = std::string(100, 'B') + " SEEWORD " + std::string(20, 'C');
  dialog.steps = {Enter("M1", exact), Enter("M2", longer)};
  list->New();
  list->New();
  EXPECT_EQ(Rows("REMITREM", "RARC_DESC", exact), 1);
  // 96 characters of text and the 32 of the note make 128 again. SEEWORD begins after the 100th
  // character and is cut off here, so the search below can find it only in the full text.
  EXPECT_EQ(Rows("REMITREM", "RARC_DESC", longer.substr(0, 96) + " ... (right-click for full text)"), 1);
  list->ChangeFilter(FilterOption::ContainingDesc);
  list->ApplySearch("SEEWORD");
  EXPECT_EQ(Listed(), std::vector<std::string>{"M2"});
  dialog.steps = {Cancel()};
  list->ViewUpdate();
  ASSERT_EQ(dialog.shown.back().Values[1].Text, longer);
  const auto full = list->FullText();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->first, "Remittance Remark Code (M2)");
  EXPECT_EQ(full->second, longer);
  // A search without a hit leaves no current row, and so no full text to show.
  list->ApplySearch("NOWHERE");
  EXPECT_FALSE(list->FullText());
}

TEST_F(CodeLists, ServiceTypesAreStoredRightAlignedAndSearchedAsTyped) {
  Open(EligServTypeMember());
  dialog.steps = {Enter("1", "MEDICAL CARE"), Enter("1", "AGAIN"), Cancel()};
  list->New();
  list->New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{EligServTypeMember().Texts.CodeExists});
  dialog.steps = {Enter("10", "SURGICAL")};
  list->New();
  dialog.steps = {Enter("12", "OTHER")};
  list->New();
  // One-digit codes are padded to two places, which also makes the second 1 above a duplicate.
  EXPECT_EQ(Rows("ELSRVTP", "ELSV_CODE", " 1"), 1);
  list->CodeTextChanged("1");
  list->ChangeFilter(FilterOption::StartingCodes);
  list->CodeTextChanged("1");
  // The typed 1 is compared with the code as stored. The code 1 begins with a blank, so 10 and 12
  // match and it does not.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"10", "12"}));
  list->CloseList();

  // Start codes are given without padding: 1 finds the row stored with a blank in front. The
  // missing 5 opens on the first row.
  for (const auto& [start, row] : std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"12", "12"}, {"5", "1"}}) {
    SCOPED_TRACE(start);
    Open(EligServTypeMember(), start, false);
    list->SelectMode = true;
    EXPECT_EQ(list->SelectedCode(), row);
    list->CloseList();
  }
}

// The type is part of the key: 1 may be stored once per type, and a second 1 under S is refused.
// The list shows the rows of the current type only, so after the switch to E it is empty until 40
// is added.
TEST_F(CodeLists, ResponseCodesAreUniquePerType) {
  Open(StatusResponseMember());
  dialog.steps = {Enter("1", "CATEGORY ONE")};
  list->New();
  list->SetCodeType('S');
  dialog.steps = {Enter("1", "STATUS ONE"), Enter("1", "AGAIN"), Cancel()};
  list->New();
  list->New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{StatusResponseMember().Texts.CodeExists});
  for (const char* code : {"10", "2"}) {
    dialog.steps = {Enter(code, "STATUS")};
    list->New();
  }
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1", "2", "10"}));
  list->SetCodeType('E');
  EXPECT_TRUE(Listed().empty());
  dialog.steps = {Enter("40", "ENTITY")};
  list->New();
  EXPECT_EQ(dialog.shown.back().TypeWord, "Entity");
  EXPECT_EQ(Rows("RESPCODE", "SRC_TYPE", "E"), 1);
  EXPECT_EQ(Listed(), std::vector<std::string>{"40"});
}

TEST_F(CodeLists, SelectGivesNothingOnCancelOrAnEmptyList) {
  Open(CasReasonMember(), "", false);
  list->SelectMode = true;
  // With no row to pick, Enter acts as Cancel, and SelectRow reports that nothing was chosen.
  EXPECT_EQ(list->EnterAction(), frame::GridEnterAction::Cancel);
  EXPECT_FALSE(list->SelectRow());
  EXPECT_EQ(list->SelectedCode(), "");
}

}  // namespace
}  // namespace reference::codes::ansi
