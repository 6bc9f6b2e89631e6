// The frame's variants that later members configure, on members told here
// over the installed taxonomy and specialty tables: the four-option panel
// (key ranges on every keystroke, the containing filter on Apply, F3), a
// code that View/Update may change, and the audit fields.
#include <gtest/gtest.h>

#include <algorithm>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "reference/codes/frame/code_list_controller.h"

namespace reference::codes::frame {
namespace {

// The code list's edit dialog answered from a queue of steps, so that New and View/Update run
// without a window. Each Execute takes one step off the front, and an empty queue answers like
// Cancel.
class Dialog : public CodeEditDialog {
 public:
  bool Execute(EditRequest& request) override {
    // The copy is taken before the step types anything, so shown holds what the controller offered
    // the dialog, not what was entered.
    shown.push_back(request);
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    // A step that returns false skips the entry check; one that returns true still fails OK when
    // CheckEntries reports something.
    return step(request) && !CheckEntries(*request.Member, request.Values);
  }
  std::deque<std::function<bool(EditRequest&)>> steps;
  std::vector<EditRequest> shown;
};

// Upper-casing follows the kind, so a field built as FieldKind::Code gets it and the text fields
// do not.
DialogField Field(const char* name, FieldKind kind, const char* field, const char* missing = "") {
  DialogField f;
  f.Name = name;
  f.Kind = kind;
  f.Field = field;
  f.MissingText = missing;
  f.UpperCase = kind == FieldKind::Code;
  return f;
}

// ContainingExpr upper-cases class and subclass joined, so the containing searches of these tests
// are typed in capitals.
CodeMember Taxonomy() {
  CodeMember m;
  m.Prefix = "ProvTaxonomy";
  m.FileAlias = "Taxonomy";
  m.CodeField = "TX_CODE";
  m.CodeWidth = 10;
  m.StartSeekWidth = 3;
  m.DescTag = "BY_DESC";
  m.Panel = FilterPanel::FourOptions;
  m.ContainingExpr = "UPPER(TX_CLASS+TX_SUBCLS)";
  m.ChangeableCode = true;
  m.DialogFields = {Field("cbeProvTaxonomyCode", FieldKind::Code, "TX_CODE", "You must specify a Provider Taxonomy code."),
                    Field("cbeProvTaxonomyClass", FieldKind::Text, "TX_CLASS", "You must specify a Provider Taxonomy Classification."),
                    Field("cbeProvTaxonomySubClass", FieldKind::Text, "TX_SUBCLS")};
  m.Texts.CodeExists = "exists";
  m.Texts.CodeModifiedExists = "modified exists";
  m.Texts.LockLabel = "Provider Taxonomy";
  return m;
}

// The counterpart without a filter panel: an exact start seek, and the three audit columns named
// so that saving can fill them.
CodeMember Specialty() {
  CodeMember m;
  m.Prefix = "ProvSpecialty";
  m.FileAlias = "Bsprspec";
  m.CodeField = "SP_CODE";
  m.CodeWidth = 3;
  m.OrderTag = "BY_CODE";
  m.Seek = StartSeek::Exact;
  m.Panel = FilterPanel::None;
  m.AuditFields = true;
  m.UserField = "SP_USER";
  m.AddDateField = "SP_ADDDT";
  m.ChangeDateField = "SP_CHGDT";
  m.ChangeableCode = true;
  m.DialogFields = {Field("cbeSpecialtyCode", FieldKind::Code, "SP_CODE", "code"),
                    Field("cbeSpecialtyDesc", FieldKind::Text, "SP_DESC", "desc")};
  m.Texts.CodeModifiedExists =
      "The modified Provider Specialty code already exists. Please specify a unique code or cancel the operation.";
  m.Texts.LockLabel = "Provider Specialty";
  return m;
}

// Holds one controller at a time over the scripted dialog. The dialog member is declared before
// the list because the controller is built on it and must be destroyed first.
class FrameVariants : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Provider Taxonomy Codes", "Provider Specialties"});
    core::core().settings.CheckRecordLockAttempts = 1;
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    // The user the audit test expects in SP_USER after New.
    c->SessionUserID = "ADDER";
  }
  void TearDown() override {
    // The controller goes while the database set up by the base class is still there.
    list.reset();
    MainDatabase::TearDown();
  }
  // Replaces any list opened before. StartCode is set ahead of OpenList and Activate so that it is
  // in place when the list is positioned.
  CodeListController& Open(const CodeMember& m, const std::string& start = "") {
    list = std::make_unique<CodeListController>(m, *c, dialog);
    list->StartCode = start;
    list->OpenList();
    list->Activate();
    return *list;
  }
  // Walks the data set the list is showing, so the result reflects the key range, filter or query
  // then in force.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = list->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString(list->Member().CodeField)));
    // The walk ends behind the last row; going back to the first means a ViewUpdate that follows a
    // call to Listed edits the first row listed.
    ds.First();
    return out;
  }
  // Builds a step that fills the entries by position and says OK. Entries past the given texts
  // keep what they were loaded with, and there may not be more texts than the member has dialog
  // fields.
  static std::function<bool(EditRequest&)> Enter(std::vector<std::string> texts) {
    return [texts](EditRequest& r) {
      for (std::size_t i = 0; i < texts.size(); ++i) r.Values[i].Text = texts[i];
      return true;
    };
  }
  Dialog dialog;
  std::unique_ptr<CodeListController> list;
};

