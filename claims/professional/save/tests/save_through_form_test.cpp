// The save as the professional claim form runs it: Save refused for a
// finding, Save With Errors writing the claim with its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/save/tests/save_form_fixture.h"

namespace claims::professional::save {
namespace {

using claims::save::testing_support::AddRule;
using namespace testing_support;

using SaveThroughForm = SaveFormTest;

TEST_F(SaveThroughForm, RefusedThenSavedWithErrors) {
  AddRule({"BSCLAIM", "C_PCN", 'F', "C_PCN='X'", "Bad PCN"});
  ASSERT_TRUE(openExisting({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}},
                           {{"BSCPAYER",
                             {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MCB"}}},
                            {"BSLINES", Line(1)}}));
  ASSERT_EQ(shown("PayerID1"), "111");
  click("BtnSave");
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "UNP");
  click("BtnSaveWithErrors");
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "ERR");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PAYER_I"), "111");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PAYER_S"), "01");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_COBIND"), "N");
}

// A finding of the COB line frame reaches the user: Save refuses, the error
// list offers the entry, and going to it opens the COB line page on the SVD
// row with its message.
TEST_F(SaveThroughForm, ACobFindingIsListedAndGoneTo) {
  AddRule({"BSLINESC", "LC_PAIDAMT", 'F', "LC_PAIDAMT>5", "SVD paid amount too low"});
  ASSERT_TRUE(openExisting({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}, {"C_COBIND", "Y"}},
                           {{"BSCPAYER",
                             {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MCB"}}},
                            {"BSLINES", Line(1)},
                            {"BSLINESC", Svd(1, 1)}}));
  ASSERT_TRUE(form->context().cobActive);
  error_display::ProfessionalErrorDisplay* display =
      error_display::RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_NE(display, nullptr);
  std::vector<std::string> offered;
  display->errorListButton.chooseEntry = [&](const edits::TEditValidationList& list) {
    int cob = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
      offered.push_back(list[i].LinkedName);
      if (list[i].LinkedName.rfind("LC_PAIDAMT", 0) == 0) cob = static_cast<int>(i);
    }
    return cob;
  };
  click("BtnSave");
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "UNP");
  ASSERT_FALSE(offered.empty());
  EXPECT_NE(std::find_if(offered.begin(), offered.end(),
                         [](const std::string& n) { return n.rfind("LC_PAIDAMT", 0) == 0; }),
            offered.end());
  EXPECT_EQ(view->activeControl(), "LineSvdPaidAmount1");
  EXPECT_EQ(view->currentPage("PageControlLines"), "tabLineCOB");
  EXPECT_EQ(view->value("lblErrorMessage"), "SVD paid amount too low");
}

// A processing run reads what the save found from the form.
TEST_F(SaveThroughForm, ProcessingRunSeesTheFindings) {
  AddRule({"BSCLAIM", "C_PCN", 'F', "C_PCN='X'", "Bad PCN", true});
  ASSERT_TRUE(openExisting({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}},
                           {{"BSCPAYER",
                             {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MCB"}}},
                            {"BSLINES", Line(1)}}));
  session.Silent = true;
  session.SaveWithErrors = true;
  form->SaveSilently(session);
  EXPECT_TRUE(session.Saved);
  EXPECT_TRUE(form->ValidationOutcome().Fatal);
  EXPECT_TRUE(form->ValidationOutcome().Errors);
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "UNP");  // the run writes it from the outcome
}

}  // namespace
}  // namespace claims::professional::save
