/*
 * Adds to a monthly counter row: it opens the table, locks the file, looks for the row by type,
 * claim kind and first day of the month, and then either raises the count or appends a row. The
 * lock is taken before the search, so two workstations cannot both miss the row and append it, nor
 * add to the same old count. Exceptions end here, and the caller learns of a failure only through
 * the result.
 */
#include "core/usage_statistics.h"

#include <string>

#include "core/core_state.h"
#include "core/lock_attempts.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/clock.h"

namespace core {

namespace {

constexpr int kStatisticLockAttempts = 5;

// The type as the tag key holds it: three characters, blank-padded.
std::string keyType(std::string_view type) {
  // "GEMX" gives "GEM" and "AB" gives "AB "; a shorter key would not line up with the tag's
  // columns.
  std::string t(type.substr(0, 3));
  t.resize(3, ' ');
  return t;
}

}  // namespace

platform::delphi::TDateTime FirstDayOfMonth(platform::delphi::TDateTime date) {
  const platform::delphi::DateParts d = platform::delphi::DecodeDate(date);
  return platform::delphi::EncodeDate(d.year, d.month, 1);
}

platform::delphi::TDateTime LastDayOfMonth(platform::delphi::TDateTime date) {
  const platform::delphi::DateParts d = platform::delphi::DecodeDate(date);
  return platform::delphi::EncodeDate(d.year, d.month, platform::delphi::DaysInMonth(d.year, d.month));
}

bool AddMonthlyUsageStatistic(std::string_view type, char claimType, int count, platform::delphi::TDateTime date) {
  if (!settings().EnableAdvancedStatistics) return true;
  bool result = false;
  try {
    dbaccess::TCBTable stats;
    stats.DataBaseName = kMainDataBaseName;
    stats.SetFileAlias("STATDATA");
    stats.Open();
    stats.SetTag("BY_TYCLFRD");
    stats.GoTop();
    const platform::delphi::TDateTime first = FirstDayOfMonth(date);
    const std::string code = keyType(type);
    // With the first day in the key, a date of the 5th and one of the 28th find the same row.
    const std::string key = code + claimType + dbaccess::DateToDbf(first);
    const platform::delphi::TDateTime today = platform::delphi::Date();
    ScopedLockAttempts attempts(stats.Engine(), kStatisticLockAttempts);
    // The lock was not obtained, so there is nothing to unlock; the table goes with its object.
    if (!stats.FileLock()) return false;
    try {
      // The result turns True only once the row is on file: a write that
      // fails, here or at the unlock, leaves it False.
      if (stats.Seek(key)) {
        stats.ReplaceFloat("SD_COUNT1", stats.FieldAsFloat("SD_COUNT1") + count);
        stats.ReplaceDate("SD_CHGDATE", today);
        stats.FlushRecord();
        stats.Flush();
        result = true;
      } else {
        stats.AppendStart();
        stats.ReplaceString("SD_TYPE", code);
        stats.ReplaceDate("SD_FRDATE", first);
        stats.ReplaceDate("SD_TODATE", LastDayOfMonth(date));
        stats.ReplaceString("SD_CLMTYP", std::string(1, claimType));
        stats.ReplaceFloat("SD_COUNT1", count);
        stats.ReplaceDate("SD_ADDDATE", today);
        result = stats.AppendEnd();
        // Drops the unfinished row, so the unlock below has no half-made record to deal with.
        if (!result) stats.AbandonEdits();
      }
      stats.Unlock();
    } catch (...) {
      result = false;
      // The edit is dropped before the unlock, because Unlock writes pending changes and would try
      // the failed write again. Should Unlock throw here, the outer handler takes that too.
      stats.AbandonEdits();
      stats.Unlock();
      throw;
    }
  } catch (...) {
    // Never reported: the count is only a statistic.
  }
  return result;
}

}  // namespace core
