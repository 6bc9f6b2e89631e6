// TfrmMedicalAttachUB92 through the program's entry points over real
// tables: the seven pages (screenshots in the test output folder), the
// caption and pages of a type, the bound copy, and keys through the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "claims/framework/qt/testing/fits_screen.h"
#include "attachments/attachment_forms.h"
#include "attachments/medical/forms/med_entry_points.h"
#include "attachments/medical/forms/med_form_controls.h"
#include "attachments/medical/qt/med_form_qt.h"
#include "attachments/testing/form_save.h"
#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/tests/type_into_control.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "edits/edit_engine.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace attachments::medical::qt {
namespace {

// The folder is created first, since saving an image does not create missing folders.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

// Opens the real form through the entry points over a database with one attachment of each kind: 7
// is therapy, 8 ambulance and 9 ESRD with one lab line. They are added in that order, and tests
// below read them back as records 1, 2 and 3, so a new row belongs after them.
class MedFormGui : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"System Counters", "Institutional Medical Attachments", "Institutional Medical Attachment Lines"});
    AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", "7"}, {"M_TYPE", "700"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                                  {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "DOE"}, {"M_PCN", "P1"}, {"M_DISCPLN", "PT"}});
    AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", "8"}, {"M_TYPE", "AMB"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                                  {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "ROE"}, {"M_PUZIP", "123456789"}});
    AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", "9"}, {"M_TYPE", "ESR"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                                  {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "ZED"}});
    AddRowWithNumbers("BCMEDATL", {{"ML_MEDNUM", "9"}, {"ML_TYPE", "LT"}, {"ML_LINE", "1"}, {"ML_HCPCS", "82565"}});
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBCMedAt));
    core::Core& program = core::core();
    program.folders = c->folders;
    // The session handle comes from the shared table, which therefore has to be open by now.
    program.CodeBaseSession = core::SharedTable(core::kSharedBCMedAt)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallMedicalAttachmentForm();
  }
  void TearDown() override {
    // The form is freed while its tables and the program's session are still there; the factory,
    // the session and the database follow.
    attachments::FreeMedicalAttachmentForm();
    SetMedicalAttachmentFormFactory({});
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }
  // Call this before ShowMedicalAttachment, which does not return while the window is up: the zero
  // timer fires inside the modal loop, runs look and clicks Close so that the call can return. An
  // ASSERT that fails in look leaves look alone, and Close is still clicked.
  void whileShown(std::function<void(TfrmMedicalAttachUB92&)> look) {
    QTimer::singleShot(0, [look] {
      auto* form = dynamic_cast<TfrmMedicalAttachUB92*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no attachment form shown";
        // Some other modal window would keep the test waiting for ever, so it is closed after the
        // failure is noted.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      look(*form);
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
};

TEST_F(MedFormGui, TheSevenPagesOfTheThreeKinds) {
  struct Case {
    long number;
    const char* caption;
    std::vector<const char*> pages;
    const char* name;  // the visible copy's last name edit
  };
  // Three, two and two pages make the seven. The count of visible tabs is compared with each list,
  // so a page of another kind left showing fails the case.
  const Case cases[] = {
      {7, "Institutional Medical Attachment Form (700)",
       {"tabTherapyGeneral", "tabTherapyTreatment", "tabTherapyNarratives"}, "TherapyPatLastName"},
      {8, "Institutional Medical Attachment Form (Ambulance)", {"tabAmbulanceGeneral", "tabAmbulancePickup"},
       "AmbPatLastName"},
      {9, "Institutional Medical Attachment Form (ESRD)", {"tabEsrdGeneral", "tabEsrdMedicalDocs"}, "EsrdPatLastName"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.caption);
    QString title, shownName, zip, hcpcs;
    int visibleTabs = 0;
    // The values are copied out while the window is up and compared after it has closed.
    whileShown([&](TfrmMedicalAttachUB92& form) {
      title = form.windowTitle();
      auto* tabs = qobject_cast<QTabWidget*>(form.view().widget("PageControl1"));
      for (int i = 0; i < tabs->count(); ++i) visibleTabs += tabs->isTabVisible(i) ? 1 : 0;
      shownName = qobject_cast<QLineEdit*>(form.view().widget(k.name))->text();
      zip = QString::fromStdString(form.view().value("AmbPickupZip"));
      hcpcs = QString::fromStdString(form.view().value("LabHcpcs1"));
      for (const char* page : k.pages) {
        form.view().showPage(page);
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(OutputPath(std::string("medattach_") + page + ".png"))) << page;
      }
    });
    EXPECT_TRUE(ShowMedicalAttachment(k.number, false, false, nullptr, false)) << (ui.texts().empty() ? "" : ui.texts()[0]);
    EXPECT_EQ(title.toStdString(), k.caption);
    EXPECT_EQ(visibleTabs, static_cast<int>(k.pages.size()));
    EXPECT_FALSE(shownName.isEmpty());
    if (k.number == 8) {
      // The first five digits are enough here, so the check holds whether or not the edit puts a
      // separator after them.
      EXPECT_TRUE(zip.startsWith(QStringLiteral("12345"))) << zip.toStdString();
    }
    if (k.number == 9) {
      EXPECT_EQ(hcpcs.toStdString(), "82565");
    }
  }
}

// The ESRD form as the program opens it fits a 1280-pixel screen, and its
// edits show their whole texts: a lab code, the widest code of each column.
TEST_F(MedFormGui, TheEsrdFormFitsTheScreenAndItsEditsShowTheirTexts) {
  int hinted = 0, least = 0;
  std::vector<std::string> cut;
  whileShown([&](TfrmMedicalAttachUB92& form) {
    // Both hints are taken before the resize and the typed texts, so they are those of the form as
    // it opened.
    hinted = form.sizeHint().width();
    least = form.minimumSizeHint().width();
    form.resize(form.sizeHint());
    // W is about the widest capital, so a column that shows these codes whole shows other codes of
    // the same length too.
    const std::pair<const char*, const char*> typed[] = {
        {"LabMod12", "WW"}, {"MedDocHCPCS1", "WWWWW"}, {"MedDocNDC1", "00000000000"}, {"MedDocFreq1", "WWWWWW"}};
    for (const auto& [name, text] : typed) form.view().setValue(name, text);
    for (const char* page : {"tabEsrdGeneral", "tabEsrdMedicalDocs"}) {
      form.view().showPage(page);
      QApplication::processEvents();
      for (QLineEdit* edit : form.view().widget(page)->findChildren<QLineEdit*>()) {
        // Edits on the page not in front are not visible and are measured in their own turn of the
        // loop; empty ones have no text to cut.
        if (!edit->isVisible() || edit->text().isEmpty()) continue;
        // Each edit that is too narrow is listed with its text, so a failure names all of them at
        // once.
        if (edit->width() < claims::framework::qt::EditWidthForText(*edit, edit->text()))
          cut.push_back(edit->objectName().toStdString() + " " + edit->text().toStdString());
      }
    }
    EXPECT_EQ(QString::fromStdString(form.view().value("LabHcpcs1")), QStringLiteral("82565"));
  });
  EXPECT_TRUE(ShowMedicalAttachment(9, false, false, nullptr, false));
  EXPECT_LE(hinted, 1280);
  EXPECT_LE(least, hinted);
  EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(MedFormGui, KeysReachTheFormThroughItsWidgets) {
  std::string page, narrative;
  whileShown([&](TfrmMedicalAttachUB92& form) {
    // Looked up anew for each key, because a page change moves the focus to another control.
    auto focused = [&form] { return form.view().widget(form.view().activeControl()); };
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), Qt::Key_PageDown);
    page = form.view().currentPage("PageControl1");
    QTest::keyClick(focused(), Qt::Key_PageDown);
    // Plain PageDown turns the outer pages, from General to Treatment and on to the next; with
    // Shift it turns the inner narrative tabs.
    QTest::keyClick(focused(), Qt::Key_PageDown, Qt::ShiftModifier);
    narrative = form.view().currentPage("PageControlTherapyNarratives");
  });
  EXPECT_TRUE(ShowMedicalAttachment(7, true, false, nullptr, false));
  EXPECT_EQ(page, "tabTherapyTreatment");
  EXPECT_EQ(narrative, "tabInitialAssessment");
}

