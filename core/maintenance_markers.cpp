/*
 * Keeps the maintenance markers for archiving, packing and statistics in the General section of
 * the site INI file, and also checks claim table sizes and makes GUIDs. Each INI function opens
 * the file at core.siteWritePath() for itself, so they share no open file, only the keys and
 * core.settings. Some dates are stored as whole day numbers and others as short date text, and
 * each reader must match the form its writer uses. ApplyStatisticsDateTimeCorrectionAsNeeded
 * converts or clears statistics entries that are not in slash date form.
 */
#include "core/maintenance_markers.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "common/rwt_ini_file.h"
#include "common/system_counters.h"
#include "core/activity_log.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

constexpr const char* kGeneral = "General";

// Drops the time of day: 45444.5, noon on 1 June 2024, becomes 45444.
int wholeDay(platform::delphi::TDateTime date) { return static_cast<int>(std::floor(date)); }

// "ddddd" is the Delphi short date pattern, so the text carries no time.
std::string dateText(platform::delphi::TDateTime date) {
  return platform::delphi::FormatDateTime("ddddd", std::floor(date));
}

}  // namespace

// With the recommendation switched off, the stored entry is left as it is.
void SaveRecommendClaimArchivingDate(const Core& core) {
  if (!core.settings.RecommendClaimArchiving) return;
  common::TRwtIniFile(core.siteWritePath())
      .WriteInteger(kGeneral, "RecommendClaimArchivingNextDate", core.settings.RecommendClaimArchivingNextDate);
}

// Updates core.settings as well as the INI file, so the running program and the next start count
// from the same markers. If counter 2 gives -1 and counter 6 gives 5120, the UB92 marker stays and
// the 1500 marker becomes 5120. An empty function counts as two unreadable counters.
void SavePeriodicPackMarkers(Core& core, const CurrentIdFunction& readCurrentId) {
  if (!core.settings.EnablePeriodicPackOnExit) return;
  auto& s = core.settings;
  // A counter that cannot be read keeps its last marker rather than -1,
  // which would make every later start count a pack's worth of claims.
  const int ub92 = readCurrentId ? readCurrentId(2) : -1;
  const int p1500 = readCurrentId ? readCurrentId(6) : -1;
  if (ub92 != -1) s.PeriodicPackLastUB92ClaimNumber = ub92;
  if (p1500 != -1) s.PeriodicPackLast1500ClaimNumber = p1500;
  // The pack date moves on even when neither counter could be read.
  s.PeriodicPackLastPackDate = wholeDay(platform::delphi::Date());
  common::TRwtIniFile ini(core.siteWritePath());
  ini.WriteInteger(kGeneral, "PeriodicPackLastUB92ClaimNumber", s.PeriodicPackLastUB92ClaimNumber);
  ini.WriteInteger(kGeneral, "PeriodicPackLast1500ClaimNumber", s.PeriodicPackLast1500ClaimNumber);
  ini.WriteInteger(kGeneral, "PeriodicPackLastPackDate", s.PeriodicPackLastPackDate);
}

// The lambda borrows engine and dataDir, which is enough because it is used only during this call;
// with periodic packing off it is never called.
void SavePeriodicPackMarkers(Core& core, CODE4 engine, const std::string& dataDir) {
  SavePeriodicPackMarkers(core, [&](int counter) { return common::ReadCurrentID(engine, dataDir, counter); });
}

void SaveStatInstallDate(const Core& core) {
  common::TRwtIniFile(core.siteWritePath()).WriteInteger(kGeneral, "StatInstallDate", core.settings.StatInstallDate);
}

// A missing entry and text that is not a date both give 0.0, so the caller cannot tell them apart.
platform::delphi::TDateTime ReadStatLastStatUpdate(const Core& core) {
  const std::string text = common::TRwtIniFile(core.siteWritePath()).ReadString(kGeneral, "StatLastStatUpdate", "");
  return platform::delphi::TryStrToDate(text).value_or(0.0);
}

void SaveStatLastStatUpdate(const Core& core, platform::delphi::TDateTime date) {
  try {
    common::TRwtIniFile(core.siteWritePath()).WriteString(kGeneral, "StatLastStatUpdate", dateText(date));
  } catch (const std::exception&) {
    // a date that cannot be written as text leaves the marker as it was
  }
}

