/*
 * Collects usage statistics from the claim, provider and remittance tables once the last build is
 * more than 30 days old, and hands them record by record to the enter hook. BuildStatistics opens
 * a read-only engine context and runs its steps in a fixed order, and they all append to one
 * record list. The start record must come first, because the end record is made from a copy of it.
 * Entering begins after the last step has succeeded, so a failed or stopped build enters nothing.
 * The claim step sorts transmit logs into four months, counts their detail rows, and adds the
 * monthly counters of other tables.
 */
#include "admin/statistics/statistics_build.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/npi_check.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/maintenance_markers.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "prepare/log/transmit_log_files.h"

namespace admin {
namespace {

using platform::delphi::EncodeDate;
using platform::delphi::FormatDateTime;

// Milliseconds of a clock that does not jump when the system time is set; only differences between
// two values mean anything.
std::int64_t ticks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One table of the build's engine context, closed with the scope.
class OpenTable {
 public:
  OpenTable(CODE4 engine, const std::string& path, bool withIndex) {
    // Decides whether the index file of the same name is opened along with the table. The setting
    // belongs to the whole engine, so it goes back to 1 below for the next open.
    code4autoOpen(engine, withIndex ? 1 : 0);
    data_ = d4open(engine, path.c_str());
    // A failed open leaves its error code in the engine, where it would make later calls fail as
    // well. It is cleared here, and callers see the failure as a false object.
    code4errorCode(engine, 0);
    code4autoOpen(engine, 1);
  }
  ~OpenTable() {
    if (data_) d4close(data_);
  }
  // A copy would close the same table a second time.
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  DATA4 get() const { return data_; }
  explicit operator bool() const { return data_ != 0; }
  bool has(const char* name) const { return d4field(data_, name) != 0; }
  // A field that the table does not have reads as empty, the same as a blank one; callers that
  // must tell them apart ask has() first. The text is copied out because f4str reuses its buffer.
  std::string text(const char* name) const {
    const FIELD4 f = d4field(data_, name);
    return f ? common::Trim(f4str(f)) : std::string();
  }
  TDateTime date(const char* name) const {
    const std::string t = text(name);
    // Dates are stored as eight digits, such as 20240315. Blank or malformed text gives 0, and so
    // does an impossible day such as 20240231. The digit check also keeps stoi from throwing.
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    const auto d = platform::delphi::TryEncodeDate(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)),
                                                  std::stoi(t.substr(6, 2)));
    return d.value_or(0);
  }
  // Sets the order that later top, skip and seek calls follow. It returns false when the index has
  // no such tag, and then the order is unchanged.
  bool selectTag(const char* name) const {
    const TAG4 tag = d4tag(data_, name);
    if (!tag) return false;
    d4tagSelect(data_, tag);
    return true;
  }

 private:
  DATA4 data_ = 0;
};

std::string dateText(TDateTime date) { return date == 0 ? std::string() : FormatDateTime("ddddd", date); }

TStatsRecord record(const char* kind, const std::string& claimType) {
  TStatsRecord r;
  r.S0 = kind;
  r.S1 = claimType;
  return r;
}

}  // namespace

// Writes the fields in a fixed order, S0 to S8, N1, N2, D1, D2. An empty field or a zero date
// keeps its comma, so positions do not shift.
std::string StatsRecordLogLine(const TStatsRecord& r) {
  std::string line = "  " + r.S0 + "," + r.S1;
  for (const std::string* s : {&r.S2, &r.S3, &r.S4, &r.S5, &r.S6, &r.S7, &r.S8}) line += "," + *s;
  line += "," + std::to_string(r.N1) + "," + std::to_string(r.N2) + "," + dateText(r.D1) + "," + dateText(r.D2);
  return line;
}

bool StatisticsBuildDue(TDateTime lastBuild, TDateTime today) {
  const double last = std::floor(lastBuild), day = std::floor(today);
  // A last build of 0 means there was none, and one in the future is not relied on, as after a
  // clock that was set back. Otherwise a build on day 46000 is not due on 46030 but is on 46031.
  return last == 0 || last > day || day - last > 30;
}

