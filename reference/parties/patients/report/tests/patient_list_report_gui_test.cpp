// The patient list report run under the offscreen platform: the dialog,
// the preview rendered to PDF and read back with pdftotext, the heading's
// criteria line, the payer column, the count of every generation, and the
// runs that stop early.
#include "reference/parties/patients/report/patient_list_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "core/core_state.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace reference::parties::patients {
namespace {

// mkpath also succeeds when the directory exists, so a test can ask for the path without knowing
// whether another one ran before it.
QString OutputDir() {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir);
}

// Runs pdftotext with "-" as its target, which sends the text to standard output. A tool that
// cannot start or needs more than 30 seconds gives "", so a caller checks for empty text before
// searching it.
std::string PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return "";
  return p.readAllStandardOutput().toStdString();
}

// Fixture with three stored patients and hooks in place of the dialogs, the printer check and the
// printing. A test sets hasPrinter, otherDialog and onPrint before Run and reads printerChecks,
// previews and counts after it.
class PatientListReportGui : public core::testing::MainDatabase {
 protected:
  // The Qt application has to exist before a widget is built, so testApp comes first.
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Patients"});
    core::core().settings.ProductName = "KESTR32";
    // The rows are stored out of name order, SMITH, GARCIA, JOHNSON, so that a sorted list differs
    // from the stored one. JOHNSON has a blank primary payer and an alternate one, GARCIA the
    // reverse.
    const char* rows[][7] = {
        {"DEMO0001", "SMITH", "JOHN", "19480312", "M", "04412", "04412"},
        {"DEMO0002", "GARCIA", "MARIA", "19850921", "F", "62308", ""},
        {"DEMO0003", "JOHNSON", "ROBERT", "20120215", "M", "", "617591011"},
    };
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("PATIENT");
    t.Open();
    for (const auto& r : rows) {
      t.AppendStart();
      // The first pair is spelled out because the element type of the list is deduced from it; the
      // braced ones convert to it.
      for (const auto& [field, value] : {std::pair{"PT_PCN", r[0]}, {"PT_L_NAME", r[1]}, {"PT_F_NAME", r[2]},
                                         {"PT_SEX", r[4]}, {"PT_PRI_PYI", r[5]}, {"PT_PRA_PYI", r[6]},
                                         {"PT_FLAG", "Y"}})
        t.ReplaceString(field, value);
      t.ReplaceDate("PT_DOB", dbaccess::DateFromYYYYMMDD(r[3]));
      // A fatal failure in SetUp keeps the test body from running on a partly filled table.
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
    patientListReportHooks() = PatientListReportHooks();
    // hasPrinter is read at the time of the call, so a test may still change it after SetUp.
    patientListReportHooks().CheckPrinter = [this](bool) {
      ++printerChecks;
      return hasPrinter;
    };
  }
  void TearDown() override {
    // The hooks outlive the fixture, while the functions in them hold this object and references
    // to Run's arguments; they must go before either is used again.
    patientListReportHooks() = PatientListReportHooks();
    core::core().settings = core::Settings();
    MainDatabase::TearDown();
  }
  // Runs the report with these dialog values; the preview is written to pdf.
  void Run(const std::function<void(TfrmPatientReportFilter&)>& fill, int button, const QString& pdf = {}) {
    // The same hook serves the filter dialog and a dialog opened from it. The cast tells them
    // apart: the filter is filled and answered with button, another dialog goes to otherDialog, or
    // gets 0 if none is set.
    patientListReportHooks().Exec = [&](QDialog& d) {
      auto* f = dynamic_cast<TfrmPatientReportFilter*>(&d);
      if (!f) return otherDialog ? otherDialog(d) : 0;
      fill(*f);
      return button;
    };
    // The count is taken before the Print click, because that click generates the report again and
    // the Print hook adds its own count. A preview of three patients that may print thus leaves
    // "3", "3".
    patientListReportHooks().Previewing = [&, pdf](core::gui::TFrmReportPreview& preview) {
      ++previews;
      platform::reports::Report& r = *preview.report();
      counts.push_back(CountOf(r));
      if (!pdf.isEmpty()) {
        EXPECT_TRUE(r.renderPdf(pdf));
      }
      preview.BtnPrint->click();  // printing from the preview generates again
      preview.close();
    };
    // onPrint runs while the report run is still going on, which lets a test look at state that
    // ends with the run.
    patientListReportHooks().Print = [&](platform::reports::Report& r) {
      if (onPrint) onPrint();
      counts.push_back(CountOf(r));
      return true;
    };
    RunPatientListReport();
  }
  // Takes the text that follows the label on the last page: "TOTAL PATIENTS:", "3" gives "3". A
  // missing label, or one with nothing after it, gives "", which matches no expected count.
  static std::string CountOf(platform::reports::Report& r) {
    const QStringList texts = r.pageTexts(r.pageCount() - 1);
    const int at = texts.indexOf(QStringLiteral("TOTAL PATIENTS:"));
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1].toStdString() : "";
  }

  std::function<int(QDialog&)> otherDialog;  // Printer Setup
  std::function<void()> onPrint;
  bool hasPrinter = true;
  int printerChecks = 0;
  int previews = 0;
  std::vector<std::string> counts;
};

