// The submitter windows under the offscreen platform: the default-submitter
// check of the core services opening the real form, the pages of both
// kinds with the Advanced ones revealed by the key chord, the secret edits,
// the list with its columns and a cancelled copy, with screenshots.
#include "reference/parties/submitters/submitter_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "common/site_credentials.h"
#include "common/text_util.h"
#include "core/neighbour_services.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/frame/tests/party_form_fixture.h"
#include "reference/parties/frame/tests/typed_update_form.h"
#include "reference/parties/frame/tests/ways_out.h"

namespace reference::parties::submitters {
namespace {

using platform::ModalResult;

// Shows the widget and lets Qt lay it out before anything is measured or grabbed. Each cut text is
// a non-fatal failure, so the picture is still saved and can be looked at when the check fails.
// The folder is made first because saving an image does not create it.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Runs the real windows over a Submitters table without a modal loop: a test installs a callback
// with SetExec or SetSubmitterListExec, then calls the ordinary entry point, and the callback gets
// the finished window to drive. Rows are addressed by record number, which follows the order in
// which a test adds them.
class SubmitterFormsGui : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    PartyFormDatabase::SetUp();
    CreateTables({"Submitters"});
  }
  void TearDown() override {
    // Both callbacks are static and the tests' lambdas capture locals by reference, so one left
    // installed would reach into a finished test.
    frame::UpdateFormWindow::SetExec(nullptr);
    SetSubmitterListExec(nullptr);
    PartyFormDatabase::TearDown();
  }
  // Type "U" goes with the institutional form and list, "1" with the professional. The default ID
  // and EIN differ so that a check can tell which of the two a column shows.
  void AddSubmitterRow(const char* type, const char* lob, const char* payer, const char* id = "SUBID",
                       const char* ein = "741234567") {
    AddRow("SUBMIT", {{"S_TYPE", type}, {"S_LOB", lob}, {"S_PAYID", payer}, {"S_ID", id}, {"S_SUBEIN", ein},
                      {"S_NAME", "DEMO BILLING SERVICES"}, {"S_INTER", "00450"}, {"S_SERIAL", "000001"},
                      {"S_ANSIVER", "005010A2"}, {"S_AUTHINF", "PW123"}, {"S_SECINFO", "SEC456"}});
  }
  // Hidden tabs still count in count(), so each tab is asked; a visible one adds 1.
  static int VisibleTabs(QTabWidget* tabs) {
    int n = 0;
    for (int i = 0; i < tabs->count(); ++i) n += tabs->isTabVisible(i);
    return n;
  }
};

TEST_F(SubmitterFormsGui, TheDefaultSubmitterCheckOpensTheRealForm) {
  InstallSubmitterServices();
  core::core().settings.CheckForRequiredSubmitterInfo = true;
  bool shown = false;
  // The cast to a reference throws if another kind of window is opened, so the callback also
  // proves which form came up.
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = dynamic_cast<TfrmSubmitter&>(w);
    form.show();
    QApplication::processEvents();
    shown = true;
    EXPECT_EQ(form.windowTitle(), "Institutional Submitter Information");
    EXPECT_TRUE(form.Edit("S_LOB")->isReadOnly());  // the default row keeps its blank key
    form.Edit("S_ID")->setText("SUB01");
    form.Edit("S_INTER")->setText("00450");
    // The prepare run counts on from these: letters never reach them.
    for (const auto& [field, typed] : {std::pair{"S_SERIAL", "1A2"}, std::pair{"S_FILESEQ", "X7"}}) {
      // Selecting first makes the typed keys replace what the field holds. Of "1A2" the A is
      // dropped and "12" stays; of "X7" only "7" stays.
      form.Edit(field)->selectAll();
      QTest::keyClicks(form.Edit(field), typed);
    }
    // A password edit takes what the file carries, not the protected form.
    dbaccess::TCBEdit* auth = form.Edit("S_AUTHINF");
    // The edit's direct parent is taken as its tab page. The page has to be in front before the
    // edit can really take the focus.
    form.PageControl1->setCurrentWidget(auth->parentWidget());
    auth->setFocus();
    // Fourteen characters are typed, but the value revealed at the end is "AUTH567890": the first
    // ten, in capitals.
    QTest::keyClicks(auth, "auth5678901234");
    EXPECT_EQ(auth->echoMode(), QLineEdit::Password);
    form.BtnSave->click();
    EXPECT_TRUE(form.Submitter().Frame().Saved);
    return 1;
  });
  // The answer is queued beforehand, because the message comes up inside the call below, which
  // returns only when everything is done.
  ui.answerNext(ModalResult::ok);
  EXPECT_TRUE(core::CheckRequiredSubmitterInfo(true));
  // Without this flag a form that never opened would skip every expectation in the callback
  // unnoticed.
  EXPECT_TRUE(shown);
  EXPECT_EQ(FieldOfRow("SUBMIT", 1, "S_INTER"), "00450");
  EXPECT_EQ(common::Trim(FieldOfRow("SUBMIT", 1, "S_SERIAL")), "12");
  EXPECT_EQ(FieldOfRow("SUBMIT", 1, "S_FILESEQ"), "7");
  const std::string stored = FieldOfRow("SUBMIT", 1, "S_AUTHINF");
  // The row must hold the protected form, and revealing it must give back what was typed.
  EXPECT_TRUE(common::IsProtectedCredential(stored)) << stored;
  EXPECT_EQ(common::SiteCredentials(server).Reveal(stored), "AUTH567890");
}

