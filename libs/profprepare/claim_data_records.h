// The claim data group of a professional claim: EA0 and EA1 (with their
// ANSI extensions), and for ANSI output EA6, EAH, EAK and the claim-level
// names EAL with their identifiers EAM. EA0 and EA1 also leave the
// supervising provider, the narrative switch and the facility type code
// for the line records.
#pragma once

#include <array>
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

// The header's diagnosis and condition codes the group writes in runs.
inline constexpr auto kClaimDataCodeFieldNames = std::to_array<std::string_view>({
    "C_DIAG1", "C_DIAG2", "C_DIAG3", "C_DIAG4", "C_DIAG5", "C_DIAG6", "C_DIAG7", "C_DIAG8", "C_DIAG9",
    "C_DIAG10", "C_DIAG11", "C_DIAG12", "C_CONDCD01", "C_CONDCD02", "C_CONDCD03", "C_CONDCD04", "C_CONDCD05",
    "C_CONDCD06", "C_CONDCD07", "C_CONDCD08", "C_CONDCD09", "C_CONDCD10", "C_CONDCD11", "C_CONDCD12"
});
using ClaimDataFields = prepcore::BoundFieldSet<kClaimDataCodeFieldNames>;

// EA0 .. EAL/EAM of the claim, in file order; with the run's fields, kept
// from claim to claim (none: bound for this claim alone).
std::vector<prepcore::FlatRecord> BuildClaimDataGroup(RecordScope& scope);
std::vector<prepcore::FlatRecord> BuildClaimDataGroup(RecordScope& scope, ClaimDataFields* fields);
// The same, each record handed to `out` as it is built (a file takes it in
// place); how many.
int BuildClaimDataGroup(RecordScope& scope, ClaimDataFields* fields, prepcore::FlatRecordSink out);

}  // namespace profprepare
