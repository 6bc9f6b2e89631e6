// The patient form under the offscreen platform: its pages, the page and
// sub-page keys, the error list bringing its field forward, the kept form
// and its release, and the new row after a read-only opening.
#include "reference/parties/patients/patient_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/frame/tests/party_form_fixture.h"
#include "reference/parties/frame/tests/typed_update_form.h"
#include "reference/parties/frame/tests/ways_out.h"
#include "reference/parties/patients/kept_patient_form.h"
#include "reference/parties/patients/patient_lookups.h"
#include "reference/parties/reference_services.h"

namespace reference::parties::patients {
namespace {

using platform::ModalResult;

// Shows the window and handles pending events first, so that layout and painting are done before
// the picture is taken. Each cut text is reported as a non-fatal failure, so the picture is still
// saved and can show the fault.
void SaveShot(QWidget& w, const std::string& name) {
  // Saving an image does not create missing folders, so the output folder has to exist before the
  // grab below.
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// The object name of the current page. Comparing names instead of indexes keeps the key tests
// readable and independent of the page order.
std::string Page(TfrmPatUp& form) { return form.PageControl1->currentWidget()->objectName().toStdString(); }

// The database behind every test here: one payer and one patient, which the tests open as record
// 1. The tests do not run the form modally; each hands SetExec a handler that receives the window
// while ShowPatient or AddPatient is still running, so the checks on the open form sit inside that
// handler.
class PatientFormGui : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    // Comes before everything else because Qt needs its application object before any widget is
    // built.
    platform::testing::testApp();
    PartyFormDatabase::SetUp();
    CreateTables({"Patients", "Institutional Providers", "Professional Providers"});
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYUSAGE", "U"},
                     {"PAYFULDESC", "MEDICARE PART A - NOVITAS SOLUTIONS"}});
    // The primary set refers to the payer row added above (04412, MCA, U). The primary alternate
    // names the same ID with LOB MCB, and the secondary set names 62308; this SetUp adds no payer
    // row for either of them.
    AddRow("PATIENT",
           {{"PT_PCN", "DEMO0001"}, {"PT_L_NAME", "SMITH"}, {"PT_F_NAME", "JOHN"}, {"PT_ADDR1", "1200 OAK LANE"},
            {"PT_CITY", "AUSTIN"}, {"PT_STATE", "TX"}, {"PT_ZIP", "78701"}, {"PT_PHONE", "5125550101"},
            {"PT_SEX", "M"}, {"PT_DOB", "19480312"}, {"PT_FLAG", "Y"}, {"PT_PRI_ALT", "Y"}, {"PT_PRI_TYP", "U"},
            {"PT_PRA_TYP", "1"}, {"PT_PRI_PYI", "04412"}, {"PT_PRI_PY", "MEDICARE PART A - NOVITAS SOLUTIONS"},
            {"PT_PRI_LOB", "MCA"}, {"PT_PRI_REL", "18"}, {"PT_PRI_LN", "SMITH"}, {"PT_PRA_PYI", "04412"},
            {"PT_PRA_LOB", "MCB"}, {"PT_SEC_ALT", "Y"}, {"PT_SEC_TYP", "U"}, {"PT_SEA_TYP", "1"},
            {"PT_SEC_PYI", "62308"}, {"PT_SEC_LN", "SMITH"}, {"PT_SEC_ENM", "ACME"}, {"PT_TER_ALT", "Y"},
            {"PT_TER_TYP", "U"}, {"PT_TEA_TYP", "1"}, {"PT_ANSICVT", "A"}});
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now, so the
    // hook is cleared before anything else can call it. The kept form is then freed while the
    // database it works on is still set up; the base class comes last.
    frame::UpdateFormWindow::SetExec(nullptr);
    FreePatientUpdateForm();
    PartyFormDatabase::TearDown();
  }
};

