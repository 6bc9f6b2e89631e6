// The COB frames' controls after set-up, and their row handlers on the form.
#include <gtest/gtest.h>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/form/tests/form_fixture.h"
#include "core/forms/control_tag.h"

namespace claims::professional::cobframes {
namespace {

using namespace form::testing_support;
using core::forms::GetControlTagValue;

// Expected bindings for one payer. The bracket means different things: in CP_REMRK3(2) it is the
// payer, while in CO_AMOUNT(2),CS it is the row and the suffix CS marks the payer.
struct BindingCase {
  int payer;
  const char* remark;
  const char* casAmount;
  const char* moaCode;
  // Expected tsGroup value in the remark control's tag; it differs between the two payers.
  int rowCode;
  bool firstRowFlag;
};

class PayerFrameBinding : public ::testing::TestWithParam<BindingCase> {};

// Builds the frame for each payer and looks controls up by their local names, while the name found
// must be the payer's own one from CobPayerControl.
TEST_P(PayerFrameBinding, ThePayerFrameBindsItsPayersFieldsAndRows) {
  const BindingCase& k = GetParam();
  TFrameCobPayer frame(k.payer, "tabPage");
  const ControlSpec* remark = frame.find("ExtMspMoaRemark3");
  ASSERT_NE(remark, nullptr);
  EXPECT_EQ(remark->name, CobPayerControl(k.payer, "ExtMspMoaRemark3"));
  EXPECT_EQ(remark->linkedField, k.remark);
  EXPECT_EQ(GetControlTagValue(remark->tag, core::forms::tsGroup), k.rowCode);
  EXPECT_EQ(GetControlTagValue(remark->tag, core::forms::tsLookupKind), kRemarkLookup);
  EXPECT_EQ(core::forms::ControlTagHas(remark->tag, core::forms::tsFirstRowOfGroup), k.firstRowFlag);
  EXPECT_EQ(frame.find("ExtMspCasAmount2")->linkedField, k.casAmount);
  // Row groups count up from the base constant, so the second CAS row has base + 1.
  EXPECT_EQ(GetControlTagValue(frame.find("ExtMspCasAmount2")->tag, core::forms::tsGroup), kPayerCasRow + 1);
  EXPECT_EQ(GetControlTagValue(frame.find("ExtMspCasReason1")->tag, core::forms::tsLookupKind), kReasonLookup);
  EXPECT_EQ(frame.find("ExtMspMoaAmtCode3")->linkedField, k.moaCode);
  EXPECT_EQ(frame.find("ExtMspOTAF")->linkedField, std::string("CP_OTAF(") + std::to_string(k.payer) + ")");
  EXPECT_EQ(frame.find("ScrollBoxExtPayerMSP")->parent, "tabPage");
  EXPECT_EQ(frame.firstControl(), CobPayerControl(k.payer, "ExtMspOTAF"));
  // A second set-up keeps the binding as it is.
  frame.InitializeCobFrame(k.payer, true);
  EXPECT_EQ(frame.find("ExtMspMoaRemark3")->linkedField, k.remark);
}

// Payer 2 differs in suffix, group value and first-row flag, so a binding fixed to payer 1 would
// fail the second case.
INSTANTIATE_TEST_SUITE_P(Payers, PayerFrameBinding,
                         ::testing::Values(BindingCase{1, "CP_REMRK3(1)", "CO_AMOUNT(2),CP", "CO_AMTCD(3),MP", 27, true},
                                           BindingCase{2, "CP_REMRK3(2)", "CO_AMOUNT(2),CS", "CO_AMTCD(3),MS", 28,
                                                       false}));

// The line frame has no payer, so its controls are found by their full names.
TEST(CobLineFrame, KeepsItsBindingsAsDrawn) {
  TFrameCobLine frame("tabLineCOB");
  auto find = [&](std::string_view name) -> const ControlSpec* {
    for (const ControlSpec& c : frame.controls())
      if (c.name == name) return &c;
    return nullptr;
  };
  EXPECT_EQ(find("LineSvdCasAmount1")->linkedField, "CO_AMOUNT(1),CL");
  // The name ends in modifier 4, row 2, matching LC_MOD4(2); the last digit is the row.
  EXPECT_EQ(find("LineSvdMod42")->linkedField, "LC_MOD4(2)");
  EXPECT_EQ(GetControlTagValue(find("LineSvdLineRef3")->tag, core::forms::tsGroup), kSvdRow + 2);
  // The description belongs to the detail group and not to a row group, as it shows the current
  // SVD row.
  EXPECT_EQ(GetControlTagValue(find("LineSvdProcDesc")->tag, core::forms::tsGroup), kSvdDetails);
  EXPECT_EQ(GetControlTagValue(find("LineMspApproved")->tag, core::forms::tsGroup), kCommonLineAmounts);
  EXPECT_EQ(frame.firstControl(), "LineMspApproved");
}

class CobRows : public FormTest {
 protected:
  // Opens a claim with one line and two payers plus the rows given. The hook is replaced after
  // opening, so exits holds only what the test itself causes, and the replacement still stores the
  // control so that record counts can be checked.
  void openCob(const Rows& more = {}) {
    Rows rows = {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01", "N")}, {"BSCPAYER", Payer("02")}};
    rows.insert(rows.end(), more.begin(), more.end());
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}}, rows));
    exits.clear();
    form->context().hooks.fieldExit = [this](std::string_view c) {
      exits.emplace_back(c);
      form->StoreControl(c, true);
    };
  }
  // Controls that went through the field exit, in order; an empty list means that no row left was
  // in use.
  std::vector<std::string> exits;
};

