#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/profile.h"
#include "platform/testing/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int installDemo(const std::string& demo) {
  const std::string command = shellQuoted(kestr::testing::kDemoInstall) + " " + shellQuoted(demo) + " " +
                              shellQuoted(kestr::testing::kBinFolder) + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

std::string medicalAttachmentsSetting(const std::string& demo) {
  return platform::readProfileString(demo + "/server/KESTR32.INI", "General", "EnableUB92MedicalAttachments", "");
}

// The README walks through the demo's medical attachments: the menu must offer them.
TEST(DemoInstallation, OffersTheMedicalAttachmentsAndCompletesAnOlderDemo) {
  char pattern[] = "/tmp/kestr-demo-medat-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string demo = pattern;
  ASSERT_EQ(installDemo(demo), 0);
  EXPECT_EQ(medicalAttachmentsSetting(demo), "1");

  // An older demo lacks the line; running the script again adds it, and a
  // site that switched it off keeps its choice.
  ASSERT_TRUE(platform::writeProfileString(demo + "/server/KESTR32.INI", "General", "EnableUB92MedicalAttachments",
                                           std::nullopt));
  EXPECT_EQ(medicalAttachmentsSetting(demo), "");
  ASSERT_EQ(installDemo(demo), 0);
  EXPECT_EQ(medicalAttachmentsSetting(demo), "1");
  ASSERT_TRUE(platform::writeProfileString(demo + "/server/KESTR32.INI", "General", "EnableUB92MedicalAttachments",
                                           std::string_view("0")));
  ASSERT_EQ(installDemo(demo), 0);
  EXPECT_EQ(medicalAttachmentsSetting(demo), "0");
  fs::remove_all(demo);
}

}  // namespace
