// The taxonomy and specialty lists driven headless over tables built from
// the installed dictionary: the description column, the four filter
// options on key ranges, F3, typed searches, the start code, the
// changeable code's checks, the audit values and the rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/tests/scripted_dialog.h"
#include "reference/codes/providers/provider_code_members.h"

namespace reference::codes::providers {
namespace {

using frame::CodeListController;
using frame::EditRequest;
using frame::FilterOption;
using frame::testing::Cancel;
using frame::testing::ScriptedDialog;

// Entries by field position; the other fields keep what the dialog showed.
ScriptedDialog::Step Fill(std::vector<std::string> texts) {
  // The texts are captured by copy because the step runs later, inside New or ViewUpdate, when
  // Fill's argument is gone. Surplus texts are ignored, and fields past the last text stay
  // untouched: one text replaces the code alone.
  return [=](EditRequest& r) {
    for (std::size_t i = 0; i < texts.size() && i < r.Values.size(); ++i) r.Values[i].Text = texts[i];
    return true;
  };
}

// Each test fills the tables, calls Open and then drives the controller through list, with the
// dialog's answers queued in dialog.steps. Results are read back either through the list itself
// (Listed) or through a table of their own (Field, Count).
class ProviderCodes : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Provider Taxonomy Codes", "Provider Specialties"});
    core::core().settings.CheckRecordLockAttempts = 1;
    // The audit test expects this name in SP_USER and in the dialog.
    c->SessionUserID = "TESTER";
    // Maintenance is allowed by default; the rights test sets this entry anew for each of its
    // cases.
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
  }
  void TearDown() override {
    // The controller was built over *c and the dialog, so it goes before the base fixture takes
    // its part down.
    list.reset();
    MainDatabase::TearDown();
  }
  // The start code and the maintenance switch are set before OpenList, so that opening and
  // activating already see them. The returned reference holds only until the next Open or
  // TearDown.
  CodeListController& Open(const frame::CodeMember& member, std::string start = "", bool allow = true) {
    // The new controller is built before the assignment destroys the old one, so tests that open
    // in a loop call CloseList at the end of each pass.
    list = std::make_unique<CodeListController>(member, *c, dialog);
    list->StartCode = std::move(start);
    list->AllowMaintenance = allow;
    list->OpenList();
    list->Activate();
    return *list;
  }
  void Taxonomy(const char* code, const char* cls, const char* sub = "") {
    AddRow("TAXONOMY", {{"TX_CODE", code}, {"TX_CLASS", cls}, {"TX_SUBCLS", sub}});
  }
  // The rows are added out of order on purpose: 111N00000X comes last but is first by code and by
  // classification, so record order cannot pass for either index. Two rows share Internal
  // Medicine, which leaves the specialization to decide between them.
  void DemoTaxonomy() {
    Taxonomy("207Q00000X", "Family Medicine");
    Taxonomy("207R00000X", "Internal Medicine");
    Taxonomy("207RC0000X", "Internal Medicine", "Cardiovascular Disease");
    Taxonomy("208D00000X", "General Practice");
    Taxonomy("363L00000X", "Nurse Practitioner");
    Taxonomy("111N00000X", "Chiropractor");
  }
  // Walks the list's own data set, so the result reflects its current order, range and filter. The
  // row it stood on is restored afterwards, because SelectedCode and ViewUpdate work on the
  // current row.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = list->DataSet();
    const std::int32_t here = ds.GetActiveRecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString(list->Member().CodeField)));
    if (here > 0) ds.GoToRecNo(here);
    return out;
  }
  // Reads through a separate table, so the answer is what was stored and not what the list shows.
  // "(none)" means that no row has the key, which keeps a missing row apart from a blank field,
  // returned as an empty string.
  std::string Field(const char* alias, const char* keyField, const std::string& key, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    std::string out = "(none)";
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (dbaccess::TrimBlanks(t.FieldAsStringRaw(keyField)) == key) out = dbaccess::TrimBlanks(t.FieldAsStringRaw(field));
    t.Close();
    return out;
  }
  // Leaves the list on the row with this code, ready for ViewUpdate. FAIL ends only this helper:
  // the test is marked failed but its next statement still runs.
  void GoTo(const std::string& code) {
    auto& ds = list->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (dbaccess::TrimBlanks(ds.FieldAsString(list->Member().CodeField)) == code) return;
    FAIL() << code;
  }
  // Counts through its own table without a range or filter, so a filter in the open list does not
  // change the number.
  int Count(const char* alias) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) ++n;
    t.Close();
    return n;
  }

  // Declared before list, so the dialog outlives the controller that was given it.
  ScriptedDialog dialog;
  std::unique_ptr<CodeListController> list;
};

