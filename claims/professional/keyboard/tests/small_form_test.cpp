// The keyboard commands over a small form of the blocks the professional
// form gains from other units (the facility block, a claim paperwork row,
// the recurring groups): F5 fills the facility as the patient's home, Down
// pages a one-row group, F7 asks the recurring group's question.
#include <gtest/gtest.h>

#include "claims/framework/headless_form_view.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/keyboard/keyboard_commands.h"
#include "core/forms/control_tag.h"

namespace claims::professional::keyboard {
namespace {

using namespace claims::professional::document::testing_support;
using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using namespace framework;  // key codes and shift states

// The commands find a control's block and row through the parent, place and tag given here, so
// these values matter more than the names. Changing a group number or a row changes which question
// F7 asks and which row it deletes.
framework::ControlTable SmallForm() {
  framework::ControlTable t{"small"};
  auto edit = [&t](const char* name, const char* parent, int row, int column, int group = 0,
                   ControlClass cls = ControlClass::Edit) {
    t.add({.name = name, .cls = cls, .parent = parent, .tabOrder = framework::ControlTable::kNextTabOrder,
           .place = {row, column}, .tag = MakeControlTag(group, 0)});
  };
  int row = 0;
  for (const char* n : {"PatAddr1", "PatAddr2", "PatCity", "PatState", "PatZip", "PatCountry"})
    edit(n, "grpPatient", row++, 0);
  row = 0;
  for (const char* n : {"FacilityName", "FacilityAddress1", "FacilityAddress2", "FacilityCity", "FacilityState",
                        "FacilityZip", "FacilityCountry", "FacilityType", "FacilityContact", "FacilityPhoneExt"})
    edit(n, "grpFacility", row++, 0);
  // The loop above has placed ten controls in rows 0 to 9, so row is 10 here and the phone goes
  // below them. It has its own control class because it shows a mask even when empty.
  edit("FacilityPhone", "grpFacility", row, 0, 0, ControlClass::PhoneEdit);
  edit("ClmPwkType", "grpExtPatientClmPwk", 0, 0, 400);
  edit("ClmPwkTransmission", "grpExtPatientClmPwk", 0, 1, 400);
  edit("ClmPwkACN", "grpExtPatientClmPwk", 0, 2, 400);
  for (const char* b : {"BtnClmPwkUp", "BtnClmPwkDown"})
    t.add({.name = b, .cls = ControlClass::Button, .parent = "grpExtPatientClmPwk", .place = {0, 3}});
  edit("SuperPhysID", "grpSuper", 0, 0, 456);
  edit("LineMiscRefNo2", "grpLineExtMiscInfo", 1, 0, 501);
  edit("BetweenTheIdGroups", "grpSuper", 1, 0, 460);
  return t;
}

// The form's parts over the document the fixture makes at set-up.
struct SmallFormParts {
  // Members are initialised in the order they are declared, not in the order of this list. The
  // context needs the view and guards, paging needs the context, and the keys need both, so moving
  // a declaration would hand over an object not yet built.
  SmallFormParts(const framework::ControlTable& table, document::ProfessionalDocument& doc, core::Core& core,
                 platform::UserInteraction& ui)
      : view(table), ctx(view, guards, doc), paging(ctx, table), keys(ctx, table, paging, core, ui) {}
  framework::HeadlessFormView view;
  framework::FormGuards guards;
  form::ProfessionalFormContext ctx;
  form::RowPaging paging;
  ProfessionalKeyboard keys;
};

class SmallFormTest : public DocumentTest {
 protected:
  // The base set-up must come first, because it makes the document and core that the parts hold on
  // to. TearDown goes the other way and drops the parts while both still exist.
  void SetUp() override {
    DocumentTest::SetUp();
    parts = std::make_unique<SmallFormParts>(table, *doc, *c, ui);
  }
  void TearDown() override {
    parts.reset();
    DocumentTest::TearDown();
  }
  // Calls the key preview directly and returns whether it consumed the key. Nothing is passed on
  // afterwards, so a key that it leaves has no further effect here.
  bool press(int key, unsigned shift = ssNone) { return parts->keys.FormShortCut({key, shift}); }

