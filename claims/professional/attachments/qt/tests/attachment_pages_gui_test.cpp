// The line attachment pages and the certificate of medical necessity frame
// in the Qt professional claim form over real tables: a screenshot of every
// attachment page and of every certificate form's pages in the test output
// folder, the upper-case code typed into the real edit, and a user's tab
// change reaching the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "dbaccess/controls/cb_edit.h"
#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "common/lob_lists.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::professional::attachments {
namespace {

using namespace claims::professional::document::testing_support;

// Creates the folder on each call; mkpath also succeeds when the path is already there, so the
// tests can run in any order.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

// The manual codes of the kinds with pages, one line each.
struct KindLine {
  // Goes into the line's L_ATT_NAR, where it picks the attachment kind.
  const char* manual;
  const char* page;
  const char* file;
};
constexpr KindLine kKinds[] = {
    {"1", "tabAttachAMB", "claim1500_attach_ambulance.png"},   {"2", "tabAttachCLI", "claim1500_attach_clia.png"},
    {"3", "tabAttachPOD", "claim1500_attach_podiatry.png"},    {"4", "tabAttachCHI", "claim1500_attach_chiro.png"},
    {"5", "tabAttachMAM", "claim1500_attach_mammography.png"}, {"6", "tabAttachEPO", "claim1500_attach_epo.png"},
    {"7", "tabAttachLPT", "claim1500_attach_therapy.png"},     {"A", "tabAttachDEN", "claim1500_attach_dental.png"},
    {"C", "tabAttachCMN", "claim1500_attach_cmn.png"},
};

// Builds a real window over the fixture's own tables. SetUp prepares only the control file and the
// settings; a test calls openClaim before it uses window or units().
class AttachmentPagesGui : public DocumentTest {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed.
    platform::testing::testApp();
    DocumentTest::SetUp();
    std::ofstream out(data + "bslob.ctl", std::ios::binary);
    // A fixed-width record of 85 characters. Each replace puts in as many characters as it takes
    // out, so the later offsets hold: 3 at 0, 16 at 22 and 2 at 83, which fills the record to its
    // end.
    std::string line(85, ' ');
    line.replace(0, 3, "MB ");
    line.replace(22, 16, "MEDICARE PART B ");
    line.replace(83, 2, "50");
    out << line << "\r\n";
    common::ResetLobInfoCaches();
    c->settings.Enable1500CmnAttachmentSupport = true;
  }
  void TearDown() override {
    if (window) {
      window->hide();
      window->logic().UnInitializeForm(session, false);
    }
    // The window was built on the fixture's *c and ui, so it goes before the base class takes its
    // environment down.
    window.reset();
    DocumentTest::TearDown();
  }

  // Adds the rows first, then opens, positions and locks the claim header, and only then builds
  // and initializes the window, which loads the claim through that header table.
  void openClaim() {
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"C_LOB", "MB"}, {"C_PCN", "DEMO0002"},
                       {"C_PATLNAME", "SMITH"}, {"C_PATDOB", "19500214"}, {"C_PATSEX", "M"}, {"C_DIAG1", "I10"},
                       {"C_DIAG2", "E119"}});
    long n = 0;
    for (const KindLine& k : kKinds) {
      FieldValues l = Line(++n);
      l.push_back({"L_ATT_NAR", k.manual});
      // The certificate row is read for a line whose stored flag says it has one.
      if (std::string(k.manual) == "C") l.push_back({"L_ATT_CPO", "L"});
      addRow("BSLINES", l);
      addRow("BSLINESA", Keyed(n));
      addRow("BSATTACH", Keyed(n));
    }
    FieldValues cmn = Keyed(n);
    cmn.push_back({"D_ORDRLN", "WELBY"});
    cmn.push_back({"D_ORDRPHN", "8005551212"});
    addRow("BSATTCHD", cmn);
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    window = std::make_unique<form::qt::TfrmClaimEntry1500>(*c, ui);
    // Hands the form the header already positioned and locked; set before InitializeForm, which
    // opens the existing claim.
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    window->show();
    // Focus moves only reach the controls of an active window, and the typing test depends on the
    // exit that a focus change brings.
    QApplication::setActiveWindow(window.get());
    window->logic().FormActivate();
    QApplication::processEvents();
    window->view().showPage("tabLines");
  }
  void shot(const std::string& file) {
    // Runs the pending layout and paint events first, so the grab shows the page just selected.
    QApplication::processEvents();
    // The fastest deflate: the pages are for a reader, and many.
    EXPECT_TRUE(window->grab().save(OutputPath(file), "PNG", 80)) << file;
  }
  ProfessionalAttachments& units() { return *RegisteredAttachments(window->logic().context()); }

  std::unique_ptr<form::qt::TfrmClaimEntry1500> window;
  framework::ClaimSession session;
};