TEST_F(PatientListReportGui, ThePreviewListsEveryPatientInNameOrder) {
  const QString pdf = OutputDir() + "/patient_list_report.pdf";
  Run([](TfrmPatientReportFilter& f) {
        f.show();
        // The show has to be processed before the texts are measured and the dialog is grabbed.
        QApplication::processEvents();
        for (const std::string& cut : platform::testing::CutTextsOnShow(&f)) ADD_FAILURE() << cut;
        EXPECT_TRUE(f.grab().save(OutputDir() + "/patient_list_filter.png"));
        EXPECT_EQ(f.windowTitle(), "Patient List Report Filter Criteria");
        EXPECT_TRUE(f.rbActiveDisregard->isChecked());
        EXPECT_TRUE(f.rbSortPatientName->isChecked());
      },
      kPatientListPreview, pdf);
  // The one check belongs to the Print click inside the preview.
  EXPECT_EQ(printerChecks, 1);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(counts, (std::vector<std::string>{"3", "3"}));  // preview, then its print: each from 0
  const std::string text = PdfText(pdf);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
  for (const char* want : {"KESTR32 PATIENT LIST", "Filter Criteria: [Include All Patients]", "PATIENT CONROL NO.",
                           "LAST NAME", "FIRST NAME", "BIRTH DATE", "PAYER", "SEX", "TOTAL PATIENTS:", "Page 1",
                           "Printed:", "03/12/1948"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  // Name order; a blank primary payer shows the alternate one.
  const std::size_t garcia = text.find("GARCIA"), johnson = text.find("JOHNSON"), smith = text.find("SMITH");
  EXPECT_TRUE(garcia < johnson && johnson < smith);
  EXPECT_NE(text.find("617591011"), std::string::npos);
}

TEST_F(PatientListReportGui, AFilterPayerPrintsInEveryRowAndPrintGoesStraightToThePrinter) {
  const QString pdf = OutputDir() + "/patient_list_payer.pdf";
  Run([](TfrmPatientReportFilter& f) { f.PrimaryPayerID->setText("04412"); }, kPatientListPreview, pdf);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Filter Criteria: [PAYER: 04412]"), std::string::npos);
  EXPECT_EQ(text.find("GARCIA"), std::string::npos);
  // Counts add up over runs, so those of the preview have to go before the direct print is
  // checked.
  counts.clear();
  // This run has no payer filter, so the three patients are back, and going straight to print
  // generates once instead of twice.
  Run([](TfrmPatientReportFilter& f) { f.rbSortPatientPCN->setChecked(true); }, kPatientListPrint);
  EXPECT_EQ(counts, (std::vector<std::string>{"3"}));
}

TEST_F(PatientListReportGui, TheCriteriaLineShrinksPast60Characters) {
  // "NAME: START TO \"" + name + "\" ; PAYER: 123456789 ; ACTIVE: YES": 50 + the name.
  for (const auto& [name, points] : std::vector<std::pair<std::string, int>>{{std::string(10, 'N'), 10},
                                                                             {std::string(11, 'N'), 8}}) {
    // The other two criteria are fixed, so the length of the name alone moves the line across the
    // limit.
    const PatientListQuery q =
        BuildPatientListQuery({.ThruLName = name, .PrimaryPayerID = "123456789", .Active = ActiveStatus::Active});
    SCOPED_TRACE(q.Criteria);
    dbaccess::TCBTable t;
    // The table stays closed: the font is settled when the report is built, before a row is read.
    TrepPatientList report(t, q.Criteria, q.PayerID);
    const auto& items = report.Report.band(platform::reports::BandType::pageHeader).items();
    ASSERT_GE(items.size(), 2u);
    // Confirms the sum the test rests on: 50 + 10 = 60 characters keep 10 points, 50 + 11 = 61
    // drop to 8. The limit itself still gets the large font.
    EXPECT_EQ(static_cast<int>(q.Criteria.size()), points == 10 ? 60 : 61);
    EXPECT_EQ(items[1].font.pointSize(), points);
  }
}

TEST_F(PatientListReportGui, CancelRunsNothingAndNoRowsWarns) {
  Run([](TfrmPatientReportFilter&) {}, kPatientListCancel);
  EXPECT_EQ(printerChecks, 0);
  EXPECT_EQ(previews, 0);
  Run([](TfrmPatientReportFilter& f) { f.PCN->setText("NOBODY"); }, kPatientListPreview);
  EXPECT_EQ(previews, 0);
  // Stops the test here if no message came, since back() needs a non-empty list.
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), "There are no patients matching the specified filter criteria.");
}

