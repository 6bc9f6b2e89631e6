// The facility list driven headless over a table built from the installed
// dictionary: the sort order and start row of a select, no uniqueness, the
// stored ZIP, the close query's checks, the audit values and the rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/mask_text.h"
#include "platform/delphi/clock.h"
#include "reference/codes/facilities/facility_member.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/tests/scripted_dialog.h"
#include "reference/codes/lookups/code_lookups.h"

namespace reference::codes::facilities {
namespace {

using frame::CodeListController;
using frame::EditRequest;
using frame::testing::Cancel;
using frame::testing::ScriptedDialog;

// The dialog's twelve entries, in the member's field order: name, ID, ID
// type, address 1 and 2, city, state, ZIP, facility type, tax ID, tax type, NPI.
using Entries = std::vector<std::string>;
// Copies the texts into the request by position and returns true, which accepts the dialog.
// Entries past the end of the list keep what the request already held, so an update given three
// texts leaves the other nine fields as they were read. The capture is by value because the step
// runs after the caller's list is gone.
ScriptedDialog::Step Fill(Entries texts) {
  return [=](EditRequest& r) {
    for (std::size_t i = 0; i < texts.size() && i < r.Values.size(); ++i) r.Values[i].Text = texts[i];
    return true;
  };
}

// A fixture around one controller and one scripted dialog. The controller keeps a reference to the
// dialog, so dialog is declared ahead of list and outlives it.
class Facilities : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Facilities"});
    core::core().settings.CheckRecordLockAttempts = 1;
    c->SessionUserID = "TESTER";
    // One half of the permission to change rows; the other half is AllowMaintenance on the list.
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
  }
  void TearDown() override {
    // The controller goes first, since its destructor closes a table of the database that the base
    // class tears down next.
    list.reset();
    MainDatabase::TearDown();
  }
  static TFacilitySelectionOptions Maintaining() {
    TFacilitySelectionOptions o;
    o.AllowMaintenance = true;
    return o;
  }
  // Builds a new controller for the options and replaces the former one. The options must be
  // applied before OpenList, which reads the start row hook and the order while it opens; set
  // later, they would not move the list.
  CodeListController& Open(const TFacilitySelectionOptions& options = Maintaining()) {
    list = std::make_unique<CodeListController>(FacilityMember(), *c, dialog);
    list->AllowMaintenance = options.AllowMaintenance;
    PrepareFacilityList(*list, options);
    list->OpenList();
    list->Activate();
    return *list;
  }
  void Facility(const char* id, const char* type, const char* name) {
    AddRow("FACILITY", {{"FAC_ID", id}, {"FAC_IDTP", type}, {"FAC_NAME", name}});
  }
  // FAC001 stands on three rows and two of them share the type LU, so neither the ID nor the ID
  // with its type singles out a row. FAC002 is added first to make the order of entry differ from
  // the order by ID, and FAC003 has a blank type.
  void Demo() {
    Facility("FAC002", "G2", "NORTH IMAGING");
    Facility("FAC001", "G2", "ST. DAVID MEMORIAL");
    Facility("FAC001", "LU", "ST. DAVID MEMORIAL");
    Facility("FAC001", "LU", "ST. DAVID SOUTH");
    Facility("FAC003", "", "AUSTIN SURGERY");
  }
  // The current row's ID, type and name.
  std::string Here() {
    // A blank type leaves two slashes side by side, as in FAC003//AUSTIN SURGERY.
    auto& ds = list->DataSet();
    return dbaccess::TrimBlanks(ds.FieldAsString("FAC_ID")) + "/" + dbaccess::TrimBlanks(ds.FieldAsString("FAC_IDTP")) +
           "/" + dbaccess::TrimBlanks(ds.FieldAsString("FAC_NAME"));
  }
  // Walks the list in its current order and then returns to the row it came from by record number,
  // so a test may call it between two checks of the current row.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    auto& ds = list->DataSet();
    const std::int32_t here = ds.GetActiveRecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(dbaccess::TrimBlanks(ds.FieldAsString("FAC_NAME")));
    if (here > 0) ds.GoToRecNo(here);
    return out;
  }
  // Reads through a table object of its own, so the answer comes from the file and not from the
  // row the list holds. If several rows have the name, the last one in the walk wins; "(none)"
  // means that no row has it.
  std::string Stored(const std::string& name, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("FACILITY");
    t.Open();
    std::string out = "(none)";
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (dbaccess::TrimBlanks(t.FieldAsStringRaw("FAC_NAME")) == name) out = t.FieldAsStringRaw(field);
    t.Close();
    // A field of blanks gives npos, and npos + 1 is 0, so the whole text is erased and the result
    // is empty.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }

  ScriptedDialog dialog;
  std::unique_ptr<CodeListController> list;
};