void AppendCodeRecords(TStatsRecords& records, const std::string& claimType, const std::vector<std::string>& codes,
                       TDateTime today, std::int32_t& sequence) {
  // Three codes go into each record, so seven codes make three records, the last with S6 alone.
  // The caller's sequence runs on from call to call; an empty list adds nothing and leaves it as
  // it is.
  for (std::size_t i = 0; i < codes.size(); i += 3) {
    TStatsRecord r = record("T", claimType);
    r.S6 = codes[i];
    if (i + 1 < codes.size()) r.S7 = codes[i + 1];
    if (i + 2 < codes.size()) r.S8 = codes[i + 2];
    r.N2 = sequence++;
    r.D1 = today;
    records.push_back(std::move(r));
  }
}

std::vector<StatisticsMonth> StatisticsMonthBuckets(TDateTime end) {
  // Newest first. For 15 March 2024 the buckets are 1 to 15 March, then the whole of February,
  // January and December 2023.
  std::vector<StatisticsMonth> months(4);
  TDateTime last = std::floor(end);
  for (auto& m : months) {
    const auto d = platform::delphi::DecodeDate(last);
    m.last = last;
    m.first = EncodeDate(d.year, d.month, 1);
    // The day before the first of a month is the last day of the month before, whatever its length
    // and across a year end.
    last = m.first - 1;
  }
  return months;
}

// sitespec.dat holds one GUID line.
constexpr std::size_t kSiteGuidFileCap = 4096;

// Returns the stored 38-character line, which is the length of a GUID with hyphens and braces, and
// creates the file when it cannot be read. A line of another length makes the first attempt remove
// the file, so the second one writes a new one. After two failures the result is empty and the
// caller leaves the id out.
std::string ReadSiteGuid(const std::string& dataDir) {
  const std::string path = platform::resolvePath(dataDir + "sitespec.dat");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      std::error_code ec;
      // Only the program's own file: a link, a FIFO or a device at the name
      // is never read through or waited on, and a new file replaces it.
      platform::ReadResult read = platform::ReadRegularFile(path, kSiteGuidFileCap);
      if (read.status != platform::ReadStatus::ok) {
        core::Guid guid{};
        std::string text;
        if (core::CreateGuid(guid) == 0) core::FormatGuidText(guid, text);
        if (text.size() == 38) platform::WriteFileDurably(path, text + "\r\n");
        // Read back from the file, so the id that is reported is the one that later builds will
        // find.
        read = platform::ReadRegularFile(path, kSiteGuidFileCap);
      }
      std::string line = read.bytes.substr(0, read.bytes.find('\n'));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() == 38) return line;
      std::filesystem::remove(path, ec);  // made again by the next attempt
    } catch (...) {
      return {};
    }
  }
  return {};
}

StatisticsBuilder::StatisticsBuilder(const core::Core& core, StatisticsBuildHooks hooks)
    : core_(core), hooks_(std::move(hooks)) {}