TEST_F(PatientListReportGui, EnteringTheToNameTakesTheFromName) {
  // The dialog is used directly, without Run, because the prefilling hangs on focus moving between
  // its edits.
  TfrmPatientReportFilter f;
  f.show();
  QApplication::processEvents();
  f.FromLName->setFocus();
  QTest::keyClicks(f.FromLName, "SM");
  f.ThruLName->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f.ThruLName->text(), "SM");
  // The copied name is selected, so the next key typed replaces it.
  EXPECT_EQ(f.ThruLName->selectedText(), "SM");
  EXPECT_EQ(QApplication::focusWidget(), f.ThruLName);  // no auto-tab while prefilling
}

TEST_F(PatientListReportGui, WithoutAPrinterThePreviewShowsAndOnlyPrintingIsRefused) {
  hasPrinter = false;
  Run([](TfrmPatientReportFilter&) {}, kPatientListPreview);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(printerChecks, 1);  // the preview's Print asked, the preview did not
  EXPECT_EQ(counts, (std::vector<std::string>{"3"}));  // nothing printed
  counts.clear();
  Run([](TfrmPatientReportFilter&) {}, kPatientListPrint);
  // printerChecks runs on from the first run: one from the preview's Print, one from the direct
  // print.
  EXPECT_EQ(printerChecks, 2);
  EXPECT_TRUE(counts.empty());
}

TEST_F(PatientListReportGui, ThePrinterChosenInSetupServesTheRunThenTheDefaultReturns) {
  hasPrinter = false;  // the chosen printer needs no default
  // Clicking BtnPrinter opens this dialog while the filter dialog is still being filled, so it
  // reaches the Exec hook as a second, nested call.
  otherDialog = [](QDialog& d) {
    auto* setup = dynamic_cast<QPrintDialog*>(&d);
    EXPECT_NE(setup, nullptr);
    if (!setup) return 0;
    // Three copies serve as the mark by which the chosen printer is recognised later.
    setup->printer()->setCopyCount(3);
    return static_cast<int>(QDialog::Accepted);
  };
  int copies = 0;
  // Asks for a printer in the middle of the run, as the choice is gone once Run returns.
  onPrint = [&] { copies = core::ReportPrinter::Make()->copyCount(); };
  for (const int button : {kPatientListPrint, kPatientListPreview}) {
    SCOPED_TRACE(button);
    // Without the reset the second pass could succeed on the 3 left by the first.
    copies = 0;
    Run([](TfrmPatientReportFilter& f) { f.BtnPrinter->click(); }, button);
    EXPECT_EQ(copies, 3);
    // A chosen printer skips the check altogether, which is why printing works although hasPrinter
    // is false.
    EXPECT_EQ(printerChecks, 0);
    EXPECT_FALSE(core::ReportPrinter::Chosen());
  }
  // Setup cancelled: the default stays.
  otherDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  Run([](TfrmPatientReportFilter& f) { f.BtnPrinter->click(); }, kPatientListCancel);
  EXPECT_FALSE(core::ReportPrinter::Chosen());
}

}  // namespace
}  // namespace reference::parties::patients