// Row and order are checked together because the start row is looked up first and the display
// order is set afterwards; the record number has to carry the row across that change.
TEST_F(Facilities, OpensInTheSortOrderOnTheRowOfTheStartValues) {
  Demo();
  const struct {
    int sort;
    const char *id, *type, *name;
    const char* row;
    const char* order;
  } cases[] = {
      {0, "FAC001", "LU", "ST. DAVID MEMORIAL", "FAC001/LU/ST. DAVID MEMORIAL", "BY_ID"},
      {0, "FAC001", "LU", "ST. DAVID SOUTH", "FAC001/LU/ST. DAVID SOUTH", "BY_ID"},
      {0, "FAC001", "XX", "NOWHERE", "FAC001/G2/ST. DAVID MEMORIAL", "BY_ID"},  // the first row of the ID
      {0, "FAC001", "", "", "FAC001/G2/ST. DAVID MEMORIAL", "BY_ID"},
      {0, "FAC009", "", "", "FAC001/G2/ST. DAVID MEMORIAL", "BY_ID"},  // missing: the first row
      {0, "FAC00", "", "", "FAC001/G2/ST. DAVID MEMORIAL", "BY_ID"},   // an exact seek
      {1, "FAC001", "LU", "ST. DAVID MEMORIAL", "FAC001/LU/ST. DAVID MEMORIAL", "BY_NAME"},
      {1, "", "", "NORTH IMAGING", "FAC002/G2/NORTH IMAGING", "BY_NAME"},
      {1, "FAC001", "LU", "", "FAC003//AUSTIN SURGERY", "BY_NAME"},  // by name without a name: the first row
      {2, "FAC002", "G2", "NORTH IMAGING", "FAC002/G2/NORTH IMAGING", "BY_ID"},  // other values sort by ID
      {2, "", "", "", "FAC001/G2/ST. DAVID MEMORIAL", "BY_ID"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.sort << " " << k.id << "/" << k.type << "/" << k.name);
    TFacilitySelectionOptions o = Maintaining();
    o.SortOrder = static_cast<std::uint8_t>(k.sort);
    o.StartID = k.id;
    o.StartIDType = k.type;
    o.StartName = k.name;
    Open(o);
    EXPECT_EQ(Here(), k.row);
    EXPECT_EQ(list->CurrentOrder(), k.order);
    list->CloseList();
  }
}

TEST_F(Facilities, TheSortChoiceAndF3SwitchBetweenIdAndName) {
  Demo();
  Open();
  // FAC001 comes first with its three rows, then FAC002 and FAC003, so by ID the names are not
  // alphabetical.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ST. DAVID MEMORIAL", "ST. DAVID MEMORIAL", "ST. DAVID SOUTH",
                                               "NORTH IMAGING", "AUSTIN SURGERY"}));
  list->SwitchOrder();
  EXPECT_EQ(list->CurrentOrder(), "BY_NAME");
  EXPECT_EQ(Names().front(), "AUSTIN SURGERY");
  // Switching goes to the first row of the new order, and Names() has put the list back there.
  EXPECT_EQ(Here(), "FAC003//AUSTIN SURGERY");
  list->SwitchOrder();
  EXPECT_EQ(list->CurrentOrder(), "BY_ID");
  // Choosing an order by its tag also ends on the first row.
  list->SelectOrder("BY_NAME");
  EXPECT_EQ(Here(), "FAC003//AUSTIN SURGERY");
}

TEST_F(Facilities, AnIdOnFileCanBeAddedAndTheZipKeepsItsDigits) {
  Demo();
  Open();
  dialog.steps = {Fill({"ST. DAVID NORTH", "FAC001", "G2", "1 MAIN ST", "", "AUSTIN", "TX", "12345-6789", "21",
                        "741234567", "E", "1234567893"})};
  list->New();
  // No message appears although FAC001 is already on three rows: an ID on file does not stop an
  // addition.
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_ID"), "FAC001");
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_ZIP"), "123456789");
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_USER"), "TESTER");
  // Adding stamps the user and the add date; the change date stays blank until the first update.
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_CHGDT"), "");
  // Five rows from Demo and the new one.
  EXPECT_EQ(list->TableSet().Table().CountRowsByKey(), 6);
  const struct {
    const char* shown;
    const char* stored;
  } zips[] = {{"12345-6789", "123456789"}, {"78705-    ", "78705"}, {"     -    ", ""}, {"123456789", "123456789"}};
  // With 0 in the middle part of the mask the dash is dropped, and blanks left in unfilled places
  // go too; with 1, checked below, the dash stays in the text.
  for (const auto& z : zips) EXPECT_EQ(dbaccess::MaskedValue("99999\\-9999;0;_", z.shown), z.stored) << z.shown;
  EXPECT_EQ(dbaccess::MaskedValue("99999\\-9999;1;_", "12345-6789"), "12345-6789");

  // The ID is editable in View/Update; the change is stamped.
  c->SessionUserID = "CHANGER";
  // Forgets the dialog of the addition, so that the count of 1 below stands for the update alone.
  dialog.shown.clear();
  auto& ds = list->DataSet();
  // ViewUpdate works on the current row, so the list is walked to the new one first.
  for (ds.First(); !ds.Eof() && dbaccess::TrimBlanks(ds.FieldAsString("FAC_NAME")) != "ST. DAVID NORTH";) ds.Next();
  dialog.steps = {Fill({"ST. DAVID NORTH", "FAC002", "LU"})};
  list->ViewUpdate();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{});
  ASSERT_EQ(dialog.shown.size(), 1u);
  // The request was filled before the write, so it still names the user who added the row, while
  // the file names CHANGER afterwards.
  EXPECT_EQ(dialog.shown[0].AuditUser, "TESTER");
  EXPECT_EQ(dbaccess::TrimBlanks(dialog.shown[0].Values[7].Text), "123456789");
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_ID"), "FAC002");
  EXPECT_EQ(Stored("ST. DAVID NORTH", "FAC_USER"), "CHANGER");
  EXPECT_NE(Stored("ST. DAVID NORTH", "FAC_CHGDT"), "");
}