// The checking side and the lookups through the widgets: a payer under two
// LOBs reopens its field with the lookup through the posted F2, and a
// refused save shows its errors in their colours (a screenshot).
class MedFormChecksGui : public MedFormGui {
 protected:
  // Adds to the base database the tables the edits consult, two LOBs, and one payer ID stored
  // under both, so that the ID alone does not settle which payer is meant.
  void SetUp() override {
    MedFormGui::SetUp();
    std::vector<const char*> tables(claims::save::testing_support::kEditReferenceTables);
    dbaccess::TCBDataDictionary dict("cbdMedChecksGui");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    for (const char* d : tables) ASSERT_TRUE(dict.SelectDescription(d)) << d;
    dict.UpdateStructures();
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    for (const char* lob : {"MCA", "COM"})
      AddRowWithNumbers("PAYER", {{"PAYID", "TWO1"}, {"PAYLOB", lob}, {"PAYUSAGE", "U"}, {"PAYFULDESC", "PAYER TWO1"}});
    // Kept so that TearDown can put back the program-wide settings, which the tests change.
    saved = core::core().settings;
    core::core().settings.EnableUB92MedicalAttachments = true;
    edits::ResetEditEngine();
    claims::institutional::lookups::SetProgramLookupDialogs(dialogs);
  }
  void TearDown() override {
    claims::institutional::lookups::SetProgramLookupDialogs(nullptr);
    // The form goes before the settings are restored and the base closes the tables it works on.
    attachments::FreeMedicalAttachmentForm();
    edits::ResetEditEngine();
    core::core().settings = saved;
    MedFormGui::TearDown();
  }
  core::Settings saved;
  std::shared_ptr<claims::institutional::lookups::testing::RecordingDialogs> dialogs =
      std::make_shared<claims::institutional::lookups::testing::RecordingDialogs>();
};

