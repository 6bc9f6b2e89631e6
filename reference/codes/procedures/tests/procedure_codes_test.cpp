// The procedure code list over HCPCS and HCPCSL built from the structure
// dictionary: uniqueness within the table shown, the local table of a
// select call, the key-range and containing filters on both tables, and
// the notice line.
#include "reference/codes/procedures/procedure_codes.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"

namespace reference::codes {
namespace {

using frame::EditRequest;
using frame::FilterOption;

// An edit dialog driven by a script: each Execute takes the next step from the front of the queue
// and lets it fill in the request.
class Dialog : public frame::CodeEditDialog {
 public:
  bool Execute(EditRequest& request) override {
    // A copy is kept before the step changes the values, so shown holds what the dialog was given.
    shown.push_back(request);
    // With the script used up the dialog answers as cancelled, so a controller that asks again
    // comes to an end.
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    // A step that accepts still has to pass the member's entry checks, so a blank code is not
    // accepted here.
    return step(request) && !frame::CheckEntries(*request.Member, request.Values);
  }
  std::deque<std::function<bool(EditRequest&)>> steps;
  std::vector<EditRequest> shown;
};

// The strings are captured by value because the step runs long after Enter has returned. The two
// date fields are left as they came.
std::function<bool(EditRequest&)> Enter(std::string code, std::string desc) {
  return [=](EditRequest& r) {
    r.Values[kHcpcsCode].Text = code;
    r.Values[kHcpcsDesc].Text = desc;
    return true;
  };
}

// Runs the list and its controller against real tables without a window. Make gives both the same
// member object, so a table chosen through the list is the one the controller switches to.
class HCPCSListTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"CPT/HCPCS Codes", "Local CPT/HCPCS Codes"});
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    core::core().settings.CheckRecordLockAttempts = 1;
    // Code 99213 is put into both tables with different descriptions, while the other codes each
    // belong to one table, so a listing shows which table was read.
    for (const auto& [code, desc] : std::vector<std::pair<const char*, const char*>>{
             {"99213", "OFFICE VISIT EST LOW"}, {"99214", "OFFICE VISIT EST MODERATE"}, {"A0425", "GROUND MILEAGE"}})
      AddRow("HCPCS", {{"HCPCS_CODE", code}, {"HCPCS_DESC", desc}});
    for (const auto& [code, desc] : std::vector<std::pair<const char*, const char*>>{
             {"99213", "LOCAL OFFICE VISIT"}, {"L0001", "LOCAL SUPPLY KIT"}})
      AddRow("HCPCSL", {{"HCPCS_CODE", code}, {"HCPCS_DESC", desc}});
  }
  void TearDown() override {
    // The controller and the list go before the base fixture takes the database down.
    controller.reset();
    list.reset();
    MainDatabase::TearDown();
  }
  HCPCSList& Make() {
    member = MakeHCPCSMember();
    list = std::make_unique<HCPCSList>(member, *c);
    controller = std::make_unique<frame::CodeListController>(member, *c, dialog);
    list->Attach(*controller);
    return *list;
  }
  // Opens on the global table, since that is where MakeHCPCSMember leaves the member.
  HCPCSList& Maintain() {
    Make();
    list->OpenList();
    controller->Activate();
    return *list;
  }
  // Walks the rows in the current order and under the current filter, then leaves the dataset on
  // the first row rather than on the one it was on.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = controller->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString("HCPCS_CODE")));
    ds.First();
    return out;
  }

  // Members are destroyed in reverse order, so the controller goes before the dialog, the list and
  // the member it was built with.
  frame::CodeMember member;
  std::unique_ptr<HCPCSList> list;
  Dialog dialog;
  std::unique_ptr<frame::CodeListController> controller;
};

// The cases build on each other: L0001 is new to the global table and is added, 99214 is refused
// there but accepted in the local table, and L0001 is refused in the local table, which had it
// from the start.
TEST_F(HCPCSListTest, ACodeIsUniqueInItsOwnTableOnly) {
  struct Case {
    bool global;
    const char* code;
    bool accepted;
  };
  Maintain();
  for (const Case& k : {Case{true, "L0001", true}, Case{true, "99214", false}, Case{false, "99214", true},
                        Case{false, "L0001", false}}) {
    list->ChooseTable(k.global);
    ui.clear();
    // The second step cancels, so a refused code ends New when the dialog comes up again.
    // Assigning the queue also drops a step left over from the case before.
    dialog.steps = {Enter(k.code, ""), [](EditRequest&) { return false; }};
    controller->New();
    if (k.accepted) {
      EXPECT_TRUE(ui.texts().empty()) << k.code;
    } else {
      ASSERT_EQ(ui.texts().size(), 1u) << k.code;
      EXPECT_EQ(ui.texts()[0], member.Texts.CodeExists);
    }
  }
  // Both added codes landed without a description, one in each table.
  list->ChooseTable(true);
  // Three codes from SetUp plus the one added; the refused 99214 appears once.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"99213", "99214", "A0425", "L0001"}));
  list->ChooseTable(false);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"99213", "99214", "L0001"}));
  // Moves to the added local row, whose description was entered empty and must have been stored
  // that way.
  controller->CodeTextChanged("99214");
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("HCPCS_DESC")), "");
}

