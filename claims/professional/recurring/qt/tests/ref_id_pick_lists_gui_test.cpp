// The roles' pick lists on the Qt claim form over real tables: opened
// upwards above the supervising provider's ID and downwards below the
// referring physician's (screenshots in the test output folder), and a
// click on the new item showing the free slot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "claims/document/testing/lob_control_file.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/professional/recurring/register_recurring.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::professional::recurring::qt {
namespace {

using namespace claims::professional::document::testing_support;

// mkpath also succeeds when the folder exists, so each screenshot can ask for its path without
// preparation.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

// Builds a claim-level ID row for a role. The type selects the role, such as SUPC or REFC, and
// seqc numbers the IDs within it.
FieldValues Id(const char* type, long seqc, const char* id, const char* qualifier) {
  return {{"ID_CLAIM", S(kClaim)}, {"ID_TYPE", type}, {"ID_SEQB", "0"},
          {"ID_SEQC", S(seqc)},    {"ID_ID", id},     {"ID_IDTP", qualifier}};
}

class PickListsGui : public DocumentTest {
 protected:
  // The application object must exist before any widget is created, so it is requested ahead of
  // the fixture's own set-up.
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    // A LOB of the claim, so that leaving the LOB edit raises nothing.
    ::claims::document::testing_support::WriteLobControlFile(data, false, {{"MCB", 12}});
  }
  // The window is null when a test stopped before creating it. Otherwise the form is hidden and
  // uninitialized while its tables still exist, and it is destroyed before the fixture takes down
  // what it refers to.
  void TearDown() override {
    if (window) {
      window->hide();
      window->logic().UnInitializeForm(session, false);
    }
    window.reset();
    DocumentTest::TearDown();
  }
  // Writes the claim and opens it in the real form. The rows come first, then the header record is
  // sought and locked, because the form is handed this already positioned table when it
  // initializes.
  void openClaim() {
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"C_LOB", "MCB"}, {"C_PCN", "DEMO0001"}});
    addRow("BSLINES", Line(1));
    // Three supervising IDs give a list of four items with the free slot, enough to need a scroll
    // bar. The single referring ID below gives two items, which fit without one.
    const char* supervising[][2] = {{"1234567893", "XX"}, {"G55501", "1G"}, {"LU7788", "LU"}};
    for (long n = 1; n <= 3; ++n) addRow("BSRECID", Id("SUPC", n, supervising[n - 1][0], supervising[n - 1][1]));
    addRow("BSRECID", Id("REFC", 1, "1518907654", "XX"));
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    window = std::make_unique<form::qt::TfrmClaimEntry1500>(*c, ui);
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    window->logic().FormShow();
    window->logic().FormActivate();
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // The groups exist only after the form has been set up, and the pointer is not owned here.
    groups = RegisteredRecurringGroups(window->logic().context());
    ASSERT_NE(groups, nullptr);
  }
  // The page is shown first so that the button is visible and can take the click. The search
  // returns the first list found; lists are created when first needed, so a test that opens one
  // gets that one.
  QListWidget* openList(const char* page, const char* button) {
    window->view().showPage(page);
    QApplication::processEvents();
    auto* b = qobject_cast<QPushButton*>(window->view().widget(button));
    if (!b) return nullptr;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    return window->findChild<QListWidget*>();
  }

  std::unique_ptr<form::qt::TfrmClaimEntry1500> window;
  framework::ClaimSession session;
  RecurringGroups* groups = nullptr;
};

TEST_F(PickListsGui, TheSupervisingProvidersListOpensAboveItsIdWithAScrollBar) {
  openClaim();
  QListWidget* list = openList("tabExtPatient2", "SpeedButtonSuperPhysID");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->objectName(), QStringLiteral("SuperPhysIDList"));
  EXPECT_EQ(list->count(), 4);
  QWidget* id = window->view().widget("SuperPhysID");
  const int item = list->fontMetrics().height() + 2;
  // Three of the four items are visible. At a font height of 14 an item is 16 high, so the list is
  // 3 times 16 plus 6, or 54.
  EXPECT_EQ(list->height(), 3 * item + 6);
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge that
  // must touch the ID edit.
  EXPECT_EQ(list->geometry().bottom() + 1, id->y());
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(window->grab().save(OutputPath("claim1500_pick_list_upwards.png")));
  // The new item shows the free slot in the ID edit.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
  QApplication::processEvents();
  EXPECT_FALSE(list->isVisible());
  // Rows count from 0: the three stored IDs are rows 0 to 2, and row 3 is the free slot, whose ID
  // edit is empty.
  EXPECT_EQ(groups->roles().ShownRow(FindRefIDGroupByType("SUPC")), 3);
  EXPECT_EQ(window->view().value("SuperPhysID"), "");
}

TEST_F(PickListsGui, TheReferringPhysiciansListOpensBelowItsId) {
  openClaim();
  QListWidget* list = openList("tabPatient", "SpeedButtonRefPhysID");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 2);
  QWidget* id = window->view().widget("RefPhysID");
  // Opening downwards, the list starts directly at the lower edge of the ID edit.
  EXPECT_EQ(list->y(), id->y() + id->height());
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(window->grab().save(OutputPath("claim1500_pick_list_downwards.png")));
  // A second press of the button closes it.
  QTest::mouseClick(qobject_cast<QPushButton*>(window->view().widget("SpeedButtonRefPhysID")), Qt::LeftButton);
  QApplication::processEvents();
  // The button takes no focus, so the list is still open when the second press arrives, and that
  // press closes it.
  EXPECT_FALSE(list->isVisible());
}

TEST_F(PickListsGui, TheCobIndicatorTakesUpperCase) {
  openClaim();
  window->view().showPage("tabPatient");
  ASSERT_TRUE(window->view().setFocus("CobInd"));
  QTest::keyClicks(window->view().widget("CobInd"), "y");
  // The letter is already upper case while the field still has the focus, so the change happens on
  // keying and not on leaving.
  EXPECT_EQ(window->view().value("CobInd"), "Y");
  ASSERT_TRUE(window->view().setFocus("PatLName"));
  QApplication::processEvents();
  // The COB state is checked after the focus has moved to another field and the pending events
  // have run.
  EXPECT_TRUE(window->logic().context().cobActive);
}

}  // namespace
}  // namespace claims::professional::recurring::qt
