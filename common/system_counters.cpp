#include "common/system_counters.h"

#include <array>
#include <climits>
#include <optional>
#include <span>
#include <vector>

#include "platform/paths/paths.h"

namespace common {

namespace {

constexpr const char* kCounterTable = "UTILMAST";

std::string counterField(int idType) { return "ID_" + std::to_string(idType + 1); }

bool validIdType(int idType) { return idType >= 0 && idType < kSystemCounterCount; }

// The table (and its key tag and field) that a counter numbers.
struct CounterTable {
  int idType;
  const char* table;
  const char* tag;
  const char* field;
  const char* retrievingText;
  const char* adjustingText;
};

// In the order in which synchronisation reads and adjusts them.
constexpr std::array<CounterTable, 12> kCounterTables{{
    {0, "BCPROV", "P_RECSEQ", "P_RECSEQ", "exception retrieving BCPROV high record sequence",
     "exception adjusting BCPROV high record sequence"},
    {1, "BCPROV", "P_PROVSEQ", "P_PROVSEQ", "exception retrieving BCPROV high association sequence",
     "exception adjusting BCPROV high association sequence"},
    {2, "BCCLAIM", "C_CLAIM", "CLAIM", "exception retrieving BCCLAIM high sequence",
     "exception adjusting BCCLAIM high sequence"},
    {11, "BCPOC", "T_POCNUM", "T_POCNUM", "exception retrieving BCPOC high sequence",
     "exception adjusting BCPOC high sequence"},
    {12, "BCMEDAT", "M_MEDNUM", "M_MEDNUM", "exception retrieving BCMEDAT high sequence",
     "exception adjusting BCMEDAT high sequence"},
    {13, "BCELGRQ", "E_REQNUM", "E_REQNUM", "exception retrieving BCELGRQ high sequence",
     "exception adjusting BCELGRQ high sequence"},
    {3, "BSPROV", "P_RECSEQ", "P_RECSEQ", "exception retrieving BSPROV high record sequence",
     "exception adjusting BSPROV high record sequence"},
    {4, "BSPROV", "P_PROVSEQ", "P_PROVSEQ", "exception retrieving BSPROV high association sequence",
     "exception adjusting BSPROV high association sequence"},
    {5, "BSPROV", "P_GROUPREF", "P_GROUPREF", "exception retrieving BSPROV high group reference sequence",
     "exception adjusting BSPROV high group reference sequence"},
    {6, "BSCLAIM", "C_CLAIM", "CLAIM", "exception retrieving BSCLAIM high sequence",
     "exception adjusting BSCLAIM high sequence"},
    {8, "BSROSTER", "R_ROSTER", "R_ROSTER", "exception retrieving BSROSTER high sequence",
     "exception adjusting BSROSTER high sequence"},
    {14, "BSELGRQ", "E_REQNUM", "E_REQNUM", "exception retrieving BSELGRQ high sequence",
     "exception adjusting BSELGRQ high sequence"},
}};

constexpr std::size_t kInstitutionalRows = 6;

const CounterTable* counterTableOf(int idType) {
  for (const auto& t : kCounterTables)
    if (t.idType == idType) return &t;
  return nullptr;
}

// Leaves the engine's error code as the caller had it: failures handled
// here are reported by result, not through the engine.
class KeepErrorCode {
 public:
  explicit KeepErrorCode(CODE4 c4) : c4_(c4), saved_(code4errorCode(c4, -5)) {}
  ~KeepErrorCode() {
    code4errorCode(c4_, 0);
    if (saved_ != 0 && saved_ != -5) code4errorCode(c4_, saved_);
  }
  KeepErrorCode(const KeepErrorCode&) = delete;
  KeepErrorCode& operator=(const KeepErrorCode&) = delete;

