// The facility windows on the offscreen platform: F3 and the sort buttons,
// the select routine's start row, the ZIP mask, the close query, the
// lookup lists, the rights, and a picture of the list and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/facilities/facilities.h"
#include "platform/testing/test_paths.h"

namespace reference::codes::facilities {
namespace {

// Sets up three facilities whose order differs by key. FAC001 occurs twice, as G2 and as LU, to
// test the start row among equal IDs, and FAC002 comes last by ID but first by name.
class FacilityForms : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Facilities", "Local Lookup Values", "Lookup Values"});
    core::core().SessionRights.fill(true);
    // The dialog test expects this user in FAC_USER of the row it saves.
    core::core().SessionUserID = "DEMO";
    Facility("FAC002", "G2", "NORTH AUSTIN IMAGING CENTER");
    Facility("FAC001", "G2", "ST. DAVID MEMORIAL HOSPITAL");
    Facility("FAC001", "LU", "ST. DAVID SOUTH");
    // Lookup rows are tied to an edit by form and field name. The two local ones serve the ID
    // type, and the shared one below serves the tax type, so both sources are covered.
    AddRow("LOOKLOCL", {{"LK_FORM", "frmFacilityUp"}, {"LK_FIELD", "FAC_IDTP"}, {"LK_DATA", "G2 PROVIDER COMMERCIAL NUMBER"}});
    AddRow("LOOKLOCL", {{"LK_FORM", "frmFacilityUp"}, {"LK_FIELD", "FAC_IDTP"}, {"LK_DATA", "LU LOCATION NUMBER"}});
    AddRow("LOOKUP", {{"LK_FORM", "frmFacilityUp"}, {"LK_FIELD", "FAC_TAXTP"}, {"LK_DATA", "E EMPLOYER ID"}});
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    frame::SetListWindowExec(nullptr);
    core::core().SessionRights.fill(false);
    MainDatabase::TearDown();
  }
  void Facility(const char* id, const char* type, const char* name) {
    // The ZIP is stored as nine digits without the dash.
    AddRow("FACILITY", {{"FAC_ID", id}, {"FAC_IDTP", type}, {"FAC_NAME", name}, {"FAC_ZIP", "787051234"}});
  }
  // Makes the window active as well as visible, since keyboard focus depends on it.
  static void Show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  static QLineEdit* EditOf(QWidget& d, const char* name) { return d.findChild<QLineEdit*>(name); }
  // Reads the table anew, so it sees what was really saved and not what a window holds. "(none)"
  // means that no row has the name, as distinct from an empty field; if several rows share it, the
  // last one counts.
  std::string Stored(const std::string& name, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("FACILITY");
    t.Open();
    std::string out = "(none)";
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (dbaccess::TrimBlanks(t.FieldAsStringRaw("FAC_NAME")) == name) out = dbaccess::TrimBlanks(t.FieldAsStringRaw(field));
    t.Close();
    return out;
  }
};

TEST_F(FacilityForms, F3AndTheSortButtonsAgree) {
  // The list is opened and closed by hand in this test, because no entry routine runs the window.
  TfrmFacilityList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  Show(w);
  EXPECT_TRUE(w.rbSortByID->isChecked());
  w.Grid->setFocus();
  // F3 must change the order and the checked button together. By name the first row is the imaging
  // centre, by ID it is FAC001.
  QTest::keyClick(w.Grid, Qt::Key_F3);
  EXPECT_TRUE(w.rbSortByName->isChecked());
  EXPECT_EQ(w.Controller().CurrentOrder(), "BY_NAME");
  EXPECT_EQ(w.Grid->model()->index(0, 3).data().toString(), "NORTH AUSTIN IMAGING CENTER");
  QTest::keyClick(w.Grid, Qt::Key_F3);
  EXPECT_TRUE(w.rbSortByID->isChecked());
  EXPECT_EQ(w.Controller().CurrentOrder(), "BY_ID");
  w.rbSortByName->click();
  EXPECT_EQ(w.Controller().CurrentOrder(), "BY_NAME");
  // After a click on a sort button the focus has to be back in the grid, so that keys work on the
  // list again.
  EXPECT_TRUE(w.Grid->hasFocus());
  w.rbSortByID->click();
  EXPECT_EQ(w.Controller().CurrentOrder(), "BY_ID");
  EXPECT_EQ(w.Grid->model()->index(0, 0).data().toString(), "FAC001");
  w.Controller().CloseList();
}

