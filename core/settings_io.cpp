/*
 * Fills the settings from the per-user store and the site file, and writes changes back to both.
 * The load first settles which override groups the user has a personal choice for, then reads the
 * rows in catalogue order, and last derives the values that depend on several settings. While
 * reading, it keeps the text of each site value it read, by catalogue index. The save compares
 * against those texts and writes only the site keys that differ, so it relies on a load having run
 * before it. Per-user values are written first, as one update.
 */
#include "core/settings_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "common/rwt_ini_file.h"
#include "core/settings_catalogue.h"
#include "core/site_refresh.h"
#include "platform/delphi/clock.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace core {
namespace {

constexpr std::size_t kGroupCount = static_cast<std::size_t>(OverrideGroup::Count);

// Relies on the purge groups standing next to each other in the enum, from PurgeXmit to
// PurgeActivityLog. A group added between them is treated as a purge group.
bool isPurgeGroup(OverrideGroup g) {
  return g >= OverrideGroup::PurgeXmit && g <= OverrideGroup::PurgeActivityLog;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// The second comparison makes two folders equal when their texts differ only in the case of ASCII
// letters.
bool sameFolderText(const std::string& a, const std::string& b) {
  return platform::samePath(a, b) || lowerAscii(platform::folderPath(a)) == lowerAscii(platform::folderPath(b));
}

class Reader {
 public:
  explicit Reader(Core& core) : core_(core), site_(core.siteReadPath()) {}

  std::optional<std::string> raw(const SettingEntry& e) {
    if (e.store == SettingStore::User) {
      // The protected store comes first; a secret not found there is still taken from the ordinary
      // per-user store, and the next save moves it.
      if (e.has(Protected)) {
        if (auto secret = core_.protectedStore().readValue(e.section, e.key)) return secret;
      }
      return core_.userStore().readValue(e.section, e.key);
    }
    // Without a site file every site key counts as absent, which leads the load to its default.
    if (site_.FileName().empty()) return std::nullopt;
    return site_.ReadValue(e.section, e.key,
                           e.type == SettingType::Long ? platform::kProfileLongBufferSize
                                                       : platform::kProfileBufferSize);
  }

 private:
  Core& core_;
  common::TRwtIniFile site_;
};

// Which override groups this user has a personal choice for.
std::array<bool, kGroupCount> readOverrideGroups(const std::vector<SettingEntry>& catalogue, Reader& reader) {
  std::array<bool, kGroupCount> fromUser{};
  for (const auto& e : catalogue) {
    if (e.store != SettingStore::User || !e.has(TestKey)) continue;
    const auto text = reader.raw(e);
    bool present;
    // Purge keys are numbers in which -1, or a text that is no number, means no personal choice; a
    // stored 0 is a choice. The other groups need only a text that is not empty.
    if (isPurgeGroup(e.group)) {
      present = text && common::TryStrToInt(*text).value_or(-1) != -1;
    } else {
      present = text && !text->empty();
    }
    fromUser[static_cast<std::size_t>(e.group)] = present;
  }
  return fromUser;
}

// For a group, exactly one store is read: the per-user rows when the user has a choice, otherwise
// the site rows. A skipped row leaves its member alone, so the two stores never overwrite each
// other within a group.
bool readThisRow(const SettingEntry& e, const std::array<bool, kGroupCount>& fromUser) {
  if (e.has(Single)) return false;
  if (e.group == OverrideGroup::None) return true;
  const bool user = fromUser[static_cast<std::size_t>(e.group)];
  return (e.store == SettingStore::User) == user;
}

void deriveDataCommSlots(Settings& s) {
  s.DataCommSlotsAvailable = false;
  for (int n = 0; n < kDataCommSlotCount; ++n) {
    auto& slot = s.DataCommSlots[n];
    // A site path defines the slot. A site caption without a path does so only when buttons with
    // an invalid path are enabled.
    slot.Configured = !s.SiteDataCommPath[n].empty() ||
                      (s.DataCommEnableButtonOnInvalidPath && !s.SiteDataCommCaption[n].empty());
    std::string caption = s.UserDataCommCaption[n];
    std::string path = s.UserDataCommPath[n];
    if (slot.Configured) {
      // In a slot the site defines, the user's caption or path survives only if that change is
      // allowed and the text is not empty. In other slots the user's texts are kept as they are.
      if (!(s.DataCommAllowCaptionChange && !caption.empty())) caption = s.SiteDataCommCaption[n];
      if (!(s.DataCommAllowPathChange && !path.empty())) path = UndoubleQuotes(s.SiteDataCommPath[n]);
    }
    SplitCaptionHint(caption, slot.Caption, slot.Hint);
    slot.Path = path;
    slot.Usage = s.SiteDataCommUsage[n].empty() ? 'N' : s.SiteDataCommUsage[n][0];
    slot.TabIndex = s.SiteDataCommTabIndex[n];
    const bool usable = slot.Usage == 'A' || slot.Usage == 'U' || slot.Usage == 'H';
    // One slot with a known usage that is configured, or that users may fill themselves, is enough
    // to make the feature available.
    if (usable && (slot.Configured || s.DataCommAllowUnusedConfig)) s.DataCommSlotsAvailable = true;
  }
}

void splitMenuCaptions(Settings& s) {
  std::pair<std::string*, std::string*> captions[] = {
      {&s.ImportCaption, &s.ImportHint},           {&s.ListCaption, &s.ListHint},
      {&s.ProcessCaption, &s.ProcessHint},         {&s.PrepareCaption, &s.PrepareHint},
      {&s.EntryCaption, &s.EntryHint},             {&s._1500ImportCaption, &s._1500ImportHint},
      {&s._1500ListCaption, &s._1500ListHint},     {&s._1500ProcessCaption, &s._1500ProcessHint},
      {&s._1500PrepareCaption, &s._1500PrepareHint}, {&s._1500EntryCaption, &s._1500EntryHint},
  };
  for (auto& [caption, hint] : captions) {
    const std::string text = *caption;
    SplitCaptionHint(text, *caption, *hint);
  }
}

void deriveValues(Core& core, const std::array<bool, kGroupCount>& fromUser, bool printMethodPending,
                  bool printMethod1500Pending) {
  Settings& s = core.settings;
  const auto& env = core.environment;
  const auto userChose = [&](OverrideGroup g) { return fromUser[static_cast<std::size_t>(g)]; };

  // Cisco AnyConnect user interface program.
  const std::string cisco = platform::toSlashes(s.CiscoInstallPathWithSlash);
  // The configured folder counts only if it ends in a slash: "/opt/x/" gives "/opt/x/vpnui", while
  // an empty text or "/opt/x" gives the fixed path.
  s.CiscoVPNClientPath = !cisco.empty() && cisco.back() == '/' ? cisco + "vpnui" : "/opt/cisco/anyconnect/bin/vpnui";

  s.CopyrightNotice = MakeCopyrightNotice(s.Copyright);

  // Backup and restore folders: the removable-drive default once the site
  // setting that enables it is known.
  for (std::string* path : {&s.DatabaseBackupPath, &s.DatabaseRestorePath}) {
    if (path->empty() && s.EnableRemovableMediaBackups && env.findFirstRemovableDrive) {
      *path = env.findFirstRemovableDrive();
    }
    *path = platform::folderPath(*path);
  }
  s.AcrobatExePath = platform::toSlashes(s.AcrobatExePath);
  // A stored path that no longer exists is searched for again. The result may be empty, which the
  // next step depends on.
  if (s.AcrobatExePath.empty() || !platform::fileExists(s.AcrobatExePath)) {
    s.AcrobatExePath = env.findAcrobatReader ? env.findAcrobatReader("", s.AcrobatAllowVersion301) : "";
  }
  // Must follow the search above: the preprinted method becomes the default exactly when no reader
  // was found.
  if (printMethodPending) s.ClaimPrintPreprintedMethod = s.AcrobatExePath.empty();
  if (printMethod1500Pending) s.ClaimPrintPreprintedMethod1500 = s.AcrobatExePath.empty();

  s.FlyOverFieldHintLineLength = std::clamp(s.FlyOverFieldHintLineLength, 40, 120);
  // Keeps the months within 0 to 24: -3 becomes 0 and 30 becomes 24.
  if (s.TransmitClaimsFromDateIncrementMonths < 1) s.TransmitClaimsFromDateIncrementMonths = 0;
  if (s.TransmitClaimsFromDateIncrementMonths > 24) s.TransmitClaimsFromDateIncrementMonths = 24;

  deriveDataCommSlots(s);

  // The user's remittance path wins only if it is permitted and not empty; otherwise the site's
  // path takes its place.
  if (!(s.PermitAnsi835Config && !s.AnsiUB92Path.empty())) s.AnsiUB92Path = s.SiteAnsiUB92Path;
  if (!(s.PermitAnsi835Config && !s.Ansi1500Path.empty())) s.Ansi1500Path = s.SiteAnsi1500Path;
  if (!(s.PermitAnsi835Config && !s.AnsiCommonPath.empty())) s.AnsiCommonPath = s.SiteAnsiCommonPath;

  if (!s.LimitTransmitClaimsFeatureEnabled) {
    s.LimitTransmitClaimsDisplayed = false;
    s.LimitTransmitClaimsDisplayMonths = 0;
  } else if (!userChose(OverrideGroup::LimitTransmit)) {
    // Differing server and install folders mean a network setup, which selects the network pair of
    // site limits. A personal choice is left as it was read.
    const bool network = !sameFolderText(core.folders.ServerDir, core.folders.InstallDir);
    s.LimitTransmitClaimsDisplayed = network ? s.LimitTransmitClaimsDisplayedNetwork : s.LimitTransmitClaimsDisplayedLocal;
    s.LimitTransmitClaimsDisplayMonths =
        network ? s.LimitTransmitClaimsDisplayMonthsNetwork : s.LimitTransmitClaimsDisplayMonthsLocal;
  }

  splitMenuCaptions(s);

  // Drops a single leading bar, so "|A|B" becomes "A|B". This has to come before the lists are
  // copied to the preferred ones below.
  for (std::string* list : {&s.PredefinedUB92ServiceTypePayers, &s.Predefined1500ServiceTypePayers}) {
    if (!list->empty() && list->front() == '|') list->erase(0, 1);
  }
  if (!userChose(OverrideGroup::UB92ServiceType)) s.PreferredUB92ServiceTypePayers = s.PredefinedUB92ServiceTypePayers;
  if (!userChose(OverrideGroup::P1500ServiceType)) s.Preferred1500ServiceTypePayers = s.Predefined1500ServiceTypePayers;

  // The text "MISSING" marks a rule text that was not set, and the general rule text is used in
  // its place.
  if (s.MasterUB92MandateNPIControlSettings270 == "MISSING") {
    s.MasterUB92MandateNPIControlSettings270 = s.MasterUB92MandateNPIControlSettings;
  }
  if (s.Master1500MandateNPIControlSettings270 == "MISSING") {
    s.Master1500MandateNPIControlSettings270 = s.Master1500MandateNPIControlSettings;
  }

  // A user who postponed the update reminder keeps the later date.
  const double today = std::floor(platform::delphi::Date());
  // With a site date of day 100 and a user date of day 120, day 110 takes 120. Before day 100, or
  // once the user's date has passed, the site date stands.
  if (s.UpdateReminderDate != 0 && today >= std::floor(s.UpdateReminderDate) && s.UserUpdateReminderDate >= today) {
    s.UpdateReminderDate = s.UserUpdateReminderDate;
  }

  if (!s.EnablePromptForClaimAckRejectsOnlyReport) s.PromptForClaimAckRejectsOnlyReport = false;
  if (s.EnableMedicareHETSSupport) s.ShowMedicareHETSFeature = true;
  if (!s.EnableSoftwareUpdates) s.IncludeAutoUpdateFilesInBackup = false;

  for (std::string* file : {&s.EditDistributionImportFile, &s.NpiRuleDistributionImportFile}) {
    if (file->find('.') == std::string::npos) *file += ".txt";
  }
}

bool isNpiRuleText(const SettingEntry& e) {
  return e.member == "MasterUB92MandateNPIControlSettings" || e.member == "Master1500MandateNPIControlSettings";
}

bool isPrepare5010Key(const SettingEntry& e) {
  return e.member.rfind("Ansi5010PrepareSeparateFile", 0) == 0 || e.member == "MasterUB92Prepare5010ControlSettings" ||
         e.member == "Master1500Prepare5010ControlSettings";
}

}  // namespace

// A run of quotes of any length shrinks to one, so three in a row also leave a single quote.
std::string UndoubleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"' && !out.empty() && out.back() == '"') continue;
    out.push_back(c);
  }
  return out;
}