// The first two cases break two rules at once, which pins the order: a tax ID without a tax type
// is also present, yet the name and then the ID type are reported first. The last case shows that
// a tax ID of blanks counts as missing. The field number is the position that gets the focus.
TEST_F(Facilities, TheCloseQueryChecksInOrderAndKeepsTheDialogOpen) {
  const struct {
    Entries texts;
    const char* message;
    int field;
  } cases[] = {
      {{"", "X", "", "", "", "", "", "", "", "1", ""}, "You must specify a Facility Name.", 0},
      {{"A", "", "G2", "", "", "", "", "", "", "1", ""}, "Facility ID Type is not allowed without Facility ID.", 2},
      {{"A", "", "", "", "", "", "", "", "", "741234567", ""}, "Facility Tax ID requires Facility Tax Type.", 10},
      {{"A", "X", "", "", "", "", "", "", "", "", "E"}, "Facility Tax Type is not allowed without Facility Tax ID.", 10},
      {{"A", "X", "", "", "", "", "", "", "", "  ", "E"}, "Facility Tax Type is not allowed without Facility Tax ID.", 10},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    // Sized from the member, so the NPI, for which the cases give no text, is present and empty.
    std::vector<frame::FieldValue> values(FacilityMember().DialogFields.size());
    for (std::size_t i = 0; i < k.texts.size(); ++i) values[i].Text = k.texts[i];
    const auto problem = frame::CheckEntries(FacilityMember(), values);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Message, k.message);
    EXPECT_EQ(problem->Field, k.field);
  }
  // An ID without a type, and any NPI, pass.
  std::vector<frame::FieldValue> fine(FacilityMember().DialogFields.size());
  fine[0].Text = "A";
  fine[1].Text = "X";
  fine[11].Text = "NOT AN NPI";
  EXPECT_FALSE(frame::CheckEntries(FacilityMember(), fine));

  // A refused entry is not written.
  Open();
  dialog.steps = {Fill({"A", "", "G2"})};
  list->New();
  // Demo was not called here, so a count of 0 proves that nothing was appended.
  EXPECT_EQ(list->TableSet().Table().CountRowsByKey(), 0);
}

// Covers the three combinations in which the right or the maintenance option is missing; the other
// tests run with both.
TEST_F(Facilities, WithoutTheRightOrInSelectOnlyTheDialogIsReadOnly) {
  Demo();
  const struct {
    bool right, allow;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& k : cases) {
    c->SessionRights[core::kRightUpdateReferenceFiles] = k.right;
    TFacilitySelectionOptions o;
    o.AllowMaintenance = k.allow;
    Open(o);
    const frame::ButtonState b = list->Buttons();
    EXPECT_FALSE(b.New || b.Delete);
    // There is a row, so the button stays usable and just its caption changes.
    EXPECT_EQ(b.UpdateCaption, "&View");
    dialog.shown.clear();
    // The script types a name even into the read-only dialog and accepts it, to prove that the
    // accepted entry is dropped.
    dialog.steps = {Fill({"CHANGED"})};
    list->ViewUpdate();
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].ReadOnly);
    list->CloseList();
  }
  EXPECT_EQ(Stored("CHANGED", "FAC_ID"), "(none)");
}

// The return value tells whether the ID is on file, and Found whether it names a single row:
// FAC001 with three rows gives true without Found, FAC002 gives both, FAC009 gives false.
TEST_F(Facilities, RetrieveFacilitySaysWhenTheIdIsAmbiguous) {
  Demo();
  TFacilitySelection f;
  EXPECT_TRUE(RetrieveFacility("FAC001", f));
  EXPECT_FALSE(f.Found);
  EXPECT_TRUE(RetrieveFacility("FAC002", f));
  EXPECT_TRUE(f.Found);
  EXPECT_EQ(f.Name, "NORTH IMAGING");
  EXPECT_FALSE(RetrieveFacility("FAC009", f));
}

}  // namespace
}  // namespace reference::codes::facilities