TEST_F(AttachmentPagesGui, EveryAttachmentPageAndEveryCertificateFormIsShown) {
  openClaim();
  int line = 0;
  for (const KindLine& k : kKinds) {
    window->logic().paging().SelectServiceLine(line++);
    EXPECT_TRUE(window->view().visible(k.page)) << k.page;
    window->view().showPage(k.page);
    shot(k.file);
  }
  // The flag came from the line's own manual code, so it is line-level and the caption lacks the
  // "(C)" that marks a claim-level tab.
  EXPECT_EQ(window->view().value("tabAttachAMB"), "Ambulance");
  ASSERT_NE(units().dme, nullptr);
  EXPECT_EQ(window->view().value("CmnOrdrPhysPhone"), "8005551212");
  auto* phone = dynamic_cast<dbaccess::TCBEdit*>(window->view().widget("CmnOrdrPhysPhone"));
  ASSERT_NE(phone, nullptr);
  // The edit keeps the bare ten digits as its value and formats them only for display.
  EXPECT_EQ(phone->ShownText(), "(800) 555-1212");
  for (const dmeframe::CmnForm& f : dmeframe::CmnForms()) {
    window->view().setValue("CmnCertType", f.code);
    // Setting the value moves no focus, so the exit handler that shows the form's pages is called
    // by hand.
    units().dme->CmnCertTypeExit();
    int page = 0;
    for (std::string_view p : f.pages) {
      EXPECT_TRUE(window->view().visible(p)) << p;
      window->view().showPage(p);
      // Dots are replaced so that the file name has only the one before its extension: "04.04B"
      // page 1 becomes claim1500_cmn_04_04B_1.png.
      std::string code(f.code);
      for (char& c : code)
        if (c == '.') c = '_';
      shot("claim1500_cmn_" + code + "_" + std::to_string(++page) + ".png");
    }
  }
}

// Two certificate pages as the user reads them: the doubled ampersand and
// the line break of the quoted instructions, a question's several answers
// together on the rows under its text, and the instruction that heads a
// group of questions above the first of them.
TEST_F(AttachmentPagesGui, TheCertificatePagesGroupTheirAnswersUnderTheirQuestions) {
  openClaim();
  window->logic().paging().SelectServiceLine(8);
  const auto label = [&](const char* name) { return qobject_cast<QLabel*>(window->view().widget(name)); };
  // Maps to window coordinates, because the widgets compared may have different parents. A missing
  // widget gives -1.
  const auto top = [&](const char* name) {
    QWidget* w = window->view().widget(name);
    return w ? w->mapTo(window.get(), QPoint(0, 0)).y() : -1;
  };
  const auto left = [&](const char* name) {
    QWidget* w = window->view().widget(name);
    return w ? w->mapTo(window.get(), QPoint(0, 0)).x() : -1;
  };

  window->view().setValue("CmnCertType", "01.02B");
  units().dme->CmnCertTypeExit();
  window->view().showPage("tabCmnSupSurf1");
  QApplication::processEvents();
  ASSERT_NE(label("lblCmnSupSurfInstructions"), nullptr);
  EXPECT_EQ(label("lblCmnSupSurfInstructions")->text().toStdString(),
            "Alternating Pressure Pads or Mattresses (Answer 12, 13 & 21)\nAir Fluidized Beds (Answer 13-22)");
  EXPECT_LT(top("lblCmnSupSurfInstructions"), top("CmnSupSurf12"));
  window->view().showPage("tabCmnSupSurf2");
  shot("claim1500_cmn_grouped_support_surfaces.png");
  // Each ulcer's stage, length and width on one row, the rows one under the
  // other below the question, the columns aligned.
  const char* ulcers[3][3] = {{"CmnSupSurfUlcerStage1", "CmnSupSurfUlcerMaxLen1", "CmnSupSurfUlcerMaxWid1"},
                              {"CmnSupSurfUlcerStage2", "CmnSupSurfUlcerMaxLen2", "CmnSupSurfUlcerMaxWid2"},
                              {"CmnSupSurfUlcerStage3", "CmnSupSurfUlcerMaxLen3", "CmnSupSurfUlcerMaxWid3"}};
  for (int u = 0; u < 3; ++u) {
    SCOPED_TRACE(ulcers[u][0]);
    EXPECT_EQ(top(ulcers[u][1]), top(ulcers[u][0]));
    EXPECT_EQ(top(ulcers[u][2]), top(ulcers[u][0]));
    // The first row is measured against the question's label, each later one against the row
    // before: stage 2 must stand below stage 1, stage 3 below stage 2.
    EXPECT_GT(top(ulcers[u][0]), u == 0 ? top("lblCmnSupSurfUlcerStage1") : top(ulcers[u - 1][0]));
    EXPECT_EQ(left(ulcers[u][1]), left(ulcers[0][1]));
  }
  EXPECT_EQ(label("lblCmnSupSurfUlcerStage1Part")->text().toStdString(), "Ulcer #1 stage");
  EXPECT_GT(top("CmnSupSurf22"), top("CmnSupSurfUlcerStage3"));

  window->view().setValue("CmnCertType", "04.04C");
  units().dme->CmnCertTypeExit();
  window->view().showPage("tabCMNOsteoStimA1");
  shot("claim1500_cmn_grouped_osteogenesis.png");
  // The spinal questions' instruction between question 8 and question 9a.
  EXPECT_GT(top("lblCmnOsteoStimASpinal"), top("CmnOsteoStimA8"));
  EXPECT_LT(top("lblCmnOsteoStimASpinal"), top("CmnOsteoStimA9a"));
  EXPECT_EQ(label("lblCmnOsteoStimAUltrasonic")->text().toStdString(),
            "Answer Questions 6 and 12 for ULTRASONIC Osteogensis Stimulator.");
}