// List 0 opens the local table, where 99999 is missing and the next higher code, L0001, is taken.
// List 1 finds 99214 itself, and List 7 also means global but starts at the first row because the
// start code is empty.
TEST_F(HCPCSListTest, TheSelectRoutineOpensTheTableItsListNamesAndOnlyViews) {
  struct Case {
    std::uint8_t list;
    const char* table;
    const char* start;
    const char* chosen;
    const char* description;
  };
  for (const Case& k : {Case{0, "HCPCSL", "99999", "L0001", "LOCAL SUPPLY KIT"},
                        Case{1, "HCPCS", "99214", "99214", "OFFICE VISIT EST MODERATE"},
                        Case{7, "HCPCS", "", "99213", "OFFICE VISIT EST LOW"}}) {
    Make();
    THCPCSSelectionOptions options;
    // The panel is switched on for one case only, which shows that it depends on ShowGlobalLocal
    // and not on the table.
    options.ShowGlobalLocal = k.list == 1;
    options.List = k.list;
    options.StartCode = k.start;
    list->PrepareSelect(options);
    list->OpenList();
    controller->Activate();
    EXPECT_EQ(list->Global(), std::string(k.table) == "HCPCS");
    EXPECT_EQ(controller->TableSet().FileAlias(), k.table);
    EXPECT_EQ(list->PanelGlobalLocalVisible, k.list == 1);
    EXPECT_EQ(list->CloseCaption, "&Cancel");
    const frame::ButtonState b = controller->Buttons();
    EXPECT_FALSE(b.New);
    EXPECT_FALSE(b.Delete);
    EXPECT_EQ(b.UpdateCaption, "&View");
    THCPCSSelection chosen;
    // The cancel is tried first, while Found is still false, to show that it does not set it; the
    // same row is then accepted.
    EXPECT_FALSE(list->SelectResult(false, chosen));
    EXPECT_FALSE(chosen.Found);
    ASSERT_TRUE(list->SelectResult(true, chosen));
    EXPECT_EQ(chosen.Code, k.chosen);
    EXPECT_EQ(chosen.Description, k.description);
    // Released before the next round's Make overwrites the member and replaces the list.
    controller.reset();
  }
}

TEST_F(HCPCSListTest, FiltersWorkOnBothTables) {
  struct Case {
    bool global;
    FilterOption option;
    const char* text;
    std::vector<std::string> listed;
  };
  Maintain();
  // An empty beginning lists the whole table. The quoted text checks that quote marks inside a
  // containing search are taken as text, and it matches nothing. MILE is found in the global table
  // but not in the local one.
  for (const Case& k : std::vector<Case>{
           {true, FilterOption::StartingCodes, "", {"99213", "99214", "A0425"}},
           {true, FilterOption::StartingCodes, "992", {"99213", "99214"}},
           {true, FilterOption::StartingDesc, "OFFIC", {"99213", "99214"}},
           {true, FilterOption::ContainingDesc, "MILE", {"A0425"}},
           {true, FilterOption::ContainingDesc, "\"QUOTED\"", {}},
           {false, FilterOption::StartingCodes, "", {"99213", "L0001"}},
           {false, FilterOption::StartingDesc, "LOCAL", {"99213", "L0001"}},
           {false, FilterOption::ContainingDesc, "KIT", {"L0001"}},
           {false, FilterOption::ContainingDesc, "MILE", {}},
       }) {
    // Choosing the table drops the filter of the case before, so each case starts from the full
    // list.
    list->ChooseTable(k.global);
    controller->ChangeFilter(k.option);
    if (k.option == FilterOption::StartingCodes) controller->CodeTextChanged(k.text);
    if (k.option == FilterOption::StartingDesc) controller->DescTextChanged(k.text);
    if (k.option == FilterOption::ContainingDesc) controller->ApplySearch(k.text);
    EXPECT_EQ(Listed(), k.listed) << k.global << " " << k.text;
  }
  // Choosing a table goes back to every code of it.
  list->ChooseTable(true);
  EXPECT_EQ(controller->Filter().Option, FilterOption::ShowAllCodes);
  EXPECT_FALSE(controller->QueryShown());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"99213", "99214", "A0425"}));
}

TEST_F(HCPCSListTest, F3SwitchesBetweenCodeAndDescriptionOrder) {
  Maintain();
  // By description GROUND comes before OFFICE, so A0425 moves from last to first.
  controller->SwitchOrder();
  EXPECT_EQ(controller->CurrentOrder(), "BY_DEF5");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A0425", "99213", "99214"}));
  controller->SwitchOrder();
  EXPECT_EQ(controller->CurrentOrder(), "BY_CODE");
}

TEST_F(HCPCSListTest, TheNoticeIsTheSiteSettingAndEmptyWhenUnset) {
  EXPECT_EQ(Make().Notice, "");
  c->settings.CopyrightAMA_CPT = "CPT codes copyright AMA.";
  // The notice is copied in the HCPCSList constructor, so a changed setting shows only in a newly
  // made list.
  EXPECT_EQ(Make().Notice, "CPT codes copyright AMA.");
}

}  // namespace
}  // namespace reference::codes
