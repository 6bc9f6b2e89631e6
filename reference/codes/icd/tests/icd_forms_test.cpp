// The ICD list, its dialog and the mapping chooser on the offscreen
// platform: the tab strip and the GEM button, the POA edit by type, a
// combination chosen through the select routine, and a picture of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/icd/gem_chooser_form.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/icd/tests/gem_rows.h"
#include "platform/testing/test_paths.h"

namespace reference::codes {
namespace {

// Sets up one ICD-9 code with a combination mapping and replaces the modal loops by hooks, so both
// windows can be driven from test code without waiting for a user.
class ICDForms : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built, so this comes ahead of
    // everything else.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"ICD-9 Codes", "ICD-10 Codes", "ICD-9 to ICD-10 Mappings", "Local Lookup Values", "Lookup Values"});
    core::core().SessionRights.fill(true);
    core::core().settings.EnableIcd10GEMSelections = true;
    AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "8208"}, {"ICD_DESC", "FX NECK OF FEMUR NOS-CLOSE"}});
    AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "25000"}, {"ICD_DESC", "DMII WO CMP NT ST UNCNTRL"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "E119"}, {"ICD_DESC", "TYPE 2 DIABETES MELLITUS WITHOUT COMPLICATIONS"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "S72001A"}, {"ICD_DESC", "FRACTURE OF UNSP PART OF NECK OF RIGHT FEMUR, INIT"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "S72002A"}, {"ICD_DESC", "FRACTURE OF UNSP PART OF NECK OF LEFT FEMUR, INIT"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "W19XXXA"}, {"ICD_DESC", "UNSPECIFIED FALL, INITIAL ENCOUNTER"}});
    // Code 8208 gets one approximate single mapping and one combination scenario. That scenario
    // has two alternatives in choice list 1 and one code in choice list 2, so a full combination
    // is one of the S72 codes plus W19XXXA.
    testing::AddGEMRow({.icd9 = "8208", .seq = "000000001", .icd10 = "S72009A", .aprox = 1});
    testing::AddGEMRow({.icd9 = "8208", .seq = "101001001", .icd10 = "S72001A", .comb = 1, .scenario = 1, .choiceList = 1});
    testing::AddGEMRow({.icd9 = "8208", .seq = "101001002", .icd10 = "S72002A", .comb = 1, .scenario = 1, .choiceList = 1});
    testing::AddGEMRow({.icd9 = "8208", .seq = "101002001", .icd10 = "W19XXXA", .comb = 1, .scenario = 1, .choiceList = 2});
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    // The hooks, rights and settings live outside the fixture object and would leak into the next
    // test if they were not put back here.
    frame::SetListWindowExec(nullptr);
    SetGEMChooserExec(nullptr);
    core::core().SessionRights.fill(false);
    core::core().settings = core::Settings{};
    MainDatabase::TearDown();
  }
  // Each cut text is a non-fatal failure, so the picture is still saved and can be looked at when
  // the check fails.
  static void Picture(QWidget& w, const char* name) {
    w.show();
    // Pending show and layout events have to run first, or the texts would be measured and drawn
    // at sizes that are not final.
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
};