TEST_F(AttachmentPagesGui, ACodeTypedInLowerCaseIsUpperCaseAndShowsItsPage) {
  openClaim();
  window->logic().paging().SelectServiceLine(8);
  window->view().showPage("tabCmnGeneral");
  auto* edit = qobject_cast<QLineEdit*>(window->view().widget("CmnCertType"));
  ASSERT_NE(edit, nullptr);
  // The focus goes in first and out to the height afterwards, since leaving CmnCertType is what
  // runs its exit handler.
  window->view().setFocus("CmnCertType");
  QApplication::processEvents();
  QTest::keyClicks(edit, "04.04b");
  window->view().setFocus("CmnPatientHeight");
  QApplication::processEvents();
  EXPECT_EQ(window->view().value("CmnCertType"), "04.04B");
  EXPECT_TRUE(window->view().visible("tabCmnLympPumpA1"));
  // The actual type is the code without its dot and final letter: 04.04B gives 0404, and 10.03
  // below gives 1003.
  EXPECT_EQ(window->view().value("CmnCertTypeActual"), "0404");
  // The menu's pick focuses the height and shows both nutrition pages.
  units().dme->CmnFormMenuItemClick("10.03 - Enteral and Parenteral Nutrition");
  QApplication::processEvents();
  EXPECT_EQ(window->view().value("CmnCertType"), "10.03");
  EXPECT_EQ(window->view().activeControl(), "CmnPatientHeight");
  EXPECT_TRUE(window->view().visible("tabCmnEntParNutA1"));
  EXPECT_TRUE(window->view().visible("tabCmnEntParNutA2"));
  EXPECT_EQ(window->view().value("CmnCertTypeActual"), "1003");
}

TEST_F(AttachmentPagesGui, ClickingAClaimLevelTabReachesTheForm) {
  openClaim();
  window->logic().paging().SelectServiceLine(3);
  auto* pages = qobject_cast<QTabWidget*>(window->view().widget("PageControlLines"));
  ASSERT_NE(pages, nullptr);
  const int ext = pages->indexOf(window->view().widget("tabLineDetailExt"));
  // The click lands on the tab's own rectangle, so the change travels through Qt's tab bar and its
  // signals instead of a direct call.
  const QRect tab = pages->tabBar()->tabRect(ext);
  QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, tab.center());
  QApplication::processEvents();
  EXPECT_EQ(pages->currentIndex(), ext);
  EXPECT_EQ(window->view().value("tabLineDetailExt"), "Extended Details (Line 4)");
  EXPECT_EQ(window->logic().paging().currentLine(), 3);
}

}  // namespace
}  // namespace claims::professional::attachments
