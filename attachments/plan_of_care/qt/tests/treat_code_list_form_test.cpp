/*
 * Drives the treatment code picker through SelectPocTreatmentCode, over a temporary database with
 * four codes. Each test first queues a script, which runs once the picker's modal loop has
 * started, works the grid, buttons or keys as a user would and lets the call return. The test then
 * checks the code handed back. The cases cover a start on an existing code, a start past the last
 * one, a discipline without codes, and leaving by Cancel or Escape.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "attachments/plan_of_care/qt/treat_code_list_form.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::plan_of_care {
namespace {

// Runs script on the picker the next exec() opens, then closes it with
// Cancel unless the script closed it.
void onNextPicker(std::function<void(TfrmTreatCodeList&)> script) {
  // The script is copied because this function returns before the timer fires.
  QTimer::singleShot(0, [script] {
    auto* form = dynamic_cast<TfrmTreatCodeList*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    script(*form);
    if (form->isVisible()) form->reject();
  });
}

// PT has three codes, ST one and OT none. A1 stands under both PT and ST, so a list that ignored
// the discipline would show up in the row counts.
class TreatCodeListForm : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // mkdtemp writes the final name over the X's, so it needs a writable array and not a literal.
    char pattern[] = "/tmp/kestr-poc-gui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/data/");
    db = std::make_unique<testing::PocTestDatabase>(root + "/data/", true);
    ASSERT_EQ(db->failure(), "");
    for (const auto& [disc, code, desc] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"PT", "A1", "GAIT TRAINING"},
             {"PT", "B1", "THERAPEUTIC EXERCISE"},
             {"PT", "B3", "TRANSFER TRAINING"},
             {"ST", "A1", "VOICE DISORDER TREATMENTS"}})
      db->AddRow("HHTRTMT", {{"HHDISC", disc}, {"HHCODE", code}, {"HHDESC", desc}});
  }
  void TearDown() override {
    // The database is let go before its folder is deleted.
    db.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<testing::PocTestDatabase> db;
  platform::RecordingInteraction ui;
  // Declared after ui, which it is bound to, so that it is destroyed first.
  platform::ScopedInteraction scoped{ui};
};

TEST_F(TreatCodeListForm, ShowsTheDisciplineOnTheTypedCodeAndSelects) {
  onNextPicker([](TfrmTreatCodeList& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Plan of Care Treatment Codes"));
    EXPECT_EQ(f.property("HelpContext").toInt(), 74);
    EXPECT_GE(f.minimumWidth(), 380);
    EXPECT_GE(f.minimumHeight(), 240);
    EXPECT_EQ(f.BtnClose->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(f.BtnSelect->isEnabled());
    EXPECT_TRUE(f.BtnSelect->isDefault());
    QAbstractItemModel* m = f.TreatCodeGrid->model();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Discipline"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_EQ(m->rowCount(), 3);
    // B1 is the second of the PT codes A1, B1 and B3, so the list opens on row 1.
    EXPECT_EQ(f.TreatCodeGrid->currentIndex().row(), 1);
    EXPECT_EQ(f.TreatCodeGrid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(f.TreatCodeGrid->horizontalHeader()->sectionsMovable());
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    EXPECT_TRUE(f.grab().save(QString(kestr::testing::kTestOutputDir) + "/treat_code_list.png"));
    // Moving to the next row and choosing it.
    f.TreatCodeGrid->setCurrentIndex(m->index(2, 0));
    f.BtnSelect->click();
  });
  // The old text shows that the call overwrites what the caller passed in.
  std::string code = "old";
  SelectPocTreatmentCode({"PT", "B1"}, code);
  EXPECT_EQ(code, "B3");
}

TEST_F(TreatCodeListForm, PastTheLastCodeOnlyADoubleClickChooses) {
  onNextPicker([](TfrmTreatCodeList& f) {
    EXPECT_FALSE(f.BtnSelect->isEnabled());
    QAbstractItemModel* m = f.TreatCodeGrid->model();
    ASSERT_EQ(m->rowCount(), 3);
    f.TreatCodeGrid->setCurrentIndex(m->index(0, 0));
    EXPECT_FALSE(f.BtnSelect->isEnabled());  // not judged again
    // A disabled button sends no clicked signal, so the picker must still be open afterwards.
    f.BtnSelect->click();
    EXPECT_TRUE(f.isVisible());
    // The last row is the one the dataset stood on at its end.
    const QRect cell = f.TreatCodeGrid->visualRect(m->index(2, 1));
    QTest::mouseClick(f.TreatCodeGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(f.TreatCodeGrid->viewport(), Qt::LeftButton, {}, cell.center());
  });
  std::string code;
  // Z9 sorts after B3, the last PT code, so the search finds no row to stand on and Select starts
  // disabled.
  SelectPocTreatmentCode({"PT", "Z9"}, code);
  EXPECT_EQ(code, "B3");
}

TEST_F(TreatCodeListForm, EmptyListAndEscapeGiveNoCode) {
  onNextPicker([](TfrmTreatCodeList& f) {
    EXPECT_EQ(f.TreatCodeGrid->model()->rowCount(), 0);
    EXPECT_FALSE(f.BtnSelect->isEnabled());
    f.BtnClose->click();
  });
  std::string code = "old";
  // Cancel must clear the old code and not leave it in place.
  SelectPocTreatmentCode({"OT", "A1"}, code);
  EXPECT_EQ(code, "");

  onNextPicker([](TfrmTreatCodeList& f) {
    EXPECT_TRUE(f.BtnSelect->isEnabled());
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  // Without a typed code the single ST row can be selected at once, so the empty result comes from
  // Escape and not from an empty list.
  SelectPocTreatmentCode({"ST", ""}, code);
  EXPECT_EQ(code, "");
}

}  // namespace
}  // namespace attachments::plan_of_care