// Walks through the first CAS row without typing. The last move, to row 2, leaves Units1, so that
// control must be remembered although nothing was stored.
TEST_F(CobRows, LeavingAnEmptyCasRowStoresNothingAndValidatesNothing) {
  openCob();
  const long before = count("BSCOB");
  view->showPage("tabExtPayerPrimaryMedicare");
  for (const char* c : {"ExtMspCasGroup1", "ExtMspCasReason1", "ExtMspCasAmount1", "ExtMspCasUnits1"})
    ASSERT_TRUE(view->setFocus(CobPayerControl(1, c))) << c;
  view->setFocus(CobPayerControl(1, "ExtMspCasGroup2"));
  EXPECT_EQ(count("BSCOB"), before);
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(form->paging().lastPayerCasControl[0], CobPayerControl(1, "ExtMspCasUnits1"));
}

// One click down puts top at 1, so visible row 1 is index 1 of the second payer, which is
// payers[1].cas[1]. The stored sequence counts from 1 and is therefore "2".
TEST_F(CobRows, LeavingACasRowWithAValueStoresItInThePayersRow) {
  openCob();
  view->showPage("tabExtPayerSecondaryMedicare");
  form->paging().PayerCasPageButtonClick(2, CobPayerControl(2, "BtnPayerCasDown"));
  ASSERT_TRUE(view->setFocus(CobPayerControl(2, "ExtMspCasAmount1")));
  view->setValue(CobPayerControl(2, "ExtMspCasAmount1"), "12.50");
  view->setFocus(CobPayerControl(2, "ExtMspCasUnits1"));
  ASSERT_EQ(exits.size(), 1u);
  const auto& cas = form->document().copy.payers[1].cas;
  // A positive record number shows that the row was saved.
  ASSERT_GT(cas[1].recNo, 0);
  EXPECT_EQ(cas[1].amount, 12.5);
  EXPECT_EQ(stored("BSCOB", cas[1].recNo, "CO_TYPE"), "CS");
  EXPECT_EQ(stored("BSCOB", cas[1].recNo, "CO_LNSEQC"), "2");
  EXPECT_EQ(std::stod(stored("BSCOB", cas[1].recNo, "CO_AMOUNT")), 12.5);
}

// Fills rows through WriteSvdField alone. Zero numbers, an empty date and blank text must all
// count as unset, while 0.01 is enough to put the row in use.
TEST_F(CobRows, AnSvdRowIsInUseWhenAnyValueIsSetAndAZeroPaidAmountIsNone) {
  openCob();
  struct Case {
    std::vector<std::pair<std::string, std::string>> typed;
    bool inUse;
  };
  const Case cases[] = {
      {{{"LC_PAIDAMT", "0.00"}}, false},
      {{{"LC_PAIDAMT", "0.00"}, {"LC_PDUNITS", "0"}, {"LC_PAYDT", ""}, {"LC_PROCDES", "  "}}, false},
      {{{"LC_PAIDAMT", "0.01"}}, true},
      {{{"LC_MOD3", "25"}}, true},
      {{{"LC_PAYDT", "01/15/2026"}}, true},
      {{{"LC_PATOWED", "4"}}, true},
  };
  for (const Case& k : cases) {
    // A fresh row for each case keeps values of the case before from marking it as used.
    document::SvdRow row;
    for (const auto& [field, text] : k.typed) ASSERT_TRUE(WriteSvdField(row, field, text)) << field;
    form->document().copy.lines[0].svd[0] = row;
    EXPECT_EQ(form->paging().LineSvdRowHasData(0, 0), k.inUse) << k.typed.front().first;
  }
}

