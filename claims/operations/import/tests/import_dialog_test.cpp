/*
 * Drives the claim import dialog through its button handlers without a window. The ImportDialog
 * fixture hands the dialog a RecordingView that keeps what it is told to show, and lock functions
 * that note each call in lockCalls. A test sets the settings and import files first, then calls
 * dialog(), which also runs FormCreate, queues an answer for any question to come, clicks, and
 * finally compares the view, the lock order and the claim table.
 */
#include "claims/operations/import/claim_import_dialog.h"

#include <gtest/gtest.h>

#include "claims/operations/import/tests/import_fixture.h"
#include "core/access_lock.h"

#include <stdexcept>

namespace claims::operations::import {
namespace {

// Keeps the last value of each recorded setter. SelectedIndex returns what SetFileList passed in,
// so the dialog reads back its own preselection as if the user had left it alone. The panel and
// the import button start visible, so finding them hidden proves that the dialog hid them.
class RecordingView : public ClaimImportDialogView {
 public:
  void SetCaption(const std::string& c) override { caption = c; }
  void SetSelectLabel(const std::string& t) override { label = t; }
  void SetFileList(const std::vector<std::string>& i, int s) override {
    items = i;
    selected = s;
  }
  void SetSelectPanelVisible(bool v) override { panel = v; }
  int SelectedIndex() const override { return selected; }
  bool IsShown() const override { return true; }
  void SetImportVisible(bool v) override { importVisible = v; }
  void SetCancelButton(const std::string& c, bool) override { cancelCaption = c; }
  void SetResultButtons(bool r, bool e) override {
    results = r;
    rejects = e;
  }
  void ShowStatus(const std::string& t) override { status = t; }
  void ShowProgress(int m, int p) override { progress = {m, p}; }
  void ShowTotals(int, double, int, double) override {}
  void ProcessPendingMessages() override {}
  void CloseWithResult(int r) override { closed = r; }

