// The line grid on a bare host, offscreen: its widgets as the control table
// makes them, typing through the real widgets into a row, and a screenshot.
#include "roster/qt/roster_line_grid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/forms/control_tag.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/controls/cb_datalink.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_controls.h"

namespace rosterbilling::qt {
namespace {

// Gives the grid fixed header values, so it can run without a roster window around it.
class BareHost : public RosterLineHost {
 public:
  std::int32_t RosterNumber() const override { return 3; }
  int RosterSequence() const override { return 41; }
  RosterHeaderValues HeaderValues() const override { return {"MCB01", "MCB", "PROV1", "11", "F", 45092}; }
};

class RosterLineGridTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines", "Patients"});
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("BSROSTLN");
    table.Open();
    library = LoadRosterLibrary(kestr::testing::kBinFolder);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    // The grid was built on the table, host and library, so it goes first, while all three still
    // exist and the table is open.
    grid.reset();
    table.Close();
    MainDatabase::TearDown();
  }
  dbaccess::TCBTable table;
  std::unique_ptr<RosterLibrary> library;
  BareHost host;
  std::unique_ptr<RosterLineGrid> grid;
};

TEST_F(RosterLineGridTest, TheGridOnABareHost) {
  grid = std::make_unique<RosterLineGrid>(host, table, library.get(), library->RetrieveInfo(data));
  // Set before the grid is shown or typed into, so the whole test runs with this option off.
  grid->lines().options.performFieldExitEdits = false;
  grid->resize(1400, 260);
  grid->show();
  QApplication::setActiveWindow(grid.get());
  // Qt gives keyboard focus only to widgets in the active window, so the typing below depends on
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
  grid->lines().AfterHeaderShown();

  // Rows count from 1 and columns from 0, the numbering GridControl expects for control names.
  for (int r = 1; r <= 5; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      const std::string name = GridControl(c, r);
      // The control comes back as a QWidget; dynamic_cast reaches the data binding side of the
      // same object and gives null if it has none.
      auto* bound = dynamic_cast<dbaccess::TCBControl*>(grid->control(name));
      ASSERT_NE(bound, nullptr) << name;
      EXPECT_EQ(grid->control(name)->objectName().toStdString(), name);
      // The link is the column's field name with the screen row in brackets, so the cells of row 3
      // end in "(3)".
      EXPECT_EQ(bound->LinkedField, std::string(LineFieldOf(c).field) + "(" + std::to_string(r) + ")");
      const auto tag = static_cast<std::uint32_t>(bound->Tag);
      // Each screen row is its own tag group: row 1 is 200, row 5 is 204.
      EXPECT_EQ(core::forms::GetControlTagValue(tag, core::forms::tsGroup), 200 + r - 1) << name;
      EXPECT_EQ(core::forms::GetControlTagValue(tag, core::forms::tsLookupKind), LineFieldOf(c).lookupKind) << name;
      EXPECT_EQ(core::forms::ControlTagHas(tag, core::forms::tsFirstRowOfGroup), r == 1) << name;
    }
    auto* label = qobject_cast<QLabel*>(grid->control("lblLN" + std::to_string(r)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), std::to_string(r));
  }
  for (const char* b : {kBtnLinesUp, kBtnLinesPageUp, kBtnLinesPageDown, kBtnLinesDown}) {
    auto* button = qobject_cast<QPushButton*>(grid->control(b));
    ASSERT_NE(button, nullptr) << b;
    // Without a focus policy, a click on a scroll button leaves the keyboard focus in the cell
    // being edited.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << b;
  }
  EXPECT_FALSE(grid->control("PCN1")->isEnabled());  // automatic numbers
  EXPECT_FALSE(grid->control("DiagVS")->isVisible());

  // Keyed through the widgets: the row comes into being with its line number.
  QWidget* name = grid->control("PatLName2");
  ASSERT_TRUE(grid->view().setFocus("PatLName2"));
  QApplication::processEvents();
  QTest::keyClicks(name, "ROE");
  // Tab moves the focus out of the cell, which ends the entry; the events are then processed
  // before the row is read.
  QTest::keyClick(name, Qt::Key_Tab);
  QApplication::processEvents();
  // Entries count from 0, so screen row 2 with the grid at the top is entry 1. A record number
  // other than 0 shows that the row now has a record.
  ASSERT_NE(grid->lines().entry(1).recNo, 0);
  EXPECT_EQ(grid->lines().entry(1)[lfLastName], "ROE");
  EXPECT_EQ(grid->lines().current(), 1);
  auto* pages = qobject_cast<QTabWidget*>(grid->control(kLinePages));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(grid->lines().InsuredPageCaption(), "Insured & Misc Info (Line 2)");

  QTest::mouseClick(qobject_cast<QPushButton*>(grid->control(kBtnLinesPageDown)), Qt::LeftButton);
  // A page is the five visible rows, so top goes from 0 to 5 and the first label shows top + 1 =
  // 6. The single step up then gives 4.
  EXPECT_EQ(grid->lines().top(), 5);
  EXPECT_EQ(qobject_cast<QLabel*>(grid->control("lblLN1"))->text().toStdString(), "6");
  QTest::mouseClick(qobject_cast<QPushButton*>(grid->control(kBtnLinesUp)), Qt::LeftButton);
  EXPECT_EQ(grid->lines().top(), 4);
  // Back to the first line, so that the pictures include the row typed above.
  grid->lines().ShowFrom(0);

  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(grid->grab().save(QString(kestr::testing::kTestOutputDir) + "/roster_line_grid.png"));
  // The second picture is of the same grid with its other page in front.
  pages->setCurrentWidget(grid->control(kInsuredPage));
  EXPECT_TRUE(grid->grab().save(QString(kestr::testing::kTestOutputDir) + "/roster_line_grid_insured.png"));
}

}  // namespace
}  // namespace rosterbilling::qt