// The member turns typing searches off, so a letter in the grid acts as a button's shortcut: N
// opens the dialog once, and Q, which belongs to no button, leaves the count at 1 and the window
// open.
TEST_F(FacilityForms, WithoutTheCharacterFilterAPlainLetterInTheGridPressesItsButton) {
  TfrmFacilityList w;
  w.PrepareMaintenance();
  w.Controller().AllowMaintenance = true;
  w.Controller().OpenList();
  Show(w);
  int dialogs = 0;
  w.ExecEditDialog = [&](frame::CodeUpDialog&) {
    ++dialogs;
    return int(QDialog::Rejected);
  };
  w.Grid->setFocus();
  QTest::keyClick(w.Grid, Qt::Key_N);  // "&New"
  EXPECT_EQ(dialogs, 1);
  w.Grid->setFocus();
  QTest::keyClick(w.Grid, Qt::Key_Q);  // no button's
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(w.isVisible());
  w.Controller().CloseList();
}

TEST_F(FacilityForms, SelectFacilityOpensOnTheRowOfTheStartValuesAndFillsTheRecord) {
  std::string opened;
  // Notes the row the list stands on before anything is pressed, then selects it.
  frame::SetListWindowExec([&](frame::CodeListWindow& w) {
    auto& ds = w.Controller().DataSet();
    opened = dbaccess::TrimBlanks(ds.FieldAsString("FAC_IDTP")) + "/" + dbaccess::TrimBlanks(ds.FieldAsString("FAC_NAME"));
    w.BtnSelectClick();
    return w.result();
  });
  TFacilitySelectionOptions o;
  o.SortOrder = 0;
  // Two rows have this ID and the G2 one comes first, so type and name have to lead the list on to
  // the LU row.
  o.StartID = "FAC001";
  o.StartIDType = "LU";
  o.StartName = "ST. DAVID SOUTH";
  TFacilitySelection f;
  EXPECT_TRUE(SelectFacility(o, f));
  EXPECT_EQ(opened, "LU/ST. DAVID SOUTH");
  EXPECT_TRUE(f.Found);
  EXPECT_EQ(f.ID, "FAC001");
  EXPECT_EQ(f.IDType, "LU");
  EXPECT_EQ(f.Zip, "787051234");
  // No row has this ID, so the start row function returns 0 and the list opens on its first row by
  // ID.
  o.StartID = "NONE";
  EXPECT_TRUE(SelectFacility(o, f));
  EXPECT_EQ(opened, "G2/ST. DAVID MEMORIAL HOSPITAL");  // the first row

  frame::SetListWindowExec([](frame::CodeListWindow& w) {
    EXPECT_EQ(w.BtnClose->text(), "&Cancel");
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(SelectFacility(o, f));
  // The record is still filled from the pick before; Found must be false all the same, because
  // SelectFacility clears it before the window runs.
  EXPECT_FALSE(f.Found);
  frame::SetListWindowExec([](frame::CodeListWindow& w) {
    // Upkeep offers nothing to pick, so the Select button is hidden outright.
    EXPECT_TRUE(w.BtnSelect->isHidden());
    EXPECT_EQ(w.Controller().CurrentOrder(), "BY_ID");
    return int(QDialog::Rejected);
  });
  MaintainFacilities();
}

// Drives one new entry through a refused save and a successful one in the same dialog, then opens
// the stored row again to see the mask applied.
TEST_F(FacilityForms, TheDialogStoresTheZipDigitsAndKeepsItselfOpenOnAFailedCheck) {
  TfrmFacilityList w;
  w.PrepareMaintenance();
  w.Controller().AllowMaintenance = true;
  w.Controller().OpenList();
  Show(w);
  int shown = 0;
  std::string focusAfterCheck;
  bool openAfterCheck = false;
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    ++shown;
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(static_cast<TfrmFacilityUp&>(d).BtnSave->text(), "&Save");
    EXPECT_EQ(d.BtnCancel->text(), "&Cancel");
    EditOf(d, "cbeFacilityName")->setText("NEW CLINIC");
    EditOf(d, "cbeFacilityID")->setText("FAC001");
    EditOf(d, "cbeFacilityTaxID")->setText("741234567");
    QLineEdit* zip = EditOf(d, "cbeFacilityZip");
    zip->setFocus();
    // Typing has to begin at the mask's first position, wherever taking the focus left the cursor.
    zip->home(false);
    QTest::keyClicks(zip, "123456789");
    EXPECT_EQ(zip->text(), "12345-6789");
    static_cast<TfrmFacilityUp&>(d).BtnSave->click();  // no tax type
    // Visibility is checked too, because a result of 0 is also what a rejected dialog returns.
    openAfterCheck = d.isVisible() && d.result() == 0;
    // focusWidget is null when nothing has the focus. The name expected is that of the tax type
    // edit, the field CrossCheck reports for a Tax ID without a type.
    focusAfterCheck = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
    EditOf(d, "cbeFacilityTaxIDType")->setText("E");
    static_cast<TfrmFacilityUp&>(d).BtnSave->click();
    return d.result();
  };
  w.BtnNewClick();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(openAfterCheck);
  EXPECT_EQ(focusAfterCheck, "cbeFacilityTaxIDType");
  // The list holds exactly one message, so the second save went through without a complaint.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Facility Tax ID requires Facility Tax Type."});
  EXPECT_EQ(Stored("NEW CLINIC", "FAC_ZIP"), "123456789");
  EXPECT_EQ(Stored("NEW CLINIC", "FAC_ID"), "FAC001");  // a second row with that ID
  EXPECT_EQ(Stored("NEW CLINIC", "FAC_USER"), "DEMO");

  // Opened again, the stored digits show through the mask.
  std::string zipShown;
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    zipShown = EditOf(d, "cbeFacilityZip")->text().toStdString();
    return int(QDialog::Rejected);
  };
  // By name, NEW CLINIC sorts ahead of NORTH AUSTIN IMAGING CENTER, which puts the new row at
  // index 0.
  w.rbSortByName->click();
  w.Grid->setCurrentIndex(w.Grid->model()->index(0, 0));
  w.BtnUpdateClick();
  EXPECT_EQ(zipShown, "12345-6789");
  w.Controller().CloseList();
}