TEST_F(MedFormChecksGui, APayerUnderTwoLobsOpensItsLookupThroughThePostedF2) {
  core::core().settings.RestrictUB92MedAttToMedicare = false;
  reference::parties::TPayerSelection chosen;
  chosen.Found = true;
  chosen.PayerID = "TWO1";
  chosen.LOB = "COM";
  dialogs->payer = chosen;
  std::string lob, focused;
  whileShown([&](TfrmMedicalAttachUB92& form) {
    QWidget* payer = form.view().widget("EsrdPayerID");
    payer->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(payer, "TWO1");
    QTest::keyClick(payer, Qt::Key_Tab);
    // Read before the events are processed: leaving with Tab has already been turned back to the
    // payer field, while the posted F2 is still waiting.
    focused = form.view().activeControl();
    // The F2 takes more than one round: a zero timer has to fire first, and it then posts the key
    // press that opens the lookup.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    lob = form.view().value("EsrdPayerLOB");
    // Queued for the question that the Close click of whileShown brings up; the show call then
    // answers false and nothing is saved.
    ui.answerNext(platform::ModalResult::yes);
  });
  EXPECT_FALSE(ShowMedicalAttachment(9, false, false, nullptr, false));  // cancelled
  EXPECT_EQ(focused, "EsrdPayerID");
  // One call, started from the typed text, shows that the lookup opened once and not again on the
  // way out.
  EXPECT_EQ(dialogs->calls, std::vector<std::string>{"SelectPayer start=TWO1"});
  EXPECT_EQ(lob, "COM");
}

TEST_F(MedFormChecksGui, ARefusedSaveShowsItsErrorsInTheirColours) {
  // The rule refuses the very last name that attachment 10 carries, so its save is sure to be
  // stopped with an error on that field.
  claims::save::testing_support::AddRule({"BCMEDAT", "M_PTLNAME", 'F', "M_PTLNAME<>'ZED'", "Last name"});
  AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", "10"}, {"M_TYPE", "ESR"}, {"M_STATUS", "UNP"}, {"M_LOCATION", "CL"},
                                {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "ZED"}});
  std::uint32_t nameColour = 0, payerColour = 0;
  bool saveWithShown = false;
  whileShown([&](TfrmMedicalAttachUB92& form) {
    // The error list window opens on the refusal: it is closed as the user would.
    QTimer::singleShot(0, [] {
      if (QWidget* list = QApplication::activeModalWidget()) list->close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
    saveWithShown = form.view().visible("BtnSaveWithErrors");
    // The error colours blink, so a tick may land on the plain phase. The timer's handler is
    // called directly, at most twice, until the name shows its colour, and the payer is read in
    // the same tick.
    for (int tick = 0; tick < 2 && nameColour != 255u; ++tick) {
      form.logic().FlashErrorTimerTimer();
      nameColour = form.view().colour("EsrdPatLastName");
      payerColour = form.view().colour("EsrdPayerID");
    }
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(OutputPath("medattach_error_state.png")));
    ui.answerNext(platform::ModalResult::yes);
  });
  EXPECT_FALSE(ShowMedicalAttachment(10, false, false, nullptr, false));  // cancelled
  EXPECT_EQ(nameColour, 255u);            // a field-level entry
  EXPECT_EQ(payerColour, 0x00FF00FFu);    // the record-level payer check
  EXPECT_TRUE(saveWithShown);
}

