// View Response of the request list over a scratch installation with the
// real 271 report program: the report of the request's own reply in the
// preview or the desktop's viewer, a response gone from the archive, and a
// request another station holds.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>

#include <filesystem>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/gui/desktop_documents.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/grids/rwt_grid.h"
#include "eligibility/list/elig_list_columns.h"
#include "eligibility/list/qt/elig_list_window.h"
#include "platform/qtgui/test_app.h"
#include "responses/archives/tests/archive_fixture.h"
#include "responses/eligibility/eligibility_archive.h"
#include "responses/logs/qt/response_report_forms.h"

namespace eligibility::list::qt {
namespace {

namespace fs = std::filesystem;
using responses::ResponseKind;
using responses::logs::qt::ResponseReportPreview;
using responses::logs::qt::TrepResponseText;

// Each test gets two requests: number 1, whose archived response file exists, and number 2, whose
// named file is never written. The report preview is replaced by a recorder, so no dialog opens
// and the tests can check what would have been shown.
class EligListResponseTest : public responses::testing::ArchiveTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    ArchiveTest::SetUp();
    CreateTables({"Institutional Eligibility Requests", "Institutional Eligibility Request Lines"});
    // The window works on the process-wide core, not on the fixture's own, so the scratch folders
    // and program path are copied into it. The values they replace are kept for TearDown.
    core::Core& global = core::core();
    savedFolders_ = global.folders;
    savedProgram_ = global.environment.programPath;
    global.folders = c->folders;
    global.environment.programPath = c->environment.programPath;
    global.SessionRights.fill(true);
    global.settings.BypassDefaultPrinterAssignmentCheck = true;
    archive_ = Archive(ResponseKind::Eligibility271).ArchiveFolder();
    fs::create_directories(archive_);
    responses::testing::WriteText(archive_ + "RU240606.001",
                                  responses::testing::ReadText(responses::testing::TestDataFile("ELIG271.X12")));
    Add(1, "ELGTRACE0000000001", "RU240606.001");
    Add(2, "ELGTRACE0000000002", "RU240601.001");  // purged since
    savedPreview_ = ResponseReportPreview();
    // The replacement stands where the real preview would be showing, so closing the window from
    // inside it tests a close during a report. It captures the fixture, so TearDown must put the
    // saved preview back before the fixture goes.
    ResponseReportPreview() = [this](TrepResponseText& form) {
      previewed.push_back(form.qrStringsBandDetail().Lines);
      kinds.push_back(form.Kind);
      if (window) closedWhileShown = window->close();
    };
  }
  void TearDown() override {
    ResponseReportPreview() = savedPreview_;
    // Only the refresh test registers a session. Ending it here also covers that test stopping
    // early at a failed assertion.
    core::userAccess().UnregisterUserSession();
    core::Core& global = core::core();
    // These settings go back to fixed values, not saved ones. A test that changes a further
    // setting has to restore it itself.
    global.settings.RunReportManagerSilentAnsi271 = true;
    global.settings.BypassDefaultPrinterAssignmentCheck = false;
    global.settings.LaunchNotepadToViewResponseReports = false;
    global.folders = savedFolders_;
    global.environment.programPath = savedProgram_;
    ArchiveTest::TearDown();
  }
  void Add(long n, const std::string& trace, const std::string& response) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("E_REQNUM", n);
    t.ReplaceString("E_LOCATION", "TR");
    t.ReplaceString("E_STATUS", "CLN");
    // The names tell the two replies apart in the report text: SMITH belongs to request 1, DOE to
    // request 2.
    t.ReplaceString("E_PTLNAME", n == 1 ? "SMITH" : "DOE");
    t.ReplaceString("E_TRACENO", trace);
    t.ReplaceString("E_RESPRPT", response);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // Reads through a table object of its own, so the result is what the table holds and not what
  // the grid shows. "?" means no such request, which keeps it distinct from "", a request without
  // a response.
  std::string Response(long n) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.SetTag("E_REQNUM");
    std::string r = t.Seek(std::to_string(n)) ? common::Trim(t.FieldAsString("E_RESPRPT")) : "?";
    t.Close();
    return r;
  }
  // The list on "TR" with the request's row current.
  void Select(TfrmEligReqList& w, long request) {
    w.cbLocation->setCurrentIndex(1);
    auto* m = w.Grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (w.GridModel().data(w.GridModel().index(r, 0)).toString().trimmed().toLong() == request) {
        w.Grid()->setCurrentIndex(m->index(r, 1));
        // The actions must match the new row before a test looks at them, because triggering a
        // disabled QAction does nothing.
        w.UpdateActions();
        return;
      }
    ADD_FAILURE() << "request " << request << " not listed";
  }
  QString Reply(TfrmEligReqList& w, int row) {
    return w.Grid()->model()->data(w.Grid()->model()->index(row, kReplyColumn)).toString();
  }

  std::string archive_;
  std::vector<std::vector<std::string>> previewed;
  std::vector<ResponseKind> kinds;
  TfrmEligReqList* window = nullptr;
  // Starts true so that the check for false passes only if a close was really tried during the
  // preview and refused.
  bool closedWhileShown = true;

 private:
  core::Folders savedFolders_;
  std::string savedProgram_;
  responses::logs::qt::ResponseReportPreviewFunction savedPreview_;
};

