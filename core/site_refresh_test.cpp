/*
 * Runs the refresh against real files in a temporary installation and checks both its result and
 * what is left on disk. The failure cases compare the local copy before and after, since a failed
 * refresh must not damage it. The start-up wrapper is driven with a recording interaction in place
 * of message boxes, so the tests can count the messages and read their text.
 */
#include "core/site_refresh.h"

#include <sys/stat.h>

#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

class CoreSiteRefresh : public Installation {};

TEST_F(CoreSiteRefresh, CopiesTheServerFileAndReadsTheSplashKeys) {
  useFolders();
  writeFile(server + "KESTR32.INI",
            "[General]\r\nProductName=Kestr\r\nCopyright=copyright 2020 X\r\nBypassUserMonitoring=1\r\n"
            "SplashProductNameTop=-1\r\nSplashCopyrightTop=120\r\n");
  // Starts with different content, so the equality below can only come from the copy.
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=Old\r\n");
  ASSERT_TRUE(RefreshLocalIniFile(*c));
  EXPECT_EQ(readFile(install + "KESTR32.INI"), readFile(server + "KESTR32.INI"));
  const auto& s = c->settings;
  EXPECT_EQ(s.ProductName, "Kestr\x99");
  EXPECT_EQ(s.Copyright, "copyright 2020 X");
  EXPECT_EQ(s.CopyrightNotice, "\xA9 2020 X");
  EXPECT_TRUE(s.BypassUserMonitoring);
  // The splash positions stay text, so a negative value arrives as written.
  EXPECT_EQ(s.SplashProductNameTop, "-1");
  EXPECT_EQ(s.SplashCopyrightTop, "120");
}

TEST(CoreCopyrightNotice, ReplacesTheWordCopyright) {
  const std::pair<const char*, const char*> cases[] = {
      {"COPYRIGHT 2020 X", "\xA9 2020 X"}, {"(c) 2020 X", "(c) 2020 X"}, {"Copyright", "Copyright"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(MakeCopyrightNotice(in), out) << in;
}

TEST_F(CoreSiteRefresh, AFailedCopyLeavesTheOldLocalCopy) {
  useFolders();
  const std::string old = "[General]\r\nProductName=Old\r\n";
  writeFile(install + "KESTR32.INI", old);
  // The server file cannot be read (here: a folder in its place).
  std::filesystem::create_directory(server + "KESTR32.INI");
  // The name resolves but reading it as a file fails, so the refresh stops before it touches the
  // install folder.
  EXPECT_FALSE(RefreshLocalIniFile(*c));
  EXPECT_EQ(readFile(install + "KESTR32.INI"), old);
  // The folder has to go before a file can be written under the same name.
  std::filesystem::remove(server + "KESTR32.INI");

  // A read-only local copy cannot be replaced.
  writeFile(server + "KESTR32.INI", "[General]\r\nProductName=New\r\n");
  ::chmod((install + "KESTR32.INI").c_str(), 0444);
  EXPECT_FALSE(RefreshLocalIniFile(*c));
  EXPECT_EQ(readFile(install + "KESTR32.INI"), old);
  ::chmod((install + "KESTR32.INI").c_str(), 0644);
  // The same call succeeds once the write permission is back, so the permission alone caused the
  // failure above.
  EXPECT_TRUE(RefreshLocalIniFile(*c));
  EXPECT_EQ(readFile(install + "KESTR32.INI"), "[General]\r\nProductName=New\r\n");
}

TEST_F(CoreSiteRefresh, MissingFoldersOrServerFileFail) {
  EXPECT_FALSE(RefreshLocalIniFile(*c));  // no folders
  useFolders();
  EXPECT_FALSE(RefreshLocalIniFile(*c));  // no server file
  c->folders.ServerDir = root + "/nowhere/";
  EXPECT_FALSE(RefreshLocalIniFile(*c));
}

TEST_F(CoreSiteRefresh, OwnServerNeedsOnlyTheFile) {
  useFolders();
  // With the server folder set to the install folder nothing is copied; the first call fails for
  // want of the file, the second finds it under a lower-case name.
  c->folders.ServerDir = install;
  EXPECT_FALSE(RefreshLocalIniFile(*c));
  writeFile(install + "kestr32.ini", "[General]\r\nProductName=Self\r\n");  // any letter case
  EXPECT_TRUE(RefreshLocalIniFile(*c));
  EXPECT_EQ(c->settings.ProductName, "Self\x99");
}

TEST_F(CoreSiteRefresh, StartupShowsTheMessageOutsideRestoreMode) {
  useFolders();
  platform::RecordingInteraction recorder;
  // No server file was written, so the refresh fails in both halves of this test and only the
  // restore mode differs.
  auto outcome = RefreshLocalIniFileAtStartup(*c, recorder);
  EXPECT_FALSE(outcome.continueStart);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].text,
            "Unable to retrieve configuration settings from the server installation directory. If this problem "
            "persists after several attempts, please report it to your distributor. This program will now be "
            "terminated.");
  // Drops the first message, so the check for no calls at the end covers the second run only.
  recorder.clear();
  c->modes.RestoreMode = true;
  outcome = RefreshLocalIniFileAtStartup(*c, recorder);
  EXPECT_TRUE(outcome.continueStart);
  EXPECT_FALSE(outcome.showSplash);
  EXPECT_TRUE(recorder.calls().empty());
}

}  // namespace
}  // namespace core
