// The log window's rules over real log tables and archive folders: the
// button states, the order, the reprint's temporary copy, deletion under a
// row lock, and the picker's answer.
#include "prepare/log/transmit_log_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/text_util.h"
#include "dbaccess/datasets/ww_sets.h"
#include "prepare/log/tests/log_fixture.h"

namespace prepare::log {
namespace {

using platform::ModalResult;
using testing::LogFixture;
using testing::LogRowSpec;

// The fixture owns one controller at a time. Tests put rows and files on disk first, call Open,
// and then work through the returned reference, which dangles after the next Open or a
// log.reset().
class TransmitLogControllerTest : public LogFixture {
 protected:
  // OpenLog comes before Activate, and both have run by the time a test sees the controller. On a
  // second call the new controller is built before the old one is destroyed, because the
  // assignment to log comes last.
  TransmitLogController& Open(bool institutional = true, TransmitLogMode mode = TransmitLogMode::Browse) {
    log = std::make_unique<TransmitLogController>(*c, institutional, mode);
    log->OpenLog();
    log->Activate();
    return *log;
  }
  void TearDown() override {
    // The controller was built on *c, which comes from the base fixture, so it has to go before
    // the base tears down.
    log.reset();
    LogFixture::TearDown();
  }
  // A whole run: row, zip archive and detail files.
  void AddRun(bool institutional, LogRowSpec row) {
    AddLog(institutional, row);
    AddZipArchive(institutional, row.fileName, row.xmitFile, "FLAT FILE");
    // One row carries true and one false, so the details reprint and the errors reprint each have
    // a row to show.
    AddDetail(institutional, row.fileName, {{1, "PCN1", true}, {2, "PCN2", false}});
  }
  // Trimmed, so the comparisons hold whether or not the field comes back padded.
  std::string Current() { return common::Trim(log->DataSet().FieldAsString("XLFILENAME")); }
  std::unique_ptr<TransmitLogController> log;
};

TEST_F(TransmitLogControllerTest, ButtonsFollowTheRowItsArchiveAndItsDetailFiles) {
  using B = TransmitLogButtons;
  // The first two flags, details and errors, each need the archive, the detail files and a count
  // above zero: with errors = 0 only the second goes off, with claims = 0 only the first. The
  // third needs the archive alone, and the last two need no more than a row.
  const struct {
    const char* what;
    LogRowSpec row;
    bool archive, detail;
    B expected;
  } cases[] = {
      {"whole run", {.fileName = "BC260105.001"}, true, true, {true, true, true, true, true}},
      {"no errors", {.fileName = "BC260105.001", .errors = 0}, true, true, {true, false, true, true, true}},
      {"no claims", {.fileName = "BC260105.001", .claims = 0}, true, true, {false, true, true, true, true}},
      {"archive only", {.fileName = "BC260105.001"}, true, false, {false, false, true, true, true}},
      {"detail without archive", {.fileName = "BC260105.001"}, false, true, {false, false, false, true, true}},
      {"nothing on disk", {.fileName = "BC260105.001"}, false, false, {false, false, false, true, true}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Both folder levels start empty in each case, so a file left by the previous case cannot
    // switch a button on.
    fs::remove_all(data + "XBCLOG");
    fs::create_directories(data + "XBCLOG/DETAIL");
    AddLog(true, k.row);
    if (k.archive) AddZipArchive(true, k.row.fileName, "BCTRANS.DAT", "FLAT");
    if (k.detail) AddDetail(true, k.row.fileName, {{1, "PCN1", true}});
    EXPECT_EQ(Open().Buttons(), k.expected);
    // The controller works on the open log table, so it goes before the table's files are removed.
    // The fresh table keeps earlier rows out; otherwise the current row could belong to another
    // case.
    log.reset();
    fs::remove(data + "XBCLOG.DBF");
    fs::remove(data + "XBCLOG.MDX");
    CreateTables({"Institutional Transmission Log"});
  }
}

// With no row to stand on, Chosen and GridEnter both answer false, so even the picker cannot close
// with a result.
TEST_F(TransmitLogControllerTest, AnEmptyLogOffersNothingInEitherMode) {
  for (const TransmitLogMode mode : {TransmitLogMode::Browse, TransmitLogMode::Picker}) {
    TransmitLogController& l = Open(false, mode);
    EXPECT_EQ(l.Buttons(), TransmitLogButtons{});
    std::string name;
    platform::delphi::TDateTime date = 0;
    EXPECT_FALSE(l.Chosen(name, date));
    EXPECT_FALSE(l.GridEnter());
  }
}

// A stored name that leads out of the archive folder has no archive.
TEST_F(TransmitLogControllerTest, ANameThatIsNoPlainFileHasNoArchive) {
  // The target really exists, so the archive flag must be off because of the name and not because
  // a file is missing.
  WriteFile(data + "OUTSIDE.001", "PK not ours");
  AddLog(true, {.fileName = "..\\OUTSIDE.001"});
  EXPECT_EQ(Open().Buttons(), (TransmitLogButtons{false, false, false, true, true}));
}

// The rows are added out of order on purpose: the run of the 5th comes last but must sort first.
// On the 7th the time decides, so 16:30 follows 08:00 and becomes the current, last row.
TEST_F(TransmitLogControllerTest, TheNewestRunIsCurrentAtFirst) {
  AddLog(true, {.fileName = "BC260107.001", .day = 7, .time = "08:00:00"});
  AddLog(true, {.fileName = "BC260107.002", .day = 7, .time = "16:30:00"});
  AddLog(true, {.fileName = "BC260105.001", .day = 5});
  Open();
  EXPECT_EQ(Current(), "BC260107.002");
  log->DataSet().First();
  EXPECT_EQ(Current(), "BC260105.001");
}

TEST_F(TransmitLogControllerTest, AReprintReadsACopyThatGoesAfterwards) {
  c->settings.PrepareReportPrinter = "Front Desk";
  AddRun(true, {.fileName = "BC260105.001", .format = "A050A1"});
  TransmitLogController& l = Open();
  std::vector<TransmitLogReportRequest> shown;
  int restored = 0, saved = 0;
  l.Reports.checkPrinter = [] { return true; };
  l.Reports.restoreGeometry = [&] { ++restored; };
  l.Reports.saveGeometry = [&] { ++saved; };
  // This runs inside ViewReport, the one moment when the temporary table and its index exist.
  // CanClose must be false here, since closing would pull the copy away from a report still
  // reading it.
  l.Reports.showReport = [&](const TransmitLogReportRequest& r) {
    // The request is kept by value, because the checks below run after the callback's reference is
    // done with.
    shown.push_back(r);
    EXPECT_TRUE(fs::exists(r.privateFolder + r.tableName + ".DBF"));
    EXPECT_TRUE(fs::exists(r.privateFolder + r.tableName + ".MDX"));
    EXPECT_FALSE(l.CanClose());
  };
  l.ViewReport(false);
  l.ViewReport(true);
  // An assertion rather than an expectation, because the lines below index into the vector.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].filter, "PREPARED");
  EXPECT_EQ(shown[1].filter, ".NOT.PREPARED");
  EXPECT_TRUE(shown[1].errors && shown[1].institutional);
  EXPECT_EQ(shown[0].archiveFileName, "BC260105.001");
  EXPECT_EQ(shown[0].outputFormatCode, "A050A1");
  EXPECT_EQ(shown[0].printerName, "Front Desk");
  // The row names no day, so the date comes from the row spec's default, 5 January 2026.
  EXPECT_EQ(shown[0].prepareDate, platform::delphi::EncodeDate(2026, 1, 5));
  EXPECT_EQ(restored, 2);
  EXPECT_EQ(saved, 2);
  EXPECT_TRUE(l.CanClose());
  // Two views made two copies, and neither may remain.
  EXPECT_TRUE(FilesIn(install + "private/").empty());
}

// The exception must reach the caller, yet the clean-up has to happen on its way out: geometry
// saved once, closing allowed again and the private folder empty.
TEST_F(TransmitLogControllerTest, AFailingReportStillRemovesTheCopyAndSavesTheGeometry) {
  AddRun(false, {.fileName = "BS260105.001", .xmitFile = "BSTRANS.DAT"});
  TransmitLogController& l = Open(false);
  int saved = 0;
  l.Reports.saveGeometry = [&] { ++saved; };
  // Thrown after the copy was made, which is the point where a missed clean-up would leave files
  // behind.
  l.Reports.showReport = [](const TransmitLogReportRequest&) { throw std::runtime_error("report failed"); };
  EXPECT_THROW(l.ViewReport(false), std::runtime_error);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(l.CanClose());
  EXPECT_TRUE(FilesIn(install + "private/").empty());
}

// Two separate reasons to stop before the report: the printer check says no, and then, with the
// printer allowed, the detail table is gone.
TEST_F(TransmitLogControllerTest, NoPrinterOrNoCopyShowsNoReport) {
  AddRun(true, {.fileName = "BC260105.001"});
  TransmitLogController& l = Open();
  int reports = 0;
  l.Reports.showReport = [&](const TransmitLogReportRequest&) { ++reports; };
  l.Reports.checkPrinter = [] { return false; };
  l.ViewReport(false);
  l.Reports.checkPrinter = [] { return true; };
  // Removed after Open, so the log row still stands but the copy has no source. The index
  // BC260105.I01 is still there, and half a pair must not be copied.
  fs::remove(data + "XBCLOG/DETAIL/BC260105.D01");
  l.ViewReport(false);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(FilesIn(install + "private/").empty());
}

TEST_F(TransmitLogControllerTest, DeleteRemovesTheRunAfterConfirmation) {
  AddRun(true, {.fileName = "BC260105.001"});
  // The run of the 6th is the newest and therefore current, so it is the one Delete asks about and
  // removes.
  AddRun(true, {.fileName = "BC260106.001", .day = 6});
  TransmitLogController& l = Open();
  // Cancel comes first to show that nothing goes without a confirmation; both rows must still be
  // there.
  ui.answerNext(ModalResult::cancel);
  l.Delete();
  EXPECT_EQ(LogRows(true), 2);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0],
            "Deleted transmission files cannot be recovered. Ready to permanantly delete the selected transmission "
            "file [BC260106.001]?");
  ui.answerNext(ModalResult::ok);
  l.Delete();
  EXPECT_EQ(LogRows(true), 1);
  // The archive and both detail files went with the row, while the other run keeps all of its own.
  // FilesIn leaves out folders, or DETAIL would be listed here too.
  EXPECT_EQ(FilesIn(data + "XBCLOG/"), (std::vector<std::string>{"BC260105.001"}));
  EXPECT_EQ(FilesIn(data + "XBCLOG/DETAIL/"), (std::vector<std::string>{"BC260105.D01", "BC260105.I01"}));
  // One confirmation for each call and nothing more, so the successful delete added no message.
  EXPECT_EQ(ui.texts().size(), 2u);
}

// Missing files are no reason to keep a row: the confirmation is the only text, and the emptied
// log then switches every button off.
TEST_F(TransmitLogControllerTest, DeletingARunWhoseFilesAreGoneRemovesTheRow) {
  AddLog(true, {.fileName = "BC260105.001"});
  ui.answerNext(ModalResult::ok);
  Open().Delete();
  EXPECT_EQ(LogRows(true), 0);
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(log->Buttons(), TransmitLogButtons{});
}

// Only the archive folders' own files go: a stored name that leads out
// removes the row and nothing else.
TEST_F(TransmitLogControllerTest, DeleteRemovesOnlyPlainNamedFiles) {
  WriteFile(data + "KEEP.001", "not an archive of the log");
  WriteFile(data + "XBCLOG/KEEP.D01", "not a detail file of the row");
  // Followed from XBCLOG this name would reach KEEP.001 in the data folder. Its detail name,
  // followed from XBCLOG/DETAIL, would reach XBCLOG/KEEP.D01. Both files exist, so a delete that
  // followed the name would be noticed.
  AddLog(true, {.fileName = "../KEEP.001"});
  ui.answerNext(ModalResult::ok);
  Open().Delete();
  EXPECT_EQ(LogRows(true), 0);
  EXPECT_TRUE(fs::exists(data + "KEEP.001"));
  EXPECT_TRUE(fs::exists(data + "XBCLOG/KEEP.D01"));
}

// A running prepare holds the log table's file lock: the row keeps its
// files and stays.
TEST_F(TransmitLogControllerTest, ARowUnderAnotherLockIsLeftWhole) {
  AddRun(true, {.fileName = "BC260105.001"});
  TransmitLogController& l = Open();
  // A second table object on the same log plays the running prepare. The controller already has
  // the log open, so the conflict arises at Delete and not at Open.
  dbaccess::TCBTable run;
  run.DataBaseName = core::kMainDataBaseName;
  run.SetFileAlias("XBCLOG");
  run.Open();
  ASSERT_TRUE(run.FileLock());
  ui.answerNext(ModalResult::ok);
  l.Delete();
  run.Unlock();
  run.Close();
  EXPECT_EQ(LogRows(true), 1);
  // The files are untouched, which fixes the order inside Delete: the row lock must be won before
  // any file is removed.
  EXPECT_EQ(FilesIn(data + "XBCLOG/"), (std::vector<std::string>{"BC260105.001"}));
  EXPECT_EQ(FilesIn(data + "XBCLOG/DETAIL/").size(), 2u);
  ASSERT_EQ(ui.texts().size(), 2u);
  // A search from position 0 that must answer 0 is a test for the beginning of the text. The first
  // text was the confirmation, so the question is asked before the lock is tried.
  EXPECT_EQ(ui.texts()[1].rfind("Unable to lock the transmission log table record.", 0), 0u);
  // Once the run has ended the row can go.
  ui.answerNext(ModalResult::ok);
  l.Delete();
  EXPECT_EQ(LogRows(true), 0);
}

TEST_F(TransmitLogControllerTest, ThePickerAnswersWithTheCurrentRun) {
  AddLog(false, {.fileName = "BS260105.001", .day = 5});
  AddLog(false, {.fileName = "BS260109.002", .day = 9});
  TransmitLogController& l = Open(false, TransmitLogMode::Picker);
  // True tells the window to close with the current run as its answer.
  EXPECT_TRUE(l.GridEnter());
  std::string name;
  platform::delphi::TDateTime date = 0;
  ASSERT_TRUE(l.Chosen(name, date));
  EXPECT_EQ(name, "BS260109.002");
  EXPECT_EQ(date, platform::delphi::EncodeDate(2026, 1, 9));
}

// Enter in browse mode reprints the details only when that is offered.
TEST_F(TransmitLogControllerTest, EnterInBrowseModeViewsTheDetailsWhenItMay) {
  AddRun(true, {.fileName = "BC260105.001"});
  AddLog(true, {.fileName = "BC260106.001", .day = 6});
  TransmitLogController& l = Open();
  int reports = 0;
  l.Reports.showReport = [&](const TransmitLogReportRequest& r) {
    ++reports;
    EXPECT_FALSE(r.errors);
  };
  EXPECT_FALSE(l.GridEnter());  // the newest run has no files
  l.DataSet().First();
  // False although the report ran: the return value says whether the window should close, not
  // whether something was shown. The count below proves that this call, and not the one before,
  // made the report.
  EXPECT_FALSE(l.GridEnter());
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace prepare::log
