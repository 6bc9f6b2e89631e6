#include "reference/codes/lookups/gem_statistics.h"

#include <string>

#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/clock.h"

namespace reference::codes {

namespace {

constexpr int kStatisticLockAttempts = 5;

// The engine's lock attempts for the table's lifetime, put back after.
class LockAttemptsFor {
 public:
  LockAttemptsFor(dbaccess::TCBEngine* engine, int attempts) : engine_(engine) {
    if (!engine_) return;
    saved_ = engine_->LockAttempts();
    engine_->SetLockAttempts(attempts);
  }
  ~LockAttemptsFor() {
    if (engine_) engine_->SetLockAttempts(saved_);
  }
  LockAttemptsFor(const LockAttemptsFor&) = delete;
  LockAttemptsFor& operator=(const LockAttemptsFor&) = delete;

 private:
  dbaccess::TCBEngine* engine_;
  int saved_ = 0;
};

}  // namespace

bool AddGEMUsageStatistic(char ClaimType, int Count, platform::delphi::TDateTime Date) {
  if (!core::settings().EnableAdvancedStatistics) return true;
  bool result = false;
  try {
    dbaccess::TCBTable stats;
    stats.DataBaseName = core::kMainDataBaseName;
    stats.SetFileAlias("STATDATA");
    stats.Open();
    stats.SetTag("BY_TYCLFRD");
    stats.GoTop();
    const platform::delphi::DateParts month = platform::delphi::DecodeDate(Date);
    const platform::delphi::TDateTime first = platform::delphi::EncodeDate(month.year, month.month, 1);
    const platform::delphi::TDateTime last = platform::delphi::EncodeDate(
        month.year, month.month, platform::delphi::DaysInMonth(month.year, month.month));
    const std::string key = std::string("GEM") + ClaimType + dbaccess::DateToDbf(first);
    const platform::delphi::TDateTime today = platform::delphi::Date();
    LockAttemptsFor attempts(stats.Engine(), kStatisticLockAttempts);
    if (!stats.FileLock()) return false;
    try {
      // The result turns True only once the row is on file: a write that
      // fails, here or at the unlock, leaves it False.
      if (stats.Seek(key)) {
        stats.ReplaceFloat("SD_COUNT1", stats.FieldAsFloat("SD_COUNT1") + Count);
        stats.ReplaceDate("SD_CHGDATE", today);
        stats.FlushRecord();
        stats.Flush();
        result = true;
      } else {
        stats.AppendStart();
        stats.ReplaceString("SD_TYPE", "GEM");
        stats.ReplaceDate("SD_FRDATE", first);
        stats.ReplaceDate("SD_TODATE", last);
        stats.ReplaceString("SD_CLMTYP", std::string(1, ClaimType));
        stats.ReplaceFloat("SD_COUNT1", Count);
        stats.ReplaceDate("SD_ADDDATE", today);
        result = stats.AppendEnd();
        if (!result) stats.AbandonEdits();
      }
      stats.Unlock();
    } catch (...) {
      result = false;
      stats.AbandonEdits();
      stats.Unlock();
      throw;
    }
  } catch (...) {
    // Never reported: the count is only a statistic.
  }
  return result;
}

}  // namespace reference::codes