TEST(TaxonomyDescription, IsTheClassificationWithTheSpecializationWhenThereIsOne) {
  const struct {
    const char* cls;
    const char* sub;
    const char* shown;
  } cases[] = {{"Internal Medicine", "Cardiovascular Disease", "Internal Medicine - Cardiovascular Disease"},
               {"Family Medicine", "", "Family Medicine"},
               {"Family Medicine      ", "     ", "Family Medicine"},
               {"  Dentist ", " General Practice  ", "Dentist - General Practice"}};
  // Both parts are trimmed before they are joined, so a specialization of blanks counts as none
  // and leaves no dangling " - ".
  for (const auto& k : cases) EXPECT_EQ(TaxonomyDescription(k.cls, k.sub), k.shown) << k.cls << "|" << k.sub;
}

TEST_F(ProviderCodes, TaxonomyOpensOnTheStartCodeOrTheNextHigherShownInDescriptionOrder) {
  DemoTaxonomy();
  const struct {
    const char* start;
    const char* row;
  } cases[] = {{"207R00000X", "207R00000X"}, {"207", "207Q00000X"}, {"207RZ", "208D00000X"},
               {"3", "363L00000X"},          {"", "111N00000X"},    {"ZZZ", "111N00000X"}};
  // The start code is sought by code although the rows are shown by description. "207" is no code
  // itself and lands on 207Q00000X; "207RZ" sorts after 207RC0000X and so lands on 208D00000X.
  // "ZZZ" lies past the last code and, like an empty start, gives the first row shown, the
  // chiropractor.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.start);
    Open(ProvTaxonomyMember(), k.start);
    EXPECT_EQ(list->SelectedCode(), k.row);
    // BY_SORT: classification, then specialization, as stored.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"111N00000X", "207Q00000X", "208D00000X", "207R00000X",
                                                  "207RC0000X", "363L00000X"}));
    list->CloseList();
  }
}

TEST_F(ProviderCodes, TaxonomyFilterOptionsShowExactlyTheirRowsAndTheBeginningsSeek) {
  DemoTaxonomy();
  // Tells the two description searches apart: its description begins with Orthopaedic, so the
  // beginning "INTER" must miss it, while the containing text "INTERNAL" must find it in the
  // specialization.
  Taxonomy("207X00000X", "Orthopaedic Surgery", "Internal Fixation");
  Open(ProvTaxonomyMember());
  const struct {
    FilterOption option;
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {FilterOption::StartingCodes, "207R", {"207R00000X", "207RC0000X"}},
      {FilterOption::StartingCodes, "2", {"207Q00000X", "207R00000X", "207RC0000X", "207X00000X", "208D00000X"}},
      {FilterOption::StartingCodes, "9", {}},
      {FilterOption::StartingDesc, "INTER", {"207R00000X", "207RC0000X"}},
      {FilterOption::StartingDesc, "N", {"363L00000X"}},
      {FilterOption::ContainingDesc, "INTERNAL", {"207R00000X", "207RC0000X", "207X00000X"}},
      {FilterOption::ContainingDesc, "CARDIO", {"207RC0000X"}},  // the specialization
      {FilterOption::ContainingDesc, "MEDICINE", {"207Q00000X", "207R00000X", "207RC0000X"}},
      {FilterOption::ContainingDesc, "\"", {}},
  };
  // All cases run on the one open list, so each also proves that the range or filter of the case
  // before is gone. The rows expected for "2" are in code order: by description 208D00000X would
  // come second, not last.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    list->ChangeFilter(k.option);
    if (k.option == FilterOption::StartingCodes) list->CodeTextChanged(k.text);
    // The texts are in capitals while the rows are in mixed case, so "INTER" finding Internal
    // Medicine shows that case does not matter.
    if (k.option == FilterOption::StartingDesc) list->DescTextChanged(k.text);
    if (k.option == FilterOption::ContainingDesc) {
      // Seven is the six demo rows and the one added above.
      EXPECT_EQ(Listed().size(), 7u);  // the containing text applies only on Apply
      // A lone quotation mark has to be taken as plain text: no description contains one, so the
      // list comes out empty instead of the search failing.
      list->ApplySearch(k.text);
    }
    EXPECT_EQ(Listed(), k.rows);
    // The beginnings are key ranges, not record filters.
    EXPECT_EQ(list->TableSet().Filtered(), k.option == FilterOption::ContainingDesc);
  }
  // The last case left a containing search with no rows, so this also checks the way back from an
  // empty list.
  list->ChangeFilter(FilterOption::ShowAllCodes);
  EXPECT_EQ(Listed().size(), 7u);
  EXPECT_FALSE(list->TableSet().Filtered());
}