TEST_F(FrameVariants, FourOptionsSetKeyRangesAndFilterOnlyTheContainingText) {
  const CodeMember m = Taxonomy();
  // 208D00000X is added before 2084N0400X on purpose to the check below: '4' sorts before 'D', so
  // the start code 208 must land on the row added last.
  for (const auto& [code, cls, sub] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"207Q00000X", "Family Medicine", ""},
           {"207QA0000X", "Family Medicine", "Adolescent Medicine"},
           {"208D00000X", "General Practice", ""},
           {"2084N0400X", "Psychiatry & Neurology", "Neurology"}})
    AddRow("TAXONOMY", {{"TX_CODE", code}, {"TX_CLASS", cls}, {"TX_SUBCLS", sub}});
  Open(m, "208");
  EXPECT_EQ(list->SelectedCode(), "2084N0400X");  // the next higher code, shown in sort order
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingCodes);
  list->CodeTextChanged("207Q");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"207Q00000X", "207QA0000X"}));
  // The two 207Q rows must come from a range on the index: a scope is set and no row filter is on.
  EXPECT_FALSE(list->TableSet().Filtered());
  EXPECT_TRUE(list->TableSet().Table().ScopeSet());

  list->ChangeFilter(FilterOption::StartingDesc);
  list->DescTextChanged("PSY");
  EXPECT_EQ(Listed(), std::vector<std::string>{"2084N0400X"});
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingDesc);  // by description while that option is on

  list->ChangeFilter(FilterOption::ContainingDesc);
  // The class of 207QA0000X is Family Medicine and only its subclass holds the word, so the hit
  // shows that the expression covers both fields.
  list->ApplySearch("ADOLESCENT");
  EXPECT_EQ(Listed(), std::vector<std::string>{"207QA0000X"});

  list->SwitchOrder();  // F3 from a filtered list: every code, by description
  EXPECT_EQ(list->Filter().Option, FilterOption::ShowAllCodes);
  EXPECT_EQ(Listed().size(), 4u);
  EXPECT_EQ(list->TableSet().DataSource()->GetTagName(), "BY_DESC");
  EXPECT_EQ(list->StartTypedSearch(), FilterOption::StartingDesc);
  // Choosing the option again and switching twice ends on BY_SORT, although the F3 above had left
  // the list on BY_DESC.
  list->ChangeFilter(FilterOption::ShowAllCodes);
  list->SwitchOrder();
  list->SwitchOrder();
  EXPECT_EQ(list->TableSet().DataSource()->GetTagName(), "BY_SORT");
}

TEST_F(FrameVariants, TheContainingSearchMayRunAsAQueryTheListSwitchesTo) {
  CodeMember m = Taxonomy();
  m.ContainingByQuery = true;
  m.QuerySortExpr = "TX_CODE";
  // The rows are added out of code order, so the expected order of the result, 207Q before 208D,
  // has to come from QuerySortExpr. Psychiatry does not contain the search text and drops out.
  AddRow("TAXONOMY", {{"TX_CODE", "208D00000X"}, {"TX_CLASS", "General Medicine"}});
  AddRow("TAXONOMY", {{"TX_CODE", "207Q00000X"}, {"TX_CLASS", "Family Medicine"}});
  AddRow("TAXONOMY", {{"TX_CODE", "2084N0400X"}, {"TX_CLASS", "Psychiatry"}});
  Open(m);
  list->ChangeFilter(FilterOption::ContainingDesc);
  list->ApplySearch("MEDICINE");
  ASSERT_TRUE(list->QueryShown());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"207Q00000X", "208D00000X"}));
  // Listed has left the query on its first row, 207Q00000X; the step repeats that code and changes
  // just the subclass.
  dialog.steps = {Enter({"207Q00000X", "Family Medicine", "Sports"})};
  list->ViewUpdate();
  // The edit must be visible in the data set on show, which is still the query's here.
  EXPECT_EQ(list->DataSet().FieldAsString("TX_SUBCLS"), "Sports");
  // New switches the list back to the whole table first, the new row in it.
  dialog.steps = {Enter({"207QS0000X", "Sports Medicine"})};
  list->New();
  EXPECT_FALSE(list->QueryShown());
  EXPECT_EQ(list->Filter().Option, FilterOption::ShowAllCodes);
  const std::vector<std::string> all = Listed();
  // Three rows added at the start plus the one from New, with the search no longer narrowing them.
  EXPECT_EQ(all.size(), 4u);
  EXPECT_NE(std::find(all.begin(), all.end(), "207QS0000X"), all.end());
}

