// The payer panel and header handlers as the institutional claim form
// attaches them: a stored claim prepared by the form, the user's enter,
// typing and exit handed to the form as its window hands them.
#include <gtest/gtest.h>

#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::header {
namespace {

constexpr long kClaim = 157;

class HeaderThroughForm : public form::testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    common::ResetLobInfoCaches();
    for (const char* lob : {"MCA", "COM"})
      addRow("PAYER", {{"PAYID", "11111"}, {"PAYLOB", lob}, {"PAYFULDESC", std::string("PAYER OF ") + lob}});
  }
  // Leaves control for next after typing text, as the window reports it.
  void key(const std::string& control, const std::string& text, const std::string& next) {
    view->setFocus(control);
    form->ControlEnter(control);
    view->setValue(control, text);
    form->ControlChange(control);
    view->setFocus(next);
    form->ControlExit(control);
  }
};

TEST_F(HeaderThroughForm, LeavingThePayerIdFillsThePayerOfTheClaimLob) {
  addClaim(kClaim, {{"C_LOB", "MCA"}});
  addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"}});
  ASSERT_TRUE(openClaim(kClaim));
  form->FormActivate();
  view->showPage("tabPayer");
  key("PayerID1", "11111", "PayerName1");
  EXPECT_EQ(view->value("PayerName1"), "PAYER OF MCA");
  EXPECT_EQ(view->value("PayerLOB1"), "MCA");
  const std::int32_t rec = form->document().copy.payers[0].recNo;
  ASSERT_NE(rec, 0);
  EXPECT_EQ(stored("BCCPAYER", rec, "CP_PAYNAME"), "PAYER OF MCA");

  // The second payer's ID is ambiguous: the lookup is asked for.
  key("PayerID2", "11111", "PayerName2");
  EXPECT_EQ(view->activeControl(), "PayerID2");
  ASSERT_FALSE(view->postedKeys().empty());
  EXPECT_EQ(view->postedKeys().back().key, framework::vkF2);
}

TEST_F(HeaderThroughForm, TheClaimLobCutsBlueCrossCodesAndTheCobIndicatorShowsTheCobPages) {
  addClaim(kClaim);
  ASSERT_TRUE(openClaim(kClaim));
  form->FormActivate();
  view->showPage(form::pages::kPatient);
  key("LOB", "BCA", "TOB");
  EXPECT_EQ(view->value("LOB"), "BC");

  // The COB indicator shows the COB pages through the form's own switch.
  key("CobInd", "Y", "TOB");
  EXPECT_TRUE(form->document().cobActive);
  EXPECT_TRUE(view->visible(form::pages::kPrimaryCob));
}

TEST_F(HeaderThroughForm, NothingTypedOrRetrievedInOneClaimCarriesOverToTheNext) {
  addRow("PATIENT", {{"PT_PCN", "PCN1"}, {"PT_CBSA", "12345"}});
  for (long n : {kClaim, kClaim + 1}) {
    addClaim(n, {{"C_LOB", "MCA"}, {"C_PATLNAME", "BROWN"}});
    addRow("BCCPAYER",
           {{"CP_CLAIM", std::to_string(n)}, {"CP_PAYSEQ", "01"}, {"CP_PATREL", "18"}, {"CP_LNAME", "BROWN"}});
  }
  ASSERT_TRUE(openClaim(kClaim));
  form->FormActivate();
  view->showPage(form::pages::kPatient);
  // The first claim's patient gives a CBSA code; its last name is typed but
  // never left, as when the form closes from the field.
  key("PCN", "PCN1", "TOB");
  ASSERT_EQ(form->context().patientCbsa, 12345);
  view->setFocus("PatLName");
  form->ControlEnter("PatLName");
  view->setValue("PatLName", "SMITH");
  form->ControlChange("PatLName");
  form->UnInitializeForm(session, false);
  headerTable.Close();

  ASSERT_TRUE(openClaim(kClaim + 1));
  form->FormActivate();
  view->showPage(form::pages::kPatient);
  EXPECT_EQ(form->context().patientCbsa, 0);
  EXPECT_FALSE(form->context().pcn.changed);
  // Passing through the last name copies nothing to the insured.
  view->setFocus("PatLName");
  form->ControlEnter("PatLName");
  view->setFocus("TOB");
  form->ControlExit("PatLName");
  EXPECT_EQ(view->value("InsLName1"), "BROWN");
  // No value code 61 from the first claim's patient.
  key("TOB", "321", "LOB");
  EXPECT_EQ(view->value("ValueCode1"), "");
}

}  // namespace
}  // namespace claims::institutional::header