TEST_F(ProviderCodes, TaxonomyTypedLettersSearchByTheOrderAndF3ShowsEveryCodeInDescriptionOrder) {
  DemoTaxonomy();
  Open(ProvTaxonomyMember());
  // The option a typed letter opens depends on the current order, which is why the same call gives
  // another answer after F3 below.
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingCodes);  // BY_SORT: the code
  list->CodeTextChanged("207");
  // 207Q00000X, 207R00000X and 207RC0000X.
  EXPECT_EQ(Listed().size(), 3u);

  // From a filtered list the switch drops the filter and goes to the description order in one
  // step.
  list->SwitchOrder();  // from the filtered list
  EXPECT_EQ(list->Filter().Option, FilterOption::ShowAllCodes);
  EXPECT_EQ(list->CurrentOrder(), "BY_DESC");
  EXPECT_EQ(Listed().size(), 6u);
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingDesc);  // BY_DESC: the description
  // Only Chiropractor begins with C. Cardiovascular Disease does too, but it is a specialization
  // and stands behind its classification in the description.
  list->DescTextChanged("C");
  EXPECT_EQ(Listed(), std::vector<std::string>{"111N00000X"});
  // The order is already BY_DESC here, so with a filter on the switch must not toggle it back;
  // only the next, unfiltered one does.
  list->SwitchOrder();  // filtered again: all codes by description
  EXPECT_EQ(list->CurrentOrder(), "BY_DESC");
  EXPECT_EQ(Listed().size(), 6u);
  list->SwitchOrder();  // unfiltered: back to the list's order
  EXPECT_EQ(list->CurrentOrder(), "BY_SORT");
  EXPECT_EQ(Listed().size(), 6u);
}

TEST_F(ProviderCodes, TaxonomyCodesMayBeLeadingPartsButNotRepeatedAndAChangedCodeIsChecked) {
  DemoTaxonomy();
  Open(ProvTaxonomyMember());
  // 207R is the beginning of two codes on file and still a new code, since only a whole code
  // counts as repeated.
  dialog.steps = {Fill({"207r", "Internal Medicine", "Short"})};
  list->New();
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207R", "TX_SUBCLS"), "Short");  // stored in capitals
  EXPECT_TRUE(ui.texts().empty());

  // A refused entry brings the dialog back, so a second step is needed to leave it; the refusal
  // tests below are scripted the same way.
  dialog.steps = {Fill({"207R00000X", "Again"}), Cancel()};
  list->New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{ProvTaxonomyMember().Texts.CodeExists});
  // The six demo rows and 207R; the refused entry added nothing.
  EXPECT_EQ(Count("TAXONOMY"), 7);

  // View/Update on 207RC0000X: to a code on file is refused, the row stays.
  ui.clear();
  // Emptied so that the two showings counted below are those of this update alone.
  dialog.shown.clear();
  GoTo("207RC0000X");
  dialog.steps = {Fill({"207Q00000X"}), Cancel()};
  list->ViewUpdate();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{ProvTaxonomyMember().Texts.CodeModifiedExists});
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207RC0000X", "TX_SUBCLS"), "Cardiovascular Disease");
  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_FALSE(dialog.shown[0].CodeReadOnly);

  // Unchanged: no check, the other fields are written; changed to a free code: moved.
  ui.clear();
  // The code entered is the row's own. It is on file, but must not be reported as a repeat of
  // itself.
  dialog.steps = {Fill({"207RC0000X", "Internal Medicine", "Cardiology"})};
  list->ViewUpdate();
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207RC0000X", "TX_SUBCLS"), "Cardiology");
  // Only the code is given, so the specialization must travel with the row. No GoTo is needed, as
  // the list still stands on the row just saved.
  dialog.steps = {Fill({"207RC0001X"})};
  list->ViewUpdate();
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207RC0001X", "TX_SUBCLS"), "Cardiology");
  // The old code is gone, so the row was moved and not copied.
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207RC0000X", "TX_SUBCLS"), "(none)");
}

