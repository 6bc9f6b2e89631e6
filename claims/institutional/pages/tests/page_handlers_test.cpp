/*
 * Runs the form's page handlers on a seeded claim and checks the view, the recorded dialogs and
 * the stored rows. Each test calls open(), which adds the rows, opens the form on the claim and
 * binds the handlers; the test then clicks a button, moves the focus or switches pages. The two
 * tests whose passes change stored data rebuild the fixture for each pass, so that a pass never
 * starts from rows the previous one cleared or updated.
 */
#include <gtest/gtest.h>

#include <string>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/pages/current_rows.h"
#include "claims/institutional/pages/page_handlers.h"
#include "core/session_rights.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::pages {
namespace {

using form::testing_support::FormTest;
using namespace framework;

constexpr long kClaim = 74;

class PageHandlersTest : public FormTest {
 protected:
  // The rows must be in the tables before the form opens the claim, and the handlers are bound
  // once the form is active. With cob true the claim is seeded with C_COBIND "Y", which the
  // clear-payer test uses to get its frame fields filled.
  void open(bool cob = false) {
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}, {"C_COBIND", cob ? "Y" : "N"}, {"LOCATION", "TR"},
                      {"C_TOTCHGS", "120"}});
    // The record numbers are kept so that a test can ask whether exactly this row was deleted.
    payerRecs[0] = addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"},
                                       {"CP_PAYID", "MCR01"}, {"CP_PAYNAME", "MEDICARE"}});
    payerRecs[1] = addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "02"},
                                       {"CP_PAYID", "BCBS1"}, {"CP_PAYNAME", "BLUE CROSS"}});
    casRec = addRow("BCCOB", {{"CO_CLAIM", std::to_string(kClaim)}, {"CO_TYPE", "CS"}, {"CO_LNSEQC", "1"},
                              {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "5"}});
    for (int l = 1; l <= 3; ++l)
      addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(l)}, {"L_REVCD", "0250"}});
    claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    makeForm();
    ASSERT_TRUE(openClaim(kClaim));
    form->FormActivate();
    bindHandlers();
    // Drops the calls recorded during opening, so a test counts only the dialogs it raises itself.
    ui.clear();
  }
  long payerRecs[2] = {0, 0};
  long casRec = 0;
};

TEST_F(PageHandlersTest, ClearPayerAsksThenEmptiesThePayerItsFrameAndItsRow) {
  for (const platform::ModalResult answer : {platform::ModalResult::cancel, platform::ModalResult::ok}) {
    const bool ok = answer == platform::ModalResult::ok;
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // gtest runs SetUp and TearDown once per test, so each pass of the loop does it by hand.
    TearDown();
    SetUp();
    open(true);
    // These checks show that the fields were filled beforehand; otherwise finding them empty after
    // OK would prove nothing.
    ASSERT_EQ(view->value("PayerID2"), "BCBS1");
    ASSERT_EQ(view->value("FrameUB92CobPayer2.ExtMspCasGroup1"), "CO");
    // The answer has to be queued before the click, because the click itself raises the question.
    ui.answerNext(answer);
    form->ButtonClick("BtnClearSecondaryPayer");
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Ready to clear all Secondary Payer fields?");
    EXPECT_EQ(view->value("PayerID2"), ok ? "" : "BCBS1");
    EXPECT_EQ(view->value("PayerName2"), ok ? "" : "BLUE CROSS");
    EXPECT_EQ(view->value("FrameUB92CobPayer2.ExtMspCasGroup1"), ok ? "" : "CO");
    EXPECT_EQ(deletedElsewhere("BCCPAYER", payerRecs[1]), ok);
    EXPECT_EQ(deletedElsewhere("BCCOB", casRec), ok);
    // The first payer's row must survive both answers; only the second payer and its adjustment
    // row may go.
    EXPECT_FALSE(deletedElsewhere("BCCPAYER", payerRecs[0]));
    EXPECT_EQ(view->value("PayerID1"), "MCR01");
  }
}

