// The ICD list over ICD, ICD10 and ICDGEM built from the structure
// dictionary: the tables and the settings that hide them, codes and types,
// the key-range filters and where the containing search runs, and what the
// select routine returns through the mapping chooser.
#include "reference/codes/icd/icd_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/codes/icd/gem_mapping_list.h"
#include "reference/codes/icd/tests/gem_rows.h"

namespace reference::codes {
namespace {

using frame::EditRequest;

// Plays a user from a queue of steps, one per opening of the dialog. An empty queue cancels, and a
// step counts as accepted only if it returns true and the entry check finds nothing to object to.
class Dialog : public frame::CodeEditDialog {
 public:
  bool Execute(EditRequest& request) override {
    // The copy is taken before the step edits the request, so shown holds what the dialog opened
    // with, including entries carried over from a refused round.
    shown.push_back(request);
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    return step(request) && !frame::CheckEntries(*request.Member, request.Values);
  }
  std::deque<std::function<bool(EditRequest&)>> steps;
  std::vector<EditRequest> shown;
};

// The list's dialog as the window shows it: through the POA rules.
class ListDialog : public frame::CodeEditDialog {
 public:
  // Keeps a reference to the fixture's pointer, not the pointer's value: the adapter is built
  // before any list exists, and each later Make puts a new list behind it.
  ListDialog(ICDList*& list, Dialog& inner) : list_(list), inner_(inner) {}
  bool Execute(EditRequest& request) override {
    return list_->ExecuteEdit([this](EditRequest& r) { return inner_.Execute(r); }, request);
  }

 private:
  ICDList*& list_;
  Dialog& inner_;
};

std::function<bool(EditRequest&)> Enter(std::string code, std::string desc, std::string poa = "") {
  // Captures by copy, because the step runs long after the parameters of Enter are gone.
  return [=](EditRequest& r) {
    r.Values[kIcdCode].Text = code;
    r.Values[kIcdDesc].Text = desc;
    r.Values[kIcdPoa].Text = poa;
    return true;
  };
}

// Holds the list, its controller and the scripted dialog over freshly made tables. The controller
// is declared last and so is destroyed first, before the dialog, list and member it works with.
class ICDListTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"ICD-9 Codes", "ICD-10 Codes", "ICD-9 to ICD-10 Mappings"});
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    core::core().settings.CheckRecordLockAttempts = 1;
    // Code 0030 exists as a diagnosis and as a procedure, so a test notices when the type is left
    // out of a key or a range.
    for (const auto& [type, code, desc] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"1", "0030", "SALMONELLA GASTROENTERITIS"},
             {"1", "0031", "SALMONELLA SEPTICEMIA"},
             {"1", "250", "DIABETES MELLITUS"},
             {"2", "0030", "PROCEDURE SHARING A CODE"},
             {"2", "0101", "CISTERNAL PUNCTURE"}})
      AddRow("ICD", {{"ICD_TYPE", type}, {"ICD_CODE", code}, {"ICD_DESC", desc}});
    // The description of E119 contains both kinds of quote for the containing search, and the one
    // procedure row must stay out of the diagnosis lists.
    for (const auto& [type, code, desc] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"1", "A020", "SALMONELLA ENTERITIS"},
             {"1", "A021", "SALMONELLA SEPSIS"},
             {"1", "E119", "TYPE 2 DIABETES \"WITHOUT\" 'COMPLICATIONS'"},
             {"2", "0016070", "BYPASS CEREBRAL VENTRICLE"}})
      AddRow("ICD10", {{"ICD_TYPE", type}, {"ICD_CODE", code}, {"ICD_DESC", desc}});
  }
  void TearDown() override {
    // The controller goes before the list that is attached to it, and both go before the base
    // class takes the database down.
    controller.reset();
    list.reset();
    MainDatabase::TearDown();
  }
  // Builds the list without opening it, so a test can still call PrepareSelect. The list changes
  // the shared member as tabs switch, which is why tests read labels and lengths from there. A
  // test that calls this again resets the controller first, so no controller outlives its list.
  ICDList& Make(ICDSettings settings = {}) {
    member = MakeICDMember();
    list = std::make_unique<ICDList>(member, settings);
    listPtr = list.get();
    controller = std::make_unique<frame::CodeListController>(member, *c, adapter);
    list->Attach(*controller);
    return *list;
  }
  // Leaving out PrepareSelect is what makes this maintenance rather than selection; true opens the
  // list on the ICD-9 table.
  ICDList& Maintain(ICDSettings settings = {}) {
    Make(settings);
    list->OpenList(true);
    controller->Activate();
    return *list;
  }
  // Walks the current view in its current order and trims the fixed-width codes. It ends on the
  // first row, so the earlier cursor position is lost and a test has to move to its row again
  // afterwards.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = controller->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString("ICD_CODE")));
    ds.First();
    return out;
  }

  frame::CodeMember member;
  std::unique_ptr<ICDList> list;
  ICDList* listPtr = nullptr;
  Dialog dialog;
  ListDialog adapter{listPtr, dialog};
  std::unique_ptr<frame::CodeListController> controller;
};