  framework::ControlTable table = SmallForm();
  std::unique_ptr<SmallFormParts> parts;
};

TEST_F(SmallFormTest, F5InTheFacilityBlockMakesItThePatientsHome) {
  // A five-digit ZIP is filled up with 9998, so 12345 becomes 123459998. Nine digits stay as they
  // are, surrounding blanks are dropped before the digits are counted, and an empty ZIP stays
  // empty instead of becoming a bare 9998.
  const struct {
    const char* patientZip;
    const char* facilityZip;
  } cases[] = {{"12345", "123459998"}, {"123456789", "123456789"}, {" 54321 ", "543219998"}, {"", ""}};
  int removed = 0;
  // Adds 1 only for group 3, so the total of 4 at the end means one removal for each of the four
  // cases.
  parts->keys.ports.recurring.removeRows = [&](int group) { removed += group == 3; };
  for (const auto& k : cases) {
    parts->view.setValue("PatZip", k.patientZip);
    parts->view.setValue("PatCity", "SPRINGFIELD");
    // The contact is filled again in each round, so the empty value after F5 shows that the
    // command cleared it.
    parts->view.setValue("FacilityContact", "JONES");
    ASSERT_TRUE(parts->view.setFocus("FacilityZip"));
    EXPECT_FALSE(press(vkF5));
    EXPECT_EQ(parts->view.value("FacilityZip"), k.facilityZip) << k.patientZip;
    EXPECT_EQ(parts->view.value("FacilityName"), "PATIENT HOME");
    EXPECT_EQ(parts->view.value("FacilityCity"), "SPRINGFIELD");
    EXPECT_EQ(parts->view.value("FacilityContact"), "");
    EXPECT_EQ(parts->view.shownText("FacilityPhone"), "(   )    -    ");
    EXPECT_EQ(parts->view.value("FacilityPhone"), "");
  }
  EXPECT_EQ(removed, 4);
}

TEST_F(SmallFormTest, UpAndDownInAOneRowGroupRunItsPageButtons) {
  int pwkTop = 0;
  std::vector<std::string> clicks;
  // Captures pwkTop by reference, so each case can move the group's first visible row without
  // setting the port again.
  parts->keys.ports.recurring.top = [&](GroupRef) { return pwkTop; };
  for (const char* b : {"BtnClmPwkUp", "BtnClmPwkDown"})
    parts->ctx.handlers.Attach(b, framework::ControlEvent::Click, [&](std::string_view c) { clicks.emplace_back(c); });
  // Down clicks its button from either position. Up does so only when rows lie above the window:
  // at top 2 it pages back, at top 0 nothing is clicked.
  const struct {
    int top;
    bool down;
    const char* click;  // "" for none
  } cases[] = {{0, true, "BtnClmPwkDown"}, {0, false, ""}, {2, false, "BtnClmPwkUp"}, {2, true, "BtnClmPwkDown"}};
  for (const auto& k : cases) {
    clicks.clear();
    pwkTop = k.top;
    ASSERT_TRUE(parts->view.setFocus("ClmPwkTransmission"));
    parts->keys.arrows.NavigateRowsByArrowKey(k.down);
    EXPECT_EQ(clicks.empty() ? std::string() : clicks.front(), k.click) << k.top << (k.down ? " down" : " up");
  }
}

TEST_F(SmallFormTest, F7AsksTheRecurringGroupsQuestionAndDeletesOnOk) {
  std::vector<std::pair<GroupRef, int>> deleted;
  // The row to delete is the group's top plus the control's own row, and the question counts from
  // one. ClmPwkType gives 4 + 0, asked as item 5; SuperPhysID gives 2 + 0, asked as item 3;
  // LineMiscRefNo2 sits in row 1 and gives 4 + 1, asked as item 6.
  parts->keys.ports.recurring.top = [](GroupRef g) { return g.group == RecurringGroup::RefId ? 2 : 4; };
  parts->keys.ports.recurring.rowHasData = [](GroupRef, int) { return true; };
  parts->keys.ports.recurring.rowsHaveDataFrom = [](GroupRef, int) { return true; };
  parts->keys.ports.recurring.roleText = [](int group) { return group == 4 ? "Supervising Physician" : "?"; };
  parts->keys.ports.recurring.deleteRow = [&](GroupRef g, int row) {
    deleted.push_back({g, row});
    return true;
  };
  const struct {
    const char* control;
    const char* text;
    GroupRef group;
    int row;
  } cases[] = {
      {"ClmPwkType", "Ready to delete claim-level PWK line item 5 on this claim?", {RecurringGroup::ClaimPwk}, 4},
      {"SuperPhysID", "Ready to delete claim-level Supervising Physician ID line item 3 on this claim?",
       {RecurringGroup::RefId, 4}, 2},
      {"LineMiscRefNo2",
       "Ready to delete line-level miscellaneous Reference ID line item 6 on service line 0 of this claim?",
       {RecurringGroup::LineMiscRef}, 5}};
  for (const auto& k : cases) {
    ASSERT_TRUE(parts->view.setFocus(k.control));
    deleted.clear();
    ui.answerNext(platform::ModalResult::ok);
    EXPECT_TRUE(press(vkF7));
    EXPECT_EQ(ui.texts().back(), k.text);
    ASSERT_EQ(deleted.size(), 1u) << k.control;
    EXPECT_EQ(deleted[0].first, k.group);
    EXPECT_EQ(deleted[0].second, k.row);
  }
  // A row code between the claim-level and line-level ID groups is no ID row.
  ASSERT_TRUE(parts->view.setFocus("BetweenTheIdGroups"));
  // The last case left its entry in the list, so it has to be emptied before the check that
  // nothing was deleted.
  deleted.clear();
  const std::size_t asked = ui.texts().size();
  // The key is still consumed, so the missing question and the empty list are what show that F7
  // did nothing.
  EXPECT_TRUE(press(vkF7));
  EXPECT_EQ(ui.texts().size(), asked);
  EXPECT_TRUE(deleted.empty());
}

}  // namespace
}  // namespace claims::professional::keyboard
