// The claim data group of a professional claim: EA0 and EA1 (with their
// ANSI extensions), and for ANSI output EA6, EAH, EAK and the claim-level
// names EAL with their identifiers EAM. EA0 and EA1 also leave the
// supervising provider, the narrative switch and the facility type code
// for the line records.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/record_scope.h"

namespace profprepare {

// What a podiatry or therapy attachment does to the supervising values of
// EA0, and what follows them, by receiver.
enum class PodiatryEffect { Full, Certified, LastSeenOnly, ListB };
enum class TherapyEffect { Full, Certified, None, AttendingRefers, ListB };
enum class SupervisingAfter { None, FirstLineSupervisor, FirstLineSecondId };

struct SupervisingRule {
  std::string_view codes;  // "|" list; empty for any code
  std::string_view startIndicator;
  PodiatryEffect podiatry;
  TherapyEffect therapy;
  SupervisingAfter after;
};

// The first row whose codes match wins.
std::span<const SupervisingRule> SupervisingRules();
const SupervisingRule& SupervisingRuleFor(std::string_view code);

// EA0 .. EAL/EAM of the claim, in file order.
std::vector<prepcore::FlatRecord> BuildClaimDataGroup(RecordScope& scope);

}  // namespace profprepare