 private:
  CODE4 c4_;
  int saved_;
};

// An open table that is closed when the handle goes out of scope; unless
// kept, the changes of the current record are dropped first, so a failed
// operation writes nothing.
class OpenTable {
 public:
  OpenTable() = default;
  explicit OpenTable(DATA4 d4) : d4_(d4) {}
  ~OpenTable() { discard(); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  DATA4 get() const { return d4_; }
  explicit operator bool() const { return d4_ != 0; }

  // Closes, keeping what was written; the close result (below 0: failed).
  int close() {
    const int rc = d4close(d4_);
    d4_ = 0;
    return rc;
  }

  void discard() {
    if (d4_ == 0) return;
    d4changed(d4_, 0);
    d4close(d4_);
    d4_ = 0;
  }

 private:
  DATA4 d4_ = 0;
};

std::string tablePath(std::string_view dataDir, std::string_view table) {
  return platform::folderPath(dataDir) + std::string(table) + ".DBF";
}

// Opens a table of the data folder; a table the engine already has open
// from that file is cloned instead (a second open of one file in one
// context is refused by the engine).
DATA4 openDataTable(CODE4 c4, std::string_view dataDir, std::string_view table) {
  const std::string path = tablePath(dataDir, table);
  const DATA4 open = code4data(c4, std::string(table).c_str());
  if (open != 0) {
    const char* openPath = d4fileName(open);
    if (openPath != nullptr && platform::samePath(openPath, platform::resolvePath(path)))
      return d4openClone(open);
  }
  return d4open(c4, path.c_str());
}

// The highest key of a counter's table: the last row in the order of its
// key tag, 0 for an empty table, nullopt when the table, its index or the
// tag cannot be opened. A table the engine has open is read through a clone,
// which shares the open table's index files.
std::optional<long> highestKey(CODE4 c4, std::string_view dataDir, const CounterTable& t) {
  OpenTable table(openDataTable(c4, dataDir, t.table));
  if (!table) return std::nullopt;
  if (!d4index(table.get(), nullptr)) {
    const std::string indexPath = platform::folderPath(dataDir) + t.table + ".MDX";
    if (i4open(table.get(), indexPath.c_str()) == 0) return std::nullopt;
  }
  const TAG4 tag = d4tag(table.get(), t.tag);
  const FIELD4 field = d4field(table.get(), t.field);
  if (tag == 0 || field == 0) return std::nullopt;
  if (d4tagSelect(table.get(), tag) < 0) return std::nullopt;
  const int rc = d4bottom(table.get());
  if (rc == r4eof) return 0;
  if (rc != r4success) return std::nullopt;
  return f4long(field);
}

// Sets the engine's lock attempts to ten times their value for one call.
class TenfoldLockAttempts {
 public:
  explicit TenfoldLockAttempts(CODE4 c4) : c4_(c4) {
    previous_ = code4lockAttempts(c4, -5);
    if (previous_ == e4param) return;
    // -1 (for ever) stays as it is.
    const long tenfold = previous_ < 0 ? previous_ : static_cast<long>(previous_) * 10;
    if (tenfold > SHRT_MAX || tenfold < SHRT_MIN) return;
    code4lockAttempts(c4, static_cast<int>(tenfold));
    changed_ = true;
  }
  ~TenfoldLockAttempts() {
    if (changed_) code4lockAttempts(c4_, previous_);
  }
  TenfoldLockAttempts(const TenfoldLockAttempts&) = delete;
  TenfoldLockAttempts& operator=(const TenfoldLockAttempts&) = delete;

  bool ok() const { return changed_; }

