// Places of service and modifiers over real tables: the LOB filter beside a
// LOB that begins with the same letters, the duplicate messages of both
// pages, the calculated description, the flags of a modifier assignment and
// the read-only view without the update right.
#include <gtest/gtest.h>

#include <memory>

#include "reference/codes/assignments/lob_assignment_list.h"
#include "reference/codes/assignments/tests/assignment_fixture.h"
#include "reference/codes/frame/code_list_controller.h"

namespace reference::codes::assignments {
namespace {

struct DescDialog : frame::CodeEditDialog {
  bool Execute(frame::EditRequest& r) override {
    return script.Run(r) && !frame::CheckEntries(*r.Member, r.Values);
  }
  testing::Script<frame::EditRequest> script;
};

// A scripted OK counts only if CheckAssignment accepts the request, so an incomplete one reaches
// the list as a cancelled dialog.
struct AddDialog : AssignmentDialog {
  bool Execute(AssignmentRequest& r) override { return script.Run(r) && !CheckAssignment(r); }
  testing::Script<AssignmentRequest> script;
};

class LobAssignments : public testing::CodeTables {
 protected:
  void SetUp() override {
    CodeTables::SetUp();
    AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
    // A one-character code, used to check that padding and trimming do not get in the way of
    // finding it.
    AddTypedRow("POS", {{"POS_CODE", "2"}, {"POS_DESC", "TELEHEALTH"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "11"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MCR"}, {"POSL_CODE", "11"}});
    // No POS row has code 99, so this assignment has no description to show.
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "99"}});
    AddTypedRow("MOD", {{"MOD_MOD", "A"}, {"MOD_DESC", "ONE LETTER"}});
    AddTypedRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SEPARATE E/M"}});
    AddTypedRow("MODL", {{"MODL_LOB", "CO"}, {"MODL_MOD", "A"}, {"MODL_UB92", "T"}, {"MODL_1500", "F"}});
  }
  // Replaces the list of an earlier call, so a reference from that call must not be used
  // afterwards.
  LobAssignmentList& Open(const LobAssignmentMember& m) {
    list = std::make_unique<LobAssignmentList>(m, *c, add);
    list->Open();
    return *list;
  }
  // Gives each row as LOB/code/description. The field names come from the member, so it serves
  // both POSL and MODL. It leaves the cursor on the first row, so a test that needs another row
  // has to move there again.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& ds = list->DataSet();
    const auto& m = list->Member();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const std::string code = ds.FieldAsStringRaw(m.CodeField);
      out.push_back(dbaccess::TrimBlanks(ds.FieldAsString(m.LobField)) + "/" + dbaccess::TrimBlanks(code) + "/" +
                    list->DescriptionOf(code));
    }
    ds.First();
    return out;
  }
  // An unknown LOB gives the number of items, an index past the end, rather than -1.
  int LobIndexOf(const std::string& lob) {
    const auto& items = list->LobItems();
    return static_cast<int>(std::find(items.begin(), items.end(), lob) - items.begin());
  }
  // A negative lob leaves the LOB that the list preset in the request. The values are copied into
  // the step, which runs after this call has ended.
  static std::function<bool(AssignmentRequest&)> Choose(int lob, int code, bool ub92 = false, bool p1500 = false) {
    return [=](AssignmentRequest& r) {
      if (lob >= 0) r.LobIndex = lob;
      r.CodeIndex = code;
      r.Ub92 = ub92;
      r.P1500 = p1500;
      return true;
    };
  }
  AddDialog add;
  DescDialog desc;
  std::unique_ptr<LobAssignmentList> list;
};

TEST_F(LobAssignments, TheLobFilterShowsExactlyThatLobsRowsAndBlankDescriptionsForUnknownCodes) {
  auto& l = Open(PosMember());
  EXPECT_EQ(l.LobItems(), (std::vector<std::string>{"<< All >>", "MC", "MCR", "CO"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"MC/11/OFFICE", "MC/99/", "MCR/11/OFFICE"}));
  // MCR begins with MC, so a filter that compared only the leading letters would let its row
  // through here.
  l.SetLob(LobIndexOf("MC"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"MC/11/OFFICE", "MC/99/"}));
  l.SetLob(LobIndexOf("MCR"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"MCR/11/OFFICE"}));
  l.SetLob(LobIndexOf("CO"));
  EXPECT_EQ(Listed(), std::vector<std::string>{});
}

