// Site-wide maintenance markers in [General] of the server's KESTR32.INI
// (claim archiving advice, periodic pack, usage statistics dates), the
// start-up check of the claim table sizes against the 2 GB file limit, and
// the station identifier helpers of the statistics run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/core_state.h"
#include "platform/engine/include/engine4.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_settings.h"

namespace core {

inline constexpr std::uint64_t kClaimFileApproachingLimit = 1'932'735'282;  // 90 % of 2^31
inline constexpr std::uint64_t kClaimFileReachedLimit = 2'040'109'464;      // 95 % of 2^31

// Each operation opens the server's settings file anew and writes through.
void SaveRecommendClaimArchivingDate(const Core& core);

// readCurrentId(counter) is the counter service's current value (2 and 6:
// the next institutional and professional claim numbers).
using CurrentIdFunction = std::function<int(int counter)>;
void SavePeriodicPackMarkers(Core& core, const CurrentIdFunction& readCurrentId);
// With the system counters of the data folder.
void SavePeriodicPackMarkers(Core& core, CODE4 engine, const std::string& dataDir);

void SaveStatInstallDate(const Core& core);
platform::delphi::TDateTime ReadStatLastStatUpdate(const Core& core);
void SaveStatLastStatUpdate(const Core& core, platform::delphi::TDateTime date);
platform::delphi::TDateTime ReadStatInProcessDate(const Core& core);
void SaveStatInProcessDate(const Core& core, platform::delphi::TDateTime date);

// "MM/dd/yyyy" with month 1-12, day 1-31 and year 1800-2999 (or empty).
bool IsSlashDateText(std::string_view text);

// Brings StatAttemptedUpdate, StatLastLocUpdate and StatSucceededUpdate to
// the date-only form when any of the four statistics dates is in an older
// form: they are read with the user locale's formats and written back as
// whole days, or, when one of them cannot be read, all four are deleted.
void ApplyStatisticsDateTimeCorrectionAsNeeded(
    const Core& core, const platform::delphi::FormatSettings& localeFormats = platform::delphi::DefaultFormatSettings());

// The file sizes of the claim tables against the 2 GB limit: the first file
// over a limit gives the warning; LimitReached for the harder one.
using FileSizeFunction = std::function<std::uint64_t(const std::string& path)>;
void CheckClaimTableSizes(const Core& core, const std::string& dataDir, bool& limitReached, std::string& warning,
                          const FileSizeFunction& fileSize = {});

using Guid = std::array<std::uint8_t, 16>;
// A new random identifier; 0 on success (the platform's result code).
int CreateGuid(Guid& guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
void FormatGuidText(const Guid& guid, std::string& text);

}  // namespace core