TEST_F(PatientFormGui, EveryPageAndTheKeysThatMoveBetweenThem) {
  bool ran = false;
  // The handler runs inside ShowPatient. If the form did not open, none of the checks below would
  // run and the test would pass unnoticed, which is why the flag is checked at the end.
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    ran = true;
    auto& form = static_cast<TfrmPatUp&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Patient Information");
    EXPECT_EQ(form.Edit("CBLastName")->text(), "SMITH");
    EXPECT_EQ(Page(form), "tabGeneral");
    EXPECT_TRUE(form.rbSeparate[0]->isChecked());
    EXPECT_EQ(form.Edit("CBPhone")->font(), form.Edit("CBCity")->font());  // no font of its own
    // Makes each page current in turn, so that every page is laid out, checked for cut texts and
    // saved under its own object name.
    for (int i = 0; i < form.PageControl1->count(); ++i) {
      form.PageControl1->setCurrentIndex(i);
      const std::string page = form.PageControl1->widget(i)->objectName().toStdString();
      SaveShot(form, "patient_form_" + page + ".png");
    }
    EXPECT_EQ(form.PageControl1->tabText(2), "Primary Insured (Inst)");
    // The loop above leaves the last page current; the key checks start from the first one.
    form.PageControl1->setCurrentIndex(0);
    form.Edit("CBLastName")->setFocus();
    QApplication::processEvents();
    // The key goes to whichever widget has the focus, and that is asked again for every press,
    // because changing the page moves the focus to another edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(Page(form), "tabExtended");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(Page(form), "tabPrimaryInsurer");
    // F8 goes to the next sub-page and F7 back to the previous one, within the same main page.
    // Both must also move the focus into an edit of the sub-page they show, or the next key would
    // go to a hidden field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(form.SubPageControls.at("pcPrimary")->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit("CBPatPriEmpName"));
    SaveShot(form, "patient_form_tabPrimaryEmployer.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_EQ(form.SubPageControls.at("pcPrimary")->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit("CBPatPriRelIns"));
    // Page Up leaves the main page even though the focus is inside a sub-page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(Page(form), "tabExtended");
    return 0;
  });
  ShowPatient(1, true);
  EXPECT_TRUE(ran);
}

TEST_F(PatientFormGui, TheErrorListBringsForwardThePageAndSubPageOfItsField) {
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPatUp&>(w);
    form.show();
    QApplication::processEvents();
    // Replaces the error list with one that returns at once, so that saving does not wait for a
    // dialog.
    form.Core().ShowErrorList = [](const edits::TEditValidationList&) { return 0; };
    // 1 January 1700 is a real date that can be read, so it gets past the edit and is refused by
    // the validation on saving. The field sits on the second sub-page of the secondary insurer,
    // while the form opens on the general page, so both levels have to change to reach it.
    form.Edit("CBPatSecRetDate")->setText(
        QString::fromStdString(dbaccess::DateToDisplay(platform::delphi::EncodeDate(1700, 1, 1))));
    form.BtnSaveClick();
    EXPECT_FALSE(form.Patient().Frame().Saved);
    EXPECT_EQ(Page(form), "tabSecondaryInsurer");
    EXPECT_EQ(form.SubPageControls.at("pcSecondary")->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit("CBPatSecRetDate"));
    // Save With Errors is offered once a save has been refused.
    EXPECT_TRUE(form.BtnSaveWithErrors->isVisible());
    // The changed date is still unsaved, so closing asks a question. The answer has to be queued
    // first, because the question comes up inside close().
    ui.answerNext(ModalResult::yes);
    form.close();
    return 0;
  });
  ShowPatient(1, true);
}