// The ambulance zips are masked edits: typed with 9 digits, 5 digits and
// nothing, saved and reopened, the row holds their digits whole (the C 9
// fields kept the hyphen and lost the last digit; an untouched one was "-").
TEST_F(MedFormChecksGui, TypedAmbulanceZipsAreStoredAsTheirDigits) {
  auto storedField = [](const char* field) {
    // The second argument is the record's place in the table, not the attachment number: 8 was the
    // second row added.
    return ::attachments::testing::StoredField("BCMEDAT", 2, field);  // attachment 8
  };
  const struct {
    // The cases share one row, each starting from what the one before stored. The last therefore
    // begins with 12345 and shows that an emptied zip is stored as empty.
    const char *typed, *stored;
  } cases[] = {{"987654321", "987654321"}, {"12345", "12345"}, {"", ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    bool saved = false;
    // A timer of its own replaces whileShown here, because the save closes the window and no Close
    // click should follow.
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TfrmMedicalAttachUB92*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      claims::framework::testing_support::TypeIntoControl(form->view(), MedicalAttachmentControls(),
                                                          "AmbPickupZip", k.typed);
      // The findings of a bare ambulance row open their list: closed as the
      // user would, then Save With Errors.
      QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        // The form itself is modal too, so it is left alone when no list has opened over it.
        if (w && !dynamic_cast<TfrmMedicalAttachUB92*>(w)) w->close();
      });
      saved = ::attachments::testing::SaveShown(*form, ui);
    });
    ShowMedicalAttachment(8, false, false, nullptr, false);
    EXPECT_TRUE(saved);
    EXPECT_EQ(storedField("M_PUZIP"), k.stored);
    EXPECT_EQ(storedField("M_DSTZIP"), "");  // never keyed
    std::string reopened;
    whileShown([&](TfrmMedicalAttachUB92& form) { reopened = form.view().value("AmbPickupZip"); });
    ShowMedicalAttachment(8, true, false, nullptr, false);
    EXPECT_EQ(reopened, k.stored);
  }
}

// A name pasted as a spreadsheet gives it (a line break inside and after
// the cell, small letters): each kind of attachment stores it on one line,
// in the edit's capitals.
TEST_F(MedFormChecksGui, APastedNameIsStoredOnOneLineInCapitals) {
  const struct {
    long number;
    // The record number follows the order in which the fixture adds its rows.
    std::int32_t recNo;
    const char *control, *pasted;
  } kinds[] = {{7, 1, "TherapyPatLastName", "o\r\nbrien\r\n"},
               {8, 2, "AmbPatLastName", "O\nBRIEN"},
               {9, 3, "EsrdPatLastName", "o\tbrien"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.number);
    bool saved = false;
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TfrmMedicalAttachUB92*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      form->activateWindow();
      claims::framework::testing_support::PasteIntoControl(form->view(), MedicalAttachmentControls(), k.control,
                                                           k.pasted);
      // The findings of a bare row open their list: closed as the user
      // would, then Save With Errors.
      QTimer guard;
      // Repeats every 100 ms, so it also closes a second window or one that opens late. The timer
      // is local, and its ticks end with this function.
      QObject::connect(&guard, &QTimer::timeout, [form] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m != form) m->close();
      });
      guard.start(100);
      saved = ::attachments::testing::SaveShown(*form, ui);
    });
    ShowMedicalAttachment(k.number, false, false, nullptr, false);
    EXPECT_TRUE(saved);
    EXPECT_EQ(::attachments::testing::StoredField("BCMEDAT", k.recNo, "M_PTLNAME"), "O BRIEN");
  }
}