 private:
  CODE4 c4_;
  int previous_ = 0;
  bool changed_ = false;
};

void synchronize(CODE4 c4, std::string_view dataDir, std::span<const CounterTable> rows, bool& lockBusy,
                 std::string& errorText) {
  errorText = "unknown exception";
  lockBusy = false;
  try {
    errorText = "exception adjusting lock attempts";
    const TenfoldLockAttempts attempts(c4);
    if (!attempts.ok()) return;

    errorText = "exception opening master reference file";
    OpenTable counters(openDataTable(c4, dataDir, kCounterTable));
    if (!counters) {
      errorText = "unable to open master reference file";
      return;
    }

    errorText = "exception locking master reference file";
    const int lockRc = d4lockAll(counters.get());
    if (lockRc != r4success) {
      errorText = "unable to lock master reference file";
      lockBusy = lockRc == e4lock || code4errorCode(c4, -5) == e4lock;
      return;
    }

    errorText = "exception positining in master reference file";
    if (d4top(counters.get()) != r4success) return;

    std::vector<long> highest;
    highest.reserve(rows.size());
    for (const auto& row : rows) {
      errorText = row.retrievingText;
      const auto key = highestKey(c4, dataDir, row);
      if (!key) return;
      highest.push_back(*key);
    }

    for (std::size_t i = 0; i < rows.size(); ++i) {
      errorText = rows[i].adjustingText;
      const FIELD4 field = d4field(counters.get(), counterField(rows[i].idType).c_str());
      if (field == 0) return;
      if (f4long(field) < highest[i] && f4assignLong(field, highest[i]) != r4success) return;
    }

    errorText = "exception flushing master reference file changes";
    const int flushRc = d4flush(counters.get());
    if (flushRc != r4success && flushRc != r4uniqueContinue) {
      errorText = "unable to flush master reference file changes.";
      return;
    }
    errorText.clear();

    if (counters.close() < 0) errorText = "exception closing master reference file";
  } catch (...) {
    // errorText names the step that failed.
  }
}

}  // namespace

int GetNextID(CODE4 engine, std::string_view dataDir, int idType) {
  if (!validIdType(idType)) return -1;
  const KeepErrorCode keep(engine);
  try {
    OpenTable counters(openDataTable(engine, dataDir, kCounterTable));
    if (!counters) return -1;
    if (d4lockAll(counters.get()) != r4success) return -1;
    if (d4top(counters.get()) != r4success) return -1;
    const FIELD4 field = d4field(counters.get(), counterField(idType).c_str());
    if (field == 0) return -1;
    const long next = f4long(field) + 1;
    if (next > INT_MAX || next < 1) return -1;
    // A value too wide for the field is refused rather than issued unstored.
    if (f4assignLong(field, next) != r4success) return -1;
    const int flushRc = d4flush(counters.get());
    if (flushRc != r4success && flushRc != r4uniqueContinue) return -1;
    if (counters.close() < 0) return -1;
    return static_cast<int>(next);
  } catch (...) {
    return -1;
  }
}

int ReadCurrentID(CODE4 engine, std::string_view dataDir, int idType) {
  if (!validIdType(idType)) return -1;
  const KeepErrorCode keep(engine);
  try {
    OpenTable counters(openDataTable(engine, dataDir, kCounterTable));
    if (!counters) return -1;
    if (d4top(counters.get()) != r4success) return -1;
    const FIELD4 field = d4field(counters.get(), counterField(idType).c_str());
    if (field == 0) return -1;
    const long value = f4long(field);
    if (value > INT_MAX || value < INT_MIN) return -1;
    return static_cast<int>(value);
  } catch (...) {
    return -1;
  }
}

void SynchronizeAllSystemIDs(CODE4 engine, std::string_view dataDir, bool institutional, bool professional,
                             bool& lockBusy, std::string& errorText) {
  const KeepErrorCode keep(engine);
  std::span<const CounterTable> rows(kCounterTables);
  if (!institutional) rows = rows.subspan(kInstitutionalRows);
  if (!professional) rows = rows.first(rows.size() - (kCounterTables.size() - kInstitutionalRows));
  synchronize(engine, dataDir, rows, lockBusy, errorText);
}

void SynchronizeSystemID(CODE4 engine, std::string_view dataDir, int idType, bool& lockBusy,
                         std::string& errorText) {
  lockBusy = false;
  if (!validIdType(idType)) {
    errorText = "invalid table type";
    return;
  }
  const CounterTable* row = counterTableOf(idType);
  if (row == nullptr) {
    errorText.clear();
    return;
  }
  const KeepErrorCode keep(engine);
  synchronize(engine, dataDir, std::span<const CounterTable>(row, 1), lockBusy, errorText);
}

int GetSystemTableRecordCount(CODE4 engine, std::string_view dataDir, int idType) {
  const CounterTable* row = counterTableOf(idType);
  // The association and group sequences share their table with another counter.
  if (row == nullptr || idType == 1 || idType == 4 || idType == 5) return 0;
  const KeepErrorCode keep(engine);
  try {
    OpenTable table(openDataTable(engine, dataDir, row->table));
    if (!table) return -1;
    const long count = d4recCountDo(table.get());
    if (count < 0 || count > INT_MAX) return -1;
    return static_cast<int>(count);
  } catch (...) {
    return -1;
  }
}

}  // namespace common