// Splits at the first bar: "Import|Read a file" gives the caption "Import" and the hint "Read a
// file". Further bars stay in the hint.
void SplitCaptionHint(const std::string& text, std::string& caption, std::string& hint) {
  const auto bar = text.find('|');
  if (bar == std::string::npos) {
    caption = text;
    hint.clear();
  } else {
    hint = text.substr(bar + 1);
    caption = text.substr(0, bar);
  }
}

void LoadSettings(Core& core) {
  Settings& s = core.settings;
  const auto& catalogue = settingsCatalogue();
  Reader reader(core);

  core.folders.ProgramDir = core.programFolder();
  // Settled before any row is read, because a site row must be skipped when the user's test key is
  // set, wherever the two stand in the catalogue.
  const auto fromUser = readOverrideGroups(catalogue, reader);
  // These two defaults depend on the reader path, which is known only after all rows are read, so
  // the loop just notes that they are due.
  bool printMethodPending = false, printMethod1500Pending = false;
  s.loadedSiteText.assign(catalogue.size(), std::string());

  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const SettingEntry& e = catalogue[i];
    if (!readThisRow(e, fromUser)) continue;
    const auto text = reader.raw(e);
    const bool parsed = text && parseSettingText(e, *text, s);
    // An absent text and one that does not convert are handled alike.
    if (!parsed) {
      if (e.has(NoReaderDefault)) {
        (e.member == "ClaimPrintPreprintedMethod" ? printMethodPending : printMethod1500Pending) = true;
      } else {
        applySettingDefault(e, s, core.folders.ServerDir);
      }
    } else if (e.has(Undouble)) {
      e.ref<std::string>(s) = UndoubleQuotes(e.ref<std::string>(s));
    }
    // Kept in the form the save would write, so a flag stored as "2" is remembered as "1" and does
    // not look changed. It is taken before deriveValues, so a member altered there differs from
    // it.
    if (e.store == SettingStore::Site) s.loadedSiteText[i] = formatSettingText(e, s);
  }
  deriveValues(core, fromUser, printMethodPending, printMethod1500Pending);
}

