/*
 * Exercises the About box through its real widgets: label texts, layout, the web link and the
 * Shift+7 report key. The fixture fills the core's settings before a box is built and routes
 * messages into a recorder, so the tests read message texts instead of facing dialogs. The hooks
 * OpenUrl and BuildReport are replaced by lambdas that count calls or fail on purpose; the last
 * box keeps its own report hook and writes a real file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "shell/about/about_box_form.h"
#include "platform/testing/test_paths.h"

namespace shell {
namespace {

class ShellAboutBox : public core::test_support::Installation {
 protected:
  // The Qt application must exist before a widget is created, so it comes first. The settings are
  // filled in here because the box takes its texts from them when it is constructed.
  void SetUp() override {
    platform::testing::testApp();
    Installation::SetUp();
    useFolders();
    c->settings.ProductName = "KESTRA";
    c->settings.ServicePackLevel = "2";
    c->settings.OwnershipComment = "Licensed to the demo office. All rights reserved by their owners.";
    c->settings.CopyrightNotice = "Copyright (c) Corvane Technologies";
    scope = std::make_unique<platform::ScopedInteraction>(ui);
  }
  void TearDown() override {
    // The redirection ends before the base class takes the installation down; ui, declared ahead
    // of scope, outlives it in either case.
    scope.reset();
    Installation::TearDown();
  }
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> scope;
};

TEST_F(ShellAboutBox, ShowsTheSettingsAndTakesAScreenshot) {
  TAboutBox box(*c);
  box.show();
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(box.ProductName->text(), QStringLiteral("KESTRA"));
  EXPECT_EQ(box.ServicePack->text(), QStringLiteral("Service Pack 2"));
  EXPECT_EQ(box.WebSiteLink->text(), QStringLiteral("Visit Corvane Technologies on the web"));
  EXPECT_FALSE(box.Version->text().isEmpty());
  EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());  // the built-in picture
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(box.grab().save(QString(kestr::testing::kTestOutputDir) + "/about_box.png"));

  // An empty level gives an empty label, not a bare "Service Pack". This box is never shown, so
  // the constructor alone must set the text.
  c->settings.ServicePackLevel.clear();
  TAboutBox noPack(*c);
  EXPECT_EQ(noPack.ServicePack->text(), QString());
}

TEST_F(ShellAboutBox, HiddenLinkMakesTheBoxEighteenPixelsLower) {
  TAboutBox with(*c);
  // The first box is already built and keeps its full height; only the second sees the changed
  // setting.
  c->settings.AboutBoxWebSiteLinkVisible = false;
  TAboutBox without(*c);
  without.show();
  EXPECT_FALSE(without.WebSiteLink->isVisible());
  EXPECT_EQ(without.height(), with.height() - 18);
  EXPECT_EQ(without.Panel1->height(), with.Panel1->height() - 18);
  EXPECT_EQ(without.OKButton->y(), with.OKButton->y() - 18);
}

TEST_F(ShellAboutBox, SecondClickWithinTheDelayOpensTheSiteOnce) {
  TAboutBox box(*c);
  box.show();
  std::vector<QString> opened;
  box.OpenUrl = [&](const QString& url) {
    opened.push_back(url);
    return true;
  };
  QTest::mouseClick(box.WebSiteLink, Qt::LeftButton);
  QTest::mouseDClick(box.WebSiteLink, Qt::LeftButton);
  EXPECT_TRUE(opened.empty());  // not before the timer
  // The wait runs the event loop the timer needs and returns as soon as the condition holds; 60000
  // ms is only the ceiling for a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 60000));
  QTest::qWait(300);  // a timer left running would open it again by then
  EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("https://www.corvane.example/")});
  box.OpenUrl = [](const QString&) { return false; };
  box.WebSiteLinkClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.texts().empty(); }, 60000));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kMsgWebSiteLaunchFailed});
}

TEST_F(ShellAboutBox, ShiftSevenWritesTheReportAndShowsItsHeader) {
  TAboutBox box(*c);
  box.show();
  int runs = 0;
  box.BuildReport = [&] {
    ++runs;
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    return std::string("KESTRA Technical Information:\r\n\r\n  Version = 1");
  };
  // Shift+7 arrives as an ampersand on some keyboard layouts and as the digit 7 with Shift on
  // others; both forms must start the report.
  QTest::keyClick(box.OKButton, Qt::Key_Ampersand, Qt::ShiftModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"KESTRA Technical Information:\r\n\r\n  Version = 1"});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::keyClick(box.OKButton, Qt::Key_7);  // without Shift: nothing
  EXPECT_EQ(runs, 1);

  ui.clear();
  // The override cursor has to be removed on the exception path too, or the whole application
  // would keep it.
  box.BuildReport = [&]() -> std::string { throw std::runtime_error("Disk full"); };
  QTest::keyClick(&box, Qt::Key_7, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find("Disk full"), std::string::npos);  // the error, no header

  // The real report lands in the install folder.
  box.BuildReport = [&] { return std::string("header"); };
  TAboutBox real(*c);
  real.show();
  ui.clear();
  QTest::keyClick(&real, Qt::Key_7, Qt::ShiftModifier);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("KESTRA Technical Information:", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(install + "TECHZN32.TXT"));
}

}  // namespace
}  // namespace shell
