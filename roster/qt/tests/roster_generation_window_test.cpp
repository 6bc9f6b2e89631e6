// The generation dialog offscreen before and after a run (photographed), and
// its two ways out: Close gives OK, the close box does not.
#include "roster/qt/roster_generation_window.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling::qt {
namespace {

// Creates the output folder first, because saving a pixmap does not make missing directories;
// mkpath also succeeds when the folder is already there.
QString shot(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + "/" + name;
}

class RosterGenerationWindow : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines"});
    core::Core& program = core::core();
    program.folders = c->folders;
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    // The engine handle comes from the shared roster table, so that table has to be open before
    // this line, which is why the open is asserted.
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
    testing::AddTypedRow("BSROSTER", {{"R_ROSTER", "5"}, {"R_LOCATION", "RL"}, {"R_STATUS", "CLN"}});
  }
  void TearDown() override {
    core::Core& program = core::core();
    // The core object is shared with SetUp, so the handle and folders are cleared before the base
    // fixture tears down what they refer to.
    program.CodeBaseSession = 0;
    program.folders = {};
    MainDatabase::TearDown();
  }
};

TEST_F(RosterGenerationWindow, BeforeAndAfterARunAndItsWaysOut) {
  // Each pass builds its own dialog and does a full run; only the way out differs. Pictures are
  // taken in the first pass alone, so the second does not overwrite them.
  for (const bool closeButton : {true, false}) {
    roster::TRosterClaimsRequest request{};
    request.RosterNumber = 5;
    TfrmClaimRosterGenerate1500 dialog(request);
    // Replaces the real generation: one progress report goes through the callback, then the totals
    // are written into the request.
    dialog.logic().runner = [](roster::TRosterClaimsRequest& r, roster::TRosterStatusCallback callback, void* user) {
      roster::TRosterStatusInfo status{};
      status.Message.Set("Generating claim 2 of 2");
      status.LinesFound = 2;
      status.ClaimsGenerated = 2;
      status.AmountGenerated = 900000;  // 90.00
      callback(user, &status);
      r.ClaimsGenerated = 2;
      // The request takes the amount as a plain 90.0, while the status above carries it times
      // 10,000: 900000 / 10000 = 90.00.
      r.AmountGenerated = 90.0;
      return RosterClaimsCall{};
    };
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Professional Roster Claim Generation");
    EXPECT_FALSE(dialog.control(kBtnViewResults)->isVisible());
    if (closeButton) {
      EXPECT_TRUE(dialog.grab().save(shot("roster_generation_before.png")));
    }
    // Queued before GenerateClick, which returns only when the run is over, so a question asked
    // during it finds its answer waiting.
    ui.answerNext(platform::ModalResult::ok);
    dialog.logic().GenerateClick();
    QApplication::processEvents();
    auto* bar = qobject_cast<QProgressBar*>(dialog.control(kRosterProgressBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(dialog.view().value("GeneratedDollars"), "90.00");
    EXPECT_TRUE(dialog.control(kBtnViewResults)->isVisible());
    EXPECT_FALSE(dialog.control(kBtnGenerate)->isVisible());
    if (closeButton) {
      EXPECT_TRUE(dialog.grab().save(shot("roster_generation_after.png")));
      qobject_cast<QPushButton*>(dialog.control(kBtnGenerationClose))->click();
      // click() runs its slots before returning, so the result can be read at once.
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    } else {
      dialog.close();
      // Rejected is also what a QDialog holds before anything sets it, so this shows that neither
      // the run nor the close box accepted the dialog.
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
  }
}

}  // namespace
}  // namespace rosterbilling::qt