// True with due false means switched off or not yet time. True with due set means the records were
// entered or there was nothing to enter. On false, records may hold what the steps before the
// failure had added.
bool StatisticsBuilder::BuildStatistics(bool& due, TStatsRecords& records) {
  due = false;
  records.clear();
  const auto& s = core_.settings;
  if (!s.EnableAdvancedStatisticsEnhanced) return true;
  // Taken once, so the records of one build share a date even if it runs past midnight.
  today_ = platform::delphi::Date();
  if (!StatisticsBuildDue(core::ReadStatLastStatUpdate(core_), today_)) return true;
  // Set before anything can fail, so the caller can tell a failed build from one that was not due.
  due = true;

  // The build's own engine context, read only.
  const CODE4 engine = code4initP();
  if (!engine) return false;
  struct Undo {
    CODE4 e;
    // Releases the context on each way out. The steps close their own tables before they return,
    // so none is in use by then.
    ~Undo() { code4initUndo(e); }
  } undo{engine};
  code4readOnly(engine, 1);
  code4lockAttempts(engine, s.CodebaseLockAttempts);
  if (s.EnableDatabaseDebugMode) {
    code4errOff(engine, 0);
    error4file(engine, (core_.folders.ProgramDir + s.CodebaseErrorFile).c_str(), 0);
  }
  // Going to a record that does not exist then gives a return code and raises no engine error.
  if (s.DisableNonExistentRecordError) code4errGo(engine, 0);
  if (!s.CodebaseErrorLogFile.empty()) error4fileAlso(engine, (core_.folders.ProgramDir + s.CodebaseErrorLogFile).c_str());

  struct Step {
    const char* name;
    std::function<bool()> run;
  };
  // The steps take the engine handle as a plain integer and cast it back to CODE4.
  const std::uint32_t e = engine;
  const Step steps[] = {
      {"BuildStartRec", [&] { return BuildStartRec(e, records); }},
      {"BuildClaimStats", [&] { return BuildClaimStats(e, records); }},
      {"BuildClaimImportStats", [&] { return BuildClaimImportStats(records); }},
      {"BuildProviderStats", [&] { return BuildProviderStats(e, records); }},
      {"BuildHomeHealthStats", [&] { return BuildHomeHealthStats(e, records); }},
      {"BuildMiscellaneousStats", [&] { return BuildMiscellaneousStats(records); }},
      {"BuildEndRec", [&] { return BuildEndRec(records); }},
  };
  for (const Step& step : steps) {
    // A stop between steps ends the build without an error line in the log.
    if (stopped()) return false;
    bool ok = false;
    // An exception from a step counts as its failure, so it does not leave the build and the
    // step's name is still logged.
    try {
      ok = step.run();
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      log(std::string("STATS: BuildStatistics: ### Error in \"") + step.name + "\" ###");
      return false;
    }
  }
  if (records.size() < 3) {
    records.clear();  // not made: nothing is entered
    return true;
  }
  return LoadStatRecsToDLL(records);
}

// Logs the whole list before the first record is entered, so the log is complete even when
// entering breaks off. A missing hook counts as a failure. Records entered before a failure are
// not taken back.
bool StatisticsBuilder::LoadStatRecsToDLL(const TStatsRecords& records) {
  log("STATISTICS RECORDS:");
  for (const auto& r : records) log(StatsRecordLogLine(r));
  const std::int64_t start = ticks();
  for (const auto& r : records) {
    if (!hooks_.enter || !hooks_.enter(r)) {
      log("STATS: LoadStatRecsToDLL: ### RETURNING FALSE ###");
      return false;
    }
  }
  const std::int64_t end = ticks();
  log("  START TICK (WRITE) = " + std::to_string(start));
  log("  END TICK (WRITE) = " + std::to_string(end));
  log("  PROCESS TIME (WRITE) = " + std::to_string(end - start));
  return true;
}

bool StatisticsBuilder::BuildStartRec(std::uint32_t engine, TStatsRecords& records) {
  common::TRwtIniFile site(core_.siteWritePath());
  const int inst = site.ReadInteger("Claim", "LastUB92PrepareDate", 0);
  const int prof = site.ReadInteger("Claim", "Last1500PrepareDate", 0);
  // The claim type prepared last names the record. Equal dates, and so a site that has prepared
  // neither, count as institutional.
  const bool institutional = inst >= prof;
  TStatsRecord r = record("S", institutional ? "I" : "P");
  r.D1 = today_;
  const OpenTable submit(static_cast<CODE4>(engine), core_.folders.DataDir + "SUBMIT", true);
  if (!submit || !submit.selectTag("BY_TYLOBPY")) return false;
  const std::string type = institutional ? "U" : "1";
  int found = 0;
  // Up to four submitters of the type are used: the first gives id and name, the next three only
  // names, in S6, S7 and S8. With no match the record is still added, with those fields unset.
  for (int rc = d4top(submit.get()); rc == 0 && found < 4; rc = d4skip(submit.get(), 1)) {
    if (submit.text("S_TYPE") != type) continue;
    std::string id = submit.text("S_ID");
    // The other id field stands in when S_ID is blank.
    if (id.empty()) id = submit.text("S_SUBEIN");
    const std::string name = submit.text("S_NAME");
    switch (found++) {
      case 0:
        r.S2 = id;
        r.S3 = name;
        break;
      case 1: r.S6 = name; break;
      case 2: r.S7 = name; break;
      default: r.S8 = name; break;
    }
  }
  records.push_back(std::move(r));
  return true;
}