// Runs the same steps on an editable and on a read-only dialog; the menus exist in both, but a
// chosen item may change the edit only in the first.
TEST_F(FacilityForms, ALookupItemPutsItsCodeOnlyWhileSaveShows) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    TfrmFacilityUp d;
    frame::EditRequest r;
    r.Member = &d.Member();
    // One empty value for each dialog field, matched by position.
    r.Values.resize(d.Member().DialogFields.size());
    r.ReadOnly = readOnly;
    d.Load(r);
    Show(d);
    EXPECT_EQ(d.BtnSave->isHidden(), readOnly);
    EXPECT_EQ(d.BtnCancel->text(), readOnly ? "&Close" : "&Cancel");
    QLineEdit* idType = EditOf(d, "cbeFacilityIDType");
    QLineEdit* taxType = EditOf(d, "cbeFacilityTaxIDType");
    EXPECT_EQ(idType->isReadOnly(), readOnly);
    QMenu* menu = d.LookupMenuOf(idType);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(d.LookupMenuOf(taxType));  // the shared values
    // No lookup rows are stored for the name, so its edit reports no menu.
    EXPECT_FALSE(d.LookupMenuOf(EditOf(d, "cbeFacilityName")));
    // The second item is "LU LOCATION NUMBER", cut at its first blank to "LU"; in the read-only
    // dialog the edit stays empty.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(idType->text().toStdString(), readOnly ? "" : "LU");
    if (!readOnly) {
      EXPECT_TRUE(idType->hasFocus());
      // F2 opens the edit's menu below it.
      taxType->setFocus();
      QTest::keyClick(taxType, Qt::Key_F2);
      EXPECT_TRUE(d.LookupMenuOf(taxType)->isVisible());
      // Closes the popup before the dialog that owns the edit is destroyed.
      d.LookupMenuOf(taxType)->close();
    }
  }
}

TEST_F(FacilityForms, WithoutTheRightTheListIsViewOnly) {
  // Withdrawn before the window is built; New and Delete must then be disabled and Update must
  // turn into "&View".
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  TfrmFacilityList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  Show(w);
  EXPECT_FALSE(w.BtnNew->isEnabled());
  EXPECT_FALSE(w.BtnDelete->isEnabled());
  EXPECT_EQ(w.BtnUpdate->text(), "&View");
  // Shows that the dialog hook really ran; without it the checks inside could be skipped in
  // silence.
  bool checked = false;
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    checked = true;
    EXPECT_TRUE(static_cast<TfrmFacilityUp&>(d).BtnSave->isHidden());
    EXPECT_EQ(d.BtnCancel->text(), "&Close");
    EXPECT_TRUE(EditOf(d, "cbeFacilityName")->isReadOnly());
    return int(QDialog::Rejected);
  };
  w.BtnUpdateClick();
  EXPECT_TRUE(checked);
  w.Controller().CloseList();
}

// Saves a picture of each window and adds a failure for each text reported as cut, so a label that
// no longer fits is caught without looking at the images.
TEST_F(FacilityForms, PicturesOfTheListAndTheDialog) {
  TfrmFacilityList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  w.ExecEditDialog = [](frame::CodeUpDialog& d) {
    d.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&d)) ADD_FAILURE() << cut;
    EXPECT_TRUE(d.grab().save(QString(kestr::testing::kTestOutputDir) + "/facility_dialog.png"));
    return int(QDialog::Rejected);
  };
  Show(w);
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/facility_list.png"));
  w.BtnUpdateClick();
  w.Controller().CloseList();
}

}  // namespace
}  // namespace reference::codes::facilities