TEST_F(EligListResponseTest, ShowsTheRequestsOwnReplyAndStaysOpenMeanwhile) {
  TfrmEligReqList w(true);
  w.show();
  window = &w;
  Select(w, 1);
  ASSERT_TRUE(w.ViewResponse1->isEnabled());
  w.ViewResponse1->trigger();
  ASSERT_EQ(previewed.size(), 1u) << (ui.texts().empty() ? "" : ui.texts().back());
  EXPECT_EQ(kinds[0], ResponseKind::Eligibility271);
  EXPECT_FALSE(closedWhileShown);
  std::string text;
  for (const std::string& line : previewed[0]) text += line + "\n";
  EXPECT_NE(text.find("SMITH"), std::string::npos) << text;
  // The 271 file answers both requests, so a missing DOE shows that the reply of request 1 was
  // picked out of it.
  EXPECT_EQ(text.find("DOE"), std::string::npos) << "only the request's own reply\n" << text;
  EXPECT_EQ(Response(1), "RU240606.001");
  EXPECT_TRUE(w.isVisible());

  // With the desktop's viewer the same text goes there instead.
  core::core().settings.LaunchNotepadToViewResponseReports = true;
  std::vector<std::string> opened;
  // The opener refers to the local list, so the previous one is put back straight after the call.
  const auto saved = core::gui::SetDocumentOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  w.ViewResponse();
  core::gui::SetDocumentOpener(saved);
  // Still the one preview from the first half; the second view added none.
  EXPECT_EQ(previewed.size(), 1u);
  EXPECT_EQ(opened, (std::vector<std::string>{c->folders.PrivateDir + responses::kEligibilityReportFile}));
  // With the pointer cleared the recorder can no longer reach this local window. The close that
  // follows succeeds, so the earlier refusal came from the report being open.
  window = nullptr;
  EXPECT_TRUE(w.close());
}

TEST_F(EligListResponseTest, AResponseGoneFromTheArchiveIsForgotten) {
  TfrmEligReqList w(true);
  w.show();
  Select(w, 2);
  const int row = w.Grid()->currentIndex().row();
  // The column says "Yes" because the request names a response, even though that file is not in
  // the archive.
  EXPECT_EQ(Reply(w, row), "Yes");
  ASSERT_TRUE(w.ViewResponse1->isEnabled());
  w.ViewResponse();
  EXPECT_TRUE(previewed.empty());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("has either been manually deleted or automatically purged"), std::string::npos);
  EXPECT_EQ(Response(2), "");
  EXPECT_EQ(Response(1), "RU240606.001");
  // The row is asked for again, since the list may have been read anew after the name was cleared.
  EXPECT_EQ(Reply(w, w.Grid()->currentIndex().row()), "");
  EXPECT_FALSE(w.ViewResponse1->isEnabled());
}

TEST_F(EligListResponseTest, ARequestAnotherStationHoldsIsLeftAlone) {
  // The child reports on the first pipe once it has tried the lock, then waits on the second until
  // the parent has finished.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const std::string table = data + "BCELGRQ.DBF";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const CODE4 other = code4initP();
    const DATA4 d = d4open(other, table.c_str());
    // Record 2 is request 2, as SetUp appends them in order. d4lock gives 0 on success, so '1'
    // means the lock is held.
    char byte = d && d4lock(d, 2) == 0 ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    // Leaves at once, without running the test framework's cleanup inherited from the parent.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  {
    // Request 2 is chosen because its file is missing: without the foreign lock this view would
    // clear its response name, as in the test before.
    TfrmEligReqList w(true);
    w.show();
    Select(w, 2);
    w.ViewResponse();
  }
  (void)!write(done[1], &byte, 1);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(previewed.empty());
  EXPECT_EQ(Response(2), "RU240601.001") << "not cleared without the lock";
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Eligibility Request"), std::string::npos) << ui.texts().back();
}

// Refresh loads the staged replies under the eligibility lock; while another
// station holds that lock it loads nothing and only reads the list again.
TEST_F(EligListResponseTest, RefreshLoadsUnderTheEligibilityLockOnly) {
  core::core().settings.RunReportManagerSilentAnsi271 = false;
  const std::string staging = Archive(ResponseKind::Eligibility271).StagingFolder();
  responses::testing::WriteText(staging + "NEW.X12",
                                responses::testing::ReadText(responses::testing::TestDataFile("ELIG271.X12")));
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    core::UserAccessControl other(*c);
    // The child holds the eligibility lock before this process registers its own session, so the
    // first refresh is certain to meet it.
    char byte = other.RegisterUserSession() && other.AcquireEligibilityLock(false) == 0 ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  ASSERT_TRUE(core::userAccess().RegisterUserSession());
  TfrmEligReqList w(true);
  w.show();
  Select(w, 2);
  w.RefreshRequestList();
  EXPECT_EQ(FilesIn(staging), (std::vector<std::string>{"NEW.X12"}));
  EXPECT_EQ(Response(2), "RU240601.001");
  EXPECT_EQ(w.CurrentRequest(), 2);
  (void)!write(done[1], &byte, 1);
  // Waiting for the child to end makes sure its lock is gone before the second refresh.
  waitpid(child, nullptr, 0);
  w.RefreshRequestList();
  EXPECT_TRUE(FilesIn(staging).empty());
  // RU240606.001 is already in the archive, so the loaded file becomes .002. Both requests now
  // name it: request 1 moves on from .001, request 2 from its missing file.
  EXPECT_EQ(Response(1), "RU240606.002");
  EXPECT_EQ(Response(2), "RU240606.002");
  EXPECT_EQ(w.CurrentRequest(), 2) << "back on the request it was on";
}

}  // namespace
}  // namespace eligibility::list::qt
