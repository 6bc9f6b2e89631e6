/*
 * Drives the two real claim menu windows over a fake host and checks what they show and which host
 * calls a key, a menu opening or a command leads to. The windows depend on settings and user
 * rights in the global core state, so the fixture saves both, installs known values and puts the
 * old ones back after each test. The tests change settings before they build a window, and each
 * window is a local that goes away before the fixture's host it points to.
 */
#include "menus/qt/claim_menu_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "attachments/medical/list/qt/medical_attach_type_dialog.h"
#include "core/core_state.h"
#include "menus/tests/fake_menu_host.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::menus::qt {
namespace {

class ClaimMenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    saved = core::core().settings;
    savedRights = core::core().SessionRights;
    core::core().settings = testing::defaultSettings();
    core::core().SessionRights.fill(true);
  }
  void TearDown() override {
    core::core().settings = saved;
    core::core().SessionRights = savedRights;
  }
  // The window with one of its menus open, as one picture.
  void screenshot(ClaimMenuForm& form, const char* menuName, const char* file) {
    form.show();
    // Pending show and layout events run here, because the position of the menu's item on the menu
    // bar is read next.
    QApplication::processEvents();
    auto* menu = form.MainMenu1->findChild<QMenu*>(QString::fromLatin1(menuName));
    // A missing menu ends only this helper; the calling test carries on with its next line.
    ASSERT_NE(menu, nullptr);
    const QRect item = form.MainMenu1->actionGeometry(menu->menuAction());
    menu->popup(form.MainMenu1->mapToGlobal(item.bottomLeft()));
    QApplication::processEvents();
    // A popup is placed in screen coordinates, so taking off the form's own screen position gives
    // its place in the picture.
    const QPoint at = menu->pos() - form.mapToGlobal(QPoint(0, 0));
    // Large enough for whichever reaches further: a form 600 wide with a menu 250 wide at x 400
    // needs 650.
    QPixmap picture(std::max(form.width(), at.x() + menu->width()), std::max(form.height(), at.y() + menu->height()));
    picture.fill(Qt::lightGray);
    QPainter paint(&picture);
    paint.drawPixmap(0, 0, form.grab());
    paint.drawPixmap(at, menu->grab());
    paint.end();
    picture.save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) + "/" + file));
    menu->close();
  }
  core::Settings saved;
  std::array<bool, 29> savedRights{};
  platform::RecordingInteraction ui;
  // Declared after ui because it is given ui: members are destroyed in reverse order, so the scope
  // ends while ui still exists.
  platform::ScopedInteraction scope{ui};
  testing::FakeHost host;
};

TEST_F(ClaimMenuWindow, BothMenusWithTheirMenusOpen) {
  core::Settings& s = core::core().settings;
  s.EnableUB92MedicalAttachments = s.EnableUB92Ansi270EligibilitySupport = s.Enable1500Ansi270EligibilitySupport = true;
  s.AllowUB92Ansi5010Production = s.Allow1500Ansi5010Production = true;
  s.ShowMedicareHETSFeature = true;
  {
    TfrmClaimMenu form(&host);
    EXPECT_EQ(form.windowTitle(), "Institutional Claims Menu");
    EXPECT_EQ(form.label(MenuButton::Prepare)->text(), "Prep&are Claims");
    EXPECT_EQ(form.button(MenuButton::Import)->toolTip(), "Import claims from another program");
    EXPECT_EQ(form.action("ClaimStatusResponseLog1")->text(), "&Claim Status Response && Acknowledgment Log");
    EXPECT_TRUE(form.action("MedAttMenuDivider")->isVisible());
    // An item that belongs only to the other menu gives null, whereas one this menu has but hides
    // can still be looked up.
    EXPECT_EQ(form.action("Roster1"), nullptr);
    screenshot(form, "Maintain1", "claim-menu-ub92.png");
    screenshot(form, "Attachments1", "claim-menu-ub92-attachments.png");
  }
  {
    TfrmClaimMenu1500 form(&host);
    EXPECT_EQ(form.windowTitle(), "Professional Claims Menu");
    EXPECT_NE(form.action("InquiriesWithErrors1"), nullptr);
    EXPECT_EQ(form.action("Attachments1"), nullptr);
    screenshot(form, "View1", "claim-menu-1500.png");
    screenshot(form, "Roster1", "claim-menu-1500-roster.png");
  }
}