TEST_F(PatientFormGui, AnAmbiguousPayerIdOpensThePayerListAtOnce) {
  // Two payers with the same ID and usage that differ in LOB, so the ID alone cannot decide
  // between them.
  AddRow("PAYER", {{"PAYID", "22222"}, {"PAYLOB", "MCA"}, {"PAYUSAGE", "U"}, {"PAYFULDESC", "SHARED ONE"}});
  AddRow("PAYER", {{"PAYID", "22222"}, {"PAYLOB", "COM"}, {"PAYUSAGE", "U"}, {"PAYFULDESC", "SHARED TWO"}});
  TPayerSelectionOptions seen;
  int lists = 0;
  // Stands in for the payer list: it records what the form asked for, counts the calls and answers
  // as if the second payer had been picked.
  patientLookups().SelectPayer = [&](const TPayerSelectionOptions& o, TPayerSelection& p) {
    seen = o;
    ++lists;
    p.Found = true;
    p.PayerID = "22222";
    p.Description = "SHARED TWO";
    p.LOB = "COM";
    return true;
  };
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPatUp&>(w);
    form.show();
    QApplication::processEvents();
    form.PageControl1->setCurrentWidget(form.Container("tabPrimaryInsurer"));
    form.Edit("CBPriPayerID")->setFocus();
    QApplication::processEvents();
    form.Edit("CBPriPayerID")->selectAll();
    QTest::keyClicks(form.Edit("CBPriPayerID"), "22222");
    // Moving the focus away is what starts the payer lookup; typing alone does not finish the
    // entry. The two rounds of event handling let work queued by the focus change run before the
    // checks.
    form.Edit("CBPriLOB")->setFocus();  // leaving it
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(seen.SortOrder, 1);
    // The list must open at the ID just typed, not at the 04412 that the record held before.
    EXPECT_EQ(seen.StartPayerID, "22222");
    // The picked payer's LOB replaces the MCA of the record, although the focus has already moved
    // into this edit.
    EXPECT_EQ(form.Edit("CBPriLOB")->text(), "COM");
    EXPECT_EQ(form.Edit("CBPriPayer")->text(), "SHARED TWO");
    ui.answerNext(ModalResult::yes);
    form.close();
    return 0;
  });
  ShowPatient(1, true);
  // The stub refers to locals of this test, so the default lookups are put back before they go out
  // of scope; TearDown does not do this.
  patientLookups() = PatientLookups();
}

TEST_F(PatientFormGui, NonZipPostalCodesFreeTheZipEdits) {
  for (const bool nonZip : {false, true}) {
    SCOPED_TRACE(nonZip);
    core::core().settings.Enable1500NonZipPostalCodes = nonZip;
    FreePatientUpdateForm();  // the settings apply when the form is created
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
      auto& form = static_cast<TfrmPatUp&>(w);
      // The mask must be absent exactly when non-zip codes are allowed. The four edits come from
      // different parts of the form: patient, primary insured, tertiary alternate and legal
      // representative.
      for (const char* zip : {"CBZip", "CBPatPriZip", "CBPatTerAltZip", "LegalZip"})
        EXPECT_EQ(form.Edit(zip)->EditMask().empty(), nonZip) << zip;
      EXPECT_EQ(form.ZipLabels.at("CBZip")->text(), nonZip ? "Zip/Post Cd." : "Zip");
      EXPECT_EQ(form.ZipLabels.at("LegalCity")->text(), nonZip ? "City/St/Cd." : "City/ST/Zip");
      // The mask's hyphen is not stored.
      if (!nonZip) {
        // Only this pass types into an edit, and typing with a focus needs the form on screen.
        form.show();
        form.Edit("CBZip")->setFocus();
        form.Edit("CBZip")->selectAll();
        QTest::keyClicks(form.Edit("CBZip"), "787011234");
        EXPECT_EQ(form.Patient().Text("CBZip"), "787011234");
      }
      return 0;
    });
    ShowPatient(1, true);
  }
}

TEST_F(PatientFormGui, TheFormIsKeptUntilFreedAndANewRowIsEditableAfterAReadOnlyOpening) {
  std::vector<QWidget*> windows;
  // Captured by reference, so changing it later changes what the same handler expects at the next
  // opening.
  bool canUpdate = false;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPatUp&>(w);
    form.show();
    QApplication::processEvents();
    windows.push_back(&w);
    const bool adding = !form.Patient().Frame().RecordExists;
    // The three openings cover a read-only record (no Save, edits locked), a new row (Save and
    // free edits in spite of the read-only opening before it) and a record opened for update.
    EXPECT_EQ(form.BtnSave->isVisible(), adding || canUpdate);
    EXPECT_EQ(form.Edit("CBLastName")->isReadOnly(), !adding && !canUpdate);
    if (adding) {
      EXPECT_EQ(form.PageControl1->tabText(2), "Primary Insured (Inst)");
      // A new row has no secondary alternate insurer, so that page stays hidden.
      EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.Container("tabSecondaryInsurerAlt"))));
      form.Edit("CBPCN")->setText("NEW0001");
      form.Edit("CBLastName")->setText("NEWMAN");
      form.BtnSaveClick();
      EXPECT_TRUE(form.Patient().Frame().Saved);
      return 1;
    }
    form.close();
    return 0;
  });
  ShowPatient(1, false);
  const std::int32_t row = AddPatient();
  // Stops the test here if an opening is missing, since the next line reads both elements.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], windows[1]);  // one kept form
  // SetUp added one patient, so the new row is the second.
  EXPECT_EQ(row, 2);
  EXPECT_EQ(FieldOfRow("PATIENT", row, "PT_L_NAME"), "NEWMAN");
  EXPECT_NE(KeptForm(), nullptr);
  // After this the pointers collected so far are stale. The checks below use only their number,
  // and a new form is created for the third opening.
  FreePatientUpdateForm();
  EXPECT_EQ(KeptForm(), nullptr);
  canUpdate = true;
  ShowPatient(1, true);
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_NE(KeptForm(), nullptr);
}