// A missing entry reads as 0, which matches SaveStatInProcessDate deleting the key for day 0.
platform::delphi::TDateTime ReadStatInProcessDate(const Core& core) {
  return common::TRwtIniFile(core.siteWritePath()).ReadInteger(kGeneral, "StatInProcessDate", 0);
}

void SaveStatInProcessDate(const Core& core, platform::delphi::TDateTime date) {
  common::TRwtIniFile ini(core.siteWritePath());
  // The time is dropped before the test for 0, so a value such as 0.75 clears the entry too.
  const int day = wholeDay(date);
  if (day == 0) {
    ini.DeleteKey(kGeneral, "StatInProcessDate");
  } else {
    ini.WriteInteger(kGeneral, "StatInProcessDate", day);
  }
}

// Accepts only the MM/DD/YYYY shape, or empty text, since an absent entry needs no correction.
// "06/01/2024" passes; "6/1/2024" and "06/01/2024 10:00" fail on length, and "13/01/2024" on the
// month.
bool IsSlashDateText(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
  // A character that is not a digit gives -1, which falls outside each range tested below. The
  // length check above keeps the indexes within the text.
  const auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int month = number(0, 2), day = number(3, 2), year = number(6, 4);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1800 && year <= 2999;
}

// Works in three steps: test the form of the entries, read the date-times with the caller's
// formats, then rewrite or delete them. Each step catches its own exceptions and only logs them,
// so nothing derived from std::exception reaches the caller from a step.
void ApplyStatisticsDateTimeCorrectionAsNeeded(const Core& core, const platform::delphi::FormatSettings& localeFormats) {
  const bool keepLog = core.settings.StatKeepLog;
  const auto log = [&](const std::string& line) {
    if (keepLog) WriteClaimActivityLog(core, "STATS: " + line);
  };
  // Order matters: the later loops read and rewrite just the first three by index, while the form
  // test and the deletion cover all four.
  const char* const keys[4] = {"StatAttemptedUpdate", "StatLastLocUpdate", "StatSucceededUpdate", "StatLastStatUpdate"};
  const std::string path = core.siteWritePath();
  log("ApplyStatisticsDateTimeCorrectionAsNeeded: Entering");
  // Starts true, so a failure on the first read counts as nothing to correct and leaves the
  // entries untouched.
  bool newForm = true;
  try {
    log("Checking INI entries for new format");
    common::TRwtIniFile ini(path);
    // One entry in another form is enough to start the correction, and the entries after it are
    // then not read.
    for (const char* key : keys) newForm = newForm && IsSlashDateText(ini.ReadString(kGeneral, key, ""));
    log(newForm ? "Has new format INI date entries" : "Has ### OLD ### format INI date entries");
  } catch (const std::exception&) {
    log("ApplyStatisticsDateTimeCorrectionAsNeeded: ### EXCEPTION (1) ###");
  }
  if (newForm) {
    log("ApplyStatisticsDateTimeCorrectionAsNeeded: Exiting");
    return;
  }
  // Zero means not read: if the reading breaks off, the remaining values stay 0 and lead to the
  // deletion below.
  double values[3] = {0, 0, 0};
  try {
    log("Attempting to read date/time INI entries with Windows format settings");
    common::TRwtIniFile ini(path);
    for (int i = 0; i < 3; ++i) {
      const std::string text = ini.ReadString(kGeneral, keys[i], "");
      values[i] = platform::delphi::TryStrToDateTime(text, localeFormats).value_or(0.0);
    }
    log("Read of date/time INI entries completed:");
    for (int i = 0; i < 3; ++i) log(std::string("  ") + keys[i] + " = " + platform::delphi::FloatToStr(values[i]));
  } catch (const std::exception&) {
    log("ApplyStatisticsDateTimeCorrectionAsNeeded: ### EXCEPTION (2) ###");
  }
  try {
    common::TRwtIniFile ini(path);
    // All or nothing: a single zero among the three discards every statistics date instead of
    // leaving a partial set.
    if (values[0] != 0 && values[1] != 0 && values[2] != 0) {
      log("Writing out INI entries in date-only format");
      for (int i = 0; i < 3; ++i) ini.WriteString(kGeneral, keys[i], dateText(values[i]));
      log("Read-back of string values just written:");
      ini.UpdateFile();
      for (int i = 0; i < 3; ++i) log(std::string("  ") + keys[i] + " = '" + ini.ReadString(kGeneral, keys[i], "") + "'");
    } else {
      log("One or more of the date/time INI entries are zero");
      log("Deleting all date-related INI file entries");
      for (const char* key : keys) ini.DeleteKey(kGeneral, key);
      log("Read-back of string values just deleted (should be empty):");
      ini.UpdateFile();
      for (const char* key : keys) log(std::string("  ") + key + " = '" + ini.ReadString(kGeneral, key, "") + "'");
    }
  } catch (const std::exception&) {
    log("ApplyStatisticsDateTimeCorrectionAsNeeded: ### EXCEPTION (3) ###");
  }
  log("ApplyStatisticsDateTimeCorrectionAsNeeded: Exiting");
}