// Covers the duplicate check on a changed code: a code held by another row is refused and the
// dialog comes back, while keeping the row's own code raises no message.
TEST_F(FrameVariants, AChangedCodeIsCheckedAndAnUnchangedOneIsNot) {
  const CodeMember m = Taxonomy();
  AddRow("TAXONOMY", {{"TX_CODE", "207Q00000X"}, {"TX_CLASS", "Family Medicine"}});
  AddRow("TAXONOMY", {{"TX_CODE", "208D00000X"}, {"TX_CLASS", "General Practice"}});
  Open(m, "207Q00000X");
  // The first two steps belong to one ViewUpdate: 208D00000X is taken, so the dialog is shown
  // again and the second step saves under the old code. The third step waits for the second
  // ViewUpdate.
  dialog.steps = {Enter({"208D00000X", "Family Medicine"}), Enter({"207Q00000X", "Family Medicine", "Renamed"}),
                  Enter({"207Q0000", "Family Medicine", "Recoded"})};
  list->ViewUpdate();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"modified exists"});
  EXPECT_EQ(dialog.shown.size(), 2u);
  // Follows from ChangeableCode in the member.
  EXPECT_FALSE(dialog.shown[0].CodeReadOnly);
  list->ViewUpdate();  // a code that is a leading part of another is its own code
  EXPECT_EQ(Listed(), (std::vector<std::string>{"207Q0000", "208D00000X"}));
}

// Plays another station that stores the new code between the dialog's check and the post, so the
// conflict comes out as an exception from the post instead of a message that reopens the dialog.
TEST_F(FrameVariants, ACodeChangedToOneStoredMeanwhileIsRefusedAndTheRowLetGo) {
  const CodeMember m = Specialty();
  AddRow("BSPRSPEC", {{"SP_CODE", "01"}, {"SP_DESC", "GENERAL"}});
  Open(m, "01");
  dialog.steps = {Enter({"02", "RENAMED"})};
  // The hook runs when the controller posts, after 02 has passed the check as free, and puts a row
  // 02 in the table at that moment.
  list->DataSet().BeforePost = [this](dbaccess::TCBDataSet& ds) {
    ds.BeforePost = nullptr;
    AddRow("BSPRSPEC", {{"SP_CODE", "02"}, {"SP_DESC", "OTHER STATION"}});
  };
  try {
    list->ViewUpdate();
    ADD_FAILURE() << "the change went through";
  } catch (const dbaccess::EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), m.Texts.CodeModifiedExists);
  }
  // A failed save must leave the controller usable: no longer busy, and the data set out of its
  // edit state.
  EXPECT_FALSE(list->Busy());
  EXPECT_EQ(list->DataSet().State(), dbaccess::TDataSetState::dsBrowse);
  // A second table on the same file sees what was really stored, and its lock attempt would fail
  // if the list still held the row.
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("BSPRSPEC");
  other.Open();
  other.SetTag("BY_CODE");
  // The key is padded to the three characters of SP_CODE.
  ASSERT_TRUE(other.Seek("01 "));
  // Still GENERAL, not RENAMED: nothing of the refused edit reached the row.
  EXPECT_EQ(other.FieldAsString("SP_DESC"), "GENERAL");
  EXPECT_TRUE(other.RecordLock());  // the row was let go
  other.Close();
}

// Follows one row through New by one user and ViewUpdate by another: the add date stays, the
// change date goes from 0 to today, and the user becomes the last one to save.
TEST_F(FrameVariants, AuditFieldsTakeTheUserAndTheDates) {
  const CodeMember m = Specialty();
  Open(m);
  dialog.steps = {Enter({"08", "FAMILY PRACTICE"})};
  list->New();
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0].AuditUser, "ADDER");
  EXPECT_EQ(dialog.shown[0].AuditAdded, platform::delphi::Date());
  EXPECT_EQ(dialog.shown[0].AuditChanged, 0);
  auto& ds = list->DataSet();
  EXPECT_EQ(ds.FieldAsString("SP_USER"), "ADDER");
  EXPECT_EQ(ds.FieldAsDate("SP_ADDDT"), platform::delphi::Date());
  EXPECT_EQ(ds.FieldAsDate("SP_CHGDT"), 0);

  // The list opened under ADDER stays open, so finding CHANGER in the row shows that the user is
  // taken from the session at the save.
  c->SessionUserID = "CHANGER";
  dialog.steps = {Enter({"08", "GENERAL PRACTICE"})};
  list->ViewUpdate();
  // The request is filled from the stored row, so the dialog still names ADDER; the new user
  // appears once the save is done.
  EXPECT_EQ(dialog.shown[1].AuditUser, "ADDER");
  EXPECT_EQ(ds.FieldAsString("SP_USER"), "CHANGER");
  EXPECT_EQ(ds.FieldAsDate("SP_ADDDT"), platform::delphi::Date());
  EXPECT_EQ(ds.FieldAsDate("SP_CHGDT"), platform::delphi::Date());
  EXPECT_EQ(ds.FieldAsString("SP_DESC"), "GENERAL PRACTICE");
}

}  // namespace
}  // namespace reference::codes::frame