  std::string caption, label, status, cancelCaption;
  std::vector<std::string> items;
  int selected = -1, closed = 0;
  bool panel = true, importVisible = true, results = false, rejects = false;
  std::pair<int, int> progress;
};

class ImportDialog : public testing::ImportTest {
 protected:
  // Builds a new dialog on each call and replaces the one before, while view and lockCalls keep
  // their contents. Settings and import files must be in place beforehand, because FormCreate
  // fills the view from them.
  ClaimImportDialog& dialog() {
    core::ScheduledRunLocks locks;
    locks.acquireExclusiveSystemAccess = [this](bool) {
      lockCalls.push_back("exclusive");
      return 0;
    };
    locks.releaseExclusiveSystemAccess = [this] { lockCalls.push_back("release exclusive"); };
    // Hands out importLock as it stands at the time of the call, so a test can refuse the lock
    // after the dialog exists. Zero grants it.
    locks.acquireClaimImportLock = [this](bool) {
      lockCalls.push_back("import");
      return importLock;
    };
    locks.releaseClaimImportLock = [this] { lockCalls.push_back("release import"); };
    logic = std::make_unique<ClaimImportDialog>(*c, kind(), ui, view, locks);
    logic->FormCreate();
    return *logic;
  }
  // Declared ahead of logic so that it is destroyed after the dialog that uses it.
  RecordingView view;
  std::unique_ptr<ClaimImportDialog> logic;
  std::vector<std::string> lockCalls;
  int importLock = 0;
};

// The folder holds two usable maps and EMPTY.MAP, which names no print file and so is not listed.
// UB92.MAP is preselected at index 1 although A.MAP comes first. The other two methods have
// nothing to offer here, so their lists are empty and the panel is hidden.
TEST_F(ImportDialog, SetUpByMethod) {
  writeMapAndPrint("A.MAP", "A.TXT", {"P1"});
  writeMapAndPrint("UB92.MAP", "B.TXT", {"P1"});
  writeImportFile("EMPTY.MAP", "\r\n");
  const struct {
    int method;
    const char* caption;
    const char* label;
    std::vector<std::string> items;
    int selected;
    bool panel;
  } cases[] = {
      {0, "Institutional Claim Import (Printmorph)", "Select Printmorph Map File (Print File):",
       {"A.MAP (A.TXT)", "UB92.MAP (B.TXT)"}, 1, true},
      {1, "Institutional Claim Import (Intermediate File)", "", {}, -1, false},
      {2, "Institutional Claim Import (EMC File)", "Select EMC File:", {}, -1, false},
  };
  for (const auto& k : cases) {
    c->settings.ClaimImportUB92Method = k.method;
    dialog();
    EXPECT_EQ(view.caption, k.caption);
    EXPECT_EQ(view.label, k.label);
    EXPECT_EQ(view.items, k.items);
    EXPECT_EQ(view.selected, k.selected);
    EXPECT_EQ(view.panel, k.panel);
  }
}

TEST_F(ImportDialog, NoFilesWarnsWithoutLocking) {
  c->settings.ClaimImportUB92MapFile = "";
  dialog().BtnImportClick();
  // The check for files comes before the locks, so a click that cannot lead to an import holds up
  // no other workstation.
  EXPECT_TRUE(lockCalls.empty());
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("There are no valid Institutional claim import Printmorph map files present. These "
                                "Printmorph map files must be present in the \"" + server + "IMPUB92\" directory",
                                0),
            0u);
}

// One map: the panel is hidden and that map is imported; the result buttons
// follow the counts, the file is remembered and the locks are released.
TEST_F(ImportDialog, ASingleMapIsImportedWithThePanelHidden) {
  writeMapAndPrint("ONLY.MAP", "ONLY.TXT", {"P1", "P2"});
  ClaimImportDialog& d = dialog();
  EXPECT_FALSE(view.panel);
  common::TClaimImportRequest caller{};
  // The dialog reports its counts through this pointer, so it is set before the click and caller
  // has to outlive the import.
  d.Request = &caller;
  // The click asks its question before it returns, so the answer has to be waiting by then.
  ui.answerNext(platform::ModalResult::ok);
  d.BtnImportClick();
  EXPECT_EQ(lockCalls, (std::vector<std::string>{"import", "release import"}));
  // The fixture's counter row starts at 100 for this kind, so P1 and P2 become claims 101 and 102.
  EXPECT_EQ(claims(), (std::vector<long>{101, 102}));
  EXPECT_EQ(caller.ImportedCount, 2);
  EXPECT_FALSE(view.importVisible);
  EXPECT_EQ(view.cancelCaption, "&Close");
  EXPECT_TRUE(view.results);
  EXPECT_FALSE(view.rejects);
  EXPECT_EQ(c->settings.ClaimImportUB92MapFile, "ONLY.MAP");
  d.BtnCancelClick();
  EXPECT_EQ(view.closed, ClaimImportDialog::kCloseResult);
}

TEST_F(ImportDialog, DecliningTheQuestionReleasesTheLocksAndImportsNothing) {
  c->settings.ClaimImportUB92Method = kMethodIntermediate;
  c->settings.ClaimImportRequiresExclusive = true;
  writeImportFile("PMRPH.OUT", testing::ClaimLine("P1"));
  ui.answerNext(platform::ModalResult::cancel);
  dialog().BtnImportClick();
  // The locks are taken before the question is asked and given back in reverse order when it is
  // declined. The exclusive one appears here because the setting asks for it.
  EXPECT_EQ(lockCalls, (std::vector<std::string>{"exclusive", "import", "release import", "release exclusive"}));
  EXPECT_TRUE(claims().empty());
  EXPECT_TRUE(view.importVisible);
}

TEST_F(ImportDialog, TheProgressMethodTakesStatusRecordsBeyondTheirTotal) {
  ClaimImportDialog& d = dialog();
  common::TClaimImportStatusInfo status{};
  status.Message.Set("  Importing claim 5  ");
  status.TotalClaims = 2;
  status.ImportedCount = 4;
  status.RejectedCount = 1;
  d.ShowLibraryStatus(status);
  // The position is imported plus rejected, 4 + 1 = 5, and is passed on against the maximum of 2
  // without being cut down to it.
  EXPECT_EQ(view.progress, std::make_pair(2, 5));
  EXPECT_EQ(view.status, "Importing claim 5");
}


// The result buttons preview under the claim import lock: refused while
// another process holds it, released afterwards, also when the report fails.
TEST_F(ImportDialog, TheResultPreviewRunsUnderTheImportLock) {
  c->settings.ClaimImportUB92Method = kMethodIntermediate;
  writeImportFile("PMRPH.OUT", testing::ClaimLine("P1"));
  std::vector<std::string> previews;
  bool fail = false;
  // The preview notes its call before it throws, so a failing one is still counted in previews. It
  // refers to locals of this test and is therefore uninstalled at the end.
  InstallImportReports({{}, [&](const ClaimImportKind&, bool rejects, const ImportReportRun& run) {
                          previews.push_back((rejects ? "rejects " : "detail ") + run.source);
                          if (fail) throw std::runtime_error("report");
                        }});
  ClaimImportDialog& d = dialog();
  ui.answerNext(platform::ModalResult::ok);
  d.BtnImportClick();
  ASSERT_TRUE(view.results);
  ui.clear();
  lockCalls.clear();

  importLock = core::kAccessExclusiveElsewhere;
  d.BtnViewResultsClick(false);
  EXPECT_TRUE(previews.empty());
  // A refused lock is not released: it belongs to the other process.
  EXPECT_EQ(lockCalls, (std::vector<std::string>{"import"}));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find("Please try viewing this report at a later time."), std::string::npos);

  importLock = 0;
  // The second round lets the report throw. The exception must reach the caller, yet the lock is
  // released and the dialog can be closed as after a preview that worked.
  for (const bool failing : {false, true}) {
    fail = failing;
    lockCalls.clear();
    if (failing) {
      EXPECT_THROW(d.BtnViewResultsClick(true), std::runtime_error);
    } else {
      d.BtnViewResultsClick(true);
    }
    EXPECT_EQ(lockCalls, (std::vector<std::string>{"import", "release import"}));
    EXPECT_TRUE(d.FormCloseQuery());
  }
  EXPECT_EQ(previews, (std::vector<std::string>{"rejects Intermediate", "rejects Intermediate"}));
  InstallImportReports({});
}

}  // namespace
}  // namespace claims::operations::import