TEST_F(ClaimMenuWindow, AltAndAButtonLetterGoesToTheButtonBeforeTheMainMenu) {
  core::core().settings.ProcessEnabled = false;
  TfrmClaimMenu form(&host);
  form.show();
  QApplication::processEvents();
  // Drops what was recorded while the window was built, so the list compared below holds only what
  // the keys caused.
  host.calls.clear();
  // "&Attachments" and "Prep&are Claims" share the letter: the button wins.
  host.setupOk = false;
  QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
  QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);  // P&rocess, disabled
  QTest::keyClick(&form, Qt::Key_I, Qt::NoModifier);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"acquire+warn", "RunPrepareSetup", "release"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
}

TEST_F(ClaimMenuWindow, TheViewMenuProbesItsReportsAsItOpens) {
  TfrmClaimMenu form(&host);
  host.missingTables = {"BCIMPPR"};
  auto* view = form.MainMenu1->findChild<QMenu*>(QStringLiteral("View1"));
  ASSERT_NE(view, nullptr);
  // Raising the signal by hand runs the probe without putting a popup on the screen.
  emit view->aboutToShow();
  EXPECT_FALSE(form.action("LastClaimImportReport1")->isEnabled());
  EXPECT_TRUE(form.action("LastClaimStatusRequestReport1")->isEnabled());
  EXPECT_FALSE(form.action("ClaimActivityLog1")->isEnabled()) << "no activity log yet";
}

TEST_F(ClaimMenuWindow, TheWindowStaysOpenWhileAReportShows) {
  TfrmClaimMenu form(&host);
  form.show();
  QApplication::processEvents();
  bool openDuring = false;
  host.during = [&] {
    form.close();
    form.reject();
    openDuring = form.isVisible();
  };
  form.action("AcceptedClaims1")->trigger();
  // The flag starts as false, so this also fails if the hook never ran.
  EXPECT_TRUE(openDuring);
  form.action("Close1")->trigger();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ClaimMenuWindow, TheAttachmentTypeDialogGivesTheCheckedTypeOnlyOnOk) {
  struct Case {
    const char* checked;
    int result;
    // Empty means no choice was made. Type 0 is a real answer, so a plain int could not tell it
    // from a cancelled dialog.
    std::optional<int> type;
  };
  const Case cases[] = {{"rbEsrd", QDialog::Rejected, std::nullopt},
                        {"rbEsrd", QDialog::Accepted, 3},
                        {"rbAmbulance", QDialog::Accepted, 2},
                        {"rbTherapy701", QDialog::Accepted, 1},
                        {"rbTherapy700", QDialog::Accepted, 0}};
  for (const Case& c : cases) {
    using namespace attachments::medical::list::qt;
    // Takes the place of the modal run: it checks a button and returns the result at once, so
    // nothing waits for a user.
    SetMedicalAttachTypeDialogExec([&](TfrmMedicalAttachTypeSelection& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Medical Attachment Type Selection");
      dialog.findChild<QRadioButton*>(QString::fromLatin1(c.checked))->setChecked(true);
      return c.result;
    });
    EXPECT_EQ(ChooseMedicalAttachmentType(nullptr), c.type) << c.checked;
  }
  // The hook outlives the loop and refers to its row, so it is emptied before another test can
  // open the dialog.
  attachments::medical::list::qt::SetMedicalAttachTypeDialogExec({});
}

}  // namespace
}  // namespace claims::operations::menus::qt