namespace {

// A linear list and not a map: keys stay in the order in which they were first seen, and the
// records later come out in that order.
void count(std::vector<std::pair<std::string, std::int32_t>>& keys, const std::string& key) {
  for (auto& k : keys) {
    if (k.first == key) {
      ++k.second;
      return;
    }
  }
  keys.emplace_back(key, 1);
}

// Gives the piece at an index of a key split at "|": for "MCR|123|02", index 0 is MCR and index 2
// is 02. The key must have at least index separators, since a search that finds none starts again
// at the front.
std::string part(const std::string& key, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = key.find('|', start) + 1;
  return key.substr(start, key.find('|', start) - start);
}

// An engine context of its own for a remittance data folder.
struct EraContext {
  CODE4 engine = 0;
  ~EraContext() {
    // claimStats declares this object before its tables, so they are closed before the context
    // goes away.
    if (engine) code4initUndo(engine);
  }
};

// The month counters of one code: from the last key backwards while the
// month is not before the oldest one; the three past months take them.
void readCounters(const OpenTable& table, const char* tag, const std::string& prefix, const char* dateField,
                  const char* countField, const std::vector<StatisticsMonth>& months, std::array<std::int32_t, 4>& out) {
  // Slots follow the month buckets. Slot 0, the current month, stays 0, and without the tag all
  // four do.
  out = {0, 0, 0, 0};
  if (!table.selectTag(tag)) return;
  DATA4 d = table.get();
  // The nines sort after any date of this prefix, so the seek stops just behind its last row. One
  // step back, or the bottom when the seek ran off the end, gives the newest row.
  int rc = d4seek(d, (prefix + "99999999").c_str());
  rc = rc == r4eof ? d4bottom(d) : d4skip(d, -1);
  for (; rc == 0 && !d4bof(d) && !d4eof(d); rc = d4skip(d, -1)) {
    const TDateTime from = table.date(dateField);
    // Rows come newest first, so the first one before the oldest month ends the walk; an
    // unreadable date is 0 and ends it too.
    if (from < months.back().first) break;
    bool inScope = false;
    // The tag tells which of the two tables this is. For STATDATA the prefix is code and claim
    // type together, such as GEMI; for ERASTATS it is the type alone.
    if (std::string(tag) == "BY_TYCLFRD") {
      inScope = table.text("SD_TYPE") + table.text("SD_CLMTYP") == prefix;
    } else {
      inScope = table.text("ES_TYPE") == prefix;
    }
    if (!inScope) break;
    for (std::size_t m = 1; m < months.size(); ++m) {
      // Only a row dated on the first of the month counts, and the number is set, not added.
      if (months[m].first == from) out[m] = f4int(d4field(d, countField));
    }
  }
}

}  // namespace

bool StatisticsBuilder::BuildClaimStats(std::uint32_t engine, TStatsRecords& records) {
  if (!claimStats(engine, true, records)) return false;
  // Reports success on a stop, and the check before the next step in BuildStatistics then ends the
  // build without an error line.
  if (stopped()) return true;
  return claimStats(engine, false, records);
}

