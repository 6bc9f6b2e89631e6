// The program's services: the folders of the run, both claim activity logs
// before a box, Yes/No for the questions, and a missing report program said
// so rather than taken as a report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <string>

#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "responses/logs/qt/response_report_forms.h"
#include "core/test_support.h"
#include "eligibility/hets/response/qt/hets_response_forms.h"
#include "platform/interaction/recording_interaction.h"

namespace eligibility::hets::qt {
namespace {

class HETSResponseProgram : public core::test_support::Installation {};

TEST_F(HETSResponseProgram, ServicesOfTheRun) {
  useFolders();
  c->SessionUserID = "JSMITH";
  const HETSResponseServices s = ProgramHETSResponseServices(*c);
  EXPECT_EQ(s.InstallDir, install);
  EXPECT_EQ(s.ResponseFileName, "HETS271.DAT");
  EXPECT_EQ(s.SignedOnUserID, "JSMITH");

  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  ui.answerNext(platform::ModalResult::yes);
  ui.answerNext(platform::ModalResult::no);
  EXPECT_TRUE(s.Show("Resubmit?", true));
  EXPECT_FALSE(s.Show("Resubmit?", true));
  EXPECT_FALSE(s.Show("Failed.", false));
  ASSERT_EQ(ui.calls().size(), 3u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::confirmation);
  EXPECT_TRUE(ui.calls()[0].buttons.has(platform::Button::no));
  EXPECT_EQ(ui.calls()[2].kind, platform::MessageKind::error);

  // No response file and no report program here: the report operation says so and fails.
  EXPECT_FALSE(s.ReportMedicareHETSResponseFile(install + "private/HETS271.DAT"));
  EXPECT_GT(ui.calls().size(), 3u);

  s.Log("Logged line.");
  EXPECT_NE(core::test_support::readFile(install + "BCCLMACT.LOG").find("Logged line."), std::string::npos);
  EXPECT_NE(core::test_support::readFile(install + "BSCLMACT.LOG").find("Logged line."), std::string::npos);
}

// An acknowledgment from HETS as the program shows it: the real 997 report
// program's text in TrepAnsi997, dated by the response file's time (the
// strip rewrote it), serial "N/A",
// in the portrait preview's place; rendered to PDF here.
TEST_F(HETSResponseProgram, AnAcknowledgmentInTrepAnsi997) {
  platform::testing::testApp();
  useFolders();
  core::Core& program = core::core();
  program.folders = c->folders;
  program.settings.BypassDefaultPrinterAssignmentCheck = true;
  program.settings.LaunchNotepadToViewResponseReports = false;
  std::filesystem::create_directories(install + "private");
  std::filesystem::create_symlink(std::string(kestr::testing::kBinFolder) + "ACKRPT97", install + "ACKRPT97");
  const std::string response = install + "private/HETS271.DAT";
  core::test_support::writeFile(
      response, core::test_support::readFile(std::string(kestr::testing::kSourceDir) + "/responses/testdata/ACK997R.X12"));
  program.settings.PortraitPreviewDialogWidth = 700;
  core::gui::currentPreviewGeometry() = {1, 2, 900, 300, 0};  // a landscape preview's

  std::string pages, header;
  int restoredWidth = 0;
  auto& preview = responses::logs::qt::ResponseReportPreview();
  const auto saved = preview;
  preview = [&](responses::logs::qt::TrepResponseText& form) {
    restoredWidth = core::gui::currentPreviewGeometry().Width;
    core::gui::currentPreviewGeometry().Width = 710;  // as the window closed
    header = form.FileDateText + "|" + form.SerialText;
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    EXPECT_TRUE(form.Report.renderPdf(QString(kestr::testing::kTestOutputDir) + "/hets_ack997.pdf"));
    for (int p = 0; p < form.Report.pageCount(); ++p)
      pages += form.Report.pageTexts(p).join(QStringLiteral("|")).toStdString() + "|";
  };
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  TMedicareHETSRequestInfo info;
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, ProgramHETSResponseServices(program)));
  preview = saved;
  const int savedWidth = program.settings.PortraitPreviewDialogWidth;
  program.folders = {};
  program.settings = core::Settings();
  core::gui::currentPreviewGeometry() = {};
  // The response's time as the strip left it: its short date and hh:mm:ss.
  struct stat st {};
  ASSERT_EQ(::stat(response.c_str(), &st), 0);
  std::tm when{};
  localtime_r(&st.st_mtime, &when);
  const platform::delphi::TDateTime modified = platform::delphi::EncodeDateTime(
      when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, std::min(when.tm_sec, 59), 0);
  const std::string stamp = platform::delphi::DateToStr(modified) + platform::delphi::FormatDateTime(" hh:nn:ss", modified);

  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts()[0],
            "An error response has been returned from the Medicare HETS system. Click the 'OK' button to view the "
            "error details.");
  EXPECT_EQ(header, stamp + "|N/A");
  EXPECT_NE(pages.find("|" + stamp + "|"), std::string::npos) << pages;
  EXPECT_NE(pages.find("N/A"), std::string::npos);
  EXPECT_NE(pages.find("Serial No:"), std::string::npos);
  EXPECT_NE(pages.find("000000103"), std::string::npos) << "the report program's lines";
  EXPECT_EQ(restoredWidth, 700);
  EXPECT_EQ(savedWidth, 710);
}

}  // namespace
}  // namespace eligibility::hets::qt
