// The roster document: one BSROSTER header and its BSROSTLN lines. The codes
// the program writes, the keys it seeks with, and the checks of what must
// hold of a stored roster (used by the entry form and its tests alike).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {
class TCBTable;
}

namespace rosterbilling {

inline constexpr std::string_view kRosterTable = "BSROSTER";
inline constexpr std::string_view kRosterLineTable = "BSROSTLN";

// R_STATUS
inline constexpr std::string_view kStatusUnprocessed = "UNP";
inline constexpr std::string_view kStatusClean = "CLN";
inline constexpr std::string_view kStatusErrors = "ERR";
inline constexpr std::string_view kStatusFatal = "ERF";
inline constexpr std::string_view kStatusDeleted = "DEL";
// R_LOCATION
inline constexpr std::string_view kLocationRosterList = "RL";
inline constexpr std::string_view kLocationGenerated = "GR";

// Tags: header by number (shadows excluded), header by number with the
// shadows, the lines of one roster, and those lines in line order.
inline constexpr const char* kTagRoster = "R_ROSTER";
inline constexpr const char* kTagRosterAll = "ROST_ALL";
inline constexpr const char* kTagLinesOfRoster = "RL_ROSTER";
inline constexpr const char* kTagLinesByLine = "RL_BYLINE";

// The system counters behind R_ROSTER and R_SEQNO.
inline constexpr int kRosterNumberCounter = 8;
inline constexpr int kRosterSequenceCounter = 10;

// A roster being edited keeps its copy under the negated number.
inline constexpr bool IsShadowRoster(std::int64_t number) { return number < 0; }
inline constexpr std::int64_t ShadowRosterNumber(std::int64_t number) { return -number; }

bool IsKnownRosterStatus(std::string_view status);
// The status a save writes from the error list's state.
std::string_view SavedRosterStatus(bool hasFatal, bool hasErrors);

// R_SEQNO: the counter value modulo 10000 in four digits with leading zeros.
std::string FormatRosterSeqNo(long sequence);
// The roster number right-aligned in 10 characters (the "%10.10s" key).
std::string RosterKey(long number);

// Lines of a roster are numbered 1..maximum.
inline constexpr bool IsValidRosterLineNumber(long line, int maxLines) { return line >= 1 && line <= maxLines; }

// R_TOTCNT and R_TOTCHG of a save: n lines at the vaccine and administration
// charges, in cents so that 3 x 10.00 + 3 x 5.00 is exactly 45.00.
double RosterTotalCharge(int lines, double vaccine, double admin);

// One stored line as the checks see it.
struct StoredRosterLine {
  std::int32_t recNo = 0;
  std::int32_t roster = 0;
  long line = 0;
  bool holdsData = false;
};

enum class RosterFault {
  LineWithoutHeader,      // a line whose roster has no header row
  LineNumberOutOfRange,   // outside 1..the maximum lines
  LinesNotConsecutive,    // after a save: not 1..n in order
  EmptyLineAfterSave,     // after a save: a kept line holds nothing
};

struct RosterFaultEntry {
  RosterFault fault;
  StoredRosterLine line;
};

// The faults of one roster's lines, given in buffer (screen) order. afterSave
// adds the two rules a save establishes.
std::vector<RosterFaultEntry> CheckRosterLines(bool headerExists, const std::vector<StoredRosterLine>& lines,
                                               int maxLines, bool afterSave);

// Reads through the tables' own tags; the tables keep their tag, scope and
// position. A line holds data when any field but the keys and RL_ERRMSG is
// filled (RL_PCN counts unless automaticPcn).
bool RosterHeaderExists(dbaccess::TCBTable& header, long number);
std::vector<StoredRosterLine> ReadStoredRosterLines(dbaccess::TCBTable& lines, long number, bool automaticPcn);

}  // namespace rosterbilling