bool StatisticsBuilder::claimStats(std::uint32_t engine, bool institutional, TStatsRecords& records) {
  const auto& s = core_.settings;
  const std::int64_t start = ticks();
  const std::string type = institutional ? "I" : "P";
  // 1. The remittance data folder's context.
  EraContext era;
  // Separate from the build's engine and set up the same way: read only, with the configured lock
  // attempts.
  era.engine = code4initP();
  if (!era.engine) return false;
  code4readOnly(era.engine, 1);
  code4lockAttempts(era.engine, s.CodebaseLockAttempts);
  if (s.DisableNonExistentRecordError) code4errGo(era.engine, 0);
  const char* remittance = institutional ? "rmtxub92" : "rmtx1500";
  // The folders are looked up regardless of case. If one is not found, the plain name is used, the
  // file check below then fails, and the remittance parts are skipped.
  const std::string base = platform::folderPath(
      platform::resolveCaseInsensitive(core_.folders.ServerDir, remittance).value_or(core_.folders.ServerDir + remittance));
  const std::string eraFolder = platform::folderPath(platform::resolveCaseInsensitive(base, "data").value_or(base + "data"));
  const bool eraStats = platform::fileExists(eraFolder + "ERASTATS.DBF");

  // 2, 3. The months and their logs, newest first.
  std::vector<StatisticsMonth> months = StatisticsMonthBuckets(s.StatClaimStartDate != 0 ? s.StatClaimStartDate : today_);
  bool olderRow = false, firstSeen = false;
  {
    const OpenTable log(static_cast<CODE4>(engine), core_.folders.DataDir + (institutional ? "XBCLOG" : "XBSLOG"), true);
    if (!log || !log.selectTag("BY_DATE")) return false;
    for (int rc = d4bottom(log.get()); rc == 0 && !d4bof(log.get()); rc = d4skip(log.get(), -1)) {
      const TDateTime date = log.date("XLDATE");
      // The walk goes back in date order, so everything from here on is older. Such a row also
      // shows that the logs reach back beyond the oldest month.
      if (date < months.back().first) {
        olderRow = true;
        break;
      }
      const std::string name = log.text("XLFILENAME");
      for (std::size_t m = 0; m < months.size(); ++m) {
        // A log dated after the end of the window falls into no bucket.
        if (date < months[m].first || date > months[m].last) continue;
        months[m].logs.push_back(name);
        // A name with 01.001 in the oldest month is taken as the first possible log, so that month
        // can count as whole even when no older row exists.
        if (m == months.size() - 1 && name.find("01.001") != std::string::npos) firstSeen = true;
      }
    }
  }
  // 4. The current month is not counted; the oldest only when it is whole.
  months.front().logs.clear();
  // With neither sign the oldest month may have begun before the logs did, and its counts would be
  // too low.
  if (!olderRow && !firstSeen) months.back().logs.clear();

  // 5. The detail tables, in physical order.
  for (auto& m : months) {
    for (const auto& name : m.logs) {
      if (stopped()) return false;
      std::string table, index;
      prepare::log::GetTransmitLogDetailFileNames(core_, institutional, name, table, index);
      // A log whose detail table no longer exists is passed over and does not fail the build.
      if (table.empty() || !platform::fileExists(table)) continue;
      const OpenTable detail(static_cast<CODE4>(engine), platform::resolvePath(table), false);
      if (!detail) continue;
      // Asked once for each table, because a detail table may lack these fields; its rows then
      // still count for the other kinds.
      const bool hasSource = detail.has("C_SOURCE"), hasSequence = detail.has("C_PAYER_S");
      for (int rc = d4top(detail.get()); rc == 0 && !d4eof(detail.get()); rc = d4skip(detail.get(), 1)) {
        if (d4deleted(detail.get())) continue;
        ++m.details;
        const std::string lobPayer = detail.text("C_LOB") + "|" + detail.text("C_PAYER_I");
        count(m.lobPayers, lobPayer);
        // The first two characters are the key, so 131 and 137 are both counted under 13.
        if (institutional) count(m.billTypes, detail.text("C_TOB").substr(0, 2));
        if (hasSource) {
          const std::string source = detail.text("C_SOURCE");
          // The length is checked first, because find would also accept an empty string or a run
          // of letters such as EN.
          if (source.size() == 1 && std::string("ENAIPDL").find(source) != std::string::npos) count(m.sources, source);
        }
        if (hasSequence) {
          const std::string sequence = detail.text("C_PAYER_S");
          if (sequence == "01" || sequence == "02" || sequence == "03") count(m.payerSequences, lobPayer + "|" + sequence);
        }
      }
    }
  }

  // 6. The remittance reports of the three past months.
  if (eraStats) {
    const OpenTable reports(era.engine, eraFolder + "ERASTATS", true);
    if (reports && reports.selectTag("BY_TYPEFRD")) {
      for (std::size_t m = 1; m < months.size(); ++m) {
        bool found = false;
        // Each month walks the table from its end again. Deleted rows have to be skipped by hand.
        for (int rc = d4bottom(reports.get()); rc == 0 && !d4bof(reports.get()); rc = d4skip(reports.get(), -1)) {
          if (d4deleted(reports.get())) continue;
          const bool match = reports.date("ES_FRDATE") == months[m].first && reports.text("ES_TYPE") == "REP";
          if (match) {
            found = true;
            months[m].eraReports.emplace_back(reports.text("ES_VALUE3"), f4int(d4field(reports.get(), "ES_COUNT1")));
          } else if (found && (reports.date("ES_FRDATE") < months[m].first || reports.text("ES_TYPE") != "REP")) {
            // Matching rows lie together in this order, so the first older or different row after
            // a match ends the month.
            break;
          }
        }
      }
    }
  }

  // 7. The counted keys, kind by kind, month by month.
  const auto keyed = [&](const char* kind, auto keysOf, auto fill) {
    // Numbers run from 1 through all months of a kind. A key that fill rejects takes no number, so
    // there are no gaps.
    std::int32_t sequence = 1;
    for (const auto& m : months) {
      for (const auto& [key, n] : keysOf(m)) {
        TStatsRecord r = record(kind, type);
        if (!fill(r, key)) continue;
        r.N1 = n;
        r.N2 = sequence++;
        r.D1 = m.first;
        r.D2 = m.last;
        records.push_back(std::move(r));
      }
    }
  };
  keyed("C", [](const StatisticsMonth& m) { return m.lobPayers; }, [](TStatsRecord& r, const std::string& k) {
    r.S4 = part(k, 0);
    r.S5 = part(k, 1);
    return true;
  });
  if (institutional) {
    keyed("B", [](const StatisticsMonth& m) { return m.billTypes; }, [](TStatsRecord& r, const std::string& k) {
      r.S6 = k;
      return true;
    });
  }
  keyed("M", [](const StatisticsMonth& m) { return m.sources; }, [](TStatsRecord& r, const std::string& k) {
    r.S6 = k;
    return true;
  });
  keyed("Q",
        [](const StatisticsMonth& m) {
          auto keys = m.payerSequences;
          // Sorting puts the sequences of one line of business and payer next to each other within
          // the month.
          std::sort(keys.begin(), keys.end());
          return keys;
        },
        [](TStatsRecord& r, const std::string& k) {
          const std::string sequence = part(k, 2);
          // Keys with sequence 01 are counted but make no record; 02 becomes S and 03 becomes T.
          if (sequence != "02" && sequence != "03") return false;
          r.S4 = part(k, 0);
          r.S5 = part(k, 1);
          r.S6 = sequence == "02" ? "S" : "T";
          return true;
        });

  // 8. The monthly counters.
  const auto counterRecords = [&](const std::array<std::int32_t, 4>& counts, const std::string& s6,
                                  const std::string& s7) {
    std::int32_t sequence = 1;
    for (std::size_t m = 0; m < months.size(); ++m) {
      // A month without a count gives no record and takes no number. Each call numbers from 1
      // again.
      if (counts[m] <= 0) continue;
      TStatsRecord r = record("Z", type);
      r.S6 = s6;
      r.S7 = s7;
      r.N1 = counts[m];
      r.N2 = sequence++;
      r.D1 = months[m].first;
      r.D2 = months[m].last;
      records.push_back(std::move(r));
    }
  };
  const std::string statData = core_.folders.DataDir + "STATDATA";
  // Both files must exist, since the counters are found through the index.
  const bool haveStatData = platform::fileExists(statData + ".DBF") && platform::fileExists(statData + ".MDX");
  const auto statCounter = [&](const char* code) {
    std::array<std::int32_t, 4> counts{0, 0, 0, 0};
    if (haveStatData) {
      code4readOnly(static_cast<CODE4>(engine), 0);  // a file lock needs a handle that may write
      const OpenTable table(static_cast<CODE4>(engine), platform::resolvePath(statData), true);
      // Set back right after the open, so that just this one handle may write.
      code4readOnly(static_cast<CODE4>(engine), 1);
      if (table) {
        // Two attempts replace the configured number, so a busy table does not hold up the build.
        // The call returns the former setting, which is restored below. If the lock fails, the
        // counts stay 0 and no record is made.
        const int attempts = code4lockAttempts(static_cast<CODE4>(engine), 2);
        if (d4lockFile(table.get()) == 0) {
          readCounters(table, "BY_TYCLFRD", std::string(code) + type, "SD_FRDATE", "SD_COUNT1", months, counts);
          d4unlock(table.get());
        }
        code4lockAttempts(static_cast<CODE4>(engine), attempts);
      }
    }
    counterRecords(counts, code, "");
  };
  statCounter("GEM");
  if (eraStats) {
    std::array<std::int32_t, 4> counts{0, 0, 0, 0};
    const OpenTable table(era.engine, eraFolder + "ERASTATS", true);
    if (table) readCounters(table, "BY_TYPEFRD", "PRO", "ES_FRDATE", "ES_COUNT1", months, counts);
    counterRecords(counts, "ERA", "PRO");
    // The reports have a numbering of their own, apart from the PRO counters above.
    std::int32_t sequence = 1;
    for (const auto& m : months) {
      for (const auto& [name, n] : m.eraReports) {
        if (n <= 0) continue;
        TStatsRecord r = record("Z", type);
        r.S6 = "ERA";
        r.S7 = "REP";
        r.S8 = name;
        r.N1 = n;
        r.N2 = sequence++;
        r.D1 = m.first;
        r.D2 = m.last;
        records.push_back(std::move(r));
      }
    }
  }
  for (const char* code : {"AAK", "RAK", "ACA", "RCA"}) statCounter(code);

  // 9. The summary.
  log(institutional ? "INSTITUTIONAL:" : "PROFESSIONAL:");
  const char* names[] = {"  CURRENT MONTH (", "  MINUS 1 MONTH (", "  MINUS 2 MONTH (", "  MINUS 3 MONTH ("};
  for (std::size_t m = 0; m < months.size(); ++m) {
    log(names[m] + dateText(months[m].first) + " - " + dateText(months[m].last) + ")");
    // The current month shows no details here, because its logs were cleared before the counting.
    log("    TOTAL DETAILS RECORD COUNT = " + std::to_string(months[m].details));
  }
  log(olderRow ? "  FOUND MINUS 4 DATE" : "  DID NOT FIND MINUS 4 DATE");
  log(firstSeen ? "  FOUND FIRST POSSIBLE FILE IN MINUS 3 MONTH" : "  DID NOT FIND FIRST POSSIBLE FILE IN MINUS 3 MONTH");
  log("  PROCESS TIME (BUILD) = " + std::to_string(ticks() - start));
  return true;
}