// Save With Errors leaves the edit first, as Save does: a date that does not
// read keeps the focus with its reason, and nothing is saved.
TEST_F(PatientFormGui, SaveWithErrorsLeavesAnUnreadableDateInItsEdit) {
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPatUp&>(w);
    form.show();
    form.activateWindow();
    // Qt reports a focus widget only for the active window, so the focus checks below need the
    // activation to be complete.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    form.Core().ShowErrorList = [](const edits::TEditValidationList&) { return 0; };
    dbaccess::TCBEdit* dob = form.EditOf(form.Core().IndexOfField("PT_DOB"));
    dob->setFocus();
    // February 1950 has 28 days, so this text has the shape of a date but cannot be read as one.
    dob->setText("02/30/1950");
    form.BtnSaveWithErrorsClick();
    // The refusal is shown once the focus has settled back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.texts().empty(); }, 60000));
    EXPECT_FALSE(form.Patient().Frame().Saved);
    EXPECT_EQ(QApplication::focusWidget(), dob);
    // The message must quote the text as typed. The test for an empty list comes first, because
    // back() on an empty vector is undefined.
    const std::vector<std::string> texts = ui.texts();
    EXPECT_TRUE(!texts.empty() && texts.back().find("02/30/1950") != std::string::npos)
        << (texts.empty() ? "no message" : texts.back());
    // The bad date is still in the edit, so the close button asks before it leaves.
    ui.answerNext(ModalResult::yes);
    form.BtnClose->click();
    QApplication::processEvents();
    return 0;
  });
  ShowPatient(1, true);
}

TEST_F(PatientFormGui, EveryWayOutClosesTheWindow) {
  testing::ExpectEveryWayOutCloses(ui, "PT_CITY", [] { ShowPatient(1, true); });
}

TEST_F(PatientFormGui, ARowLockedElsewhereIsNotShownAndStaysAsItIs) {
  // A single attempt, so that the refusal comes without repeated tries for the lock.
  core::core().settings.CheckRecordLockAttempts = 1;
  int shown = 0;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow&) {
    ++shown;
    return 0;
  });
  // A second handle on the same table plays the other user. It takes the lock on record 1 before
  // the form tries to.
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("PATIENT");
  other.Open();
  other.Go(1);
  // Without this lock the rest of the test would prove nothing, so a failure ends it here.
  ASSERT_TRUE(other.RecordLock());
  ShowPatient(1, true);
  EXPECT_EQ(shown, 0);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Patient"), std::string::npos) << ui.texts().back();
  // The refused opening must also give back the wait cursor, not only the normal way out.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(FieldOfRow("PATIENT", 1, "PT_L_NAME"), "SMITH");
  other.Unlock();
  other.Close();
  // Free again: the form opens.
  ShowPatient(1, true);
  // The count covers both openings, so 1 means that only the second, after the unlock, reached the
  // form.
  EXPECT_EQ(shown, 1);
}

// Every date of the patient and its six insured sets, on the kept form that
// each session opens again.
TEST_F(PatientFormGui, TypedFieldsOfThePatientForm) {
  testing::TypedUpdateForm form(ui, "PATIENT", "PT_CITY", [](std::int32_t recNo) { ShowPatient(recNo, true); });
  // Record 1 is the patient added in SetUp.
  reference::testing::CheckTypedFields(form, 1, ui);
}

}  // namespace
}  // namespace reference::parties::patients