TEST_F(LobAssignments, NewAssignmentTakesTheListsLobRefusesADuplicateAndStoresTheAudit) {
  auto& l = Open(PosMember());
  l.SetLob(LobIndexOf("MC"));
  // Items: "11  OFFICE", "2  TELEHEALTH"; the first try collides with MC/11.
  add.script.steps = {Choose(-1, 0), Choose(-1, 1)};
  l.New();
  ASSERT_EQ(add.script.shown.size(), 2u);
  // MC is index 1 in the list's filter but 0 here, because the dialog's list has no "<< All >>"
  // entry.
  EXPECT_EQ(add.script.shown[0].LobIndex, 0);  // MC, the list's LOB
  EXPECT_EQ(add.script.shown[0].CodeItems, (std::vector<std::string>{"11  OFFICE", "2  TELEHEALTH"}));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{PosMember().Exists});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"MC/11/OFFICE", "MC/2/TELEHEALTH", "MC/99/"}));
  // The second row in key order: MC/11 comes first, then the new MC/2, then MC/99. The user is
  // that of the add.
  EXPECT_EQ(Rows("POSL", "BY_LOBCD", {"POSL_LOB", "POSL_CODE", "POSL_USER"})[1], "MC|2|ADDER");

  // With "<< All >>" no LOB is chosen, and an unchosen LOB is refused by the close query.
  l.SetLob(0);
  // Emptied so that front() below is the request of the next New.
  add.script.shown.clear();
  add.script.steps = {[](AssignmentRequest& r) { r.CodeIndex = 0; return true; }};
  l.New();
  EXPECT_EQ(add.script.shown.front().LobIndex, -1);
  EXPECT_EQ(CheckAssignment(add.script.shown.front()), std::optional<std::string>(kCompleteAllFields));
  // Three rows from SetUp and the one added above; the refused request stored nothing.
  EXPECT_EQ(Rows("POSL", "BY_LOBCD", {"POSL_LOB"}).size(), 4u);
}

TEST_F(LobAssignments, DescriptionsRefuseADuplicateStoreAOneCharacterCodeWithABlankAndLeaveAssignmentsOnDelete) {
  frame::CodeListController page(PosMember().Descriptions, *c, desc);
  page.OpenList();
  page.Activate();
  auto enter = [](std::vector<std::string> texts) {
    return [texts](frame::EditRequest& r) {
      for (std::size_t i = 0; i < texts.size(); ++i) r.Values[i].Text = texts[i];
      return true;
    };
  };
  // " 2" is trimmed before it is looked up and so collides with the 2 on file; 3 is free and is
  // stored.
  desc.script.steps = {enter({" 2", "AGAIN"}), enter({"3", "NEW ONE"})};
  page.New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{PosMember().Descriptions.Texts.CodeExists});
  EXPECT_EQ(Rows("POS", "BY_CODE", {"POS_CODE", "POS_DESC", "POS_USER"}),
            (std::vector<std::string>{"11|OFFICE|", "2|TELEHEALTH|", "3|NEW ONE|ADDER"}));
  // Deleting OFFICE leaves both of its assignments, which then show no description.
  page.DataSet().First();
  ui.answerNext(platform::ModalResult::ok);
  page.Delete();
  auto& l = Open(PosMember());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"MC/11/", "MC/99/", "MCR/11/"}));
  (void)l;
}

// Needs no tables, since CheckEntries works on the member's field definitions and the entered
// values alone.
TEST(LobAssignmentDescriptions, AnEmptyCodeOrDescriptionSendsTheFocusToTheCode) {
  for (const LobAssignmentMember* m : {&PosMember(), &ModMember()}) {
    const std::pair<std::string, std::string> cases[] = {{"", "OFFICE"}, {"11", ""}, {"", ""}};
    for (const auto& [code, desc] : cases) {
      // The two members may have different numbers of fields, so the size comes from the member.
      // Code and description are the first two for both.
      std::vector<frame::FieldValue> values(m->Descriptions.DialogFields.size());
      values[0].Text = code;
      values[1].Text = desc;
      const auto problem = frame::CheckEntries(m->Descriptions, values);
      // Stops here if no problem is returned, as the lines below dereference it.
      ASSERT_TRUE(problem.has_value()) << code << "/" << desc;
      // The code is field 0. It gets the focus even when only the description is empty.
      EXPECT_EQ(problem->Field, 0) << code << "/" << desc;
      EXPECT_EQ(problem->Message, kCompleteAllFields);
    }
  }
}

TEST_F(LobAssignments, DeletingAnAssignmentAsksLocksDeletesAndRefreshesAndARefusedLockKeepsTheRow) {
  // A single attempt, so the refused lock below is reported without repeated tries.
  core::core().settings.CheckRecordLockAttempts = 1;
  auto& l = Open(PosMember());
  l.SetLob(LobIndexOf("MC"));
  // Puts the list's cursor on the row with code 99, as Delete works on the current row. It is
  // called before each Delete because Listed moves the cursor to the first row.
  const auto onCode99 = [&] {
    auto& ds = l.DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (dbaccess::TrimBlanks(ds.FieldAsStringRaw("POSL_CODE")) == "99") return;
  };
  const std::vector<std::string> both = {"MC/11/OFFICE", "MC/99/"};
  // Cancelled: nothing happens.
  onCode99();
  ui.answerNext(platform::ModalResult::cancel);
  l.Delete();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{PosMember().DeleteConfirm});
  EXPECT_EQ(Listed(), both);
  // Held by another workstation: the lock service says so, the row stays.
  {
    dbaccess::TCBTable other;
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias("POSL");
    other.Open();
    // Looks for the row from the top, which needs no index tag, and stops on it so that RecordLock
    // takes this row.
    for (other.GoTop(); !other.Eof(); other.Skip(1))
      if (dbaccess::TrimBlanks(other.FieldAsStringRaw("POSL_CODE")) == "99") break;
    ASSERT_TRUE(other.RecordLock());
    ui.clear();
    onCode99();
    ui.answerNext(platform::ModalResult::ok);
    l.Delete();
    // The question comes first and the refused lock second: the row is locked only after the user
    // has confirmed.
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_NE(ui.texts()[1].find("Unable to lock"), std::string::npos) << ui.texts()[1];
    EXPECT_EQ(Listed(), both);
    other.Unlock();
    other.Close();
  }
  // Confirmed and free: deleted, and the list shows it gone at once.
  onCode99();
  ui.answerNext(platform::ModalResult::ok);
  l.Delete();
  EXPECT_EQ(Listed(), std::vector<std::string>{"MC/11/OFFICE"});
  // The same code under MCR is a row of its own and stays.
  EXPECT_EQ(Rows("POSL", "BY_LOBCD", {"POSL_LOB", "POSL_CODE"}), (std::vector<std::string>{"MC|11", "MCR|11"}));
}