TEST_F(ICDListTest, WithoutIcd10SupportTheTabsHideAndOnlyIcd9IsShown) {
  ICDSettings off;
  off.Icd10Support = false;
  struct Case {
    int codeType;
    const char* caption;
  };
  // Type 7 stands for a value that is neither diagnosis nor procedure and gets the caption without
  // a type.
  for (const Case& k : {Case{0, "ICD9 Diagnosis Codes"}, Case{1, "ICD9 Procedure Codes"}, Case{7, "ICD9 Codes"}}) {
    Make(off);
    EXPECT_FALSE(list->TabsVisible());
    TICDSelectionOptions options;
    // Asks for ICD-10 on purpose: with the support switched off the list has to open on ICD all
    // the same.
    options.Version = 2;
    options.CodeType = static_cast<std::uint8_t>(k.codeType);
    list->PrepareSelect(options);
    EXPECT_EQ(list->Caption, k.caption);
    list->OpenList(options.Version == 1);
    EXPECT_EQ(list->Table(), "ICD");
    EXPECT_EQ(member.Columns[0].Label, "ICD9 Code");
    // Starts from a version no table has, so the 1 expected below can only come from the calls
    // under test.
    std::uint8_t version = 9;
    TICDGEMSelectionResults gem;
    std::string code;
    ClearSelectOutputs(version, gem, code);
    list->SelectResult(true, version, gem, code);
    // Code 0030 is the lowest of both types, so one expectation fits all three cases.
    EXPECT_EQ(code, "0030");
    EXPECT_EQ(version, 1);
    // The next round replaces the member and the list, so the controller built on them has to go
    // first.
    controller.reset();
  }
}

TEST_F(ICDListTest, ACodeIsUniqueWithinItsTypeAndThePoaFollowsTheType) {
  Maintain();
  // The diagnosis code 0101 is new although a procedure code 0101 exists.
  dialog.steps = {Enter("0101", "DIAG WITH A PROCEDURE'S CODE", "Y")};
  controller->New();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"0030", "0031", "0101", "250"}));
  // A duplicate within the type: the message, the dialog again with the entries.
  dialog.steps = {Enter("0031", "AGAIN"), Enter("0032", "FRESH", "X"), Enter("0032", "FRESH", "N")};
  controller->New();
  // An assertion rather than an expectation, because the next lines index into the texts.
  ASSERT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(ui.texts()[0], member.Texts.CodeExists);
  EXPECT_EQ(ui.texts()[1], kPoaMessage);
  // This is the request as the third opening received it, so finding 0032 there proves that the
  // entries of the refused round were kept.
  EXPECT_EQ(dialog.shown.back().Values[kIcdCode].Text, "0032");
  controller->CodeTextChanged("0032");
  EXPECT_EQ(controller->DataSet().FieldAsString("ICD_EX_POA"), "N");
  // A procedure code never keeps a POA indicator, even one given.
  list->ChangeCodeType('2');
  dialog.steps = {Enter("0102", "A PROCEDURE", "Y")};
  controller->New();
  controller->CodeTextChanged("0102");
  EXPECT_EQ(controller->DataSet().FieldAsString("ICD_TYPE"), "2");
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("ICD_EX_POA")), "");
  // View/Update of a procedure row blanks a POA stored there before.
  {
    // The Y is written through a table of its own, past the list's dialog, since the dialog's
    // rules would blank it for a procedure.
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbOrb";
    t.SetFileAlias("ICD");
    t.Open();
    t.SetTag("BY_CODE");
    // The key is the type followed by the code padded to seven characters: 2, then 0101 and three
    // blanks, eight in all.
    ASSERT_TRUE(t.Seek("20101   "));
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceString("ICD_EX_POA", "Y");
    t.Unlock();
    t.Close();
  }
  controller->CodeTextChanged("0101");
  // The step accepts only if the dialog still opens with the stored Y. Otherwise it cancels, the Y
  // stays in the table and the last expectation fails, so the test pins the blanking to the time
  // after the dialog.
  dialog.steps = {[](EditRequest& r) { return r.Values[kIcdPoa].Text == "Y"; }};
  controller->ViewUpdate();
  // Reads the row again, so the check sees what was stored and not a buffered copy.
  controller->DataSet().Refresh();
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("ICD_EX_POA")), "");
}