// A narrative takes at most what its field holds (the character fields'
// width, the memo fields' size): the key past it is refused with a beep,
// and what is shown is what the save stores and a reopen shows.
TEST_F(MedFormChecksGui, ANarrativeTakesAtMostItsFieldsSize) {
  struct Case {
    long number;
    const char* memo;
    const char* page;
    // Each key past the limit gives one beep: 120 typed with 90 kept means 30 beeps, and 200 with
    // 153 means 47.
    int typed, kept;
  };
  const Case cases[] = {
      {7, "MemoDrugsAdministered", "tabTherapyNarratives", 120, 90},
      {7, "MemoMedicalHistory", "tabTherapyNarratives", 500, 456},
      {7, "MemoProgressReport", "tabTherapyNarratives", 1000, 912},
      {11, "AmbRemarks", "tabAmbulancePickup", 200, 153},
  };
  AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", "11"}, {"M_TYPE", "AMB"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                                {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "POE"}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.memo);
    // The recorder keeps its calls from one case to the next; without this the beeps and messages
    // of an earlier memo would be counted again.
    ui.clear();
    std::string shown, saved;
    bool closed = false;
    int beeps = 0;
    whileShown([&](TfrmMedicalAttachUB92& form) {
      const claims::framework::ControlSpec* spec = form.logic().controls().find(k.memo);
      ASSERT_NE(spec, nullptr);
      form.view().showPage(spec->parent);
      QApplication::processEvents();
      ASSERT_TRUE(form.view().setFocus(k.memo));
      QTest::keyClicks(form.view().widget(k.memo), QString(k.typed, QLatin1Char('N')));
      shown = form.view().value(k.memo);
      // Counted before the save, so that a beep from the save or its error list is not taken for a
      // refused key.
      for (const platform::RecordedCall& call : ui.calls()) beeps += call.type == platform::RecordedCall::Type::beep;
      // The skeleton attachment has findings: their list is closed as the
      // user would, and the attachment saved with them.
      QTimer guard;
      QObject::connect(&guard, &QTimer::timeout, [&form] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m != &form) m->close();
      });
      guard.start(100);
      QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
      // A window still open after Save means the findings held it back, and the attachment is then
      // saved with its errors.
      if (form.isVisible())
        QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSaveWithErrors")), Qt::LeftButton);
      closed = !form.isVisible();
    });
    ShowMedicalAttachment(k.number, false, false, nullptr, false);
    EXPECT_TRUE(closed);
    EXPECT_EQ(shown, std::string(static_cast<std::size_t>(k.kept), 'N'));
    EXPECT_EQ(beeps, k.typed - k.kept);
    whileShown([&](TfrmMedicalAttachUB92& form) { saved = form.view().value(k.memo); });
    ShowMedicalAttachment(k.number, true, false, nullptr, false);
    // Compared with what was shown, not with what was typed: the limit has to act at the keyboard
    // and not cut the text during the save.
    EXPECT_EQ(saved, shown);
    // No message is expected in either showing, so whatever was said is reported with its text.
    for (const std::string& t : ui.texts()) ADD_FAILURE() << "said: " << t;
  }
}

// On a 1280x800 screen (or a smaller one) each kind of the form opens within
// the screen, Save and Close in view; the pages scroll instead.
TEST_F(MedFormGui, EachKindFitsA1280By800ScreenWithItsButtonsInView) {
  for (const long number : {7L, 8L, 9L}) {
    SCOPED_TRACE(number);
    // Starts as a failure text, so the test cannot pass when the window never appears and the
    // check never runs; an empty result means that everything fits.
    std::string misfit = "not shown";
    whileShown([&](TfrmMedicalAttachUB92& form) {
      misfit = claims::framework::qt::testing::WhatDoesNotFitTheScreen(form, form.view(), {"BtnSave", "BtnClose"});
    });
    ShowMedicalAttachment(number, false, false, nullptr, false);
    EXPECT_EQ(misfit, "");
  }
}

}  // namespace
}  // namespace attachments::medical::qt
