// The two log windows over a scratch installation with the real report
// program stand-ins: rows, captions, hidden columns, the popup menus and
// the buttons; the report forms rendered to PDF and read back; the display
// step through the desktop opener; with screenshots.
#include "responses/logs/qt/response_log_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <regex>

#include "core/gui/desktop_documents.h"
#include "core/gui/report_preview.h"
#include "dbaccess/cb_database.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "responses/archives/tests/archive_fixture.h"
#include "responses/logs/qt/response_report_forms.h"
#include "responses/reports/qt/report_printer.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using namespace responses::logs::qt;

// Pending events are handled before the grab, so a resize or row change made just before is in the
// picture. A failed save marks the test as failed but lets it go on.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// pdftotext with -layout pads columns with runs of blanks; each run becomes one, so "Serial No:
// 000123" can be searched as "Serial No: 000123". Line breaks stay.
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Renders the form to a PDF in the output folder and reads it back through pdftotext, where "-"
// sends the text to standard output. If the tool cannot be started the result is simply empty, so
// the caller checks for it beforehand.
std::string PdfText(TrepResponseText& form, const std::string& name) {
  const QString pdf = QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name);
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(form.Report.renderPdf(pdf));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished();
  return Squeezed(p.readAllStandardOutput().toStdString());
}

class LogWindows : public ArchiveTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made, so this comes first.
    platform::testing::testApp();
    ArchiveTest::SetUp();
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(c->folders.PrivateDir);
    // The report forms and the display step work from the global core, not from the fixture's own
    // c. It gets the scratch folders too, and the old ones are kept for TearDown.
    core::Core& global = core::core();
    savedFolders = global.folders;
    global.folders = c->folders;
    global.settings.ProductName = "KESTR32";
    // With automatic posting on, loading could already post the staged 277 file, and the claim
    // status test would not find "NO" before its own click.
    c->settings.AutoPostAnsi277ToClaimsOnLoad = false;
    log.core = c.get();
    log.interaction = &ui;
    log.archive = &services;
    // An empty function, not a null one: the controller replaces a null member with the real
    // program launch.
    log.runSilentReportArchive = [](const std::string&, bool, bool) {};
    // Posting is reduced to the one effect the log looks at, the detail file. Its existence alone
    // turns the posted column from "NO" to "YES".
    log.post = [this](bool, const std::string& name) {
      WriteText(Archive(ResponseKind::ClaimStatus277).DetailFolder() + PostingDetailName(name), "detail");
      return true;
    };
  }
  // The global core outlives each test, so its folders and the Notepad switch are put back. The
  // engine is detached from privateDb before the base class tears down.
  void TearDown() override {
    core::core().folders = savedFolders;
    core::core().settings.LaunchNotepadToViewResponseReports = false;
    privateDb.SetCBEngine(nullptr);
    ArchiveTest::TearDown();
  }
  void ShotWithMenu(TfrmResponseLog& w, const std::string& name) {
    w.show();
    SaveShot(w, name + ".png");
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    // popup() returns at once, unlike exec(), so the open menu can be photographed and then
    // hidden.
    w.PopupMenu->popup(w.mapToGlobal(QPoint(40, 60)));
    QApplication::processEvents();
    SaveShot(*w.PopupMenu, name + "-menu.png");
    w.PopupMenu->hide();
  }
  // Reads through the model's display role, so it gives the text as the grid shows it,
  // "06/01/2024" and not the stored "20240601".
  static QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->data(grid->model()->index(row, column)).toString();
  }

  core::Folders savedFolders;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  // The injected services; a window built with them works on the scratch archive, and its
  // questions go to the scripted ui.
  logs::LogServices log;
};