TEST_F(ProviderCodes, TaxonomyEntriesAreCheckedInOrder) {
  const struct {
    std::vector<std::string> texts;
    bool effUnreadable;
    const char* message;
    int field;
  } cases[] = {
      {{"  ", "Family Medicine"}, false, "You must specify a Provider Taxonomy code.", 0},
      {{"207Q00000X", "  "}, false, "You must specify a Provider Taxonomy Classification.", 1},
      {{"207Q00000X", "Family Medicine"}, true, "You must specify a valid Effective Date (or leave it blank).", 3},
  };
  for (const auto& k : cases) {
    // One value for each dialog field, since the check goes by position: 0 is the code, 1 the
    // classification and 3 the effective date.
    std::vector<frame::FieldValue> values(ProvTaxonomyMember().DialogFields.size());
    for (std::size_t i = 0; i < k.texts.size(); ++i) values[i].Text = k.texts[i];
    // Unreadable marks a date that was typed but makes no date; a blank one passes, as the entries
    // at the end show.
    values[3].Unreadable = k.effUnreadable;
    const auto problem = frame::CheckEntries(ProvTaxonomyMember(), values);
    ASSERT_TRUE(problem) << k.message;
    EXPECT_EQ(problem->Message, k.message);
    EXPECT_EQ(problem->Field, k.field);
  }
  std::vector<frame::FieldValue> fine(ProvTaxonomyMember().DialogFields.size());
  fine[0].Text = "207Q00000X";
  fine[1].Text = "Family Medicine";  // the specialization is optional
  EXPECT_FALSE(frame::CheckEntries(ProvTaxonomyMember(), fine));
}

TEST_F(ProviderCodes, SpecialtyStartCodeIsSoughtExactly) {
  AddRow("BSPRSPEC", {{"SP_CODE", "01"}, {"SP_DESC", "GENERAL PRACTICE"}});
  AddRow("BSPRSPEC", {{"SP_CODE", "08"}, {"SP_DESC", "FAMILY PRACTICE"}});
  AddRow("BSPRSPEC", {{"SP_CODE", "11"}, {"SP_DESC", "INTERNAL MEDICINE"}});
  const struct {
    const char* start;
    const char* row;
  } cases[] = {{"08", "08"}, {" 11 ", "11"}, {"09", "01"}, {"1", "01"}, {"", "01"}};
  // Unlike the taxonomy, there is no next higher code: "09" falls back to the first row 01 instead
  // of going on to 11, and "1" does not match 11 as a beginning. Blanks around the code are
  // dropped, so " 11 " is found.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.start);
    Open(ProvSpecialtyMember(), k.start);
    EXPECT_EQ(list->SelectedCode(), k.row);
    list->CloseList();
  }
}

TEST_F(ProviderCodes, SpecialtyAuditValuesAndChangedCode) {
  AddRow("BSPRSPEC", {{"SP_CODE", "01"}, {"SP_DESC", "GENERAL PRACTICE"}});
  Open(ProvSpecialtyMember());
  dialog.steps = {Fill({"08", "FAMILY PRACTICE"})};
  list->New();
  ASSERT_EQ(dialog.shown.size(), 1u);
  const double today = platform::delphi::Date();
  EXPECT_EQ(dialog.shown[0].AuditUser, "TESTER");
  EXPECT_EQ(dialog.shown[0].AuditAdded, today);
  // Zero stands for no change date; the stored SP_CHGDT is blank to match.
  EXPECT_EQ(dialog.shown[0].AuditChanged, 0);
  EXPECT_EQ(Field("BSPRSPEC", "SP_CODE", "08", "SP_USER"), "TESTER");
  EXPECT_EQ(Field("BSPRSPEC", "SP_CODE", "08", "SP_CHGDT"), "");

  // Another user changes it: the dialog showed the adding user, unmodified.
  c->SessionUserID = "CHANGER";
  GoTo("08");
  dialog.steps = {Fill({"08", "FAMILY MEDICINE"})};
  list->ViewUpdate();
  ASSERT_EQ(dialog.shown.size(), 2u);
  // The dialog is filled before the save, so it still names the adding user; the new values appear
  // only at the next showing.
  EXPECT_EQ(dialog.shown[1].AuditUser, "TESTER");
  EXPECT_EQ(dialog.shown[1].AuditAdded, today);
  EXPECT_EQ(dialog.shown[1].AuditChanged, 0);
  // Opened and cancelled just to see what the update stored: the user and change date are new, the
  // adding date is kept.
  dialog.steps = {Cancel()};
  list->ViewUpdate();
  EXPECT_EQ(dialog.shown[2].AuditUser, "CHANGER");
  EXPECT_EQ(dialog.shown[2].AuditAdded, today);
  EXPECT_EQ(dialog.shown[2].AuditChanged, today);

  // To a code on file: refused; the dialog comes again.
  dialog.steps = {Fill({"01"}), Cancel()};
  list->ViewUpdate();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{ProvSpecialtyMember().Texts.CodeModifiedExists});
  EXPECT_EQ(Field("BSPRSPEC", "SP_CODE", "01", "SP_DESC"), "GENERAL PRACTICE");
  EXPECT_EQ(Field("BSPRSPEC", "SP_CODE", "08", "SP_DESC"), "FAMILY MEDICINE");
  // A New with a code on file: the other message.
  ui.clear();
  dialog.steps = {Fill({"01", "AGAIN"}), Cancel()};
  list->New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{ProvSpecialtyMember().Texts.CodeExists});
  // 01 and 08; neither refused entry left a row behind.
  EXPECT_EQ(Count("BSPRSPEC"), 2);
}

