// The field exit as the professional claim form runs it: registered by the
// form, its exits through the form's own event handling.
#include <gtest/gtest.h>

#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::field_exit {
namespace {

using document::testing_support::Line;

class FormFieldExit : public form::testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTables({"Edit Rules"});
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    t.AppendStart();
    t.ReplaceString("FILE", "BSLINES");
    t.ReplaceString("FIELD", "L_HCPCS");
    t.ReplaceString("FF_LEVEL", "F");
    t.ReplaceInteger("SEQ", 1);
    t.ReplaceString("NAME", "HCPCS");
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceMemo("EDIT", "L_HCPCS<>'BAD'");
    t.ReplaceMemo("MESSAGE", "Invalid Procedure Code");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
};

TEST_F(FormFieldExit, AnErrorPullsTheFocusBackOnceAndTheValueIsStored) {
  ASSERT_TRUE(openExisting({{"C_LOB", "MB"}}, {{"BSLINES", Line(1)}}));
  form->FormActivate();
  view->showPage(form::kLineItemsPage);
  const long line = recNos.back();
  type("ProcCode1", "BAD");
  view->setFocus("ProcCode2");
  EXPECT_EQ(view->activeControl(), "ProcCode1");
  EXPECT_EQ(view->value("lblErrorMessage"), "Invalid Procedure Code");
  EXPECT_EQ(stored("BSLINES", line, "L_HCPCS"), "BAD");
  // The entry is in the list the error display shows and flashes.
  error_display::ProfessionalErrorDisplay* errors =
      error_display::RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_NE(errors, nullptr);
  const int entry = errors->list().IndexOfKey("!0|0|0|L_HCPCS(1)");
  ASSERT_GE(entry, 0);
  EXPECT_EQ(errors->list()[entry].Messages, "Invalid Procedure Code");
  view->setFocus("ProcCode2");
  EXPECT_EQ(view->activeControl(), "ProcCode2");
}

TEST_F(FormFieldExit, SaveClickedInAFieldInErrorStoresItBeforeTheSave) {
  ASSERT_TRUE(openExisting({{"C_LOB", "MB"}}, {{"BSLINES", Line(1)}}));
  form->FormActivate();
  view->showPage(form::kLineItemsPage);
  const long line = recNos.back();
  std::vector<std::string> storedAtSave;
  form->context().hooks.save = [&](const form::SaveRequest&) {
    form->document().tables.lines.Flush();
    storedAtSave.push_back(stored("BSLINES", line, "L_HCPCS"));
    return false;
  };
  type("ProcCode1", "BAD");
  // The click moves the focus to Save first, so the field's exit runs and
  // stores without pulling the focus back; then the save runs once.
  form->ControlEvent("BtnSave", framework::ControlEvent::Click);
  EXPECT_EQ(storedAtSave, std::vector<std::string>{"BAD"});
  EXPECT_EQ(view->activeControl(), "BtnSave");
}

TEST_F(FormFieldExit, AReadOnlyClaimWritesNothing) {
  ASSERT_TRUE(openExisting({{"C_LOB", "MB"}}, {{"BSLINES", Line(1)}}, true));
  form->FormActivate();
  view->showPage(form::kLineItemsPage);
  const long line = recNos.back();
  if (view->readOnly("ProcCode1")) view->setReadOnly("ProcCode1", false);  // typed in all the same
  type("ProcCode1", "BAD");
  view->setFocus("ProcCode2");
  EXPECT_EQ(stored("BSLINES", line, "L_HCPCS"), "99213");
  EXPECT_EQ(view->activeControl(), "ProcCode2");
}

}  // namespace
}  // namespace claims::professional::field_exit
