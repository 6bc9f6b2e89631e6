/*
 * Runs the real splash and reminder windows against a test installation. The fixture points the
 * program-wide folders and settings at test values and puts the old ones back, because
 * ShowSplashWindow and ShowProgramReminder read that shared state. The tests follow the splash
 * from its first showing through a status text to its timed close, then check the reminder's
 * content, its click result and the message for a damaged file. Pictures of the windows are saved
 * for viewing but not compared.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "shell/splash/reminder.h"
#include "shell/splash/splash.h"
#include "platform/testing/test_paths.h"

namespace shell {
namespace {

using core::test_support::writeFile;

QString outputPath(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return (QString(kestr::testing::kTestOutputDir) + QStringLiteral("/")) + QLatin1String(name);
}

// The splash and the reminder read the program-wide state.
class ShellSplashGui : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // Widgets need an application object, so it is made before a test body creates one.
    platform::testing::testApp();
    savedFolders_ = core::folders();
    savedSettings_ = std::make_unique<core::Settings>(core::settings());
    core::folders().ServerDir = server;
    core::folders().InstallDir = server;  // not a client: nothing copied
    core::settings().CopyrightNotice = "Copyright \xA9 2024 Corvane Technologies";
  }
  void TearDown() override {
    // A test may leave its splash open with the timer stopped. The destructor clears the pointer,
    // and deleting null does nothing.
    delete SplashWindow;
    core::folders() = savedFolders_;
    core::settings() = *savedSettings_;
    Installation::TearDown();
  }
  core::Folders savedFolders_;
  std::unique_ptr<core::Settings> savedSettings_;
};

TEST_F(ShellSplashGui, SplashWithProductNameFooterAndTimer) {
  // A long name, to make fitProductName shrink the font.
  core::settings().ProductName = "Acme Claims Processing Suite Deluxe Edition";
  TSplash* splash = ShowSplashWindow();
  ASSERT_EQ(splash, SplashWindow);
  EXPECT_TRUE(splash->lblProductName->isVisible());
  EXPECT_TRUE(splash->ImageNoProductName->isVisible());
  EXPECT_FALSE(splash->ImageProductName->isVisible());
  // Shrunk until it fits its label.
  EXPECT_LE(QFontMetrics(splash->lblProductName->font()).horizontalAdvance(splash->lblProductName->text()),
            splash->lblProductName->width());
  EXPECT_EQ(splash->lblCopyright->text(), QString::fromUtf8(" Copyright \u00A9 2024 Corvane Technologies"));
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_TRUE(splash->grab().save(outputPath("splash.png")));

  ShowSplashStatus("Reindexing all database files ... please wait.");
  EXPECT_FALSE(splash->Timer1->isActive());
  EXPECT_EQ(splash->lblCopyright->text(), QStringLiteral(" Reindexing all database files ... please wait."));
  EXPECT_TRUE(splash->grab().save(outputPath("splash_status.png")));

  RestoreSplashFooter();
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_EQ(splash->Timer1->interval(), 1000);
  EXPECT_TRUE(splash->lblCopyright->text().startsWith(QStringLiteral(" Copyright")));
  // Waits with events running, as the one-second timer needs them. After this the local splash
  // pointer may be dangling and must not be used.
  QTRY_VERIFY_WITH_TIMEOUT(SplashWindow == nullptr, 5000);
  ShowSplashStatus("no splash any more");  // nothing happens
}

TEST_F(ShellSplashGui, BuiltInPictureAndHiddenCopyright) {
  core::settings().ProductName = "KESTRA Zenta Professional";
  core::settings().SplashCopyrightTop = "-";
  TSplash* splash = ShowSplashWindow();
  EXPECT_TRUE(splash->ImageProductName->isVisible());
  EXPECT_FALSE(splash->lblProductName->isVisible());
  EXPECT_FALSE(splash->lblCopyright->isVisible());
  // New text does not show a hidden label, so a status message keeps to the '-' setting.
  ShowSplashStatus("Packing all database files ... please wait.");
  EXPECT_FALSE(splash->lblCopyright->isVisible());
  EXPECT_TRUE(splash->grab().save(outputPath("splash_builtin.png")));
}

TEST_F(ShellSplashGui, ReminderWindow) {
  writeFile(server + "REMINDER.RTF",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red192\\green0\\blue0;}\n"
            "%FORM_CAPTION% Annual Support Renewal\\par\n"
            "%FORM_HEIGHT% 300\\par\n"
            "\\qc\\b\\fs32 %PRODUCT_NAME% Support Renewal\\b0\\fs24\\par\\pard\n"
            "Your support agreement for \\i %product_name%\\i0  ends on \\cf1 March 31\\cf0 .\\par\n"
            "\\tab Click this text to renew online \\u8212? it only takes a minute.\\par}");
  core::settings().ProductName = "Kestra";
  core::settings().UpdateReminderURL = "https://renew.example/";
  // Nine days before the fixed clock, so the reminder is due.
  core::settings().UpdateReminderDate = platform::delphi::EncodeDate(2024, 3, 1);
  const platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2024, 3, 10));
  const ProgramReminder reminder = PrepareProgramReminder(core::core());
  ASSERT_TRUE(reminder.show);
  // Built directly, since ShowProgramReminder would block in exec until someone closes the window.
  std::unique_ptr<QDialog> form(CreateProgramReminderWindow(nullptr, reminder));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Annual Support Renewal"));
  EXPECT_EQ(form->height(), 300);
  auto* ok = form->findChild<QPushButton*>(QStringLiteral("BtnOK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("&Close"));
  auto* text = form->findChild<QTextBrowser*>(QStringLiteral("SimpleRichEdit"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Kestra Support Renewal")));
  EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("%FORM")));
  EXPECT_GE(form->minimumWidth(), 360);
  // Showing the form applies its layout; before that the button's geometry is not settled.
  form->show();
  EXPECT_TRUE(form->grab().save(outputPath("program_reminder.png")));
  // The OK button stays centred in its panel.
  const QWidget* panel = ok->parentWidget();
  EXPECT_NEAR(ok->geometry().center().x(), panel->width() / 2, 2);

  // The press goes to the viewport, where the event filter sits. done sets the result even though
  // exec is not running.
  QTest::mouseClick(text->viewport(), Qt::LeftButton);
  EXPECT_EQ(form->result(), static_cast<int>(platform::ModalResult::yes));
}

TEST_F(ShellSplashGui, DamagedReminderGivesAMessage) {
  writeFile(server + "REMINDER.RTF", "{\\rtf1 {\\b never closed");
  // Day 1 lies far in the past, so the reminder is due and the file gets read.
  core::settings().UpdateReminderDate = 1;
  platform::RecordingInteraction ui;
  const platform::ScopedInteraction scoped(ui);
  EXPECT_FALSE(ShowProgramReminder(nullptr));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], DamagedReminderText(server + "REMINDER.RTF"));
  // The date moves on although the file is damaged, so the same message does not come back at
  // every start.
  EXPECT_GT(core::settings().UpdateReminderDate, 1);
}

}  // namespace
}  // namespace shell
