// The Qt professional claim form over real tables: what the user sees of a
// claim with COB data on every page, both COB frames and the line frame
// (screenshots in the test output folder), and the paging and keys reaching
// the form through its widgets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "claims/document/testing/lob_control_file.h"
#include "claims/document/testing/saved_at_next_start.h"
#include "claims/framework/qt/testing/heading_over_cell.h"
#include "claims/framework/qt/testing/key_into_control.h"
#include "claims/framework/qt/testing/shows_whole.h"
#include "claims/error_display/error_list_button.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/save/edit_status.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"
#include "core/control_lists.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "core/create_tables.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/professional/form/qt/tests/program_session.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/fresh_run.h"
#include "platform/testing/test_paths.h"

namespace claims::professional::form::qt {
namespace {

using namespace claims::professional::document::testing_support;

QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

class ClaimForm1500Gui : public DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    std::ofstream out(data + "bslob.ctl", std::ios::binary);
    std::string line(85, ' ');
    line.replace(0, 3, "MCB");
    line.replace(22, 16, "MEDICARE PART B ");
    line.replace(83, 2, "12");
    out << line << "\r\n";
    common::ResetLobInfoCaches();
  }
  void TearDown() override {
    if (window) {
      window->hide();
      window->logic().UnInitializeForm(session, false);
    }
    window.reset();
    DocumentTest::TearDown();
  }

  void openClaim() {
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"LOCATION", "PD"}, {"C_COBIND", "Y"},
                       {"C_LOB", "MCB"}, {"C_PCN", "DEMO0001"}, {"C_PATLNAME", "SMITH"}, {"C_PATFNAME", "JOHN"},
                       {"C_DIAG1", "I10"}, {"C_BILLPROV", "G100200"}, {"MEDIA", "P"}});
    FieldValues primary = Payer("01");
    primary.push_back({"CP_PAYID", "04412"});
    primary.push_back({"CP_PAYNAME", "MEDICARE PART B"});
    primary.push_back({"CP_REMRK3", "MA130"});
    primary.push_back({"CP_OTAF", "15"});
    FieldValues secondary = Payer("02");
    secondary.push_back({"CP_PAYID", "62308"});
    secondary.push_back({"CP_PAYNAME", "CIGNA"});
    addRow("BSCPAYER", primary);
    addRow("BSCPAYER", secondary);
    for (long n = 1; n <= 3; ++n) {
      FieldValues l = Line(n);
      l.push_back({"L_FROM", "20261201"});
      l.push_back({"L_CHARGES", std::to_string(100 * n)});
      l.push_back({"L_UNITS", "1"});
      l.push_back({"L_MOD3", "25"});
      addRow("BSLINES", l);
      addRow("BSLINESA", Keyed(n));
      addRow("BSLINESC", Svd(n, 1));
      addRow("BSCOB", Cob("CL", n, 1, 1));
    }
    FieldValues cas = Cob("CP", 0, 0, 1);
    cas.push_back({"CO_GRPCD", "CO"});
    cas.push_back({"CO_RSNCD", "45"});
    addRow("BSCOB", cas);
    addRow("BSCOB", Cob("CS", 0, 0, 1));
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    window = std::make_unique<TfrmClaimEntry1500>(*c, ui);
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }

  void shot(const std::string& page, const std::string& file) {
    window->view().showPage(page);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(OutputPath(file))) << file;
  }
  std::string text(const std::string& control) { return window->view().value(control); }

  std::unique_ptr<TfrmClaimEntry1500> window;
  framework::ClaimSession session;
};

TEST_F(ClaimForm1500Gui, EveryPageAndFrameShowsTheClaim) {
  openClaim();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Professional Claim Form"));
  EXPECT_EQ(text("PCN"), "DEMO0001");
  EXPECT_EQ(text("PayerName1"), "MEDICARE PART B");
  EXPECT_EQ(text("ProcCode3"), "99213");
  EXPECT_EQ(text("Charges2"), "200.00");
  EXPECT_EQ(text("ServDateFrom1"), "12/01/2026");
  EXPECT_EQ(text(cobframes::CobPayerControl(1, "ExtMspMoaRemark3")), "MA130");
  EXPECT_EQ(text(cobframes::CobPayerControl(1, "ExtMspCasReason1")), "45");
  EXPECT_EQ(text(cobframes::CobPayerControl(2, "ExtMspCasAmount1")), "1.00");
  EXPECT_EQ(text("LineSvdPaidAmount1"), "3.00");
  EXPECT_EQ(text("LineSvdCasAmount1"), "1.00");
  EXPECT_EQ(text("Mod3"), "25");
  EXPECT_EQ(text("tabLineCOB"), "MSP/COB (Line 1)");
  EXPECT_EQ(text("grpLineMspInfoAnsiMiscCaption"),
            " Line Adjustment (CAS) && Miscellaneous Adjudication Info (for SVD 1 above) ");
  EXPECT_EQ(qobject_cast<QLabel*>(window->view().widget("grpLineMspInfoAnsiMiscCaption"))->text(),
            QStringLiteral(" Line Adjustment (CAS) & Miscellaneous Adjudication Info (for SVD 1 above) "));
  EXPECT_TRUE(window->view().visible("tabLineCOB"));
  EXPECT_TRUE(window->view().visible("tabExtPayerSecondaryMedicare"));
  EXPECT_FALSE(window->view().visible("tabAttachAMB"));
  EXPECT_TRUE(window->view().visible("BtnShowPaymentHistory"));
  EXPECT_TRUE(window->view().visible("lblPaperClaim"));
  const struct {
    const char* page;
    const char* file;
  } shots[] = {{"tabPatient", "claim1500_patient.png"},
               {"tabPayer", "claim1500_payers.png"},
               {"tabExtPayerPrimary", "claim1500_ext_payer_primary.png"},
               {"tabExtPayerSecondary", "claim1500_ext_payer_secondary.png"},
               {"tabExtPayerTertiary", "claim1500_ext_payer_tertiary.png"},
               {"tabExtPayerPrimaryMedicare", "claim1500_cob_payer_primary.png"},
               {"tabExtPayerSecondaryMedicare", "claim1500_cob_payer_secondary.png"},
               {"tabLineDetail", "claim1500_lines.png"},
               {"tabLineDetailExt", "claim1500_line_ext1.png"},
               {"tabLineDetailExt2", "claim1500_line_ext2.png"},
               {"tabLineDetailExt3", "claim1500_line_ext3.png"},
               {"tabLineLocalFields", "claim1500_line_local.png"},
               {"tabLineCOB", "claim1500_cob_line.png"}};
  for (const auto& s : shots) shot(s.page, s.file);
}