TEST_F(ICDListTest, DescriptionsStopAt28OrAt60Characters) {
  Maintain();
  // The limit belongs to the member that both tabs share, so it has to be set again on each
  // switch; the way back to tab 0 is tested for that reason.
  EXPECT_EQ(member.DialogFields[kIcdDesc].MaxLength, 28);
  list->ChangeTab(1);
  EXPECT_EQ(list->Table(), "ICD10");
  EXPECT_EQ(member.DialogFields[kIcdDesc].MaxLength, 60);
  EXPECT_EQ(member.Columns[1].Label, "ICD10 Description");
  // The procedure 0016070 is missing here because the list starts on diagnosis codes and keeps
  // that type across the tabs.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A020", "A021", "E119"}));
  list->ChangeTab(0);
  EXPECT_EQ(member.DialogFields[kIcdDesc].MaxLength, 28);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"0030", "0031", "250"}));
}

// The right to update is granted in SetUp, so what is switched off here comes from PrepareSelect
// alone.
TEST_F(ICDListTest, SelectModeOffersViewOnlyEvenWithTheUpdateRight) {
  Make();
  TICDSelectionOptions options;
  options.Version = 1;
  options.StartCode = "0031";
  list->PrepareSelect(options);
  list->OpenList(true);
  controller->Activate();
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("ICD_CODE")), "0031");
  const frame::ButtonState b = controller->Buttons();
  EXPECT_FALSE(b.New);
  EXPECT_FALSE(b.Delete);
  // The button itself stays enabled in select mode; only its caption turns into a view.
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  EXPECT_FALSE(list->PanelCodeTypeVisible);
  // The start key seeks the same code in the other table: the next higher one.
  list->ChangeTab(1);
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("ICD_CODE")), "A020");
}

TEST_F(ICDListTest, TheKeyViewsKeepTheTypeRange) {
  Maintain();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> listed;
  };
  // The cases run in order on one controller and each starts from the view the one before it left,
  // so they cannot be reordered or run singly. In description order DIABETES (250) comes before
  // the two SALMONELLA rows, and CISTERNAL (0101) before PROCEDURE (0030).
  const std::vector<Case> cases = {
      {"codes starting with 003", [&] { controller->ChangeFilter(frame::FilterOption::StartingCodes);
                                        controller->CodeTextChanged("003"); }, {"0030", "0031"}},
      {"an empty code filter", [&] { controller->CodeTextChanged(""); }, {"0030", "0031", "250"}},
      {"a code typed with its dot", [&] { controller->CodeTextChanged("003.1"); }, {"0031"}},
      {"a dot alone", [&] { controller->CodeTextChanged("."); }, {"0030", "0031", "250"}},
      {"descriptions starting with SALM", [&] { controller->ChangeFilter(frame::FilterOption::StartingDesc);
                                                controller->DescTextChanged("SALMO"); }, {"0030", "0031"}},
      {"an empty description filter", [&] { controller->DescTextChanged(""); }, {"250", "0030", "0031"}},
      // F3 first shows all codes, which puts the list in code order.
      {"F3 to description order", [&] { controller->SwitchOrder(); }, {"250", "0030", "0031"}},
      {"F3 to code order", [&] { controller->SwitchOrder(); }, {"0030", "0031", "250"}},
      {"procedure codes", [&] { list->ChangeCodeType('2'); }, {"0030", "0101"}},
      {"procedure codes starting with 0", [&] { controller->ChangeFilter(frame::FilterOption::StartingCodes);
                                                controller->CodeTextChanged("0"); }, {"0030", "0101"}},
      {"F3 on procedure codes", [&] { controller->SwitchOrder(); }, {"0101", "0030"}},
  };
  for (const Case& k : cases) {
    k.act();
    EXPECT_EQ(Listed(), k.listed) << k.what;
    // The views have to come from key ranges on the tag, so no record filter may be set on the
    // table in any of the cases.
    EXPECT_FALSE(controller->TableSet().Filtered()) << k.what;
  }
}