bool SaveUserSettings(Core& core) {
  Settings& s = core.settings;
  const auto& catalogue = settingsCatalogue();
  auto& user = core.userStore();

  // Whole days only; the next load uses this date if the user has postponed the reminder.
  s.UserUpdateReminderDate = static_cast<int>(std::trunc(s.UpdateReminderDate));
  // The user's slots are written as they stand, also where they repeat the
  // site's: what the user set is what the next start reads.
  for (int n = 0; n < kDataCommSlotCount; ++n) {
    const auto& slot = s.DataCommSlots[n];
    s.UserDataCommCaption[n] = slot.Hint.empty() ? slot.Caption : slot.Caption + "|" + slot.Hint;
    s.UserDataCommPath[n] = slot.Path;
  }
  // A per-user remittance path that merely repeats the site's is stored
  // empty, so that a later change of the site value still reaches this user.
  std::pair<std::string, std::string> ansiPaths[] = {{s.AnsiUB92Path, s.SiteAnsiUB92Path},
                                                      {s.Ansi1500Path, s.SiteAnsi1500Path},
                                                      {s.AnsiCommonPath, s.SiteAnsiCommonPath}};
  for (auto& [mine, site] : ansiPaths) {
    if (mine == site) mine.clear();
  }

  bool ok = true;
  user.beginUpdate();
  for (const auto& e : catalogue) {
    if (e.store != SettingStore::User || e.has(Single) || e.has(NotSaved)) continue;
    // The load switches this prompt off when its feature is disabled; writing it then would wipe
    // the user's stored choice.
    if (e.member == "PromptForClaimAckRejectsOnlyReport" && !s.EnablePromptForClaimAckRejectsOnlyReport) continue;
    if (e.section == "ANSI" && !s.PermitAnsi835Config) continue;
    if (e.has(SlotCaption) || e.has(SlotPath)) {
      const bool unusedConfig = s.DataCommAllowUnusedConfig && !s.DataCommSlots[e.slot].Configured;
      const bool allowed = e.has(SlotCaption) ? s.DataCommAllowCaptionChange : s.DataCommAllowPathChange;
      // Where the user may not change a configured slot, the slot holds the site's text, which
      // must not be stored as a personal one.
      if (!allowed && !unusedConfig) continue;
    }
    std::string text = formatSettingText(e, s);
    if (e.section == "ANSI") {
      text = e.member == "AnsiUB92Path" ? ansiPaths[0].first
             : e.member == "Ansi1500Path" ? ansiPaths[1].first
                                          : ansiPaths[2].first;
    }
    if (e.has(Protected)) {
      const bool kept = core.protectedStore().writeString(e.section, e.key, text).ok();
      // The clear copy of earlier versions goes once the protected one is written.
      if (kept) user.deleteValue(e.section, e.key);
      ok = kept && ok;
      continue;
    }
    // The write stands left of &&, so it is carried out even after an earlier one failed; the
    // result only records that something went wrong.
    ok = user.writeString(e.section, e.key, text).ok() && ok;
  }
  ok = user.endUpdate().ok() && ok;

  const std::string sitePath = core.siteWritePath();
  // The per-user values are already written at this point; false reports that the site part was
  // not done.
  if (sitePath.empty()) return false;
  const bool writeNpiRules = s.AllowMandateNPIControlConfiguration && s.MandateNPIRulesChanged;
  // Done before the loop, which formats the rule texts from the members rebuilt here.
  if (writeNpiRules && core.environment.rebuildMandateNPIRuleTexts) core.environment.rebuildMandateNPIRuleTexts(s);
  common::TRwtIniFile ini(sitePath);
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const SettingEntry& e = catalogue[i];
    if (e.store != SettingStore::Site || !e.has(SaveSite)) continue;
    if (isNpiRuleText(e) && !writeNpiRules) continue;
    if (isPrepare5010Key(e) && !s.AllowPrepare5010ControlConfiguration) continue;
    // Only what this run changed: writing back the values read at this
    // run's start would undo another workstation's change made meanwhile.
    const std::string text = formatSettingText(e, s);
    // Without a load there are no remembered texts, and each site row that passes the tests above
    // is written.
    const bool known = i < s.loadedSiteText.size();
    if (known && text == s.loadedSiteText[i]) continue;
    if (ini.WriteString(e.section, e.key, text)) {
      // Remembering the written text keeps a second save from writing it again; after a failed
      // write the old text stays, so the row still counts as changed.
      if (known) s.loadedSiteText[i] = text;
    } else {
      ok = false;
    }
  }
  if (writeNpiRules) s.MandateNPIRulesChanged = false;
  return ok;
}

}  // namespace core