TEST_F(ClaimForm1500Gui, NonZipPostalCodesChangeTheCaptionsAndTakeFreeText) {
  for (bool nonZip : {false, true}) {
    SCOPED_TRACE(nonZip);
    c->settings.Enable1500NonZipPostalCodes = nonZip;
    TfrmClaimEntry1500 form(*c, ui);
    for (const char* name : {"PatZip", "InsZip2", "LegalZip", "LineFacilityZip"}) {
      auto* zip = dynamic_cast<dbaccess::TCBEdit*>(form.view().widget(name));
      ASSERT_NE(zip, nullptr) << name;
      EXPECT_EQ(zip->EditMask().empty(), nonZip) << name;
    }
    EXPECT_EQ(form.view().value("lblPatientZip"), nonZip ? "Zip/Post Cd." : "Zip");
    EXPECT_EQ(form.view().value("lblLegalRepCityStateZip"), nonZip ? "City/St/Cd." : "Zip");
    EXPECT_EQ(form.view().value("lblLineFacilityZip"), nonZip ? "City/St/Cd./Cntry" : "Zip");
    if (nonZip) {
      EXPECT_EQ(qobject_cast<QLineEdit*>(form.view().widget("InsZip2"))->maxLength(), 9);
    }
  }
}

TEST_F(ClaimForm1500Gui, ThePagingButtonsAndKeysReachTheForm) {
  openClaim();
  window->view().showPage("tabLineDetail");
  QApplication::processEvents();
  auto* pageDown = qobject_cast<QPushButton*>(window->view().widget("BtnLinesPageDown"));
  ASSERT_NE(pageDown, nullptr);
  QTest::mouseClick(pageDown, Qt::LeftButton);
  EXPECT_EQ(text("lblLN1"), "7");
  EXPECT_EQ(text("lblLN6"), "12");
  EXPECT_EQ(text("ProcCode1"), "");
  QTest::mouseClick(pageDown, Qt::LeftButton);
  EXPECT_EQ(text("lblLN1"), "7");
  auto* pageUp = qobject_cast<QPushButton*>(window->view().widget("BtnLinesPageUp"));
  ASSERT_TRUE(pageUp->isEnabled());
  QTest::mouseClick(pageUp, Qt::LeftButton);
  EXPECT_EQ(text("lblLN1"), "1");
  EXPECT_FALSE(pageUp->isEnabled());
  EXPECT_EQ(text("ProcCode1"), "99213");
  // Shift+Page Down on the line page moves to the next line page.
  ASSERT_TRUE(window->view().setFocus("ProcCode1"));
  QTest::keyClick(window->view().widget("ProcCode1"), Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(window->view().currentPage("PageControlLines"), "tabLineDetailExt");
  shot("tabLineDetail", "claim1500_lines_after_paging.png");
}

// F2 on an edit with a list of its own (the LOB) pops the list up below the
// middle of the edit, and a pick puts the code into it; an edit without one
// shows nothing.
TEST_F(ClaimForm1500Gui, F2PopsTheEditsOwnListUpBelowItsMiddle) {
  openClaim();
  window->view().showPage("tabPatient");
  QApplication::processEvents();
  QWidget* lob = window->view().widget("LOB");
  ASSERT_NE(lob, nullptr);
  ASSERT_TRUE(window->view().setFocus("PCN"));
  QTest::keyClick(window->view().widget("PCN"), Qt::Key_F2);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  ASSERT_TRUE(window->view().setFocus("LOB"));
  window->view().setValue("LOB", "");
  QTest::keyClick(lob, Qt::Key_F2);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  const QPoint below = lob->mapToGlobal(QPoint(lob->width() / 2, lob->height()));
  // At the point, unless the screen's edge pushes the menu back.
  EXPECT_EQ(menu->pos().y(), below.y());
  const int right = menu->screen()->availableGeometry().right();
  EXPECT_TRUE(menu->pos().x() == below.x() || (menu->pos().x() < below.x() && menu->geometry().right() >= right - 1))
      << menu->pos().x() << " " << below.x();
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_TRUE(menu->actions().front()->text().startsWith(QStringLiteral("MCB")));
  menu->actions().front()->trigger();
  menu->close();
  QApplication::processEvents();
  EXPECT_EQ(text("LOB"), "MCB");
}

// F2 on a line's attachment column offers the manual attachment codes the
// site allows; a pick puts the code into the column of that line.
TEST_F(ClaimForm1500Gui, F2OnALinesAttachmentColumnOffersTheManualAttachmentCodes) {
  openClaim();
  window->view().showPage("tabLines");
  QApplication::processEvents();
  QWidget* column = window->view().widget("LineAT2");
  ASSERT_NE(column, nullptr);
  ASSERT_TRUE(window->view().setFocus("LineAT2"));
  QTest::keyClick(column, Qt::Key_F2);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (const QAction* a : menu->actions()) captions << a->text();
  EXPECT_EQ(captions.join('|').toStdString(),
            "0 - Cancel automatic attachment|1 - Ambulance attachment|2 - CLIA attachment|3 - Podiatry attachment|"
            "4 - Chiropractic attachment|5 - Mammography attachment|6 - EPO attachment|"
            "7 - Physical therapy attachment|A - Dental attachment");
  menu->actions().at(1)->trigger();
  menu->close();
  QApplication::processEvents();
  EXPECT_EQ(text("LineAT2"), "1");
  EXPECT_EQ(text("LineAT1"), "");
}

// The certificate's pages sit in the frame widget the hints and lookup lists
// of the certificate table go by; the frame's set-up reaches the window.
TEST_F(ClaimForm1500Gui, TheCertificatePagesSitInTheirFrameWidget) {
  openClaim();
  QWidget* pages = window->view().widget("PageControlCMN");
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(pages->parentWidget(), nullptr);
  EXPECT_EQ(pages->parentWidget()->objectName(), QStringLiteral("FrameDmepos"));
  EXPECT_EQ(pages->parentWidget()->parentWidget(), window->view().widget("tabAttachCMN"));
}

// The claim's local fields 1 and 3 defined: the page shows the two, the
// third directly under the first, each edit taking its entry's length and
// as wide as that length asks.
TEST_F(ClaimForm1500Gui, DefinedLocalFieldsFollowOneAnotherWithTheirLengths) {
  core::LocalFieldAssignments& fields = core::LocalFields();
  const core::LocalFieldAssignments kept = fields;
  auto& claim = fields.sections[static_cast<std::size_t>(core::LocalFieldSection::Claim1500)];
  claim = {{"Ref A", 10}, {"", 5}, {"Ref C", 20}};
  openClaim();
  fields = kept;
  window->view().showPage("tabLocalFields");
  QApplication::processEvents();
  EXPECT_TRUE(window->view().visible("tabLocalFields"));
  EXPECT_FALSE(window->view().visible("LocalField2"));
  EXPECT_FALSE(window->view().visible("LocalField4"));
  EXPECT_EQ(text("lblLocal3"), "Ref C");
  auto* first = qobject_cast<QLineEdit*>(window->view().widget("LocalField1"));
  auto* third = qobject_cast<QLineEdit*>(window->view().widget("LocalField3"));
  ASSERT_TRUE(first && third);
  EXPECT_EQ(first->maxLength(), 10);
  EXPECT_EQ(third->maxLength(), 20);
  const int designed = third->property("designedWidth").toInt();
  EXPECT_EQ(third->width(), core::GetLocalFieldEditWidth(20, designed, static_cast<int>(third->screen()->logicalDotsPerInch() + 0.5)));
  EXPECT_LT(first->width(), third->width());
  // No gap where the second entry would be: the third sits one row below the first.
  const int step = third->geometry().top() - first->geometry().top();
  EXPECT_GT(step, 0);
  EXPECT_LT(step, 2 * first->height());
}

TEST_F(ClaimForm1500Gui, TheAuditAndPaymentHistoryButtonsOpenTheirWindows) {
  CreateTables({"Professional Claim Payments"});
  openClaim();
  headerTable.ReplaceString("CLERK", "MARY");
  headerTable.FlushRecord();
  auto* audit = qobject_cast<QPushButton*>(window->view().widget("BtnAudit"));
  ASSERT_NE(audit, nullptr);
  EXPECT_GE(audit->width(), audit->fontMetrics().horizontalAdvance(audit->text().remove('&')));
  QString title;
  QStringList labels;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    title = modal->windowTitle();
    for (const QLabel* l : modal->findChildren<QLabel*>()) labels << l->text();
    qobject_cast<QDialog*>(modal)->reject();
  });
  QTest::mouseClick(audit, Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("Audit Information"));
  EXPECT_TRUE(labels.contains(QStringLiteral("MARY"))) << labels.join('|').toStdString();

  // A claim shown as paid whose history has no payments goes back to transmitted.
  title.clear();
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    title = modal->windowTitle();
    EXPECT_TRUE(modal->grab().save(OutputPath("claim1500_payment_history.png")));
    qobject_cast<QDialog*>(modal)->reject();
  });
  QTest::mouseClick(qobject_cast<QPushButton*>(window->view().widget("BtnShowPaymentHistory")), Qt::LeftButton);
  EXPECT_FALSE(title.isEmpty());
  headerTable.Go(headerTable.RecNo());
  std::string location = headerTable.FieldAsString("LOCATION");
  location.erase(location.find_last_not_of(' ') + 1);
  EXPECT_EQ(location, "TR");
}