TEST_F(SubmitterFormsGui, PagesOfBothKindsAndTheChordThatRevealsTheAdvancedOnes) {
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("1", "", "");
  struct Case {
    std::int32_t recNo;
    bool institutional;
    const char* name;
    int advanced;
  };
  // Record 1 is the "U" row and record 2 the "1" row, as added above. With the chord the visible
  // tabs go from 5 to 12 for the institutional kind and from 5 to 11 for the professional.
  for (const Case& c : {Case{1, true, "institutional", 7}, Case{2, false, "professional", 6}}) {
    bool ran = false;
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
      auto& form = dynamic_cast<TfrmSubmitter&>(w);
      form.show();
      QApplication::processEvents();
      ran = true;
      QTabWidget* tabs = form.PageControl1;
      // General, Prepare, ANSI Info, (2) and (4) of the kind; (3) and Local hidden by default.
      EXPECT_EQ(VisibleTabs(tabs), 5);
      // The secrets echo as passwords and hold the stored values unchanged.
      dbaccess::TCBEdit* auth = form.Edit("S_AUTHINF");
      EXPECT_EQ(auth->echoMode(), QLineEdit::Password);
      EXPECT_EQ(form.Edit("S_SECINFO")->echoMode(), QLineEdit::Password);
      EXPECT_EQ(auth->text(), "PW123");
      for (const SubmitterPage page : {SubmitterPage::General, SubmitterPage::Prepare, SubmitterPage::AnsiInfo,
                                       SubmitterPage::AnsiInfo2}) {
        tabs->setCurrentIndex(form.PageIndexOf(c.institutional ? ControlKind::Institutional : ControlKind::Professional,
                                               page));
        // Blanks and parentheses are taken out of the caption to keep the file name simple: "A
        // (2)" would become "A2".
        std::string caption = PageCaption(page);
        std::erase_if(caption, [](char ch) { return ch == ' ' || ch == '(' || ch == ')'; });
        SaveShot(form, std::string("submitter_") + c.name + "_" + caption + ".png");
      }
      // Shift with 7 in a field reveals the kind's Advanced pages and types nothing.
      dbaccess::TCBEdit* name = form.Edit("S_NAME");
      // The loop above leaves a later page in front, so the first one is brought back before its
      // field gets the focus.
      tabs->setCurrentIndex(0);
      name->setFocus();
      QTest::keyClick(name, Qt::Key_7, Qt::ShiftModifier);
      EXPECT_EQ(VisibleTabs(tabs), 5 + c.advanced);
      EXPECT_EQ(name->text(), "DEMO BILLING SERVICES");
      tabs->setCurrentIndex(form.PageIndexOf(c.institutional ? ControlKind::Institutional : ControlKind::Professional,
                                             SubmitterPage::Advanced1));
      SaveShot(form, std::string("submitter_") + c.name + "_advanced.png");
      // Once shown, the chord does nothing more: the key types as usual.
      tabs->setCurrentIndex(0);
      name->setFocus();
      // Puts the cursor at the end and clears any selection, so that a typed character cannot
      // replace the name.
      name->end(false);
      QTest::keyClick(name, Qt::Key_Ampersand, Qt::ShiftModifier, 0);
      EXPECT_EQ(VisibleTabs(tabs), 5 + c.advanced);
      return 0;
    });
    ShowSubmitter(c.recNo, c.institutional, true);
    EXPECT_TRUE(ran);
    // The form was left without a save, so the plain value must still be in the row as it was
    // added.
    EXPECT_EQ(FieldOfRow("SUBMIT", c.recNo, "S_AUTHINF"), "PW123");
  }
}