TEST_F(LogWindows, TheAcknowledgmentLogShowsBothKindsAndItsMenu) {
  c->settings.EnableAnsi824FileArchiveSupport = true;
  // The group dates differ so that row order and archive names are predictable: 20240602 leads to
  // "AU240602.001" in the second row.
  Stage(ResponseKind::Ack997, "A.X12", WithGroupDate("ACK997A.X12", "20240601"));
  Stage(ResponseKind::Ack997, "R.X12", WithGroupDate("ACK997R.X12", "20240602"));
  Stage(ResponseKind::Ack824, "B.X12", WithGroupDate("ADV824.X12", "20240603"));
  TfrmAnsi997Archive w(log, true);
  w.Controller().Load();
  EXPECT_EQ(w.windowTitle(), "Institutional Acknowledgment File Log");
  EXPECT_EQ(w.property("HelpContext").toInt(), 69);
  EXPECT_GE(w.minimumWidth(), 434);
  EXPECT_FALSE(w.PanelSelection->isHidden());
  EXPECT_TRUE(w.rbAckTypeAnsi997->isChecked());
  ASSERT_EQ(w.DynaGrid->model()->rowCount(), 2);
  EXPECT_EQ(w.DynaGrid->model()->headerData(0, Qt::Horizontal).toString(), "Date");
  EXPECT_EQ(w.DynaGrid->model()->headerData(10, Qt::Horizontal).toString(), "Archive File");
  EXPECT_EQ(Cell(w.DynaGrid, 0, 0), "06/01/2024");
  EXPECT_EQ(Cell(w.DynaGrid, 1, 10), "AU240602.001");
  EXPECT_EQ(Cell(w.DynaGrid, 1, 11), "");
  // Filling ends on the last record in date and time order, which is why the second of two rows is
  // current.
  EXPECT_EQ(w.DynaGrid->currentIndex().row(), 1) << "the newest row";
  EXPECT_TRUE(w.BtnViewReport->isEnabled());
  EXPECT_TRUE(w.DeleteReport1->isEnabled());
  ShotWithMenu(w, "acknowledgment-file-log");

  // The view from a double click, Enter and the popup item.
  core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
  std::vector<std::string> shown;
  const auto savedPreview = ResponseReportPreview();
  // The preview hook only collects the serial number, so no dialog waits for a user. Three ways of
  // opening must give three entries.
  ResponseReportPreview() = [&](TrepResponseText& form) { shown.push_back(form.SerialText); };
  emit w.DynaGrid->doubleClicked(w.DynaGrid->currentIndex());
  QTest::keyClick(w.DynaGrid, Qt::Key_Return);
  w.ViewReport1->trigger();
  ResponseReportPreview() = savedPreview;
  core::core().settings.BypassDefaultPrinterAssignmentCheck = false;
  // A hard assertion, because shown[0] is read next.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], w.Controller().Table997().Text("A_SERIAL"));

  // Checking the radio button only switches tables; both were filled by the one Load above, so the
  // 824 row is there without another load.
  w.rbAckTypeAnsi824->setChecked(true);
  ASSERT_EQ(w.DynaGrid->model()->rowCount(), 1);
  EXPECT_EQ(w.DynaGrid->model()->headerData(4, Qt::Horizontal).toString(), "Ack Cd");
  EXPECT_EQ(Cell(w.DynaGrid, 0, 10), "AU240603.001");
  SaveShot(w, "acknowledgment-file-log-824.png");
}

// The demo's mailbox acknowledgment: opening the log runs the real report
// manager stand-in silently, which stages it, and the log archives and lists it.
TEST_F(LogWindows, OpeningTheAcknowledgmentLogPicksUpTheDemosMailboxFile) {
  // The launched program cannot see the fixture's objects; the user settings lead it to the
  // scratch server folder.
  platform::UserSettings().writeString("General", "ServerDirectory", server);
  fs::create_directories(server + "mailbox");
  WriteText(server + "mailbox/ACK999M.X12", WithGroupDate("ACK999M.X12", "20240602"));
  log.runSilentReportArchive = nullptr;  // the program's own: RPTVIEWR beside the program
  TfrmAnsi997Archive w(log, true);
  w.Controller().Load();
  // An empty mailbox shows that the file was taken out of it, not just copied.
  EXPECT_EQ(FilesIn(server + "mailbox"), std::vector<std::string>{});
  ASSERT_EQ(w.DynaGrid->model()->rowCount(), 1);
  EXPECT_EQ(Cell(w.DynaGrid, 0, 0), "06/02/2024");
}