TEST_F(ClaimForm1500Gui, ClickingTheLinesTabOpensItsFirstTab) {
  openClaim();
  window->view().showPage("tabLineDetailExt");
  window->view().showPage("tabPatient");
  QApplication::processEvents();
  auto* pages = qobject_cast<QTabWidget*>(window->view().widget("PageControl1"));
  ASSERT_NE(pages, nullptr);
  const int lines = pages->indexOf(window->view().widget("tabLines"));
  ASSERT_GE(lines, 0);
  QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(lines).center());
  EXPECT_EQ(window->view().currentPage("PageControl1"), "tabLines");
  EXPECT_EQ(window->view().currentPage("PageControlLines"), "tabLineDetail");
  EXPECT_FALSE(window->logic().context().guards.switchingPage);
}

}  // namespace
}  // namespace claims::professional::form::qt

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramEntry;
using testing_support::ProgramSession;

TEST_F(ProgramEntry, ANewAndAStoredClaimOpenInTheForm) {
  std::string pcn, procedure, closeCaption;
  whileShown([&](TfrmClaimEntry1500& form) {
    pcn = form.view().value("PCN");
    procedure = form.view().value("ProcCode1");
    closeCaption = form.view().value("BtnClose");
  });
  // The claim opens in edit mode: its Close button cancels, and asks first.
  ui.answerNext(platform::ModalResult::yes);
  claims::professional::ClaimEntry::ShowClaim(5, false, false, false, false, false, nullptr);
  EXPECT_EQ(closeCaption, "&Cancel");
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts().front(), "Are you sure you wish to abandon these changes?");
  EXPECT_EQ(pcn, "DEMO0003");
  EXPECT_EQ(procedure, "99214");
  long shownNumber = 0;
  whileShown([&](TfrmClaimEntry1500& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Professional Claim Form"));
    shownNumber = form.logic().claimNumber();
    EXPECT_EQ(form.view().value("lblLN1"), "1");
  });
  ui.answerNext(platform::ModalResult::yes);  // abandon the new claim
  EXPECT_EQ(claims::professional::ClaimEntry::EnterClaim(), 0);  // cancelled
  EXPECT_GT(shownNumber, 0);
}