TEST_F(PageHandlersTest, TheLinePagesNameTheCurrentLine) {
  struct Case {
    int line;
    const char* ext;
    const char* ext2;
    const char* cob;
  };
  const Case cases[] = {{-1, "Extended Details", "Ext Details 2", "MSP/COB"},
                        {2, "Extended Details (Line 3)", "Ext Details 2 (Line 3)", "MSP/COB (Line 3)"}};
  for (const Case& k : cases) {
    EXPECT_EQ(LinePageCaption("Extended Details (Line 99)", k.line), k.ext);
    EXPECT_EQ(LinePageCaption("Ext Details 2 (Line 99)", k.line), k.ext2);
    EXPECT_EQ(LinePageCaption("MSP/COB (Line 99)", k.line), k.cob);
  }
  open();
  view->showPage("tabLines");
  view->setFocus("Revcd3");
  EXPECT_EQ(view->value("tabLineDetailExt"), "Extended Details (Line 3)");
}

TEST_F(PageHandlersTest, ReturningToTheLineDetailsRestoresTheFocus) {
  open();
  PageHandlers& pages = *form->pageHandlers();
  view->showPage("tabLines");
  view->setFocus("Units2");
  // To the extended details and back.
  pages.PageControlLinesChanging("tabLineDetail");
  // The calls follow the order of a page switch: Changing with the page being left, then the page
  // is shown, then Change with the page arrived at.
  view->showPage("tabLineDetailExt");
  pages.PageControlLinesChange("tabLineDetailExt");
  EXPECT_EQ(view->activeControl(), "FL49");
  pages.PageControlLinesChanging("tabLineDetailExt");
  view->showPage("tabLineDetail");
  pages.PageControlLinesChange("tabLineDetail");
  EXPECT_EQ(view->activeControl(), "Units2");
  // Units2 stands on the second line, index 1, and the trip to the other page must not move it.
  EXPECT_EQ(form->document().copy.currentLine, 1);
}

TEST_F(PageHandlersTest, PaymentHistorySetsThePaidFieldsAndLocation) {
  struct Case {
    bool payments;
    const char* location;
    const char* paidDate;  // as stored
    double amount;
  };
  // With payments, location PD, the date and 75.5 are stored; without them the location keeps its
  // seeded TR and the date stays empty.
  for (const Case& k : {Case{true, "PD", "20260301", 75.5}, Case{false, "TR", "", 0}}) {
    SCOPED_TRACE(k.location);
    TearDown();
    SetUp();
    c->SessionRights[core::kRightModifyInstitutionalClaims] = true;
    open();
    payments::TClaimPaymentHistoryInfo seen;
    form->window.showPaymentHistory = [&](payments::TClaimPaymentHistoryInfo& info) {
      // Copied before the results are written, so the checks below see what the form passed in.
      seen = info;
      info.HasPayments = k.payments;
      info.PaidDate = k.payments ? platform::delphi::EncodeDate(2026, 3, 1) : 0;
      info.PaidAmount = k.amount;
    };
    form->ButtonClick("BtnShowPaymentHistory");
    EXPECT_EQ(seen.ClaimNumber, kClaim);
    EXPECT_FALSE(seen.ReadOnly);
    EXPECT_EQ(seen.Payer1Desc, "MCR01 - MEDICARE");
    EXPECT_EQ(seen.Payer2Desc, "BCBS1 - BLUE CROSS");
    EXPECT_EQ(seen.Payer3Desc, "");
    EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "LOCATION"), k.location);
    EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_PAIDDATE"), k.paidDate);
    EXPECT_EQ(std::stod(stored("BCCLAIM", headerTable.RecNo(), "C_PAIDAMT")), k.amount);
  }
}

}  // namespace
}  // namespace claims::institutional::pages