TEST_F(ICDListTest, ContainingTextWithBothQuoteKindsMatchesLiterally) {
  Maintain();
  list->ChangeTab(1);
  controller->ChangeFilter(frame::FilterOption::ContainingDesc);
  // The first text is a literal piece of the E119 description. The last two look like expression
  // syntax but occur in no description, so as plain text they must find nothing; read as part of
  // an expression they could match rows.
  for (const auto& [text, listed] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"\"WITHOUT\" 'COMP", {"E119"}},
           {"SALMONELLA", {"A020", "A021"}},
           {"\"+ICD_DESC+\"", {}},
           {"') .OR. .T. .OR. ('", {}}}) {
    controller->ApplySearch(text);
    // Holds for the texts without a hit too: an empty result is still shown as a query.
    EXPECT_TRUE(controller->QueryShown());
    EXPECT_EQ(Listed(), listed) << text;
  }
}

TEST_F(ICDListTest, ThePrivateCopyServesTheSearchOnlyWhileTheListCannotWrite) {
  // The workstation's copy holds a row the shared table does not.
  const std::string priv = install + "private/";
  std::filesystem::create_directories(priv);
  // The table and its index file are copied together, so the copy can be appended to with its tags
  // kept in step.
  std::filesystem::copy_file(data + "ICD10.DBF", priv + "icd10.dbf");
  std::filesystem::copy_file(data + "ICD10.MDX", priv + "icd10.mdx");
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  // The second database shares the fixture's engine under its own name, which is how the table
  // below and the list's search reach the copy.
  privateDb.SetCBEngine(&engine);
  privateDb.SetDataPath(priv);
  {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbPrivate";
    t.SetFileAlias("icd10");
    t.Open();
    t.AppendStart();
    t.ReplaceString("ICD_TYPE", "1");
    t.ReplaceString("ICD_CODE", "A029");
    t.ReplaceString("ICD_DESC", "SALMONELLA ONLY IN THE COPY");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  ICDSettings client;
  client.ClientInstall = true;
  client.PrivateDir = priv;
  struct Case {
    bool select;
    std::vector<std::string> listed;
  };
  // Row A029 exists only in the copy, so its presence tells which table was searched. Selecting
  // may use the copy; maintenance has to search the shared table, where its own changes are
  // written.
  for (const Case& k : {Case{true, {"A020", "A021", "A029"}}, Case{false, {"A020", "A021"}}}) {
    Make(client);
    if (k.select) {
      TICDSelectionOptions options;
      list->PrepareSelect(options);
    }
    // False opens the ICD-10 table, the one that was copied.
    list->OpenList(false);
    controller->Activate();
    controller->ChangeFilter(frame::FilterOption::ContainingDesc);
    controller->ApplySearch("SALMONELLA");
    EXPECT_EQ(Listed(), k.listed) << (k.select ? "select" : "maintenance") << controller->DataSet().DataBaseName()
                                  << controller->DataSet().GetDataFileName();
    EXPECT_EQ(list->ContainingDataBase(), k.select ? "cdbPrivate" : "cdbOrb");
    controller.reset();
  }
  // Detaches the local database from the engine before it goes out of scope.
  privateDb.SetCBEngine(nullptr);
}

// The chooser stands in with the codes it would return.
GEMChooser Choose(std::vector<std::string> codes, bool single) {
  // Count serves as the write position and ends as the number of codes. Clearing first leaves the
  // unused entries empty, which the caller checks for a single choice.
  return [=](const TICDGEMSelectionOptions&, TICDGEMSelectionResults& r) {
    ClearGEMResults(r);
    r.Found = true;
    for (const std::string& code : codes) r.Codes[static_cast<std::size_t>(r.Count++)] = code;
    r.SingleCodeChosen = single;
    return true;
  };
}

TEST_F(ICDListTest, AMappingChoiceComesBackThroughTheSelectRoutine) {
  ICDSettings gemOn;
  gemOn.GEMSelections = true;
  struct Case {
    std::vector<std::string> codes;
    const char* code;
    int version;
  };
  // A single code such as A020 comes back as the selected code with version 2. Two codes have no
  // single answer, so code is empty, the version stays 1 and the caller must read gem.
  for (const Case& k : {Case{{"A020"}, "A020", 2}, Case{{"A021", "E119"}, "", 1}}) {
    Make(gemOn);
    TICDSelectionOptions options;
    options.Version = 1;
    options.AllowGEM = true;
    options.AllowCombination = true;
    list->PrepareSelect(options);
    list->OpenList(true);
    controller->Activate();
    ASSERT_TRUE(list->GEMButtonVisible());
    const TICDGEMSelectionOptions mapping = list->MappingOptions();
    EXPECT_TRUE(mapping.Diagnosis);
    // The mapping starts from the row under the cursor, and after opening without a start code
    // that is the first diagnosis, 0030.
    EXPECT_EQ(mapping.Icd9Code, "0030");
    EXPECT_TRUE(mapping.AllowCombination);
    ASSERT_TRUE(list->MappingChoice(Choose(k.codes, k.codes.size() == 1)));
    std::uint8_t version = 0;
    TICDGEMSelectionResults gem;
    std::string code = "old";
    ClearSelectOutputs(version, gem, code);
    list->SelectResult(true, version, gem, code);
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(version, k.version);
    EXPECT_TRUE(gem.Found);
    EXPECT_EQ(gem.Count, static_cast<int>(k.codes.size()));
    EXPECT_EQ(gem.Codes[1], k.codes.size() > 1 ? k.codes[1] : "");
    controller.reset();
  }
}

TEST_F(ICDListTest, TheGemButtonShowsOnlyOnTheIcd9TabWithARowAndTheSetting) {
  struct Case {
    bool setting, allow;
    int tab;
    bool emptyList, visible;
  };
  // The first case meets all conditions. Each of the others breaks exactly one: the tab, the row,
  // the setting, or the caller's permission.
  for (const Case& k : {Case{true, true, 0, false, true}, Case{true, true, 1, false, false},
                        Case{true, true, 0, true, false}, Case{false, true, 0, false, false},
                        Case{true, false, 0, false, false}}) {
    ICDSettings s;
    s.GEMSelections = k.setting;
    Make(s);
    TICDSelectionOptions options;
    options.Version = 1;
    options.AllowGEM = k.allow;
    list->PrepareSelect(options);
    list->OpenList(true);
    if (k.tab == 1) list->ChangeTab(1);
    if (k.emptyList) {
      controller->ChangeFilter(frame::FilterOption::StartingCodes);
      // No code starts with 9999, so the view is left without a current row to map from.
      controller->CodeTextChanged("9999");
    }
    EXPECT_EQ(list->GEMButtonVisible(), k.visible) << k.setting << k.allow << k.tab << k.emptyList;
    controller.reset();
  }
}

TEST_F(ICDListTest, SelectIcdCodeNeverOffersACombination) {
  // The simple select routine forces combinations off: the chooser's list
  // ends before any combination code line.
  testing::AddGEMRow({.icd9 = "0030", .seq = "100000001", .icd10 = "A020", .comb = 1, .scenario = 1, .choiceList = 1});
  testing::AddGEMRow({.icd9 = "0030", .seq = "100000002", .icd10 = "A021", .comb = 1, .scenario = 1, .choiceList = 2});
  ICDSettings gemOn;
  gemOn.GEMSelections = true;
  Make(gemOn);
  TICDSelectionOptions options;
  options.Version = 1;
  options.AllowGEM = true;
  options.AllowCombination = SelectOptionsWithoutCombination(options).AllowCombination;
  list->PrepareSelect(options);
  list->OpenList(true);
  GEMMappingList chooser;
  chooser.Build(list->MappingOptions());
  // A negative Item marks a line without a code to choose. Each line is ticked all the same, to
  // show that no click can enable selecting.
  for (std::size_t line = 0; line < chooser.Lines().size(); ++line) {
    EXPECT_LT(chooser.Lines()[line].Item, 0);
    chooser.Tick(static_cast<int>(line));
  }
  EXPECT_EQ(chooser.Lines().back().Text, "Combination Code Selection Not Permitted In Context");
  EXPECT_FALSE(chooser.SelectEnabled());
}

}  // namespace
}  // namespace reference::codes