// A typed zero leaves the row unused, so no record appears. Typing 2 units then puts the same row
// in use, and leaving that control is the single exit recorded.
TEST_F(CobRows, LeavingAnSvdRowWhoseOnlyValueIsAZeroPaidAmountStoresNothing) {
  openCob();
  const long before = count("BSLINESC");
  view->showPage("tabLineCOB");
  ASSERT_TRUE(view->setFocus("LineSvdPaidAmount1"));
  view->setValue("LineSvdPaidAmount1", "0.00");
  view->setFocus("LineSvdPaidUnits1");
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(count("BSLINESC"), before);
  view->setValue("LineSvdPaidUnits1", "2");
  view->setFocus("LineSvdLineRef1");
  ASSERT_EQ(exits, std::vector<std::string>{"LineSvdPaidUnits1"});
  const std::int32_t recNo = form->document().copy.lines[0].svd[0].recNo;
  ASSERT_GT(recNo, 0);
  EXPECT_EQ(std::stod(stored("BSLINESC", recNo, "LC_PDUNITS")), 2);
  EXPECT_EQ(stored("BSLINESC", recNo, "LC_SVDLN"), "1");
}

// The checks must answer false for indexes just past the end and for -1. An exit handler can ask
// about -1: a control without a row at top 0 gives 0 + 0 - 1.
TEST_F(CobRows, AnIndexBeyondTheArraysAnswersFalse) {
  openCob({{"BSLINESC", Svd(1, 1)}, {"BSCOB", Cob("CL", 1, 1, 1)}});
  form::RowPaging& p = form->paging();
  const int svds = static_cast<int>(form->document().copy.lines[0].svd.size());
  const int lines = static_cast<int>(form->document().copy.lines.size());
  struct Case {
    int line, svd, cas;
    bool svdAnswer, casAnswer;
  };
  // Case{0, 0, 99} separates the two answers: the SVD row has data, but its CAS row 99 does not
  // exist.
  for (const Case& k : {Case{0, 0, 0, true, true}, Case{0, svds, 0, false, false}, Case{lines, 0, 0, false, false},
                        Case{-1, 0, 0, false, false}, Case{0, 0, 99, true, false}, Case{0, -1, 0, false, false}}) {
    EXPECT_EQ(p.LineSvdRowHasData(k.line, k.svd), k.svdAnswer) << k.line << "," << k.svd;
    EXPECT_EQ(p.LineSvdCasRowHasData(k.line, k.svd, k.cas), k.casAnswer) << k.line << "," << k.svd << "," << k.cas;
  }
  EXPECT_FALSE(p.PayerCasRowHasData(1, 999));
  // Payer 3 lies beyond the two payers, so even row 0 has no data.
  EXPECT_FALSE(p.PayerMoaRowHasData(3, 0));
}

// Leaving LineSvdPaidUnits1 for a control outside the grid records it as the last SVD control. The
// up button cannot move above top 0, but still gives that control the focus.
TEST_F(CobRows, SvdUpOnTheFirstPageKeepsThePageAndGivesTheFocusBack) {
  openCob({{"BSLINESC", Svd(1, 1)}});
  view->showPage("tabLineCOB");
  ASSERT_TRUE(view->setFocus("LineSvdPaidAmount1"));
  ASSERT_TRUE(view->setFocus("LineSvdPaidUnits1"));
  view->setFocus("LineMspApproved");
  click("BtnLineSvdUp");
  EXPECT_EQ(form->paging().svdTop(), 0);
  EXPECT_EQ(shown("lblSvdLN1"), "1");
  EXPECT_EQ(view->activeControl(), "LineSvdPaidUnits1");
}

// The pending target is set by hand in place of a keyboard command. Leaving Units3 then clicks
// down, moving top from 0 to 1, and the focus ends on Group3 although MoaAmtCode1 was asked for.
// Group3 now stands for index 1 + 3 - 1 = 3.
TEST_F(CobRows, APendingFocusBelowTheWindowScrollsDownFirst) {
  openCob();
  view->showPage("tabExtPayerPrimaryMedicare");
  ASSERT_TRUE(view->setFocus(CobPayerControl(1, "ExtMspCasUnits3")));
  form->paging().pendingPayerCasFocus[0] = CobPayerControl(1, "ExtMspCasGroup3");
  view->setFocus(CobPayerControl(1, "ExtMspMoaAmtCode1"));
  EXPECT_EQ(form->paging().payerCasTop(1), 1);
  EXPECT_EQ(view->activeControl(), CobPayerControl(1, "ExtMspCasGroup3"));
  EXPECT_TRUE(form->paging().pendingPayerCasFocus[0].empty());
}

}  // namespace
}  // namespace claims::professional::cobframes
