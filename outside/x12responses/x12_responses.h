// The response files the maker's report programs read (997/999, 824, 277,
// 277CA, 271) as elements and loops over the segments of an interchange,
// and what the four report program stand-ins make of them: the one-line
// listing, the report text, and the program run with its command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/x12_reader.h"

namespace x12responses {

// One segment split at the element separator; elements[0] is the segment ID.
struct Segment {
  std::vector<std::string> elements;

  const std::string& id() const { return elements.front(); }
  // Element n (1-based), "" when the segment is shorter.
  std::string element(std::size_t n) const;
  // Component m (1-based) of element n.
  std::string component(std::size_t n, std::size_t m, char separator) const;
};

struct Interchange {
  core::X12Separators separators;
  std::vector<Segment> segments;  // ISA first, IEA last
};

// False when the file is no complete interchange: unreadable, not starting
// with ISA, cut off inside a segment, or not closed by IEA.
bool LoadInterchange(const std::string& fileName, Interchange& interchange);

enum class Kind { Ack997, Ack999, Advice824, Status277, Ack277CA, Eligibility271, Other };

// One transaction set: its ST and SE positions and its group's GS.
struct TransactionSet {
  std::size_t gs = 0, st = 0, se = 0;  // segment indexes
  Kind kind = Kind::Other;
};

// The transaction sets in file order, each with the kind its ST01 and its
// group's guide (GS08) give.
std::vector<TransactionSet> TransactionSets(const Interchange& interchange);

// The kind of the file: that of its first transaction set (Other when none).
Kind KindOf(const Interchange& interchange);

// The status loops of 277 sets (each TRN opens one) and the subscriber or
// dependent levels of 271 sets that hold a TRN.
struct StatusLoop {
  std::size_t trn = 0;     // segment index of the TRN
  std::string level;       // HL03 of the level it belongs to
  bool claimLevel = false; // subscriber, dependent or patient level
  bool acknowledgment = false;  // a 277CA set
};
std::vector<StatusLoop> StatusLoops(const Interchange& interchange);

// The first claim-level trace number (TRN02) of a 277 or 277CA file; "".
std::string FirstClaimTraceNumber(const Interchange& interchange);

// The claim type a 997/999/824 acknowledges, from the guide it names
// (X096/X223: 'I', X098/X222: 'P'), else '\0'.
char AcknowledgedClaimType(const Interchange& interchange);

// The listing line of a file of the program's kind (fields "|"-separated,
// the file name last).
std::string ListingLine(const Interchange& interchange, Kind programKind, const std::string& fileName);

// One "Warning: ..." line for each count or control number of the
// envelope that disagrees with the file: SE01 and SE02, GE01 and GE02, IEA01
// and IEA02; "" when all agree. The report text starts with them.
std::string EnvelopeWarnings(const Interchange& interchange);

// The plain report text; errorsOnly keeps, for 277 files, the claims whose
// first status category is not an acceptance (A0, A1, A2, A5).
std::string ReportText(const Interchange& interchange, Kind programKind, const std::string& fileName,
                       bool errorsOnly);

// The import lines of the claim status responses of 277 response sets (none
// for 277CA): one line per claim-level status loop, 202 "|"-separated
// fields (the claim status posting's import layout).
inline constexpr int kImportFieldCount = 202;
std::vector<std::string> ImportLines(const Interchange& interchange);

// Exit codes of the report programs.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitWrongKind = 2;
inline constexpr int kExitNotWritten = 3;
inline constexpr int kExitNothingListed = 9;

struct ProgramSpec {
  const char* name;  // for messages
  Kind kind;         // Ack997 stands for 997 and 999, Status277 for 277 and 277CA
  bool nothingListedExit;  // /DIR_ALL that listed nothing ends with 9
};

// The whole program: <file> <output> [/ERR_ONLY | /DIR_ONE | /IMPORT], or
// <folder> <output> /DIR_ALL. /ERR_ONLY and /IMPORT are STARPT77's; ELGRPT71
// also takes /TRACE_LIST (one trace number a line: the TRN02 with TRN01 "2"
// of every subscriber or dependent loop), /REPORT_ONE <trace> (that loop
// alone; exit 2 when no loop has it) and /REPORT_HETS (the whole reply for a
// Medicare HETS inquiry, a line a segment: "loop|segment|elements...").
int RunReportProgram(const ProgramSpec& spec, int argc, char** argv);

}  // namespace x12responses
