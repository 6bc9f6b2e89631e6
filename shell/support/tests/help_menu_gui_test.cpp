/*
 * Runs the Help menu functions against a real QMenu without a browser. The fixture builds a menu
 * with the fixed item names and registers a catcher as Qt's handler for file and https addresses,
 * so each opened page or link ends up in a list the tests can read. Messages are recorded only
 * where a test puts the recording interaction in place. Since folders and settings are
 * program-wide, the fixture saves them in SetUp and puts them back in TearDown.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "shell/support/help_and_links.h"

namespace shell {
namespace {

// Takes the place of the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Qt calls this by its name, "open", so it has to stay a slot with a single QUrl parameter; the
  // moc include at the end of the file belongs to it.
  void open(const QUrl& url) { urls.push_back(url); }
};

class ShellSupportHelpMenu : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    platform::testing::testApp();
    // Saved before the first change below, or TearDown would restore the altered values.
    savedFolders_ = core::folders();
    savedSettings_ = std::make_unique<core::Settings>(core::settings());
    core::folders().InstallDir = install;
    // Only these two schemes are caught; an address with another one would go to the real desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Eight actions in menu order, a count the tests rely on. AboutItem is a name the Help
    // functions do not look for, so it must come through untouched.
    for (const char* name : {"HelpTopics1", "WebHelpLinksDivider", "OnlineSoftwareUpdateDivider",
                             "OnlineSoftwareUpdate1", "MedicareNSVInformation1", "HIPAACertificationInformation1",
                             "PrivacyPolicy1", "AboutItem"}) {
      QAction* a = menu.addAction(QString::fromLatin1(name));
      a->setObjectName(QString::fromLatin1(name));
      if (QByteArray(name).endsWith("Divider")) a->setSeparator(true);
    }
  }
  void TearDown() override {
    // The handlers point at the catcher, which dies with the fixture, so they must be taken out
    // first.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    core::folders() = savedFolders_;
    core::settings() = *savedSettings_;
    Installation::TearDown();
  }
  QStringList names() const {
    QStringList n;
    for (QAction* a : menu.actions()) n << a->objectName();
    return n;
  }
  // Finds hidden items too, because it searches the menu's children by object name. That works for
  // added links as well, as the menu is their parent.
  QAction* action(const char* name) const { return menu.findChild<QAction*>(QString::fromLatin1(name)); }

  // The application exists before any widget.
  bool appReady_ = (platform::testing::testApp(), true);
  // Has to stay below appReady_: members are built in the order of their declaration, and a QMenu
  // cannot be made without the application.
  QMenu menu;
  UrlCatcher catcher;
  platform::RecordingInteraction ui;
  core::Folders savedFolders_;
  std::unique_ptr<core::Settings> savedSettings_;
};

TEST_F(ShellSupportHelpMenu, WebHelpLinkItemsFromTheSettings) {
  core::Settings& s = core::settings();
  // Links 1 and 4 are complete and 3 has a caption but no address, so just two items are expected.
  // They keep their settings numbers: the second item is number 4, not 2.
  s.WebHelpCaption1 = "User &Forum";
  s.WebHelpURL1 = "https://forum.example/";
  s.WebHelpCaption3 = "No address";
  s.WebHelpCaption4 = "Manual";
  s.WebHelpURL4 = "https://manual.example/?u=%USER_EMAIL%";
  std::vector<std::pair<int, int>> requests;
  AddWebHelpMenuItems(&menu, [&](int action, int index) { requests.emplace_back(action, index); });
  EXPECT_EQ(names(), (QStringList{"HelpTopics1", "WebHelpLinksDivider", "WebHelpLinkItem1", "WebHelpLinkItem4",
                                  "OnlineSoftwareUpdateDivider", "OnlineSoftwareUpdate1", "MedicareNSVInformation1",
                                  "HIPAACertificationInformation1", "PrivacyPolicy1", "AboutItem"}));
  EXPECT_TRUE(action("WebHelpLinksDivider")->isVisible());
  EXPECT_EQ(action("WebHelpLinkItem1")->text(), QStringLiteral("User &Forum"));
  EXPECT_EQ(action("WebHelpLinkItem4")->property("tag").toInt(), 4);
  // With a request given, the click only reports the action and the index; no address has been
  // opened at this point.
  action("WebHelpLinkItem4")->trigger();
  EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{kPendingWebHelpLink, 4}}));

  // The one-shot timer's part: the address with the user's e-mail.
  core::core().SessionUserEmail = "a b@example.com";
  EXPECT_TRUE(OpenWebHelpLink(4));
  ASSERT_EQ(catcher.urls.size(), 1);
  // Compared in fully encoded form, since the space and the @ of the e-mail must arrive as %20 and
  // %40 for the query to stay intact.
  EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded), QStringLiteral("https://manual.example/?u=a%20b%40example.com"));
  // The fixture's saved copies cover folders and settings but not the session, so the address is
  // cleared by hand.
  core::core().SessionUserEmail.clear();

  RemoveWebHelpMenuItems(&menu);
  EXPECT_FALSE(names().contains(QStringLiteral("WebHelpLinkItem1")));
  EXPECT_FALSE(names().contains(QStringLiteral("WebHelpLinkItem4")));
  // Ten actions less the two links: the fixed ones are still there.
  EXPECT_EQ(menu.actions().size(), 8);
}

// Relies on starting settings without any web help link.
TEST_F(ShellSupportHelpMenu, NoLinksHideTheDivider) {
  AddWebHelpMenuItems(&menu);
  EXPECT_FALSE(action("WebHelpLinksDivider")->isVisible());
  EXPECT_EQ(menu.actions().size(), 8);
}

TEST_F(ShellSupportHelpMenu, OpeningTheMenuFollowsTheSwitches) {
  core::Settings& s = core::settings();
  s.EnableSoftwareUpdates = false;
  s.EnableMedicareNSVInfoWebLink = false;
  s.EnableHIPAACertInfoWebLink = false;
  s.EnablePrivacyPolicyWebLink = true;
  UpdateHelpMenuItems(&menu);
  EXPECT_FALSE(action("OnlineSoftwareUpdate1")->isVisible());
  // The divider is hidden although PrivacyPolicy1 is visible: that item alone does not call for
  // it, whereas the HIPAA item switched on below does.
  EXPECT_FALSE(action("OnlineSoftwareUpdateDivider")->isVisible());
  EXPECT_TRUE(action("PrivacyPolicy1")->isVisible());
  s.EnableHIPAACertInfoWebLink = true;
  UpdateHelpMenuItems(&menu);
  EXPECT_TRUE(action("OnlineSoftwareUpdateDivider")->isVisible());

  std::vector<std::pair<int, int>> requests;
  const auto request = [&](int a, int i) { requests.emplace_back(a, i); };
  MedicareNSVInformation(request);
  HIPAACertificationInformation(request);
  PrivacyPolicy(request);
  // These items carry no link index, hence -1 beside each action number.
  EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{2, -1}, {3, -1}, {4, -1}}));
}

TEST_F(ShellSupportHelpMenu, HelpPagesAndMissingHelp) {
  const platform::ScopedInteraction scoped(ui);
  // No help folder exists yet, so the call must fail with one error box that names the full path
  // of the page.
  EXPECT_FALSE(ShowHelpContext(25));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], MissingHelpText(install + "Help/Kestr32/context-25.html"));
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);

  std::filesystem::create_directories(install + "Help/Kestr32");
  core::test_support::writeFile(install + "Help/Kestr32/context-1.html", "<html/>");
  core::test_support::writeFile(install + "Help/Kestr32/index.html", "<html/>");
  // Only context-1.html was written, so this succeeds only if 0 is turned into 1.
  EXPECT_TRUE(AppHelp(0));  // context 0 counts as 1
  HelpTopics();
  ASSERT_EQ(catcher.urls.size(), 2);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), QString::fromStdString(install + "Help/Kestr32/context-1.html"));
  EXPECT_EQ(catcher.urls[1].toLocalFile(), QString::fromStdString(install + "Help/Kestr32/index.html"));

  InitializeHelp();
  EXPECT_TRUE(Help().htmlHelp);
  FinalizeHelp();
  EXPECT_FALSE(Help().htmlHelp);

  // A link that is not set, or a local document, cannot be opened: without
  // the Internet sentence, which only a web address gets.
  ui.clear();
  // Link 2 has no address in the settings, so there is an empty target and nothing to open, just
  // the message.
  EXPECT_FALSE(OpenWebHelpLink(2));
  EXPECT_EQ(ui.texts().back(), kDocumentNotOpenedText);

}

// The demo installation as scripts/demo-install makes it: Help Topics opens
// its help index, with no message.
TEST_F(ShellSupportHelpMenu, TheDemosHelpTopicsPageIsFound) {
  const platform::ScopedInteraction scoped(ui);
  const std::string demo = root + "/demo";
  // Makes a text one shell word: it is set in single quotes, and a quote inside closes the word,
  // adds an escaped quote and opens it again. So it's becomes 'it'\''s'.
  const auto quoted = [](const std::string& text) {
    std::string q = "'";
    for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string command = quoted(kestr::testing::kDemoInstall) + " " + quoted(demo) + " " +
                              quoted(kestr::testing::kBinFolder) + " >/dev/null 2>&1";
  // The script's output is thrown away, so its exit status is the only sign of failure; the test
  // stops here if the demo was not made.
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The closing slash is needed, as the help folder's name is joined straight onto this.
  core::folders().InstallDir = demo + "/install/";
  HelpTopics();
  // The streamed text is evaluated only when the check fails, and then there is at least one
  // message for front() to return.
  EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
  ASSERT_EQ(catcher.urls.size(), 1);
  const std::string page = catcher.urls[0].toLocalFile().toStdString();
  EXPECT_EQ(page, demo + "/install/Help/Kestr32/index.html");
  const std::string text = core::test_support::readFile(page);
  // The title shows that the file opened is the real help index and not just a file at the right
  // path.
  EXPECT_NE(text.find("<title>Kestr32 Help Topics</title>"), std::string::npos);
  InitializeHelp();
  EXPECT_TRUE(Help().htmlHelp);
  FinalizeHelp();
}

}  // namespace
}  // namespace shell

#include "help_menu_gui_test.moc"