// The edit cycle's backup copy comes and goes (its rows are left deleted);
// the claim's own rows and every other table stay as they were.
TEST_F(ProgramEntry, AReadOnlyOpenThroughTheProgramChangesNothingOfTheClaim) {
  auto before = snapshot();
  std::string message;
  whileShown([&](TfrmClaimEntry1500& form) { message = form.view().value("lblErrorMessage"); });
  claims::professional::ClaimEntry::ShowClaim(5, true, false, false, false, false, nullptr);
  EXPECT_EQ(message, "Claim cannot be modified.");
  auto after = snapshot();
  for (const char* copied : {"BSCLAIM.DBF", "BSCLAIM.MDX", "BSLINES.DBF", "BSLINES.MDX"}) {
    before.erase(copied);
    after.erase(copied);
  }
  EXPECT_TRUE(after == before);
  for (const char* table : {"BSCLAIM", "BSLINES"}) {
    EXPECT_EQ(count(table), 2) << table;
    EXPECT_FALSE(deletedElsewhere(table, 1)) << table;
    EXPECT_TRUE(deletedElsewhere(table, 2)) << table;
  }
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS"), "ERR");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PCN"), "DEMO0003");
  EXPECT_EQ(stored("BSLINES", 1, "L_HCPCS"), "99214");
  EXPECT_EQ(stored("BSLINES", 1, "LINE"), "1");
}

// The kept form opens a claim with a certificate of medical necessity as a
// new form does, also after it has shown a claim without one: the pages of
// the certificate's code, the questions' texts and the answers, a stored
// answer wider than its box shown whole.
TEST_F(ProgramEntry, AClaimWithACertificateShowsItsPagesAtEveryOpenOfTheKeptForm) {
  core::Settings& settings = core::core().settings;
  const bool cmnSupport = settings.Enable1500CmnAttachmentSupport;
  settings.Enable1500CmnAttachmentSupport = true;
  std::ofstream(data + "BSPRCCTL.CTL", std::ios::binary) << "MB  E0650 CMN L    X      \r\n";
  ASSERT_TRUE(core::LoadAttachmentTriggerFile(data + "BSPRCCTL.CTL", core::AttachmentTriggers()));
  addRow("BSCLAIM", {{"CLAIM", "7"}, {"STATUS", "ERR"}, {"C_LOB", "MB"}, {"C_PCN", "DME00007"}});
  addRow("BSLINES", {{"CLAIM", "7"}, {"LINE", "1"}, {"L_HCPCS", "E0650"}, {"L_MOD1", "RR"}, {"L_POS", "12"},
                     {"L_ATT_CPO", "L"}});
  addRow("BSLINESA", {{"CLAIM", "7"}, {"LINE", "1"}});
  addRow("BSATTACH", {{"CLAIM", "7"}, {"LINE", "1"}});
  addRow("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "1"}, {"D_CMNTYPE", "10.03"}, {"D_CMN_FLG1", "X"},
                      {"D_RNL04N04", "1234"}});
  const dmeframe::CmnQuestion& question = dmeframe::FindCmnQuestionPage("tabCmnEntParNutA1")->questions.front();
  std::vector<std::string> seen;
  // A new form on the certificate's claim; then a new form on a claim
  // without one, the certificate's claim, again the claim without and the
  // certificate's claim.
  for (const long claim : {7L, 0L, 5L, 7L, 5L, 7L}) {
    if (claim == 0) {
      claims::professional::ClaimEntry::FreeClaim();
      continue;
    }
    whileShown([&](TfrmClaimEntry1500& form) {
      if (claim != 7) return;
      std::string tabs;
      auto* pages = qobject_cast<QTabWidget*>(form.view().widget(dmeframe::kCmnPageControl));
      for (int i = 0; pages && i < pages->count(); ++i) tabs += pages->isTabVisible(i) ? '1' : '0';
      seen.push_back(std::string(form.view().visible("tabAttachCMN") ? "shown " : "hidden ") + tabs + " " +
                     form.view().value("CmnCertType") + " '" + form.view().value("lbl" + question.control) + "' " +
                     form.view().value("CmnEntParNutAAminoProtein"));
    });
    claims::professional::ClaimEntry::ShowClaim(claim, true, false, false, false, false, nullptr);
  }
  settings.Enable1500CmnAttachmentSupport = cmnSupport;
  core::AttachmentTriggers() = {};
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].find(" 10.03 '" + question.label + "' 1234"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
}


