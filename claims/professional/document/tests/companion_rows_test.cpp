// A line's extended and attachment rows through the form's saves: a claim
// whose lines hold no such values gets no rows there at all, and one that
// holds them keeps exactly the rows that carry them.
#include <gtest/gtest.h>

#include <string>

#include "claims/professional/save/tests/save_form_fixture.h"

namespace claims::professional::document {
namespace {

using namespace claims::professional::save::testing_support;

class CompanionRows : public SaveFormTest {
 protected:
  // A stored claim of two lines, opened afresh.
  bool openTwoLines() {
    TearDown();
    SetUp();
    recNos.clear();
    return openExisting({{"STATUS", "UNP"}, {"C_LOB", "MCB"}, {"C_PCN", "P42"}},
                        {{"BSCPAYER",
                          {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MCB"}}},
                         {"BSLINES", Line(1)},
                         {"BSLINES", Line(2)}});
  }
  // The processing run's save, or the user's Save With Errors.
  void save(bool silent) {
    if (!silent) return click("BtnSaveWithErrors");
    session.Silent = true;
    session.SaveWithErrors = true;
    form->SaveSilently(session);
    EXPECT_TRUE(session.Saved);
  }
};

TEST_F(CompanionRows, ASaveOfLinesWithoutTheirValuesLeavesNoRowsThere) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ASSERT_TRUE(openTwoLines());
    save(silent);
    EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "CLN");
    for (const char* table : {"BSLINESA", "BSATTACH", "BSATTCHD"}) EXPECT_EQ(count(table), 0) << table;
  }
}

TEST_F(CompanionRows, AnExtendedValueTypedOnALineIsSavedInItsOwnRowAlone) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    ASSERT_TRUE(openTwoLines());
    form->FormActivate();
    view->showPage("tabLines");
    view->showPage("tabLineDetailExt");
    type("SalesTax", "3.25");
    view->setFocus("ShippedDate");  // the field's exit stores it
    save(silent);
    ASSERT_EQ(count("BSLINESA"), 1);
    EXPECT_FALSE(deletedElsewhere("BSLINESA", 1));
    EXPECT_EQ(stored("BSLINESA", 1, "CLAIM"), S(kClaim));
    EXPECT_EQ(stored("BSLINESA", 1, "LINE"), "1");
    EXPECT_EQ(stored("BSLINESA", 1, "LA_SALETAX"), "3.25");
    EXPECT_EQ(count("BSATTACH"), 0);
  }
}

}  // namespace
}  // namespace claims::professional::document