TEST_F(SubmitterFormsGui, CanUpdateFalseIsReadOnlyEvenWithTheRight) {
  AddSubmitterRow("U", "MCA", "");
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = dynamic_cast<TfrmSubmitter&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.BtnSave->isVisible());
    EXPECT_TRUE(form.Edit("S_NAME")->isReadOnly());
    EXPECT_TRUE(form.Edit("S_LOB")->isReadOnly());
    return 0;
  });
  // Only the last argument withholds the update here; the session right is not touched.
  ShowSubmitter(1, true, false);
}

TEST_F(SubmitterFormsGui, TheListShowsBothKindsAndACancelledCopyLeavesNoRow) {
  AddSubmitterRow("U", "", "");
  // With a blank ID and its own LOB and payer, this is the row copied below; it comes second in
  // the institutional list, after the row with the blank key.
  AddSubmitterRow("U", "MCA", "04412", "", "EINONLY");
  AddSubmitterRow("1", "", "");
  bool ran = false;
  SetSubmitterListExec([&](QDialog& d) {
    auto& list = dynamic_cast<TfrmSubmitterList&>(d);
    list.show();
    QApplication::processEvents();
    ran = true;
    // The model is fetched once and used across both switches of the claim type, so these checks
    // rely on the grid keeping the same one.
    QAbstractItemModel* m = list.SubmitterGrid->model();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), "<< ALL >>");
    EXPECT_EQ(m->index(0, 1).data().toString(), "<< ALL >>");
    EXPECT_EQ(m->index(0, 2).data().toString(), "741234567");  // the EIN in the institutional list
    SaveShot(list, "submitter_list.png");
    list.rbType1500->click();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString(), "SUBID");  // the ID in the professional list
    // The copied row is in the institutional list only, so that list must be back before row 1 is
    // chosen.
    list.rbTypeUB92->click();
    // Copy on the payer row, then Cancel: the appended row goes again.
    list.SubmitterGrid->setCurrentIndex(m->index(1, 0));
    EXPECT_TRUE(list.BtnCopy->isEnabled());
    EXPECT_TRUE(list.BtnDelete->isEnabled());
    // Installed from inside the list's callback, since the Copy button opens the form while the
    // list is still running.
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
      auto& form = dynamic_cast<TfrmSubmitter&>(w);
      form.show();
      QApplication::processEvents();
      // The copied row has "MCA" and "04412", but the copy starts with both key fields blank.
      EXPECT_EQ(form.Edit("S_LOB")->text(), "");
      EXPECT_EQ(form.Edit("S_PAYID")->text(), "");
      // Three rows were added, so the fourth is the copy, already in the table while its form is
      // open.
      EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 4);
      // Queued for the question that closing the form raises; it must be there before close() is
      // called.
      ui.answerNext(ModalResult::yes);
      form.close();
      return 0;
    });
    list.BtnCopy->click();
    EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 3);
    EXPECT_EQ(list.SubmitterGrid->currentIndex().row(), 1);
    core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
    // The right is withdrawn while the list is open, so the buttons are worked out again by hand.
    list.UpdateButtons();
    EXPECT_FALSE(list.BtnNew->isEnabled() || list.BtnCopy->isEnabled() || list.BtnDelete->isEnabled());
    EXPECT_EQ(list.BtnUpdate->text(), "&View");
    return 0;
  });
  MaintainSubmitters();
  EXPECT_TRUE(ran);
}

TEST_F(SubmitterFormsGui, EveryWayOutClosesTheWindowOfEitherKind) {
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("1", "", "");
  testing::ExpectEveryWayOutCloses(ui, "S_NAME", [] { ShowSubmitter(1, true, true); });
  testing::ExpectEveryWayOutCloses(ui, "S_NAME", [] { ShowSubmitter(2, false, true); });
}

// The submitter form binds no date, number or logical (the serial and file
// sequence numbers are text fields). One bound later joins the check here.
TEST_F(SubmitterFormsGui, TheSubmitterFormBindsNoTypedField) {
  testing::TypedUpdateForm form(ui, "SUBMIT", "S_NAME", [](std::int32_t recNo) { ShowSubmitter(recNo, true, true); });
  // With Binds::None the check opens the form once, reports every bound date, number or logical
  // field as a failure, and returns before it stores or types anything.
  reference::testing::CheckTypedFields(form, 1, ui, reference::testing::Binds::None);
}

}  // namespace
}  // namespace reference::parties::submitters
