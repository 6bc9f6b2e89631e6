// The physician windows under the offscreen platform: the list's grid with
// typed filters and formatted names, SelectPhysician on an NPI start, the
// dialog's checks and its read-only mode, with screenshots of both.
#include "reference/parties/physicians/physician_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::physicians {
namespace {

// Events are processed before the measuring and the grab, so that the layout has settled. A text
// cut off by its widget is a failure of its own, but not a fatal one: the picture is still saved
// to look at.
void SaveShot(QWidget& w, const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

// Both windows run over the same four rows. A12345 and B67890 share NPI 1831174978, so an NPI
// alone can't tell them apart, and SM100 is the one ID that begins with SM while two last names
// do. Changing a row changes the counts expected below.
class PhysicianFormsGui : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    platform::testing::testApp();
    PartyFormDatabase::SetUp();
    CreateTables({"Physicians"});
    AddDoctor("1588667638", "XX", "1588667638", "WILLIAMS", "KAREN", "M");
    AddDoctor("A12345", "1G", "1831174978", "SMITH", "JOHN", "");
    AddDoctor("B67890", "1G", "1831174978", "SMALL", "ANNE", "Q");
    AddDoctor("SM100", "0B", "", "CHEN", "DAVID", "W");
  }
  void TearDown() override {
    // The handler outlives the test body, whose locals it captures by reference, so it must be
    // taken away here.
    SetPhysicianDialogExec(nullptr);
    PartyFormDatabase::TearDown();
  }
  void AddDoctor(const char* upin, const char* type, const char* npi, const char* last, const char* first,
                 const char* mi) {
    AddRow("UPIN", {{"UPIN", upin}, {"IDTP", type}, {"NPI", npi}, {"LASTNAME", last}, {"FIRSTNAME", first},
                    {"MI", mi}, {"CITY", "AUSTIN"}, {"STATE", "TX"}, {"PHONE", "5125550500"}});
  }
  static QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString().trimmed();
  }
};

// One handler serves both windows. MaintainPhysicians runs it for the list, and the click on
// BtnNew inside it runs it again, nested, for the dialog; the cast tells which of the two has
// come.
TEST_F(PhysicianFormsGui, TheListFiltersAsTypedAndTheDialogChecksBeforeItCloses) {
  int dialogs = 0;
  SetPhysicianDialogExec([&](QDialog& d) {
    if (auto* dialog = dynamic_cast<TfrmUPIN*>(&d)) {
      ++dialogs;
      SaveShot(*dialog, "physician_dialog.png");
      EXPECT_TRUE(dialog->BtnSave->isVisible());
      dialog->CBLN->setText("NEWMAN");
      dialog->CBUPIN->setText("N100");
      dialog->CBTaxonomy->setText("207R0000X");  // nine characters
      // Real key events are needed here to show that typed letters are dropped from the NPI:
      // 12345ABCDE leaves 12345.
      QTest::keyClicks(dialog->CBNPI, "12345ABCDE");
      EXPECT_EQ(dialog->CBNPI->text(), "12345");
      dialog->BtnSave->click();
      EXPECT_TRUE(dialog->isVisible());  // refused: the dialog stays
      EXPECT_EQ(ui.texts().back(), "Taxonomy code must be 10 positions.");
      EXPECT_EQ(QApplication::focusWidget(), dialog->CBTaxonomy);
      // An empty taxonomy code is allowed, so with the last name and ID entered above the second
      // save goes through.
      dialog->CBTaxonomy->setText("");
      dialog->BtnSave->click();
      return dialog->result();
    }
    auto& list = dynamic_cast<TfrmUPINList&>(d);
    list.show();
    QApplication::processEvents();
    EXPECT_FALSE(list.BtnSelect->isVisible());
    EXPECT_EQ(list.UPINGrid->model()->rowCount(), 4);
    EXPECT_EQ(Cell(list.UPINGrid, 0, 3), "WILLIAMS, KAREN M.");
    EXPECT_EQ(Cell(list.UPINGrid, 1, 3), "SMITH, JOHN");
    SaveShot(list, "physician_list.png");
    // Sorted by ID: S and M filter the IDs.
    list.UPINGrid->setFocus();
    // The first letter goes to the grid, which starts the search in the edit of the current order.
    // The second goes straight to that edit and must be added to the S, not replace it.
    QTest::keyClick(list.UPINGrid, Qt::Key_S);
    QTest::keyClick(list.txtPhysicianUPIN, Qt::Key_M);
    EXPECT_TRUE(list.rbShowPhysicianUPIN->isChecked());
    EXPECT_EQ(list.txtPhysicianUPIN->text(), "SM");
    // Of 1588667638, A12345, B67890 and SM100 the last alone begins with SM.
    EXPECT_EQ(list.UPINGrid->model()->rowCount(), 1);
    // Sorted by name: the names.
    list.rbSortByName->click();
    list.UPINGrid->setFocus();
    QTest::keyClick(list.UPINGrid, Qt::Key_S);
    QTest::keyClick(list.txtPhysicianName, Qt::Key_M);
    EXPECT_EQ(list.txtPhysicianName->text(), "SM");
    // SMITH and SMALL both match, and SMALL comes first in name order although its ID B67890
    // follows A12345.
    EXPECT_EQ(list.UPINGrid->model()->rowCount(), 2);
    EXPECT_EQ(Cell(list.UPINGrid, 0, 3), "SMALL, ANNE Q.");
    list.rbShowAllPhysicians->click();
    list.BtnNew->click();
    return 0;
  });
  MaintainPhysicians();
  EXPECT_EQ(dialogs, 1);
  // The four rows of SetUp and the one saved in the dialog.
  EXPECT_EQ(ValidRows("UPIN", "BYUPIN"), 5);
}

