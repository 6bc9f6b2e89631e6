// The usage statistics records and their build: the start record, the
// claim import, provider, home-health and installation records and the end
// record, read through an engine context of the build's own (read only),
// and handed record by record to the statistics library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}

namespace admin {

using platform::delphi::TDateTime;

struct TStatsRecord {
  std::string S0, S1, S2, S3, S4, S5, S6, S7, S8;
  std::int32_t N1 = 0;
  std::int32_t N2 = 0;
  TDateTime D1 = 0;
  TDateTime D2 = 0;
};
using TStatsRecords = std::vector<TStatsRecord>;

// "  " + the kind letter and the fields in use joined by ",", dates as text.
std::string StatsRecordLogLine(const TStatsRecord& record);

// Due when the last build (whole days) is 0, later than today or more than
// 30 days before it.
bool StatisticsBuildDue(TDateTime lastBuild, TDateTime today);

// "T" records of three consecutive codes each (the last may hold fewer),
// numbered from `sequence` on; `sequence` is left after the last.
void AppendCodeRecords(TStatsRecords& records, const std::string& claimType, const std::vector<std::string>& codes,
                       TDateTime today, std::int32_t& sequence);

// One month of the claim statistics: its period, the transmission logs of
// it, the keys counted in their detail tables (in first-seen order), the
// monthly counters and the remittance reports.
struct StatisticsMonth {
  TDateTime first = 0, last = 0;
  std::vector<std::string> logs;
  std::vector<std::pair<std::string, std::int32_t>> lobPayers, billTypes, sources, payerSequences;
  std::vector<std::pair<std::string, std::int32_t>> eraReports;
  std::int32_t details = 0;
};

// The four months, the current first: it ends on `end` (StatClaimStartDate
// when set, else today) and begins on the first of that month; each earlier
// one ends the day before the next begins.
std::vector<StatisticsMonth> StatisticsMonthBuckets(TDateTime end);

// The site GUID of sitespec.dat in the data folder, made when missing; up
// to two attempts. "" when none could be had.
std::string ReadSiteGuid(const std::string& dataDir);

struct StatisticsBuildHooks {
  std::function<bool()> stopped;                  // the thread was told to stop
  std::function<void(std::string_view)> log;      // a "STATS" line (StatKeepLog already decided)
  std::function<bool(const TStatsRecord&)> enter;  // EnterStatistic; False: refused
  // The running program file (its version is reported).
  std::string programPath;
};

class StatisticsBuilder {
 public:
  StatisticsBuilder(const core::Core& core, StatisticsBuildHooks hooks);

  // True unless a step failed or a record was refused. `due`: a build was
  // due in this run; `records`: what was built (cleared when fewer than 3).
  bool BuildStatistics(bool& due, TStatsRecords& records);

  // The steps on an open engine context (`engine` is an engine handle).
  bool BuildStartRec(std::uint32_t engine, TStatsRecords& records);
  bool BuildClaimStats(std::uint32_t engine, TStatsRecords& records);
  bool BuildClaimImportStats(TStatsRecords& records);
  bool BuildProviderStats(std::uint32_t engine, TStatsRecords& records);
  bool BuildHomeHealthStats(std::uint32_t engine, TStatsRecords& records);
  bool BuildMiscellaneousStats(TStatsRecords& records);
  bool BuildEndRec(TStatsRecords& records);
  bool LoadStatRecsToDLL(const TStatsRecords& records);

 private:
  bool claimStats(std::uint32_t engine, bool institutional, TStatsRecords& records);
  bool stopped() const { return hooks_.stopped && hooks_.stopped(); }
  void log(std::string_view line) const {
    if (hooks_.log) hooks_.log(line);
  }

  const core::Core& core_;
  StatisticsBuildHooks hooks_;
  TDateTime today_ = 0;
};

}  // namespace admin