// Goes through the tables in order and stops at the first one over either threshold, so at most
// one warning is returned. limitReached is set only for the reached limit; an approaching file
// gives a warning alone.
void CheckClaimTableSizes(const Core& core, const std::string& dataDir, bool& limitReached, std::string& warning,
                          const FileSizeFunction& fileSize) {
  (void)core;
  limitReached = false;
  warning.clear();
  static constexpr const char* kFiles[] = {"BCCLAIM.DBF", "BCCPAYER.DBF", "BCLINES.DBF",
                                           "BSCLAIM.DBF", "BSCPAYER.DBF", "BSLINES.DBF"};
  const std::string contact = ComposeSupportContactText(core.settings);
  for (int i = 0; i < 6 && warning.empty(); ++i) {
    const std::string path = platform::resolvePath(platform::joinPath(dataDir, kFiles[i]));
    std::uint64_t size = 0;
    // A supplied function replaces the disk lookup, so sizes can be given without files that
    // large.
    if (fileSize) {
      size = fileSize(path);
    } else {
      // The error_code form does not throw; a missing or unreadable file counts as size 0 and
      // gives no warning.
      std::error_code ec;
      const auto n = std::filesystem::file_size(path, ec);
      size = ec ? 0 : n;
    }
    // Depends on the order of kFiles: the first three are the BC tables, the last three the BS
    // ones.
    const std::string kind = i < 3 ? "institutional" : "professional";
    // Tested before the approaching limit, as a size over the higher threshold would match both.
    // The comparison is strict, so a file exactly at the limit is not yet over it.
    if (size > kClaimFileReachedLimit) {
      limitReached = true;
      warning = "The " + kind + " claim file '" + kFiles[i] + "' has reached the " +
                "maximum physical size allowed. Corrective action will be required before you " +
                "can safely use the program. " + contact;
    } else if (size > kClaimFileApproachingLimit) {
      warning = "The " + kind + " claim file '" + kFiles[i] + "' is " +
                "approaching its maximum physical size allowed. Please archive " + kind +
                " claims and pack the " + kind + " claims database files " +
                "immediately to reduce the file's size to an acceptable level. " +
                "Important: The program will lock itself if this warning is ignored " +
                "and the maximum allowed file size is reached.";
    }
  }
}

// Returns 0, or -1 when the random source throws; guid may then be partly filled and must not be
// used.
int CreateGuid(Guid& guid) {
  try {
    std::random_device device;
    for (std::size_t i = 0; i < guid.size(); i += 4) {
      const std::uint32_t r = device();
      // Splits each 32-bit draw low byte first: 0x11223344 is stored as 44 33 22 11. Four bytes
      // are written per draw, so the size of Guid has to be a multiple of four.
      for (std::size_t j = 0; j < 4; ++j) guid[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
  } catch (const std::exception&) {
    return -1;
  }
  // These two bytes are fixed up after the fill, which would otherwise overwrite them. Only the
  // marked bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF below.
  guid[6] = static_cast<std::uint8_t>((guid[6] & 0x0F) | 0x40);  // version 4: random
  guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);  // the standard variant
  return 0;
}

// Writes the bytes in array order without swapping any group, replacing what text held. Sixteen
// bytes give 38 characters: 32 digits, four dashes and the braces.
void FormatGuidText(const Guid& guid, std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text = "{";
  for (std::size_t i = 0; i < guid.size(); ++i) {
    // Dashes before these bytes give the usual 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[guid[i] >> 4];
    text += kHex[guid[i] & 0x0F];
  }
  text += '}';
}

}  // namespace core