bool StatisticsBuilder::BuildClaimImportStats(TStatsRecords& records) {
  common::TRwtIniFile site(core_.siteWritePath());
  for (bool institutional : {true, false}) {
    const std::string prefix = institutional ? "ClaimImport" : "ClaimImport1500";
    const auto start = platform::delphi::TryStrToDate(site.ReadString("Claim", prefix + "MostRecentStartDate", ""));
    const int first = site.ReadInteger("Claim", prefix + "MostRecentFirstClaim", -1);
    const int last = site.ReadInteger("Claim", prefix + "MostRecentLastClaim", -1);
    // A missing number reads as -1. A claim type with no usable date or range is passed over and
    // is no error.
    if (!start || first < 0 || last < 0 || last < first) continue;
    TStatsRecord r = record("I", institutional ? "I" : "P");
    // Both ends belong to the range: claims 101 to 150 make 50.
    r.N1 = last - first + 1;
    r.D1 = *start;
    records.push_back(std::move(r));
  }
  return true;
}

bool StatisticsBuilder::BuildProviderStats(std::uint32_t engine, TStatsRecords& records) {
  const auto npi = [](const std::string& v) { return common::IsValidNPI(v); };
  for (bool institutional : {true, false}) {
    if (stopped()) return false;
    const OpenTable prov(static_cast<CODE4>(engine), core_.folders.DataDir + (institutional ? "BCPROV" : "BSPROV"), true);
    if (!prov || !prov.selectTag("P_RECSEQ")) return false;
    // Sets, so a number or code that appears in several rows counts once, and the codes come out
    // sorted.
    std::set<std::string> billing, rendering, taxonomy, specialty;
    for (int rc = d4top(prov.get()); rc == 0; rc = d4skip(prov.get(), 1)) {
      std::set<std::string>* npis = nullptr;
      if (institutional) {
        if (prov.text("P_ASSIGNED") != "N") npis = &billing;
      } else if (prov.text("P_TYPE") != "I") {
        if (prov.text("P_ROLEBILL") != "N") npis = &billing;
      } else if (prov.text("P_ROLEREND") != "N") {
        npis = &rendering;
      }
      // A row left out here adds no taxonomy or specialty code either.
      if (!npis) continue;
      const std::string n = prov.text("P_NPI");
      if (npi(n)) npis->insert(n);
      const std::string id = prov.text("P_ID");
      // The general id counts as well when its type is XX and it passes the NPI check; the same
      // number in both fields is still one entry.
      if (prov.text("P_IDTP") == "XX" && npi(id)) npis->insert(id);
      const std::string tax = prov.text("P_TAXONMY");
      if (!tax.empty()) taxonomy.insert(tax);
      if (!institutional) {
        const std::string spec = prov.text("P_SPECIALT");
        if (!spec.empty()) specialty.insert(spec);
      }
    }
    const std::string type = institutional ? "I" : "P";
    if (!billing.empty() || !rendering.empty()) {
      TStatsRecord r = record("P", type);
      r.N1 = static_cast<std::int32_t>(billing.size());
      r.N2 = static_cast<std::int32_t>(rendering.size());
      r.D1 = today_;
      records.push_back(std::move(r));
    }
    // Shared by both lists: four taxonomy codes take numbers 1 and 2, and the specialties go on
    // with 3.
    std::int32_t sequence = 1;
    AppendCodeRecords(records, type, {taxonomy.begin(), taxonomy.end()}, today_, sequence);
    AppendCodeRecords(records, type, {specialty.begin(), specialty.end()}, today_, sequence);
  }
  return true;
}

