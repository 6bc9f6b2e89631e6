/*
 * Drives the scheduling dialog with real mouse clicks and checks both the widgets and the live
 * schedule behind them. The fixture supplies settings, import files, LOBs and rights, so a test
 * sets up live and rights first and then calls open(). The dialog works on the fixture's own live
 * object, which lets a test see what takes effect at once and what waits for Apply(). The tests
 * cover page appearance, arming a task, refusing OK, and list clicks with missing rights.
 */
#include "admin/schedule/qt/scheduler_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/session_rights.h"
#include "core/settings.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace admin::qt {
namespace {

// The dialog's sources point back into this fixture's settings and rights, so a dialog mustn't
// outlive the test that opened it.
class SchedulerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal below clears leftovers from an earlier process with the same id.
    root = std::filesystem::temp_directory_path() / ("scheduler_dialog_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    write("IMPUB92/UB92.MAP", "UB92PRT.TXT\r\n");
    write("IMPUB92/CLINIC.MAP", "CLINIC.TXT\r\n");
    write("IMP1500/EMC320.DAT", "");
    settings.ClaimImport1500Method = 2;
    settings.DataCommTab1Caption = "Clearinghouse";
    // The one slot filled in. Its path matches the command accepted in open(), and it is offered
    // as "Clearinghouse - Send Claims", without the & of the caption.
    auto& slot = settings.DataCommSlots[0];
    slot.Usage = 'A';
    slot.Caption = "&Send Claims";
    slot.Path = "send";
    // Index 0 is institutional and 1 professional, the order the dialog uses for its pages.
    // Medicare is in both, so the second entry tells them apart.
    lobs[0] = {{"MCR", "", "Medicare", "", 23}, {"COM", "", "Commercial", "", 23}};
    lobs[1] = {{"MCR", "", "Medicare", "", 23}, {"BS", "", "Blue Shield", "", 23}};
    // All rights are granted by default; a test that needs fewer replaces the set before calling
    // open().
    for (int r = 0; r < core::kSessionRightCount; ++r) rights.insert(r);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void write(const std::string& name, const std::string& text) {
    const auto path = root / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Showing the dialog matters: the first show event runs the refresh and selects the first
  // visible tab.
  std::unique_ptr<TfrmScheduler> open() {
    SchedulerSources s;
    s.settings = &settings;
    s.serverDir = root.string() + "/";
    s.lobs = lobs;
    s.commandAccepted = [](const std::string& c) { return c == "send"; };
    s.hasRight = [this](int r) { return rights.count(r) > 0; };
    auto dialog = std::make_unique<TfrmScheduler>(live, std::move(s));
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  template <class W>
  W* find(TfrmScheduler& d, const char* name) {
    auto* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  std::filesystem::path root;
  core::Settings settings;
  std::array<common::TSystemLOBInfoList, 2> lobs;
  std::set<int> rights;
  ScheduleState live;
};

TEST_F(SchedulerDialogTest, ScreenshotsOfTheSixPages) {
  live.Activities[kInstImport] = {2, 19.0 / 24, true, false, 0};
  live.claimType(true).ScheduledMapFiles = "|UB92.MAP|";
  live.claimType(false).ScheduledLOBs = "|BS|";
  live.Activities[kProfTransmit].Mode = 1;
  live.claimType(false).TransmitFunctionIndex = 1;
  auto d = open();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Claim Activity Scheduling"));
  QDir().mkpath(kestr::testing::kTestOutputDir);
  // The names follow the activity numbers, because the loop uses one index for both page() and
  // this array.
  const char* names[] = {"inst_import", "inst_process", "inst_transmit", "prof_import", "prof_process", "prof_transmit"};
  for (int i = 0; i < kScheduledActivityCount; ++i) {
    d->PageControl->setCurrentWidget(d->page(i));
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(QString(kestr::testing::kTestOutputDir) + "/scheduler_" + names[i] + ".png"));
  }
  // The institutional processing is controlled by the import.
  auto& c = d->controls(true);
  EXPECT_EQ(c.rbNoProcessSchedule->text(), QStringLiteral("Schedule controlled by claim import settings"));
  EXPECT_TRUE(c.rbNoProcessSchedule->isChecked());
  EXPECT_FALSE(c.rbAutoProcessSchedule->isEnabled());
  EXPECT_TRUE(c.chkProcessErrors->isEnabled());
  // Just the two map files from SetUp() are listed, not the text files named inside them.
  EXPECT_EQ(c.ImportMapListbox->count(), 2);
  EXPECT_EQ(d->controls(false).lblImportMapListbox->text(), QStringLiteral("Select one or more EMC files for import:"));
  EXPECT_EQ(d->controls(false).cbTransmitFunction->currentText(), QStringLiteral("Clearinghouse - Send Claims"));
  EXPECT_NE(d->findChild<QRadioButton*>(QStringLiteral("rbNoImportSchedule1500")), nullptr);
}

// The first dialog lives in its own block so that it is destroyed before the second opens. The
// armed flag can then have survived only in live.
TEST_F(SchedulerDialogTest, InitiateArmsAtOnceCancelKeepsItAndAnotherRadioDisarms) {
  live.Activities[kInstTransmit].Mode = 1;
  live.claimType(true).TransmitFunctionIndex = 1;
  {
    auto d = open();
    auto& c = d->controls(true);
    EXPECT_TRUE(c.BtnInitiateTransmit->isEnabled());
    EXPECT_FALSE(c.lblTransmitInProgress->isVisible());
    QTest::mouseClick(c.BtnInitiateTransmit, Qt::LeftButton);
    EXPECT_TRUE(live.Activities[kInstTransmit].Armed);
    // isVisible() is false for anything on a tab that isn't current, so the page is brought
    // forward before the notice is checked.
    d->PageControl->setCurrentWidget(c.tabTransmit);
    EXPECT_TRUE(c.lblTransmitInProgress->isVisible());
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
  EXPECT_TRUE(live.Activities[kInstTransmit].Armed);

  auto d = open();
  auto& c = d->controls(true);
  d->PageControl->setCurrentWidget(c.tabTransmit);
  // The layout may stretch the radio well beyond its text, and a click in the empty part wouldn't
  // count. Eight pixels in lands on the button itself.
  QTest::mouseClick(c.rbAutoTransmitSchedule, Qt::LeftButton, {}, QPoint(8, c.rbAutoTransmitSchedule->height() / 2));
  // Disarmed by the refresh that the radio change triggers, before any button is pressed, so the
  // Cancel below has nothing to undo.
  EXPECT_FALSE(live.Activities[kInstTransmit].Armed);
  QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  EXPECT_FALSE(live.Activities[kInstTransmit].Armed);
}

TEST_F(SchedulerDialogTest, OkIsRefusedWhileATransmissionHasNoFunction) {
  // Records the message instead of opening a box, which would block the test waiting for an
  // answer.
  platform::RecordingInteraction ui;
  const platform::ScopedInteraction scope(ui);
  live.Activities[kProfTransmit].Mode = 2;
  live.claimType(false).TransmitFunctionIndex = 9;  // no longer offered
  auto d = open();
  auto& c = d->controls(false);
  // With one function on offer, a stored 9 matches nothing and the box shows no selection.
  EXPECT_EQ(c.cbTransmitFunction->currentIndex(), -1);
  QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], kNoTransmitFunctionText);
  EXPECT_EQ(d->PageControl->currentWidget(), c.tabTransmit);

  c.cbTransmitFunction->setCurrentIndex(0);
  EXPECT_TRUE(c.BtnInitiateTransmit->isEnabled() == false);  // daily: nothing to initiate
  QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // Closing with OK doesn't change the schedule by itself; the test makes the call that
  // ShowSchedulerDialog would make. 46000 is a day number and 0.25 is 6:00.
  d->Apply(46000, 0.25);
  // The stored number counts from 1 and the box from 0, so position 0 is saved as 1.
  EXPECT_EQ(live.claimType(false).TransmitFunctionIndex, 1);
  // Recording the day before, 46000 - 1, leaves today's run still to come.
  EXPECT_EQ(live.Activities[kProfTransmit].LastRunDate, 45999);  // 19:00 is still ahead at 6:00
}

TEST_F(SchedulerDialogTest, ClicksOnTheListsToggleChecksAndMissingRightsHidePages) {
  // Institutional processing and both transmissions are left out, so three of the six pages
  // remain.
  rights = {core::kRightImportInstitutionalClaims, core::kRightImportProfessionalClaims,
            core::kRightProcessProfessionalClaims};
  live.Activities[kInstImport].Mode = 2;
  live.Activities[kProfProcess].Mode = 2;
  auto d = open();
  std::vector<QString> shown;
  for (int i = 0; i < d->PageControl->count(); ++i) {
    if (d->PageControl->isTabVisible(i)) shown.push_back(d->PageControl->tabText(i));
  }
  EXPECT_EQ(shown, (std::vector<QString>{"Inst Claim Import", "Prof Claim Import", "Prof Claim Process"}));
  EXPECT_EQ(d->PageControl->currentIndex(), 0);
  // Import without the processing right: import only.
  EXPECT_TRUE(d->controls(true).rbCIOnly->isChecked());
  EXPECT_FALSE(d->controls(true).rbCIandCP->isEnabled());

  QListWidget* files = d->controls(true).ImportMapListbox;
  // Row 1 is UB92.MAP, as the saved list at the end confirms. The click goes to the viewport,
  // which is where an item view receives its mouse events.
  const QRect second = files->visualRect(files->model()->index(1, 0));
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(d->logic().view(true).ImportFiles[1].Checked);

  d->PageControl->setCurrentWidget(d->controls(false).tabProcess);
  QListWidget* lobList = d->controls(false).ProcessLobListbox;
  // One more than the two professional LOBs, because the list starts with an extra entry at row 0.
  ASSERT_EQ(lobList->count(), 3);
  const QRect medicare = lobList->visualRect(lobList->model()->index(1, 0));
  QTest::mouseClick(lobList->viewport(), Qt::LeftButton, {}, medicare.center());
  // Row 2 was never clicked, so it was checked from the start. Unchecking row 1 cleared row 0 with
  // it and left row 2 alone.
  const auto& l = d->logic().view(false).Lobs;
  EXPECT_FALSE(l[0].Checked);
  EXPECT_FALSE(l[1].Checked);
  EXPECT_TRUE(l[2].Checked);
  QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  d->Apply(46000, 0.5);
  // Saved selections are codes between bars, so the one LOB still checked gives "|BS|".
  EXPECT_EQ(live.claimType(false).ScheduledLOBs, "|BS|");
  EXPECT_EQ(live.claimType(true).ScheduledMapFiles, "|UB92.MAP|");
}

}  // namespace
}  // namespace admin::qt