TEST_F(ProviderCodes, ACodeAnotherWorkstationStoresMeanwhileIsNotWrittenTwice) {
  AddRow("BSPRSPEC", {{"SP_CODE", "01"}, {"SP_DESC", "GENERAL PRACTICE"}});
  Taxonomy("207Q00000X", "Family Medicine");
  const struct {
    const frame::CodeMember* member;
    const char* alias;
    const char* codeField;
    const char* free;
  } cases[] = {{&ProvSpecialtyMember(), "BSPRSPEC", "SP_CODE", "02"},
               {&ProvTaxonomyMember(), "TAXONOMY", "TX_CODE", "207Q00001X"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.alias);
    Open(*k.member);
    const std::string before = list->SelectedCode();
    dialog.steps = {Fill({k.free})};
    // Stands in for the other workstation: the row is added after the code was checked and found
    // free, but before the changed row is posted. The check alone cannot catch this, so the write
    // itself has to fail.
    list->DataSet().BeforePost = [&](dbaccess::TCBDataSet&) {
      list->DataSet().BeforePost = nullptr;
      AddRow(k.alias, {{k.codeField, k.free}, {k.codeField[0] == 'S' ? "SP_DESC" : "TX_CLASS", "OTHER"}});
    };
    EXPECT_THROW(list->ViewUpdate(), dbaccess::EDatabaseError);
    // The row listed at the start and the one the other workstation stored.
    EXPECT_EQ(Count(k.alias), 2);
    EXPECT_EQ(Field(k.alias, k.codeField, before, k.codeField), before);  // the row keeps its code
    // The error must not leave the list marked busy.
    EXPECT_FALSE(list->Busy());
    list->CloseList();
  }
}

TEST_F(ProviderCodes, EnterOnAnEmptySelectListDoesNothingAndRightsMakeItReadOnly) {
  // No rows have been added yet, so both lists open empty.
  for (const frame::CodeMember* m : {&ProvSpecialtyMember(), &ProvTaxonomyMember()}) {
    SCOPED_TRACE(m->Prefix);
    Open(*m);
    list->SelectMode = true;
    EXPECT_EQ(list->EnterAction(), frame::GridEnterAction::None);
    list->CloseList();
  }
  AddRow("BSPRSPEC", {{"SP_CODE", "01"}, {"SP_DESC", "GENERAL PRACTICE"}});
  Taxonomy("207Q00000X", "Family Medicine");
  const struct {
    bool right, allow;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  // Missing either the right or the permission is enough to make the list read-only. The case with
  // both is what the other tests run with.
  for (const auto& k : cases) {
    c->SessionRights[core::kRightUpdateReferenceFiles] = k.right;
    for (const frame::CodeMember* m : {&ProvSpecialtyMember(), &ProvTaxonomyMember()}) {
      SCOPED_TRACE(m->Prefix + (k.right ? " right" : " no right") + (k.allow ? " allow" : " select only"));
      Open(*m, "", k.allow);
      const frame::ButtonState b = list->Buttons();
      EXPECT_FALSE(b.New || b.Delete);
      // Update stays enabled under the caption View, so a user without the right can still look at
      // a row.
      EXPECT_TRUE(b.Update);
      EXPECT_EQ(b.UpdateCaption, "&View");
      dialog.shown.clear();
      // The step changes the entries and accepts them although the dialog is read-only; the fields
      // read after the loop show that nothing was written.
      dialog.steps = {Fill({"99", "CHANGED"})};
      list->ViewUpdate();
      ASSERT_EQ(dialog.shown.size(), 1u);
      EXPECT_TRUE(dialog.shown[0].ReadOnly);
      list->CloseList();
    }
  }
  EXPECT_EQ(Field("BSPRSPEC", "SP_CODE", "01", "SP_DESC"), "GENERAL PRACTICE");
  EXPECT_EQ(Field("TAXONOMY", "TX_CODE", "207Q00000X", "TX_CLASS"), "Family Medicine");
}

}  // namespace
}  // namespace reference::codes::providers