TEST_F(LogWindows, TheClaimStatusLogShowsPostedAndFollowsTheRow) {
  // The window is institutional, so the UB92 switch is the one that counts. With it on, the
  // acknowledgment column shows and the caption names both kinds.
  c->settings.AllowUB92Ansi5010Production = true;
  Stage(ResponseKind::ClaimStatus277, "S.X12", WithGroupDate("STAT277.X12", "20240604"));
  Stage(ResponseKind::ClaimStatus277, "C.X12", WithGroupDate("STA277CA.X12", "20240605"));
  TfrmAnsi277Archive w(log, true);
  w.Controller().Load();
  EXPECT_EQ(w.windowTitle(), "Institutional Claim Status Response & Acknowledgment Log");
  EXPECT_EQ(w.property("HelpContext").toInt(), 81);
  EXPECT_GE(w.minimumWidth(), 560);
  ASSERT_EQ(w.DynaGrid->model()->rowCount(), 2);
  // The earlier file holds responses not yet posted, hence "NO". The later one has no responses to
  // post, hence "N/A".
  EXPECT_EQ(Cell(w.DynaGrid, 0, 9), "NO");
  EXPECT_EQ(Cell(w.DynaGrid, 1, 9), "N/A");
  // After loading, the newest row is current, so these button texts belong to the acknowledgment
  // file in row 1.
  EXPECT_EQ(w.BtnViewResponseReport->text(), "&View Ack Report");
  EXPECT_FALSE(w.BtnPost->isEnabled());
  // A menu text needs "&&" to show one ampersand, since a single one marks the shortcut letter.
  // The window title above has just one.
  EXPECT_EQ(w.RefreshLog1->text(), "Refresh Claim Status Response && Acknowledgment File Log");
  // Moving the grid's current cell must move the table's record too, as the button texts are
  // worked out from that record.
  w.DynaGrid->setCurrentIndex(w.DynaGrid->model()->index(0, 0));
  EXPECT_EQ(w.BtnViewResponseReport->text(), "&View Response Report");
  EXPECT_EQ(w.BtnPost->text(), "&Post Response File");
  EXPECT_FALSE(w.PostReportPosted1->isVisible());
  // The answer is queued before the click because the question is asked, and must be answered,
  // inside click().
  ui.answerNext(platform::ModalResult::ok);
  w.BtnPost->click();
  EXPECT_EQ(Cell(w.DynaGrid, 0, 9), "YES");
  EXPECT_EQ(w.BtnPost->text(), "View &Post Report");
  EXPECT_EQ(w.PostReportAll1->text(), "View Claim Status Response Post Report");
  ShotWithMenu(w, "claim-status-response-log");
}

TEST_F(LogWindows, WithoutClaimStatusRequestsTheCaptionNamesNoClaimType) {
  // Without acknowledgments (or without 5010 production) neither.
  for (const bool ackSupport : {false, true}) {
    // Each pass fails exactly one of the two conditions: first acknowledgment support is off with
    // production on, then the reverse. This window is not institutional, so the 1500 switch
    // applies.
    c->settings.EnableAnsi277ClaimAcknowledgmentSupport = ackSupport;
    c->settings.Allow1500Ansi5010Production = !ackSupport;
    TfrmAnsi277Archive responsesOnly(log, false);
    EXPECT_EQ(responsesOnly.windowTitle(), "Claim Status Response Log") << ackSupport;
  }
  // Without claim status requests the acknowledgment column shows whatever the other two switches
  // say, so the values left by the loop do not matter.
  c->settings.EnableAnsi276ClaimStatusSupport = false;
  TfrmAnsi277Archive w(log, false);
  EXPECT_EQ(w.windowTitle(), "Claim Acknowledgment Log");
  EXPECT_TRUE(w.DynaGrid->isColumnHidden(4));
  EXPECT_TRUE(w.DynaGrid->isColumnHidden(9));
  EXPECT_FALSE(w.DynaGrid->isColumnHidden(5));
  // Nothing has been loaded, so there is no current row to view or delete.
  EXPECT_FALSE(w.BtnViewResponseReport->isEnabled());
  EXPECT_FALSE(w.BtnDelete->isEnabled());
}

TEST_F(LogWindows, TheReportFormsPrintTitlesHeadersAndAnEmptyText) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  struct Case {
    ResponseKind kind;
    bool responses, acks;
    const char* title;
    // Tells whether this kind's form is expected to print a serial number line.
    bool serial;
  } cases[] = {
      {ResponseKind::Ack997, false, false, "KESTR32 ANSI-997/999 ACKNOWLEDGMENT REPORT", true},
      {ResponseKind::Ack824, false, false, "KESTR32 ANSI-824 ACKNOWLEDGMENT REPORT", true},
      {ResponseKind::ClaimStatus277, true, false, "KESTR32 ANSI-277 CLAIM STATUS RESPONSE REPORT", false},
      {ResponseKind::Eligibility271, false, false, "KESTR32 ANSI-271 ELIGIBILITY BENEFIT REPORT", false},
  };
  for (const Case& k : cases) {
    logs::ResponseReportRequest r;
    r.kind = k.kind;
    r.hasResponses = k.responses;
    r.hasAcknowledgments = k.acks;
    r.fileDateTime = "06/04/2024 08:15:00";
    r.serialNumber = k.serial ? "000123" : "";
    const auto form = MakeResponseReport(r, {"LINE ONE OF THE REPORT", "  INDENTED LINE"});
    // The kind's number in the file name keeps one case from overwriting another's PDF.
    const std::string text = PdfText(*form, "response-report-" + std::to_string(static_cast<int>(k.kind)) + ".pdf");
    EXPECT_NE(text.find(k.title), std::string::npos) << text;
    EXPECT_NE(text.find("LINE ONE OF THE REPORT"), std::string::npos);
    // Comparing two truth values tests both directions: the line must be present for the other
    // kinds and absent for the 271 form.
    EXPECT_EQ(text.find("File Date/Time: 06/04/2024 08:15:00") != std::string::npos,
              k.kind != ResponseKind::Eligibility271);
    EXPECT_EQ(text.find("Serial No: 000123") != std::string::npos, k.serial);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
  }
  // The defaults of creation, and an empty text: one page with header and footer.
  logs::ResponseReportRequest r;
  const auto empty = MakeResponseReport(r, {});
  EXPECT_EQ(empty->SerialText, "<< Unknown >>");
  // The default time varies from run to run, so only its length is checked: "06/04/2024 08:15:00"
  // has 10 + 1 + 8 = 19 characters.
  EXPECT_EQ(empty->FileDateText.size(), 19u);
  const std::string text = PdfText(*empty, "response-report-empty.pdf");
  EXPECT_EQ(empty->Report.pageCount(), 1);
  EXPECT_NE(text.find("Serial No: << Unknown >>"), std::string::npos) << text;
  EXPECT_NE(text.find("Printed:"), std::string::npos);
}

