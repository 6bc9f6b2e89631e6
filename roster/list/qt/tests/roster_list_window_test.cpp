// The roster list window offscreen: its rows, Actions menu and grid popup
// (photographed), the controls following the location and the row, and the
// window placement from the stored geometry.
#include "roster/list/qt/roster_list_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling::qt {
namespace {

// Makes the output folder before naming the picture, because QPixmap::save does not create missing
// folders.
QString shot(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + "/" + name;
}

// Looks an entry up by object name, since captions change with the selected row. An entry the menu
// lacks gives nullptr, which the check for a create entry in the grid popup relies on.
QAction* item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); }

class RosterListWindow : public core::testing::MainDatabase {
 protected:
  // The order matters: widgets need the application object, and the engine handle can only be
  // taken from the shared table once it is open. Rights are all switched on, so the enabled states
  // checked below depend on the row alone.
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines"});
    core::Core& program = core::core();
    program.folders = c->folders;
    program.SessionRights.fill(true);
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
    // Each row is roster number, location, status, service date, provider and total charges. The
    // four cover a roster ready to generate, one with fatal errors, a generated one and a deleted
    // one.
    const char* rows[][6] = {{"1", "RL", "CLN", "20251015", "P100201", "135.00"},
                             {"2", "RL", "ERF", "20251016", "P100202", "45.00"},
                             {"3", "GR", "CLN", "20250920", "P100201", "1234.50"},
                             {"4", "RL", "DEL", "20251001", "P100203", "0"}};
    for (const auto& r : rows)
      testing::AddTypedRow("BSROSTER", {{"R_ROSTER", r[0]},
                                        {"R_LOCATION", r[1]},
                                        {"R_STATUS", r[2]},
                                        {"R_SERVDATE", r[3]},
                                        {"R_PROVID", r[4]},
                                        {"R_TOTCHG", r[5]},
                                        {"R_TOTCNT", "3"},
                                        {"R_TYPE", "I"},
                                        {"R_PAYERID", "04412"},
                                        {"R_ENTERED", "20260105"}});
  }
  // The core state is global to the process, so rights, session and folders are cleared here to
  // keep them from leaking into the next test.
  void TearDown() override {
    core::Core& program = core::core();
    program.SessionRights.fill(false);
    program.CodeBaseSession = 0;
    program.folders = {};
    MainDatabase::TearDown();
  }
};