TEST_F(LobAssignments, ModifierAssignmentsEditTheirFlagsAndMatchAOneCharacterModifierTrimmed) {
  auto& l = Open(ModMember());
  EXPECT_EQ(l.LobItems(), (std::vector<std::string>{"<< All >>", "BC", "CO", "MC", "MCD", "MCR"}));
  // The step checks the request as the dialog receives it. The modifier A is padded to the width
  // of 25 in the items, yet the stored A still finds its item at index 1.
  add.script.steps = {[](AssignmentRequest& r) {
    EXPECT_TRUE(r.Existing);
    EXPECT_EQ(r.Lobs[static_cast<std::size_t>(r.LobIndex)], "CO");
    EXPECT_EQ(r.CodeItems, (std::vector<std::string>{"25  SEPARATE E/M", "A   ONE LETTER"}));
    EXPECT_EQ(r.CodeIndex, 1);
    EXPECT_TRUE(r.Ub92);
    EXPECT_FALSE(r.P1500);
    r.Ub92 = false;
    return true;
  }};
  l.ViewUpdate();
  // UB92 went from T to F, the other flag kept its value, and the user of the change was stored.
  EXPECT_EQ(Rows("MODL", "BY_LOBMOD", {"MODL_LOB", "MODL_MOD", "MODL_UB92", "MODL_1500", "MODL_USER"}),
            std::vector<std::string>{"CO|A|F|F|ADDER"});
  EXPECT_EQ(l.DisplayText(ModMember().Columns[2], "F"), "No");
  EXPECT_EQ(l.DisplayText(ModMember().Columns[2], "T"), "Yes");

  // A LOB no longer defined is added to the dialog's list and chosen.
  AssignmentRequest r;
  r.Lobs = {"MC"};
  r.PresetLob = "OLD";
  r.CodeItems = {"A   ONE LETTER"};
  r.PresetCode = "A";
  // OLD is not among the LOBs, so it is appended and gets index 1. The code A is compared with the
  // trimmed code part of the item and gives index 0.
  ChoosePreset(r);
  EXPECT_EQ(r.Lobs, (std::vector<std::string>{"MC", "OLD"}));
  EXPECT_EQ(r.LobIndex, 1);
  EXPECT_EQ(r.CodeIndex, 0);
}

TEST_F(LobAssignments, WithoutTheUpdateRightOnlyViewingIsOffered) {
  // Taken away before the list is opened, so both the list and the description page below work
  // without it.
  c->SessionRights[core::kRightUpdateReferenceFiles] = false;
  auto& l = Open(ModMember());
  const AssignmentButtons b = l.Buttons();
  EXPECT_FALSE(b.New);
  EXPECT_FALSE(b.Delete);
  // The button stays enabled and only its caption changes, so a row can still be looked at.
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  // The step changes a flag and accepts. The table still holds F afterwards, so an accepted
  // read-only dialog writes nothing.
  add.script.steps = {[](AssignmentRequest& r) {
    r.P1500 = true;
    return true;
  }};
  l.ViewUpdate();
  ASSERT_EQ(add.script.shown.size(), 1u);
  EXPECT_TRUE(add.script.shown[0].ReadOnly);
  EXPECT_EQ(Rows("MODL", "BY_LOBMOD", {"MODL_1500"}), std::vector<std::string>{"F"});

  frame::CodeListController page(ModMember().Descriptions, *c, desc);
  page.OpenList();
  page.Activate();
  EXPECT_EQ(page.Buttons().UpdateCaption, "&View");
  EXPECT_FALSE(page.Buttons().New);
  // Accepts at once; what counts is that the request arrives marked read-only.
  desc.script.steps = {[](frame::EditRequest&) { return true; }};
  page.ViewUpdate();
  ASSERT_EQ(desc.script.shown.size(), 1u);
  EXPECT_TRUE(desc.script.shown[0].ReadOnly);
}

}  // namespace
}  // namespace reference::codes::assignments