// A whole number typed into a certificate's answer box, key by key as the
// user types it, is stored whole, whichever certificate's box of the field
// takes it, and shown as stored; one that cannot be read is refused with one
// message and the stored answer stays.
TEST_F(ProgramSession, ACertificateAnswerIsStoredAsTypedWhicheverBoxOfItsFieldTakesIt) {
  core::Settings& settings = core::core().settings;
  struct Restore {
    core::Settings& settings;
    bool support = settings.Enable1500CmnAttachmentSupport;
    ~Restore() {
      settings.Enable1500CmnAttachmentSupport = support;
      core::AttachmentTriggers() = {};
    }
  } restore{settings};
  settings.Enable1500CmnAttachmentSupport = true;
  std::ofstream(data + "BSPRCCTL.CTL", std::ios::binary) << "MCB E0650 CMN L    X      \r\n";
  ASSERT_TRUE(core::LoadAttachmentTriggerFile(data + "BSPRCCTL.CTL", core::AttachmentTriggers()));
  long number = 10;
  struct Case {
    const char* code;
    const char* page;
    const char* box;  // each answers into D_RNL04N04
    const char* keys;
    const char* stored;  // "" refused
  };
  for (const Case& k : {Case{"10.03", "tabCmnEntParNutA2", "CmnEntParNutAAminoProtein", "1234", "1234"},
                        Case{"04.04C", "tabCMNOsteoStimA2", "CmnOsteoStimA10b", "1234", "1234"},
                        Case{"10.02A", "tabCmnParNut1", "CmnParNutLipidsAmt", "1234", "1234"},
                        Case{"10.03", "tabCmnEntParNutA2", "CmnEntParNutAAminoProtein", "1,5", ""}}) {
    SCOPED_TRACE(std::string(k.code) + " " + k.box + " typed " + k.keys);
    // A claim of its own, its line's certificate answered 12.
    const long claim = ++number;
    const std::string n = std::to_string(claim);
    addRow("BSCLAIM", {{"CLAIM", n}, {"STATUS", "ERR"}, {"C_LOB", "MCB"}, {"C_PCN", "DME000" + n}});
    addRow("BSLINES", {{"CLAIM", n}, {"LINE", "1"}, {"L_HCPCS", "E0650"}, {"L_POS", "12"}, {"L_ATT_CPO", "L"}});
    addRow("BSLINESA", {{"CLAIM", n}, {"LINE", "1"}});
    addRow("BSATTACH", {{"CLAIM", n}, {"LINE", "1"}});
    addRow("BSATTCHD", {{"CLAIM", n}, {"LINE", "1"}, {"D_CMNTYPE", k.code}, {"D_CMN_FLG1", "X"}, {"D_RNL04N04", "12"}});
    std::string shown, storedAfter;
    std::vector<std::string> told;
    whenShown([&](TfrmClaimEntry1500& form) {
      form.view().showPage("tabAttachCMN");
      form.view().showPage(k.page);
      ASSERT_TRUE(form.view().setFocus(k.box));
      QApplication::processEvents();
      // Each key goes where the focus is, as the user's keys do.
      for (const char* key = k.keys; *key; ++key) {
        QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*key)));
        QApplication::processEvents();
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::qWait(20);  // a refusal's message follows the focus change
      shown = form.view().value(k.box);
      storedAfter = storedWhere("BSATTCHD", "CLAIM", claim, "D_RNL04N04");
      told = ui.texts();
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    });
    claims::professional::ClaimEntry::ShowClaim(claim, false, false, false, false, false, nullptr);
    if (*k.stored) {
      EXPECT_EQ(storedAfter, k.stored);
      EXPECT_EQ(shown, k.stored);
      EXPECT_TRUE(told.empty()) << told.front();
    } else {
      EXPECT_EQ(storedAfter, "12");
      EXPECT_EQ(told.size(), 1u);
    }
    ui.clear();
  }
}

// A code whose automatic trigger calls for a certificate of medical
// necessity, at line or at claim level, gives the line its flag, page and
// certificate row only while the site offers certificates; off, the line
// stays as a line without one.
TEST_F(ProgramSession, AutomaticTriggersStartACertificateOnlyWhenCertificatesAreOffered) {
  std::ofstream(data + "BSPRCCTL.CTL", std::ios::binary) << "MCB E0650 CMN L    X      \r\n"
                                                            "MCB E0651 CMN C    Y      \r\n";
  ASSERT_TRUE(core::LoadAttachmentTriggerFile(data + "BSPRCCTL.CTL", core::AttachmentTriggers()));
  core::Settings& settings = core::core().settings;
  struct Restore {
    core::Settings& settings;
    bool support = settings.Enable1500CmnAttachmentSupport;
    ~Restore() {
      settings.Enable1500CmnAttachmentSupport = support;
      core::AttachmentTriggers() = {};
    }
  } restore{settings};
  struct Case {
    bool offered;
    const char* code;
    const char* flag;  // shown and stored
  };
  for (const Case& k : {Case{false, "E0650", ""}, Case{false, "E0651", ""}, Case{true, "E0650", "L"},
                        Case{true, "E0651", "C"}}) {
    SCOPED_TRACE(std::string(k.offered ? "offered, " : "not offered, ") + k.code);
    settings.Enable1500CmnAttachmentSupport = k.offered;
    claims::professional::ClaimEntry::FreeClaim();  // the setting is read as the form is made
    std::string shownFlag, storedFlag;
    bool page = true;
    whenShown([&](TfrmClaimEntry1500& form) {
      type(form, "tabLineDetail", "ProcCode1", k.code);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QApplication::processEvents();
      shownFlag = form.view().value("AttCmnFlag");
      page = form.view().visible("tabAttachCMN");
      storedFlag = storedWhere("BSLINES", "CLAIM", 6, "L_ATT_CPO");
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    });
    claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
    EXPECT_EQ(shownFlag, k.flag);
    EXPECT_EQ(storedFlag, k.flag);
    EXPECT_EQ(page, k.offered);
    ui.clear();
  }
}

