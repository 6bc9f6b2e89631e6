// What the reference hub and the institutional claim form open above them,
// through the program's side of their interfaces: the real windows, each
// closed as it shows.
#include "menus/qt/neighbour_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"

namespace claims::operations::menus::qt {
namespace {

class NeighbourWindowsInTheProgram : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Institutional Plans of Care", "Data Communications Setup", "Patients"});
    savedFolders = core::core().folders;
    savedSettings = core::core().settings;
    core::core().folders = c->folders;
  }
  void TearDown() override {
    core::core().folders = savedFolders;
    core::core().settings = savedSettings;
    MainDatabase::TearDown();
  }

  // The name and caption of each modal window the call opens, closed as it shows.
  static std::vector<std::string> Opened(const std::function<void()>& call) {
    std::vector<std::string> shown;
    QWidget* last = nullptr;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w == last) return;
      last = w;
      shown.push_back((w->objectName() + " " + w->windowTitle()).toStdString());
      w->close();
    });
    closer.start(10);
    call();
    return shown;
  }

  core::Folders savedFolders;
  core::Settings savedSettings;
};

TEST_F(NeighbourWindowsInTheProgram, TheHubAndTheClaimFormReachTheProgramsWindowsWhileTheyAreGiven) {
  {
    NeighbourWindows given;
    ASSERT_NE(reference::parties::hub::hubNeighbours(), nullptr);
    ASSERT_NE(institutional::keyboard::planOfCareListWindow(), nullptr);
    EXPECT_EQ(Opened([] { institutional::keyboard::planOfCareListWindow()->Show(true, "PCN1"); }),
              std::vector<std::string>{"TfrmPocList Home Health Plan of Care List"});
    EXPECT_EQ(Opened([] { reference::parties::hub::hubNeighbours()->ShowPlanOfCareList(false, "PCN1"); }),
              std::vector<std::string>{"TfrmPocList Home Health Plan of Care List"});
    EXPECT_EQ(Opened([] { reference::parties::hub::hubNeighbours()->ShowDataCommSetupList(); }),
              std::vector<std::string>{"frmCommList Data Communications Setup"});
    // The inquiry's entry form; closed, the loop ends without an answer.
    core::core().settings.EnableMedicareHETSTestMode = false;
    const std::vector<std::string> hets =
        Opened([] { reference::parties::hub::hubNeighbours()->RequestMedicareEligibility("PCN1"); });
    ASSERT_EQ(hets.size(), 1u);
    EXPECT_EQ(hets[0].rfind("TfrmEligReqEntryHETS ", 0), 0u) << hets[0];
  }
  EXPECT_EQ(reference::parties::hub::hubNeighbours(), nullptr);
  EXPECT_EQ(institutional::keyboard::planOfCareListWindow(), nullptr);
}

}  // namespace
}  // namespace claims::operations::menus::qt