TEST_F(LogWindows, TheDisplayStepOpensTheTextOrPreviewsTheReport) {
  // A printer name is used only if it is in the list of installed ones; an unlisted or empty name
  // gives an empty result.
  EXPECT_EQ(reports::qt::ReportPrinterName("LASER2", {"LASER1"}), "");
  EXPECT_EQ(reports::qt::ReportPrinterName("LASER1", {"LASER0", "LASER1"}), "LASER1");
  EXPECT_EQ(reports::qt::ReportPrinterName("", {"LASER1"}), "");

  const std::string file = c->folders.PrivateDir + "AR997TMP.TXT";
  // The file has Windows line ends; the preview below must give the lines without them.
  WriteText(file, "ONE\r\nTWO\r\n");
  logs::ResponseReportRequest r;
  r.reportFile = file;
  std::vector<std::string> opened;
  // Setting an opener returns the previous one, which is put back at the end. This one records the
  // path and reports success without starting a program.
  const auto saved = core::gui::SetDocumentOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  std::vector<std::string> previewed;
  const auto savedPreview = ResponseReportPreview();
  ResponseReportPreview() = [&](TrepResponseText& form) {
    for (const std::string& line : form.qrStringsBandDetail().Lines) previewed.push_back(line);
  };
  core::core().settings.LaunchNotepadToViewResponseReports = true;
  ShowResponseReport(r);
  EXPECT_EQ(opened, std::vector<std::string>{file});
  EXPECT_TRUE(previewed.empty());
  EXPECT_EQ(core::gui::FrmReportPreview, nullptr);
  core::core().settings.LaunchNotepadToViewResponseReports = false;
  ShowResponseReport(r);
  EXPECT_EQ(previewed, (std::vector<std::string>{"ONE", "TWO"}));
  // Still one entry: the second call went to the preview and not to the opener as well.
  EXPECT_EQ(opened.size(), 1u);
  ResponseReportPreview() = savedPreview;
  core::gui::SetDocumentOpener(saved);
}

// The report text is read from the shared private folder: whatever is
// planted at its name gives an empty report, never the outside file's text,
// a wait or a read without end.
TEST_F(LogWindows, APlantAtTheReportTextGivesAnEmptyReportAndEndsInTime) {
  using platform::testing::Plant;
  const platform::testing::Outside outside(c->folders.PrivateDir + "../outside/");
  const std::string file = c->folders.PrivateDir + "AR997TMP.TXT";
  logs::ResponseReportRequest r;
  r.reportFile = file;
  core::core().settings.LaunchNotepadToViewResponseReports = false;
  const auto savedPreview = ResponseReportPreview();
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(file, plant, outside);
    // The outcome leaves the timed run as its return value: 0 only if a preview came and held no
    // outside text, so a call that shows nothing fails too.
    const auto ended = platform::testing::RunWithDeadline([&] {
      bool outsideText = false, previewed = false;
      ResponseReportPreview() = [&](TrepResponseText& form) {
        previewed = true;
        for (const std::string& line : form.qrStringsBandDetail().Lines)
          outsideText = outsideText || line.find("outside file") != std::string::npos;
      };
      ShowResponseReport(r);
      return previewed && !outsideText ? 0 : 1;
    });
    ASSERT_TRUE(ended.has_value()) << "the read did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Clears the name for the next plant. If the entry is a symbolic link, remove() takes away the
    // link and not its target.
    std::filesystem::remove(file);
  }
  ResponseReportPreview() = savedPreview;
}

}  // namespace
}  // namespace responses::testing