bool StatisticsBuilder::BuildHomeHealthStats(std::uint32_t engine, TStatsRecords& records) {
  const std::string path = core_.folders.DataDir + "BCPOC";
  const OpenTable poc(static_cast<CODE4>(engine), path, true);
  if (!poc || !poc.selectTag("POC_ALL")) return false;
  const TDateTime since = today_ - 365;
  std::int32_t count = 0;
  for (int rc = d4top(poc.get()); rc == 0; rc = d4skip(poc.get(), 1)) {
    // A row counts once, whether it was added or changed within the period. The comparison is
    // strict, so a date exactly 365 days back is out, and so is a blank one, which reads as 0.
    if (poc.date("T_ADDDT") > since || poc.date("T_CHGDT") > since) ++count;
  }
  if (count > 0) {
    TStatsRecord r = record("H", "I");
    r.N1 = count;
    r.D1 = today_;
    records.push_back(std::move(r));
  }
  return true;
}

bool StatisticsBuilder::BuildMiscellaneousStats(TStatsRecords& records) {
  const auto item = [&](const char* name, const std::string& value) {
    TStatsRecord r = record("Z", "M");
    r.S6 = name;
    r.S7 = value;
    r.D1 = today_;
    records.push_back(std::move(r));
  };
  // A path in the hooks names the program whose version is reported; without one it is the running
  // program. If no version can be read, the VER record is left out.
  const auto version = hooks_.programPath.empty() ? platform::programFileVersion()
                                                  : platform::readFileVersion(hooks_.programPath);
  if (version) item("VER", platform::formatVersion(*version));
  // "WIN" names a Windows version; there is none here.
  item("SEC", "UNKNOWN");
  const std::string guid = ReadSiteGuid(core_.folders.DataDir);
  if (!guid.empty()) item("SID", guid);
  return true;
}

bool StatisticsBuilder::BuildEndRec(TStatsRecords& records) {
  // Without a start record in front there is nothing to copy, and the step succeeds without adding
  // one.
  if (records.empty() || records.front().S0 != "S") return true;
  // A copy and not a reference, because push_back may move the list while it grows.
  TStatsRecord end = records.front();
  end.S0 = "E";
  records.push_back(std::move(end));
  return true;
}

}  // namespace admin