TEST_F(ICDForms, BothTabsAndTheDialogOfEachType) {
  TfrmICD9 w;
  w.PrepareMaintenance();
  w.OpenList(true);
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.tabIcdSelector->isVisible());
  EXPECT_EQ(w.tabIcdSelector->currentIndex(), 0);
  EXPECT_EQ(w.Grid->model()->headerData(0, Qt::Horizontal).toString(), "ICD9 Code");
  EXPECT_FALSE(w.BtnGEMSelect->isVisible());  // maintenance: no mapping choice
  Picture(w, "icd_list_icd9.png");
  w.tabIcdSelector->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(w.List().Table(), "ICD10");
  EXPECT_EQ(w.Grid->model()->headerData(1, Qt::Horizontal).toString(), "ICD10 Description");
  EXPECT_EQ(w.Grid->model()->rowCount(), 4);
  Picture(w, "icd_list_icd10.png");

  int shown = 0;
  // Stands in for running the dialog and always rejects it, so no row is written. The counter
  // tells the two openings apart: 0 on the first call means diagnosis, 1 on the second means
  // procedure.
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    auto& dialog = dynamic_cast<TfrmICD9Edit&>(d);
    const bool diagnosis = shown++ == 0;
    // The dialog may not be on screen here, so visibility is asked relative to it; a plain
    // isVisible would be false for any child of a hidden dialog.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("cbeExemptPOA")->isVisibleTo(&dialog), diagnosis);
    EXPECT_EQ(dialog.lblExemptPOA->isVisibleTo(&dialog), diagnosis);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("cbeDesc")->maxLength(), 60);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("cbeType")->text(), diagnosis ? "DIAGNOSIS" : "PROCEDURE");
    if (diagnosis) Picture(dialog, "icd_edit_dialog.png");
    return int(QDialog::Rejected);
  };
  w.BtnNewClick();
  // Switches the list from diagnosis to procedure codes, so the next New opens the dialog without
  // the POA edit.
  w.TypeButtons[1]->click();
  w.BtnNewClick();
  EXPECT_EQ(shown, 2);
}

TEST_F(ICDForms, ACombinationChosenThroughTheSelectRoutine) {
  // Both hooks are only stored here. They run later, nested inside SelectICDCodeWithGEM: the list
  // window first, then the chooser when its button is clicked.
  frame::SetListWindowExec([](frame::CodeListWindow& list) {
    auto& w = dynamic_cast<TfrmICD9&>(list);
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.PanelCodeType->isVisible());
    EXPECT_EQ(w.BtnClose->text(), "&Cancel");
    EXPECT_TRUE(w.BtnGEMSelect->isVisible());
    w.BtnGEMSelectClick();
    // Hands back the result the window itself holds after the mapping choice, so the test does not
    // decide the outcome by its own return value.
    return w.result();
  });
  SetGEMChooserExec([](TfrmICDGEM& chooser) {
    const GEMMappingList& l = chooser.List();
    // Finds the line that shows a code. Lines with a negative Item carry no mapping and are
    // skipped, which also keeps the index into Items valid; -1 means the code is not listed.
    auto line = [&](const char* code) {
      for (std::size_t i = 0; i < l.Lines().size(); ++i)
        if (l.Lines()[i].Item >= 0 && l.Items()[static_cast<std::size_t>(l.Lines()[i].Item)].Code == code)
          return static_cast<int>(i);
      return -1;
    };
    // S72002A answers choice list 1 only, so selecting stays disabled until W19XXXA answers choice
    // list 2 as well.
    chooser.LineClicked(line("S72002A"));
    EXPECT_FALSE(chooser.BtnSelect->isEnabled());
    chooser.LineClicked(line("W19XXXA"));
    EXPECT_TRUE(chooser.BtnSelect->isEnabled());
    Picture(chooser, "icd_gem_chooser.png");
    return int(QDialog::Accepted);
  });
  TICDSelectionOptions options;
  options.Version = 1;
  options.StartCode = "8208";
  options.AllowGEM = true;
  options.AllowCombination = true;
  std::uint8_t version = 0;
  TICDGEMSelectionResults gem;
  // The old value shows that the routine clears its output: a combination has no single code to
  // return, so code comes back empty, the version stays 1 and the two codes arrive in gem.
  std::string code = "old";
  SelectICDCodeWithGEM(options, version, gem, code);
  EXPECT_EQ(code, "");
  EXPECT_EQ(version, 1);
  ASSERT_TRUE(gem.Found);
  EXPECT_EQ(gem.Count, 2);
  EXPECT_EQ(gem.Codes[0], "S72002A");
  EXPECT_EQ(gem.Codes[1], "W19XXXA");
  EXPECT_FALSE(gem.SingleCodeChosen);
}

}  // namespace
}  // namespace reference::codes
