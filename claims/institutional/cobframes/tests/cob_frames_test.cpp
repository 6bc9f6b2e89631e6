/*
 * Drives the COB frames through a real form and view: a claim is opened, COB is switched on, and
 * focus moves, keys and button clicks are played. Results are read back from the view, the working
 * copy and the stored rows. Most form tests start with open(), which leaves the frames made and
 * filled; the screen resolution test sets the form up itself, and the last test builds the frames
 * with no form at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/cobframes/cob_frame_handlers.h"
#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/keyboard/keyboard_commands.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::cobframes {
namespace {

using form::testing_support::FormTest;
using namespace framework;

constexpr long kClaim = 52;

class CobFramesTest : public FormTest {
 protected:
  // A claim with payers 1 and 2 (payer 2's main group empty when bare),
  // opened, activated and its COB panels on.
  void open(bool barePayer2 = false) {
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}, {"C_COBIND", "Y"}});
    // The MA18 in the third MOA remark is relied on further down, both as a value the frame must
    // show and as a filled field that holds back a Tab.
    payerRecs[0] = addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"},
                                       {"CP_PAYID", "MCR01"}, {"CP_PAYNAME", "MEDICARE"}, {"CP_OREMRK3", "MA18"}});
    payerRecs[1] = barePayer2 ? addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "02"}})
                              : addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "02"},
                                                    {"CP_PAYID", "BCBS1"}, {"CP_PAYNAME", "BLUE"}});
    claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    makeForm();
    ASSERT_TRUE(openClaim(kClaim));
    form->FormActivate();
    bindHandlers();
    form->SetClaimCobActive(true, true);
    // A failed ASSERT in this helper returns from open() only; the test that called it still runs
    // on.
    ASSERT_TRUE(CobFramesOf(form->context()) && CobFramesOf(form->context())->exist());
  }
  // Moving the focus on to next is what leaves the control, and leaving it is what stores the
  // typed value.
  void type(const std::string& control, const std::string& text, const std::string& next) {
    ASSERT_TRUE(view->setFocus(control)) << control;
    view->setValue(control, text);
    view->setFocus(next);
  }
  std::string q(int payer, const char* local) { return CobPayerControl(payer, local); }
  // Record numbers of the payer rows added by open(), payer 1 at index 0, for reading the stored
  // fields back.
  long payerRecs[2] = {0, 0};
};

TEST_F(CobFramesTest, EachPayerFrameWritesItsPayersRowTypes) {
  struct Case {
    int payer;
    const char* cas;
    const char* moa;
  };
  for (const Case& k : {Case{1, "CP", "MP"}, Case{2, "CS", "MS"}}) {
    SCOPED_TRACE(k.payer);
    // Each case needs a fresh fixture. The test framework has already run SetUp once and will run
    // the last TearDown, so the loop tears down first.
    TearDown();
    SetUp();
    open();
    view->showPage("tabPayerExt");
    view->showPage(k.payer == 1 ? "tabExtPayerPrimaryMedicare" : "tabExtPayerSecondaryMedicare");
    type(q(k.payer, "ExtMspCasGroup1"), "CO", q(k.payer, "ExtMspCasReason1"));
    type(q(k.payer, "ExtMspMoaAmtCode1"), "A1", q(k.payer, "ExtMspMoaAmtAmount1"));
    const document::PayerSlot& slot = form->document().copy.payers[static_cast<std::size_t>(k.payer - 1)];
    ASSERT_NE(slot.cas[0].recNo, 0);
    ASSERT_NE(slot.moa[0].recNo, 0);
    EXPECT_EQ(stored("BCCOB", slot.cas[0].recNo, "CO_TYPE"), k.cas);
    EXPECT_EQ(stored("BCCOB", slot.cas[0].recNo, "CO_GRPCD"), "CO");
    EXPECT_EQ(stored("BCCOB", slot.moa[0].recNo, "CO_TYPE"), k.moa);
    EXPECT_EQ(stored("BCCOB", slot.moa[0].recNo, "CO_AMTCD"), "A1");
  }
}

// The third label shows the top row plus 3, with the top counted from 0. A limit of 12 therefore
// stops the top at 9, and limits of 0 and 1 leave it at 0 with label 3. The claim has no
// adjustments, so empty rows do not stop the paging.
TEST_F(CobFramesTest, TheRowLimitStopsThePagingAndThreeRowsAlwaysShow) {
  struct Case {
    int setting;
    const char* lastLabel;
  };
  for (const Case& k : {Case{12, "12"}, Case{0, "3"}, Case{1, "3"}}) {
    SCOPED_TRACE(k.setting);
    TearDown();
    SetUp();
    c->settings.MaxPayerCasLineCountUB92 = k.setting;
    open();
    for (int i = 0; i < 20; ++i) form->ButtonClick(q(1, "BtnPayerCasDown"));
    EXPECT_EQ(view->value(q(1, "lblExpMspCasLN3")), k.lastLabel);
    EXPECT_TRUE(view->hasControl(q(1, "ExtMspCasGroup3")));
  }
}

TEST_F(CobFramesTest, TabFromTheLastCasRowPagesTheRows) {
  open();
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerPrimaryMedicare");
  for (int r = 1; r <= 3; ++r)
    type(q(1, ("ExtMspCasGroup" + std::to_string(r)).c_str()), "CO", q(1, ("ExtMspCasUnits" + std::to_string(r)).c_str()));
  ASSERT_EQ(view->activeControl(), q(1, "ExtMspCasUnits3"));
  EXPECT_FALSE(form->FormKeyDown({vkTab, ssNone}));
  view->setFocus(q(1, "ExtMspMoaAmtCode1"));  // where the Tab would go
  EXPECT_EQ(view->activeControl(), q(1, "ExtMspCasGroup3"));
  EXPECT_EQ(form->document().copy.payers[0].cas.top(), 1);
  EXPECT_EQ(view->value(q(1, "lblExpMspCasLN3")), "4");
  EXPECT_EQ(view->value(q(1, "ExtMspCasGroup3")), "");
  EXPECT_EQ(view->value(q(1, "ExtMspCasGroup2")), "CO");
}

TEST_F(CobFramesTest, AClaimOpenedWithCobShowsItsFramesFilled) {
  open();
  EXPECT_TRUE(view->visible("tabExtPayerPrimaryMedicare"));
  EXPECT_TRUE(view->visible("tabLineCOB"));
  EXPECT_EQ(view->value(q(1, "ExtMspMoaRemark3")), "MA18");
  EXPECT_EQ(view->value(q(2, "ExtMspMoaRemark3")), "");
}

TEST_F(CobFramesTest, OffNinetySixDotsPerInchTheFramesTakeTheirPagesWidthsOnce) {
  for (int dpi : {96, 120}) {
    SCOPED_TRACE(dpi);
    TearDown();
    SetUp();
    std::vector<std::string> fitted;
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}});
    makeForm();
    // The hooks must be in place before the first COB activation, which makes the frames and fits
    // them. That is why this test cannot use open().
    form->context().hooks.screenDpi = [dpi] { return dpi; };
    form->context().hooks.fitFrameToPage = [&fitted](std::string_view frame, std::string_view page) {
      fitted.push_back(std::string(frame) + " " + std::string(page));
    };
    ASSERT_TRUE(openClaim(kClaim));
    form->FormActivate();
    form->SetClaimCobActive(true, true);
    form->SetClaimCobActive(false, true);
    form->SetClaimCobActive(true, true);  // the frames exist already
    const std::vector<std::string> expected =
        dpi == 96 ? std::vector<std::string>{}
                  : std::vector<std::string>{"FrameUB92CobPayer1.ScrollBoxExtPayerMSP tabExtPayerPrimaryMedicare",
                                             "FrameUB92CobPayer2.ScrollBoxExtPayerMSP tabExtPayerSecondaryMedicare",
                                             "ScrollBoxLineCOB tabLineCOB"};
    EXPECT_EQ(fitted, expected);
  }
}

// An empty rest of a part sends the Tab to the next part: adjustments, amounts, MIA remarks, MOA
// remarks, date. Only what lies ahead counts: MA18 in remark 3 holds the Tab at MOA remark 1 but
// not at remark 4.
TEST_F(CobFramesTest, TabFromAnEmptyPartOfAPayerFrameGoesOnToTheNext) {
  struct Case {
    const char* from;
    std::vector<std::pair<const char*, const char*>> filled;
    const char* landed;  // "" the Tab goes on as usual
  };
  const Case cases[] = {{"ExtMspCasGroup1", {}, "ExtMspMoaAmtCode1"},
                        {"ExtMspMoaAmtCode2", {}, "ExtMspMiaRemark1"},
                        {"ExtMspMiaRemark2", {}, "ExtMspMoaRemark1"},
                        {"ExtMspMiaRemark2", {{"ExtMspMiaRemark4", "N59"}}, ""},
                        {"ExtMspMoaRemark4", {}, "ExtMspClaimAdjDate"},
                        {"ExtMspMoaRemark1", {}, ""}};  // the claim's MA18 in row 3
  open();
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerPrimaryMedicare");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    // The claim is opened once for all cases, so the N59 of one case has to be cleared before the
    // next.
    for (const char* c : {"ExtMspMiaRemark4"}) view->setValue(q(1, c), "");
    for (const auto& [control, text] : k.filled) view->setValue(q(1, control), text);
    ASSERT_TRUE(view->setFocus(q(1, k.from)));
    const bool consumed = form->FormKeyDown({vkTab, ssNone});
    EXPECT_EQ(consumed, *k.landed != 0);
    EXPECT_EQ(view->activeControl(), q(1, *k.landed ? k.landed : k.from));
  }
}

TEST_F(CobFramesTest, F7DeletesAnAdjustmentRowAfterAsking) {
  open();
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerSecondaryMedicare");
  type(q(2, "ExtMspCasGroup1"), "PR", q(2, "ExtMspCasReason1"));
  const std::int32_t rec = form->document().copy.payers[1].cas[0].recNo;
  ASSERT_NE(rec, 0);
  view->setFocus(q(2, "ExtMspCasGroup1"));
  ui.clear();
  // The answer is queued before the key is pressed, because the question is asked while F7 is
  // being handled.
  ui.answerNext(platform::ModalResult::ok);
  EXPECT_TRUE(form->FormKeyDown({vkF7, ssNone}));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].text, "Ready to delete payer-level CAS line item 1 on this claim?");
  EXPECT_TRUE(deletedElsewhere("BCCOB", rec));
  EXPECT_EQ(view->value(q(2, "ExtMspCasGroup1")), "");
}

// Payer 2 has a row here but no payer id or name, so the remark has a record to go to, and leaving
// the field must raise no error.
TEST_F(CobFramesTest, ARemarkOfAPayerWithoutMainDataIsStoredOnly) {
  open(true);
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerSecondaryMedicare");
  type(q(2, "ExtMspMiaRemark1"), "MA01", q(2, "ExtMspMiaRemark2"));
  EXPECT_EQ(stored("BCCPAYER", payerRecs[1], "CP_IREMRK1"), "MA01");
  EXPECT_TRUE(form->errorList().empty());
}

TEST_F(CobFramesTest, LeavingACasControlWhileLoadingStoresNothing) {
  open();
  const long before = rows("BCCOB");
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerPrimaryMedicare");
  view->setFocus(q(1, "ExtMspCasGroup1"));
  // Entering the row may itself add a record, so the count to hold is the one taken after
  // entering. The exit is then run by hand inside the load scope, and neither the table nor the
  // working copy may take the PR.
  const long afterEnter = rows("BCCOB");
  {
    framework::LoadScope loading(form->context().load());
    view->setValue(q(1, "ExtMspCasGroup1"), "PR");
    form->context().handlers.Run(q(1, "ExtMspCasGroup1"), ControlEvent::Exit);
  }
  EXPECT_GE(afterEnter, before);
  EXPECT_EQ(rows("BCCOB"), afterEnter);
  EXPECT_TRUE(form->document().copy.payers[0].cas[0].group.empty());
}

// One shared design must come out differently per payer: remark 2 gets field index and tag group 1
// and 27 or 2 and 28, and adjustment amounts get row type CP or CS. Lookups use the local name,
// while firstControl returns the qualified one.
TEST(CobFrameDesign, ThePayerFramesAreBoundToTheirPayer) {
  struct Case {
    int payer;
    const char* remark;
    const char* cas;
    int remarkGroup;
  };
  for (const Case& k : {Case{1, "CP_IREMRK2(1)", "CO_AMOUNT(2),CP", 27}, Case{2, "CP_IREMRK2(2)", "CO_AMOUNT(2),CS", 28}}) {
    const TFrameUB92CobPayer frame(k.payer, "page");
    ASSERT_NE(frame.find("ExtMspMiaRemark2"), nullptr);
    EXPECT_EQ(frame.find("ExtMspMiaRemark2")->linkedField, k.remark);
    EXPECT_EQ(core::forms::GetControlTagValue(frame.find("ExtMspMiaRemark2")->tag, core::forms::tsGroup),
              k.remarkGroup);
    EXPECT_EQ(frame.find("ExtMspCasAmount2")->linkedField, k.cas);
    EXPECT_EQ(frame.firstControl(), CobPayerControl(k.payer, "ExtMspCasGroup1"));
  }
  const TFrameUB92CobLine line("tabLineCOB");
  EXPECT_EQ(line.firstControl(), "LineSvdPayerType1");
}

}  // namespace
}  // namespace claims::institutional::cobframes
