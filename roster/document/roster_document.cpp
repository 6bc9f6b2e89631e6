/*
 * Holds the rules for stored rosters: status, key and sequence formats, total charge and the
 * consistency of the numbered lines. The table readers supply what the line check needs, namely
 * whether the header exists and the lines sorted by number. They move the caller's table while
 * they work and put its state back on return.
 */
#include "roster/document/roster_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dbaccess/cb_table.h"

namespace rosterbilling {

bool IsKnownRosterStatus(std::string_view status) {
  for (std::string_view s : {kStatusUnprocessed, kStatusClean, kStatusErrors, kStatusFatal, kStatusDeleted})
    if (s == status) return true;
  return false;
}

// Fatal outranks errors: with both flags set the status is the fatal one.
std::string_view SavedRosterStatus(bool hasFatal, bool hasErrors) {
  if (hasFatal) return kStatusFatal;
  return hasErrors ? kStatusErrors : kStatusClean;
}

std::string FormatRosterSeqNo(long sequence) {
  // Keeps the last four digits, so 12345 becomes "2345" and -7 becomes "0007". Reducing before
  // negating means the negation cannot overflow.
  long value = sequence % 10000;
  if (value < 0) value = -value;
  char text[8];
  std::snprintf(text, sizeof text, "%04ld", value);
  return text;
}

// Right-aligned in ten columns, so keys of non-negative numbers up to ten digits sort as text in
// numeric order.
std::string RosterKey(long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%10ld", number);
  return text;
}

double RosterTotalCharge(int lines, double vaccine, double admin) {
  // Each price is rounded to whole cents before multiplying, so no binary fractions add up: 3
  // lines at 10.10 and 5.05 give 3 * 1515 = 4545 cents, or 45.45.
  const long long cents =
      static_cast<long long>(lines) * (std::llround(vaccine * 100.0) + std::llround(admin * 100.0));
  return static_cast<double>(cents) / 100.0;
}

std::vector<RosterFaultEntry> CheckRosterLines(bool headerExists, const std::vector<StoredRosterLine>& lines,
                                               int maxLines, bool afterSave) {
  std::vector<RosterFaultEntry> faults;
  // Counts positions, so the lines must come in sorted. After a gap every later line is reported
  // too: 1, 2, 4, 5 flags both 4 and 5.
  long expected = 1;
  for (const StoredRosterLine& l : lines) {
    if (!headerExists) faults.push_back({RosterFault::LineWithoutHeader, l});
    if (!IsValidRosterLineNumber(l.line, maxLines)) faults.push_back({RosterFault::LineNumberOutOfRange, l});
    if (afterSave) {
      if (l.line != expected) faults.push_back({RosterFault::LinesNotConsecutive, l});
      if (!l.holdsData) faults.push_back({RosterFault::EmptyLineAfterSave, l});
    }
    ++expected;
  }
  return faults;
}

namespace {

class KeptState {
 public:
  // Saves the table's state here and restores it in the destructor, on every way out of the scope.
  // The table must outlive this object.
  explicit KeptState(dbaccess::TCBTable& t) : t_(t) { t_.GetState(state_); }
  ~KeptState() { t_.SetState(state_); }
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;

 private:
  dbaccess::TCBTable& t_;
  dbaccess::TStateRecord state_;
};

// RL_PCN is left out because it counts as data only when PCNs are not automatic.
constexpr const char* kDataFields[] = {"RL_HIC",    "RL_LNAME",  "RL_FNAME",  "RL_INIT",   "RL_GEN",   "RL_SEX",
                                       "RL_DOB",    "RL_ADDR1",  "RL_ADDR2",  "RL_CITY",   "RL_STATE", "RL_ZIP",
                                       "RL_AOB",    "RL_SRC",    "RL_PREL",   "RL_ILNAME", "RL_IFNAME", "RL_IINIT",
                                       "RL_IGEN",   "RL_IADDR1", "RL_IADDR2", "RL_ICITY",  "RL_ISTATE", "RL_IZIP",
                                       "RL_DIAG"};

bool filled(dbaccess::TCBTable& t, const char* field) {
  std::string v = t.FieldAsString(field);
  return v.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

bool RosterHeaderExists(dbaccess::TCBTable& header, long number) {
  KeptState kept(header);
  // A scope left by the caller could hide the header from the seek.
  header.ClearScope();
  header.SetTag(kTagRosterAll);
  return header.Seek(std::to_string(number));
}

std::vector<StoredRosterLine> ReadStoredRosterLines(dbaccess::TCBTable& lines, long number, bool automaticPcn) {
  KeptState kept(lines);
  std::vector<StoredRosterLine> out;
  lines.SetTag(kTagLinesOfRoster);
  const std::string key = std::to_string(number);
  lines.SetScope(key, key);
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
    StoredRosterLine l;
    l.recNo = lines.RecNo();
    l.roster = lines.FieldAsInteger("RL_ROSTER");
    l.line = lines.FieldAsInteger("RL_LINE");
    l.holdsData = !automaticPcn && filled(lines, "RL_PCN");
    for (const char* f : kDataFields) l.holdsData = l.holdsData || filled(lines, f);
    out.push_back(l);
  }
  // Stable, so lines with the same number keep the order in which the table gave them.
  std::stable_sort(out.begin(), out.end(),
                   [](const StoredRosterLine& a, const StoredRosterLine& b) { return a.line < b.line; });
  return out;
}

}  // namespace rosterbilling
