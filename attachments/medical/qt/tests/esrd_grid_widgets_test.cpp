// The ESRD grids on widgets, offscreen: the arrow-key walk over the
// widgets' own geometry, the scroll buttons, a grid edit's exit, and a
// screenshot of each grid page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "attachments/medical/qt/esrd_grid_widgets.h"
#include "attachments/medical/tests/esrd_pages.h"
#include "attachments/medical/tests/med_fixture.h"
#include "claims/framework/qt/form_builder.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::medical::qt {
namespace {

using claims::framework::FormKey;

// Runs the line grids on real widgets over a stored attachment 60 with five lab lines and two
// medication lines. The lab grid shows four rows at a time, so five lines are just enough to make
// it scroll.
class EsrdGridWidgetsTest : public testing::MedFixture {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MedFixture::SetUp();
    storedEsrd(60, {1, 2, 3, 4, 5}, {1, 2});
    doc = newDocument();
    ASSERT_TRUE(doc->LoadMedicalAttachment(60));
    view = std::make_unique<claims::framework::qt::QtFormView>(form, claims::framework::qt::BuildFormWidgets(form, table, {}));
    focus = std::make_unique<claims::framework::qt::FormFocus>(form);
    EsrdGridHooks hooks;
    // The box hook is filled before the grids are made, because they are handed the hooks in their
    // constructor and find the next edit of an arrow key from these boxes.
    hooks.box = WidgetBoxes(*view);
    grids = std::make_unique<EsrdLineGrids>(*view, table, guards, *doc, hooks);
    WireEsrdGrids(*view, *focus, table, *grids);
    grids->Scatter();
    form.resize(980, 620);
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt gives a widget the keyboard focus only in an active window, so the focus checks of the
    // tests depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override {
    // Released in the reverse order of making, as the grids were handed the view and the document
    // by reference.
    grids.reset();
    focus.reset();
    view.reset();
    doc.reset();
    unlockAll();
    MedFixture::TearDown();
  }
  void showPage(int index) {
    auto* pages = dynamic_cast<QTabWidget*>(view->widget("PageControl1"));
    ASSERT_NE(pages, nullptr);
    pages->setCurrentIndex(index);
    QApplication::processEvents();
  }
  // Hands the key straight to the grids, shortcut step first and then KeyDown, with no Qt key
  // event. KeyDown has to report the key as handled even at the edge of a grid, where the focus
  // stays put.
  void key(const char* from, int code) {
    ASSERT_TRUE(view->setFocus(from)) << from;
    QApplication::processEvents();
    const FormKey k{code};
    grids->ShortcutKey(from, k);
    EXPECT_TRUE(grids->KeyDown(from, k));
    QApplication::processEvents();
  }
  void shot(const char* name) {
    EXPECT_TRUE(form.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }

  // Members are initialised in the order they are declared, and a QWidget needs a running
  // QApplication, so this one must stay above form.
  bool app = (platform::testing::testApp(), true);
  QWidget form;
  claims::framework::ControlTable table = testing::EsrdPages();
  claims::framework::FormGuards guards;
  std::unique_ptr<MedicalAttachmentDocument> doc;
  std::unique_ptr<claims::framework::qt::QtFormView> view;
  std::unique_ptr<claims::framework::qt::FormFocus> focus;
  std::unique_ptr<EsrdLineGrids> grids;
};

TEST_F(EsrdGridWidgetsTest, UpAndDownFollowTheLabGridOnScreen) {
  struct Step {
    const char* from;
    int key;
    const char* to;
    int top;
  };
  using claims::framework::vkDown;
  using claims::framework::vkUp;
  for (const Step& s : {Step{"LabPrevVal2", vkUp, "LabPrevVal1", 0}, Step{"LabCurDate1", vkDown, "LabCurDate2", 0},
                        Step{"LabHcpcs3", vkDown, "LabHcpcs4", 0}, Step{"LabMod14", vkDown, "LabMod14", 1},
                        Step{"LabMod11", vkUp, "LabMod11", 0}}) {
    SCOPED_TRACE(std::string(s.from) + (s.key == vkUp ? " up" : " down"));
    key(s.from, s.key);
    EXPECT_EQ(view->activeControl(), s.to);
    EXPECT_EQ(grids->LabTop, s.top);
  }
  EXPECT_EQ(view->value("LabHcpcs1"), "L1");
  EXPECT_EQ(view->value("lblLabTestLN4"), "4");
  shot("esrd_lab_tests.png");
}

TEST_F(EsrdGridWidgetsTest, UpAndDownFollowTheMedicationColumnsOnScreen) {
  showPage(1);
  struct Step {
    const char* from;
    int key;
    const char* to;
    int top;
  };
  using claims::framework::vkDown;
  using claims::framework::vkUp;
  // Here a line is a column, so Up and Down walk the fields of one line and the digit at the end
  // of the name stays the same. Past the last field, MedDocCurTestDate3, the grid scrolls by one
  // line instead, and Up from MedDocNDC1 scrolls it back.
  for (const Step& s : {Step{"MedDocNDC2", vkDown, "MedDocUnits2", 0},
                        Step{"MedDocFreq3", vkDown, "MedDocDialysisDate3", 0},
                        Step{"MedDocHCPCS1", vkUp, "MedDocJustification1", 0},
                        Step{"MedDocCurTestDate3", vkDown, "MedDocCurTestDate3", 1},
                        Step{"MedDocNDC1", vkUp, "MedDocNDC1", 0}}) {
    SCOPED_TRACE(std::string(s.from) + (s.key == vkUp ? " up" : " down"));
    key(s.from, s.key);
    EXPECT_EQ(view->activeControl(), s.to);
    EXPECT_EQ(grids->MedTop, s.top);
  }
  EXPECT_EQ(view->value("MedDocNDC2"), "N2");
  EXPECT_EQ(view->value("lblMedDocLN2"), "Line 2");
  shot("esrd_medical_docs.png");
}

TEST_F(EsrdGridWidgetsTest, ButtonsPageTheGridsAndExitsStoreIntoTheRows) {
  auto* pageDown = dynamic_cast<QAbstractButton*>(view->widget("BtnLabTestLinesPageDown"));
  ASSERT_NE(pageDown, nullptr);
  QTest::mouseClick(pageDown, Qt::LeftButton);
  // A page is the four visible rows, so the top goes from 0 to 4 and the first row shows the fifth
  // line.
  EXPECT_EQ(grids->LabTop, 4);
  EXPECT_EQ(view->value("LabHcpcs1"), "L5");
  EXPECT_TRUE(view->widget("BtnLabTestLinesUp")->isEnabled());
  ASSERT_TRUE(view->setFocus("LabCurVal1"));
  QApplication::processEvents();
  view->setValue("LabCurVal1", "4.5");
  // Moving the focus away is what runs the exit of LabCurVal1. With the top at 4, row 1 stands for
  // index 4 of LabLines, and the table receives the number with two decimals.
  ASSERT_TRUE(view->setFocus("LabHcpcs2"));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(doc->LabLines[4].CurValue, 4.5);
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 60, "ML_CURLB")[4], "4.50");
}

}  // namespace
}  // namespace attachments::medical::qt
