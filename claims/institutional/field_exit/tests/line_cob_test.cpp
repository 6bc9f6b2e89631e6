// The rows of the COB line frame: entering a row makes it current, leaving
// one keeps the working copy and the row in step, and an empty row stays
// without a table row.
#include <gtest/gtest.h>

#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/field_exit/tests/exit_fixture.h"

namespace claims::institutional::field_exit {
namespace {

using testing_support::ExitTest;

class LineCobTest : public ExitTest {
 protected:
  void SetUp() override {
    ExitTest::SetUp();
    addClaim(1, {{"C_LOB", "MA"}, {"C_COBIND", "Y"}});
    addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0450"}});
    lineRecNo = addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_REVCD", "0300"}});
    svdRecNo = addRow("BCLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", "2"}, {"LC_SVDLN", "1"}, {"LC_PAIDAMT", "12"}});
  }
  long lineRecNo = 0, svdRecNo = 0;
};

TEST_F(LineCobTest, AnSvdRowTypedIntoIsStoredUnderTheCurrentLineWithItsCodePadded) {
  Open(1);
  view->setFocus("Revcd2");  // line 2 becomes current
  const int svdRows = RowsOf("BCLINESC");
  Type("LineSvdRevCode2", "45", "LineSvdPaidAmount2");
  EXPECT_EQ(view->value("LineSvdRevCode2"), "0045");
  const document::SvdRow& svd = doc->copy.lines[1].svd[1];
  EXPECT_EQ(svd.revcd, "0045");
  ASSERT_NE(svd.recNo, 0);
  EXPECT_EQ(RowsOf("BCLINESC"), svdRows + 1);
  EXPECT_EQ(stored("BCLINESC", svd.recNo, "LC_LINE"), "2");
  EXPECT_EQ(stored("BCLINESC", svd.recNo, "LC_REVCD"), "0045");
  EXPECT_EQ(doc->copy.lines[1].svd.current(), 1);
  EXPECT_EQ(doc->copy.lines[1].svd.lastExitedControl, "LineSvdRevCode2");
}

TEST_F(LineCobTest, LeavingAnEmptyRowOfTheFrameStoresNothingIntoIt) {
  Open(1);
  view->setFocus("Revcd2");
  // Entering a row selects it (positioned, appended when missing); leaving
  // it empty writes nothing into it and appends nothing more.
  view->setFocus("LineSvdPayerType3");
  const int svdRows = RowsOf("BCLINESC");
  Type("LineSvdPayerType3", "", "LineSvdRevCode3");
  Type("LineSvdRevCode3", "", "LineSvdPaidAmount3");
  EXPECT_EQ(RowsOf("BCLINESC"), svdRows);
  EXPECT_EQ(doc->copy.lines[1].svd.current(), 2);
  EXPECT_FALSE(document::SvdRowHasData(doc->copy, 1, 2));
  EXPECT_TRUE(list.empty());
}

TEST_F(LineCobTest, ALineAdjustmentGoesUnderTheCurrentSvdRowAndIsListedWithItsThreeRows) {
  AddRule({.file = "BCCOB", .field = "CO_GRPCD", .edit = "CO_GRPCD<>'XX'", .message = "Invalid Group Code"});
  Open(1);
  view->setFocus("Revcd2");
  view->setFocus("LineSvdPayerType1");  // the stored SVD row of line 2
  Type("LineSvdCasGroup2", "XX", "LineSvdCasAmount2");
  EXPECT_EQ(view->activeControl(), "LineSvdCasGroup2");
  const document::CasRow& cas = doc->copy.lines[1].svd[0].cas[1];
  ASSERT_NE(cas.recNo, 0);
  EXPECT_EQ(stored("BCCOB", cas.recNo, "CO_TYPE"), "CL");
  EXPECT_EQ(stored("BCCOB", cas.recNo, "CO_LNSEQA"), "2");
  EXPECT_EQ(stored("BCCOB", cas.recNo, "CO_GRPCD"), "XX");
  const edits::TEditValidationRecord* entry = EntryFor("CO_GRPCD(1),CL", 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->RowKeyB, 0);
  EXPECT_EQ(entry->RowKeyC, 1);
}

TEST_F(LineCobTest, TheSvdDetailsGoToTheCurrentSvdRow) {
  Open(1);
  view->setFocus("Revcd2");
  view->setFocus("LineSvdPayerType1");
  Type("LineSvdAmountOwed", "7.25", "LineSvdAdjDate");
  EXPECT_DOUBLE_EQ(doc->copy.lines[1].svd[0].patowed, 7.25);
  EXPECT_EQ(stored("BCLINESC", svdRecNo, "LC_PATOWED"), "7.25");
}

}  // namespace
}  // namespace claims::institutional::field_exit