TEST_F(RosterListWindow, RowsMenusAndControls) {
  TfrmRosterList window;
  window.resize(900, 400);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.objectName(), "TfrmRosterList");
  EXPECT_EQ(window.windowTitle(), "Professional Roster Billing List");
  EXPECT_EQ(window.cbLocation->currentText(), "RL -- to be generated");
  EXPECT_EQ(window.cbStatus->count(), 5);
  EXPECT_FALSE(window.rbGenerateDate->isVisible());
  EXPECT_TRUE(window.rbServiceDate->isChecked());
  QAbstractItemModel* model = window.RosterListGrid->model();
  // Roster 3 fails the location filter and roster 4 the not-deleted one. The sort key starts with
  // the date, so roster 1 (20251015) is row 0 and roster 2 (20251016) row 1.
  ASSERT_EQ(model->rowCount(), 2);  // RL, not deleted, in service date order
  EXPECT_EQ(model->columnCount(), 11);
  // The trailing blank belongs to the column title.
  EXPECT_EQ(model->headerData(7, Qt::Horizontal).toString(), "Total Chgs ");
  EXPECT_EQ(model->index(0, 2).data().toString(), "10/15/2025");
  EXPECT_EQ(model->index(0, 7).data().toString(), "$135.00");
  // Column 10 is the filler, which has no field behind it.
  EXPECT_EQ(model->index(0, 10).data().toString(), "");
  EXPECT_EQ(window.BtnUpdate->text(), "&View/Update");
  EXPECT_TRUE(window.BtnGenerate->isEnabled());
  EXPECT_TRUE(window.grab().save(shot("roster_list.png")));
  // The second row has fatal errors: no Generate.
  window.RosterListGrid->setCurrentIndex(model->index(1, 0));
  EXPECT_FALSE(window.BtnGenerate->isEnabled());
  // Generated rosters: view only, the report and purge offered.
  window.cbLocation->setCurrentText("GR -- generated");
  QApplication::processEvents();
  // Away from RL the status list drops the deleted and fatal-error choices, leaving three.
  EXPECT_EQ(window.cbStatus->count(), 3);
  EXPECT_TRUE(window.rbGenerateDate->isVisible());
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 7).data().toString(), "$1,234.50");
  // Updating needs a roster at RL, so the same button now only views.
  EXPECT_EQ(window.BtnUpdate->text(), "&View");
  EXPECT_FALSE(window.BtnDelete->isEnabled());
  QMenu* actions = window.Actions1;
  actions->popup(window.mapToGlobal(QPoint(20, 20)));
  QApplication::processEvents();
  EXPECT_TRUE(item(actions, "PurgeSelectedRoster1")->isEnabled());
  EXPECT_TRUE(item(actions, "ViewSelectedRosterReport1")->isEnabled());
  EXPECT_EQ(item(actions, "ViewUpdateSelectedRoster1")->text(), "View Selected Roster");
  EXPECT_TRUE(actions->grab().save(shot("roster_list_actions.png")));
  actions->hide();
  // Deleted rosters at RL: undelete offered.
  window.cbLocation->setCurrentText("RL -- to be generated");
  // The status has to be picked after the location, because a change of location puts the status
  // back to all.
  window.cbStatus->setCurrentText("DEL -- deleted");
  QApplication::processEvents();
  // Only roster 4 is deleted, and choosing DEL is what brings it into the list.
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(window.BtnDelete->text(), "&Undelete");
  EXPECT_EQ(item(window.GridPopup, "CreateNewRoster1"), nullptr);
  window.GridPopup->popup(window.mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  EXPECT_EQ(item(window.GridPopup, "DeleteSelectedRoster1")->text(), "Undelete Selected Roster");
  EXPECT_TRUE(window.GridPopup->grab().save(shot("roster_list_popup.png")));
  window.GridPopup->hide();
}

TEST_F(RosterListWindow, PlacementFromTheStoredGeometry) {
  core::Settings& s = core::settings();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // Allows two pixels of difference, since halving odd sizes rounds the centre.
  auto centred = [&](const QWidget& w) {
    return std::abs(w.geometry().center().x() - work.center().x()) <= 2 &&
           std::abs(w.geometry().center().y() - work.center().y()) <= 2;
  };
  s.RosterListDialogLeft = -1;
  s.RosterListDialogState = -1;
  {
    TfrmRosterList w;
    EXPECT_TRUE(centred(w));
  }
  // The left edge lies 500 pixels beyond the work area, so the stored place is entirely off it and
  // the window must come up centred instead.
  s.RosterListDialogLeft = work.right() + 500;
  s.RosterListDialogTop = 10;
  s.RosterListDialogWidth = 600;
  s.RosterListDialogHeight = 300;
  s.RosterListDialogState = 0;
  {
    TfrmRosterList w;
    EXPECT_TRUE(centred(w));
  }
  // Only the position changes here; the 600 by 300 size and state 0 carry over from the case
  // above.
  s.RosterListDialogLeft = work.left() + 20;
  s.RosterListDialogTop = work.top() + 30;
  {
    TfrmRosterList w;
    EXPECT_EQ(w.geometry(), QRect(work.left() + 20, work.top() + 30, 600, 300));
    w.show();
    w.move(work.left() + 40, work.top() + 50);
    QApplication::processEvents();
    w.done(0);
    // Compared with the window's own geometry and not with the moved-to position, because move()
    // places the frame while geometry() leaves the frame out.
    EXPECT_EQ(s.RosterListDialogLeft, w.geometry().left());
    EXPECT_EQ(s.RosterListDialogWidth, 600);
    EXPECT_EQ(s.RosterListDialogState, 0);
  }
  // State 1 brings the window up maximised, whatever position the previous case stored.
  s.RosterListDialogState = 1;
  {
    TfrmRosterList w;
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  }
}

}  // namespace
}  // namespace rosterbilling::qt