// The NPI leads to A12345 and B67890 alike; the last name, first name and initial must pick
// B67890.
TEST_F(PhysicianFormsGui, SelectPhysicianOpensInNpiOrderOnTheMatchingName) {
  SetPhysicianDialogExec([&](QDialog& d) {
    auto& list = dynamic_cast<TfrmUPINList&>(d);
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(list.rbSortByUPIN->isChecked());
    EXPECT_EQ(list.BtnClose->text(), "&Cancel");
    EXPECT_EQ(Cell(list.UPINGrid, list.UPINGrid->currentIndex().row(), 0), "B67890");
    list.BtnSelect->click();
    // The handler's return value stands for that of the modal loop, so the click on BtnSelect
    // reaches SelectPhysician as an accepted choice.
    return list.result();
  });
  TUPINSelectionOptions options;
  options.StartID = "1831174978";
  options.StartLastName = "SMALL";
  options.StartFirstName = "ANNE";
  options.StartMI = "Q";
  TUPINSelection chosen;
  ASSERT_TRUE(SelectPhysician(options, chosen));
  EXPECT_EQ(chosen.UPIN, "B67890");
  EXPECT_EQ(chosen.FullName, "SMALL, ANNE Q.");

  // A return of 0 is a cancel. The selection still holds the physician chosen above, so this also
  // shows that Found is reset.
  SetPhysicianDialogExec([](QDialog&) { return 0; });
  EXPECT_FALSE(SelectPhysician(options, chosen));
  EXPECT_FALSE(chosen.Found);
}

TEST_F(PhysicianFormsGui, WithoutTheRightTheListOnlyViewsAndTheDialogOnlyCloses) {
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  // Set in the dialog's branch, so the test fails if the View button opens nothing and the checks
  // there are passed over.
  bool viewed = false;
  SetPhysicianDialogExec([&](QDialog& d) {
    if (auto* dialog = dynamic_cast<TfrmUPIN*>(&d)) {
      dialog->show();
      QApplication::processEvents();
      viewed = true;
      EXPECT_FALSE(dialog->BtnSave->isVisible());
      EXPECT_EQ(dialog->BtnCancel->text(), "&Close");
      EXPECT_TRUE(dialog->CBLN->isReadOnly());
      EXPECT_EQ(dialog->CBPHONE->text(), "(512) 555-0500");
      return 0;
    }
    auto& list = dynamic_cast<TfrmUPINList&>(d);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.BtnUpdate->text(), "&View");
    EXPECT_FALSE(list.BtnNew->isEnabled());
    EXPECT_FALSE(list.BtnDelete->isEnabled());
    list.BtnUpdate->click();
    return 0;
  });
  MaintainPhysicians();
  EXPECT_TRUE(viewed);
}

}  // namespace
}  // namespace reference::parties::physicians
