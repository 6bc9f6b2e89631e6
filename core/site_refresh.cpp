/*
 * Brings the server folder's settings file into the install folder and loads from that local copy
 * the few settings the splash window shows. The start-up entry point calls the refresh and turns
 * its result into two decisions: whether to go on and whether to show the splash. The settings are
 * read last, from the file now in place, so a refresh that fails earlier leaves them as they were.
 */
#include "core/site_refresh.h"

#include "common/rwt_ini_file.h"
#include "core/settings_catalogue.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace core {
namespace {

// Folds a to z only, by hand, so the result does not depend on the locale and bytes above 127
// compare as they are.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(text[i]) != fold(prefix[i])) return false;
  }
  return true;
}

void readSplashKeys(Core& core, const std::string& installFile) {
  common::TRwtIniFile ini(installFile);
  auto& s = core.settings;
  const auto text = [&](const char* member) {
    const auto& row = settingRow(member, SettingStore::Site);
    return ini.ReadString(row.section, row.key, row.defaultText);
  };
  s.Copyright = text("Copyright");
  s.CopyrightNotice = MakeCopyrightNotice(s.Copyright);
  s.ProductName = text("ProductName") + "\x99";  // the trade mark sign
  const auto& bypass = settingRow("BypassUserMonitoring", SettingStore::Site);
  // Falls back to false here, not to the row's default text as the string keys do.
  s.BypassUserMonitoring = ini.ReadBool(bypass.section, bypass.key, false);
  s.SplashProductNameTop = text("SplashProductNameTop");
  s.SplashCopyrightTop = text("SplashCopyrightTop");
}

}  // namespace

std::string MakeCopyrightNotice(std::string_view copyright) {
  if (startsWithIgnoreCase(copyright, "Copyright ")) {
    return std::string("\xA9 ") + std::string(copyright.substr(10));
  }
  return std::string(copyright);
}

bool RefreshLocalIniFile(Core& core) {
  const auto& f = core.folders;
  if (f.ServerDir.empty() || f.InstallDir.empty()) return false;
  const auto serverFile = platform::resolveCaseInsensitive(f.ServerDir, kSiteSettingsFileName);
  if (!serverFile) return false;
  const std::string installFile = platform::resolvePath(f.InstallDir + kSiteSettingsFileName);

  // When both folders lead to the same file there is nothing to copy, and it only has to exist.
  if (!platform::samePath(*serverFile, installFile)) {
    std::string bytes;
    if (!platform::readWholeFile(*serverFile, bytes).ok() || !platform::fileExists(*serverFile)) return false;
    if (!platform::replaceFileAtomically(installFile, bytes).ok()) return false;
  } else if (!platform::fileExists(installFile)) {
    return false;
  }
  readSplashKeys(core, installFile);
  return true;
}

RefreshOutcome RefreshLocalIniFileAtStartup(Core& core, platform::UserInteraction& interaction) {
  if (RefreshLocalIniFile(core)) return {true, true};
  // Restore mode goes on without a message and without the splash.
  if (core.modes.RestoreMode) return {true, false};
  interaction.message(kRefreshFailedMessage, platform::MessageKind::error);
  return {false, false};
}

}  // namespace core