// Save closes the form as saved, without the abandon question; the claim
// opens again with what was keyed, and Cancel (Yes) puts it back as saved.
TEST_F(ProgramSession, SaveClosesAsSavedAndCancelPutsTheSavedClaimBack) {
  whenShown([](TfrmClaimEntry1500& form) {
    type(form, "tabPatient", "PatLName", "JONES");
    click(form, "BtnSave");
  });
  EXPECT_TRUE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
  EXPECT_EQ(abandonQuestions(), 0);
  for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
  EXPECT_EQ(storedOf(6, "C_PATLNAME"), "JONES");
  EXPECT_EQ(liveClaims(-6), 0);  // the backup copy is settled

  ui.clear();
  std::string shown;
  whenShown([&](TfrmClaimEntry1500& form) {
    shown = form.view().value("PatLName");
    type(form, "tabPatient", "PatLName", "BROWN");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  EXPECT_FALSE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
  EXPECT_EQ(shown, "JONES");
  EXPECT_EQ(abandonQuestions(), 1);
  EXPECT_EQ(storedOf(6, "C_PATLNAME"), "JONES");
}

// Once the form has accepted the Save, the edit stands: a program killed
// just after Save returned (the form closed as saved) is found as saved by
// the next start, its backup copy and journal gone. The program is a fresh
// run of this case over a data folder of its own, killed by itself; this
// run is the next start over that folder.
TEST_F(ProgramSession, AKillJustAfterSaveReturnedLeavesTheClaimAsSaved) {
  if (platform::testing::InFreshRun()) {
    platform::testing::LeaveToStarter(root);
    platform::testing::TellStarter(data);
    whenShown([](TfrmClaimEntry1500& form) {
      type(form, "tabPatient", "PatLName", "JONES");
      click(form, "BtnSave");
      ::kill(::getpid(), SIGKILL);
    });
    claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
    _exit(3);
  }
  const platform::testing::FreshRun program;
  ASSERT_TRUE(program.killedBy(SIGKILL)) << program.status() << "\n" << program.output();
  ASSERT_EQ(program.told().size(), 1u) << program.output();
  EXPECT_TRUE(::claims::document::testing_support::SavedAtTheNextStart(other, program.told()[0],
                                                                      "BSCLAIM", 6, "C_PATLNAME", "JONES"));
}

// A new claim saved (with its findings) is kept and its number returned; the
// blank claim of the next round of the entry loop, abandoned, goes again.
TEST_F(ProgramSession, TheEntryLoopKeepsTheSavedClaimAndDropsTheAbandonedBlankOne) {
  long keyed = 0;
  whenShown([&](TfrmClaimEntry1500& form) {
    keyed = form.logic().claimNumber();
    type(form, "tabPatient", "PatLName", "KEYED");
    click(form, "BtnSave");  // refused: the claim has no payer
    ASSERT_TRUE(form.view().visible("BtnSaveWithErrors"));
    click(form, "BtnSaveWithErrors");
  });
  const long saved = claims::professional::ClaimEntry::EnterClaim();
  ASSERT_GT(keyed, 0);
  EXPECT_EQ(saved, keyed);
  EXPECT_EQ(abandonQuestions(), 0);
  EXPECT_EQ(liveClaims(keyed), 1);
  EXPECT_EQ(storedOf(keyed, "C_PATLNAME"), "KEYED");
  EXPECT_EQ(storedOf(keyed, "STATUS"), "ERF");

  ui.clear();
  long blank = 0;
  whenShown([&](TfrmClaimEntry1500& form) {
    blank = form.logic().claimNumber();
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  EXPECT_EQ(claims::professional::ClaimEntry::EnterClaim(), 0);
  ASSERT_GT(blank, keyed);
  EXPECT_EQ(abandonQuestions(), 1);
  EXPECT_EQ(liveClaims(blank), 0);
  EXPECT_EQ(liveClaims(keyed), 1);
}

// A forced close abandons unasked; Alt+Q then No keeps the claim open and
// takes the run's stop back.
TEST_F(ProgramSession, AForcedCloseAsksNothingAndAltQAnsweredNoWithdrawsTheStop) {
  bool open = false, stopKept = true, first = true;
  whenShown([&](TfrmClaimEntry1500& form) {
    type(form, "tabPatient", "PatLName", "BROWN");
    ui.answerNext(platform::ModalResult::no);
    QTest::keyClick(form.view().widget("PatLName"), Qt::Key_Q, Qt::AltModifier);
    QApplication::processEvents();
    open = form.isVisible();
    stopKept = core::core().ProcessingRunCancelled;
    first = claims::professional::ClaimEntry::ForceCloseClaimForm();
    QApplication::processEvents();
  });
  EXPECT_FALSE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
  EXPECT_TRUE(open);
  EXPECT_FALSE(stopKept);
  EXPECT_FALSE(first);
  EXPECT_EQ(abandonQuestions(), 1);  // Alt+Q's; the forced close asked nothing
  EXPECT_EQ(storedOf(6, "C_PATLNAME"), "SMITH");
}

// Keying the billing provider fills what its provider row gives the claim
// (group, tax ID and type, assignment, dental flag, signature and its date)
// into the form's controls, and Save writes them to the header.
TEST_F(ProgramSession, TheBillingProvidersRowFillsTheHeader) {
  addRow("BSPROV", {{"P_RECSEQ", "7"}, {"P_TYPE", "G"}, {"P_ID", "GRP100"}, {"P_ID_LOB", "MCB"},
                    {"P_ID_PAYER", "04412"}, {"P_GRPNUM", "G1"}, {"P_FEDTAXID", "123456789"}, {"P_FEDTAXTP", "E"},
                    {"P_ASSIGNED", "Y"}, {"P_DENTAL", "N"}, {"P_SIGIND", "Y"}, {"P_SIGDATE", "20260105"}});
  std::string shownTaxId;
  whenShown([&](TfrmClaimEntry1500& form) {
    type(form, "tabPatient", "BillProviderID", "GRP100");
    QTest::keyClick(form.view().widget("BillProviderID"), Qt::Key_Tab);
    QApplication::processEvents();
    shownTaxId = form.view().value("FedTaxID");
    click(form, "BtnSave");
  });
  EXPECT_TRUE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
  for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
  EXPECT_EQ(shownTaxId, "123456789");
  const std::pair<const char*, const char*> expected[] = {
      {"C_BILLPROV", "GRP100"}, {"C_BILLSEQ", "7"},   {"C_FEDTAXID", "123456789"}, {"C_FEDTAXTP", "E"},
      {"C_GRP_PROV", "GRP100"}, {"C_PRVASSN", "Y"}, {"C_PRVSIGI", "Y"},           {"C_PRVSIGD", "20260105"},
      {"C_DENTAL", "N"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(storedOf(6, field), value) << field;
}

// Fields the form had no control for: typed with real keys, stored by Save
// in their rows (a date as its digits, a number with its decimals, a text in
// upper case), and shown again when the claim opens once more.
TEST_F(ProgramSession, FieldsKeyedIntoTheirControlsAreSavedAndShownAgain) {
  struct Case {
    const char* pages;  // the page, then a sub-page
    const char* control;
    const char* keys;
    const char* table;
    const char* keyField;
    const char* field;
    const char* stored;
  };
  const Case cases[] = {
      {"tabExtPatient", "HospitalFromDate", "11032026", "BSCLAIM", "CLAIM", "C_ADMIT1", "20261103"},
      {"tabExtPatient", "OutsideLabCharges", "12.50", "BSCLAIM", "CLAIM", "C_LABCHGS", "12.50"},
      {"tabExtPatient", "PatWeight", "180", "BSCLAIM", "CLAIM", "C_PATWGHT", "180"},
      {"tabExtPatient", "ResubmissionRefNo", "icn 42", "BSCLAIM", "CLAIM", "C_RSUBNO", "ICN 42"},
      {"tabExtPatient2", "CondCode1", "a1", "BSCLAIM", "CLAIM", "C_CONDCD01", "A1"},
      {"tabPayer", "PatientID1", "mem7", "BSCPAYER", "CP_CLAIM", "CP_PATID", "MEM7"},
      {"tabLines,tabLineDetailExt", "ShippedDate", "11022026", "BSLINESA", "CLAIM", "LA_SHIPDDT", "20261102"},
      {"tabLines,tabLineDetailExt", "SalesTax", "3.25", "BSLINESA", "CLAIM", "LA_SALETAX", "3.25"},
      {"tabLines,tabLineDetailExt3", "LineFacilityCountry", "can", "BSLINESA", "CLAIM", "LA_FACCTRY", "CAN"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    ui.clear();
    std::string typed;
    whenShown([&](TfrmClaimEntry1500& form) {
      const std::string pages = k.pages;
      const auto comma = pages.find(',');
      form.view().showPage(pages.substr(0, comma));
      if (comma != std::string::npos) form.view().showPage(pages.substr(comma + 1));
      ASSERT_TRUE(::claims::framework::qt::testing::KeyIntoControl(form.view(), k.control, k.keys, typed));
      click(form, "BtnSave");
    });
    EXPECT_TRUE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
    for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
    EXPECT_EQ(storedWhere(k.table, k.keyField, 6, k.field), k.stored);

    std::string shownAgain;
    whenShown([&](TfrmClaimEntry1500& form) {
      shownAgain = form.view().value(k.control);
      click(form, "BtnClose");
    });
    EXPECT_TRUE(claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr));
    EXPECT_FALSE(typed.empty());
    // A number shows right-aligned in its field's width.
    EXPECT_EQ(QString::fromStdString(shownAgain).trimmed().toStdString(), typed);
  }
}

}  // namespace
}  // namespace claims::professional::form::qt

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramSession;

// A claim whose COB entry was never on keeps the COB values its payer row
// holds through a Save: nothing of the COB frames is stored.
TEST_F(ProgramSession, ASaveOfAClaimWhoseCobEntryWasNeverOnKeepsThePayersCobValues) {
  addRow("BSCLAIM", {{"CLAIM", "7"}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_PCN", "KEYED007"},
                     {"C_PATLNAME", "SMITH"}, {"C_PATFNAME", "ANN"}, {"MEDIA", "P"}, {"C_COBIND", "N"}});
  addRow("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "04412"}, {"CP_PAYLOB", "MCB"},
                      {"CP_OTAF", "12.34"}, {"CP_REMRK1", "MA01"}, {"CP_ZROPAY", "Y"}});
  addRow("BSLINES", {{"CLAIM", "7"}, {"LINE", "1"}, {"L_FROM", "20261201"}, {"L_HCPCS", "99213"},
                     {"L_CHARGES", "100"}, {"L_UNITS", "1"}});
  whenShown([](TfrmClaimEntry1500& form) {
    type(form, "tabPatient", "PatFName", "BETH");
    click(form, "BtnSave");
    if (form.isVisible()) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(7, false, false, false, false, false, nullptr);
  EXPECT_EQ(storedOf(7, "C_PATFNAME"), "BETH");
  EXPECT_EQ(storedOf(7, "C_COBIND"), "N");
  EXPECT_EQ(storedWhere("BSCPAYER", "CP_CLAIM", 7, "CP_OTAF"), "12.34");
  EXPECT_EQ(storedWhere("BSCPAYER", "CP_CLAIM", 7, "CP_REMRK1"), "MA01");
  EXPECT_EQ(storedWhere("BSCPAYER", "CP_CLAIM", 7, "CP_ZROPAY"), "Y");
}

// On a 1280x800 screen (or a smaller one) the form opens within the screen
// with a claim loaded, Save, Cancel and the other bottom buttons in view; the
// pages scroll instead.
TEST_F(ProgramSession, TheFormFitsA1280By800ScreenWithItsButtonsInView) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  QRect frame;
  std::string outside;
  bool scrolls = false;
  whenShown([&](TfrmClaimEntry1500& form) {
    frame = form.frameGeometry();
    for (const char* b : {"BtnSave", "BtnClose", "BtnRecalculate", "BtnErrorList"}) {
      QWidget* w = form.view().widget(b);
      if (!w || w->isHidden()) continue;
      if (!form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()))) outside += std::string(b) + " ";
    }
    auto* pages = form.findChild<QScrollArea*>(QStringLiteral("PageControl1Area"));
    scrolls = pages && pages->widget() == form.view().widget("PageControl1");
    click(form, "BtnClose");
    if (form.isVisible()) {
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    }
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height();
  EXPECT_LE(frame.width(), 1280);
  EXPECT_LE(frame.height(), 800);
  EXPECT_EQ(outside, "");
  EXPECT_TRUE(scrolls);
}

// The patient's names and address, of usual lengths, show whole in their
// boxes after a load.
TEST_F(ProgramSession, NamesAndAddressesOfUsualLengthsShowWhole) {
  addRow("BSCLAIM", {{"CLAIM", "8"}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_PCN", "KEYED008"},
                     {"C_PATLNAME", "WASHINGTON-HARRIS"}, {"C_PATFNAME", "MARY-ELIZABETH"},
                     {"C_PATADDR1", "1200 OAK LANE"}, {"C_PATADDR2", "BUILDING 4 APT 12"},
                     {"C_PATCITY", "SAN FRANCISCO"}, {"MEDIA", "P"}});
  std::vector<std::string> cut;
  whenShown([&](TfrmClaimEntry1500& form) {
    form.view().showPage("tabPatient");
    QApplication::processEvents();
    cut = framework::qt::testing::EditsNotShownWhole(form.view(),
                                                     {"PatLName", "PatFName", "PatAddr1", "PatAddr2", "PatCity"});
    click(form, "BtnClose");
    if (form.isVisible()) {
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    }
  });
  claims::professional::ClaimEntry::ShowClaim(8, false, false, false, false, false, nullptr);
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// The grids of reference IDs, reference numbers, tooth status and a COB
// payer frame's amounts have their columns' headings above their first rows.
TEST_F(ProgramSession, TheRowGridsColumnsHaveTheirHeadings) {
  struct Column {
    std::string page;
    std::string heading;
    std::string firstCell;
    std::string caption;
  };
  const auto primary = [](const char* control) { return cobframes::CobPayerControl(1, control); };
  const Column columns[] = {{"tabExtPayerPrimaryMedicare", primary("lblExtMspMoaQualifier"),
                             primary("ExtMspMoaAmtCode1"), "Qualifier"},
                            {"tabExtPayerPrimaryMedicare", primary("lblExtMspMoaAmount"),
                             primary("ExtMspMoaAmtAmount1"), "Amount"},
                            {"tabExtPayerPrimary", "lblPayerInsRefNoHead1", "PayerInsRefNo11", "Reference ID"},
                            {"tabExtPayerPrimary", "lblPayerInsRefNoTypeHead1", "PayerInsRefNoType11", "Qualifier"},
                            {"tabExtPayerSecondary", "lblPayerInsRefNoHead2", "PayerInsRefNo21", "Reference ID"},
                            {"tabLineDetailExt2", "lblLineMiscRefNoHead", "LineMiscRefNo1", "Reference No."},
                            {"tabLineDetailExt2", "lblLineMiscRefNoTypeHead", "LineMiscRefNoType1", "Qualifier"},
                            {"tabLineDetailExt2", "lblLineMiscRefNoPayerIDHead", "LineMiscRefNoPayerID1", "Payer ID"},
                            {"tabExtPatient2", "lblToothStatusToothNoHead", "ClmToothStatusToothNo1", "Tooth No."},
                            {"tabExtPatient2", "lblToothStatusCodeHead", "ClmToothStatusCode1", "Status"}};
  std::vector<std::string> wrong;
  whenShown([&](TfrmClaimEntry1500& form) {
    for (const Column& c : columns) {
      form.view().showPage(c.page);
      QApplication::processEvents();
      const std::string problem =
          framework::qt::testing::HeadingOverCellProblem(form, form.view(), c.heading, c.firstCell, c.caption);
      if (!problem.empty()) wrong.push_back(problem);
    }
    click(form, "BtnClose");
    if (form.isVisible()) {
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    }
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
}  // namespace claims::professional::form::qt
