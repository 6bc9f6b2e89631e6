// The lookups and code-row handlers reached through the institutional claim
// form itself: its registration attaches them, its lookup hook opens the
// program's dialogs, and its common exit runs the code-row jump.
#include <gtest/gtest.h>

#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"

namespace claims::institutional::lookups::testing {
namespace {

class FormWiring : public form::testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    SetProgramLookupDialogs(dialogs);
  }
  void TearDown() override {
    SetProgramLookupDialogs(nullptr);
    FormTest::TearDown();
  }
  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
};

TEST_F(FormWiring, TheFormsLookupHookAndExitsRunTheLookupHandlers) {
  ASSERT_TRUE(newClaim());
  form::InstitutionalFormContext& context = form->context();
  ASSERT_TRUE(context.hooks.runFieldLookup);
  ASSERT_TRUE(context.hooks.autoFillUniqueProvider);

  view->showPage("tabPayer");
  view->setValue("PayerID1", "TYPED");
  context.hooks.runFieldLookup("PayerID1");
  EXPECT_EQ(dialogs->calls, std::vector<std::string>{"SelectReferencePayer start=TYPED/"});
  EXPECT_EQ(form->document().copy.payers[0].payerId, "TYPED");  // cancelled: the typed key is known

  // Tab out of the last first-page condition code with more on the
  // additional page: the form's exit carries the focus over.
  view->showPage("tabPatient");
  view->setValue("CondCode13", "02");
  view->setFocus("CondCode10");
  view->setFocus("OccCode1");
  form->ControlExit("CondCode10");
  EXPECT_EQ(view->currentPage("PageControl1"), "tabExtPatient2");
  EXPECT_EQ(view->activeControl(), "CondCode11");
}

// The PCN exit, the patient lookup and the form's start of an edit keep one
// memory of the PCN: a patient chosen in the lookup is not retrieved again
// when the field is left later, a typed PCN is retrieved once.
TEST_F(FormWiring, APcnChosenInTheLookupIsNotRetrievedAgain) {
  addRow("PATIENT", {{"PT_PCN", "P100"}, {"PT_L_NAME", "STORED"}});
  ASSERT_TRUE(newClaim());
  form->FormActivate();
  auto enter = [this](const std::string& control) {
    view->setFocus(control);
    form->ControlEnter(control);
  };
  auto leave = [this](const std::string& control, const std::string& next) {
    view->setFocus(next);
    form->ControlExit(control);
  };
  parties::TPatientSelection chosen;
  chosen.Found = true;
  chosen.PCN = "P100";
  chosen.LastName = "CHOSEN";
  dialogs->patient = chosen;

  enter("PCN");
  view->setValue("PCN", "P1");
  form->ControlChange("PCN");
  form->context().hooks.runFieldLookup("PCN");
  ASSERT_EQ(view->value("PatLName"), "CHOSEN");
  leave("PCN", "TOB");
  enter("PCN");
  leave("PCN", "TOB");
  EXPECT_EQ(view->value("PatLName"), "CHOSEN");

  // Typed back to the chosen PCN: no change, no retrieval; typed anew: one.
  enter("PCN");
  view->setValue("PCN", "P10");
  form->ControlChange("PCN");
  view->setValue("PCN", "P100");
  form->ControlChange("PCN");
  leave("PCN", "TOB");
  EXPECT_EQ(view->value("PatLName"), "CHOSEN");
  form->context().pcn.lastRetrieved.clear();
  enter("PCN");
  view->setValue("PCN", "P100 ");
  form->ControlChange("PCN");
  leave("PCN", "TOB");
  EXPECT_EQ(view->value("PatLName"), "STORED");
  view->setValue("PatLName", "KEYED");
  enter("PCN");
  leave("PCN", "TOB");
  EXPECT_EQ(view->value("PatLName"), "KEYED");
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
