// The supplemental provider IDs of institutional lines and claims: the
// default qualifier of an ID stored without one, and the filter that applies
// the mandated-NPI rule in force to the IDs of one provider role.
#pragma once

#include <string>
#include <string_view>

#include "libs/instprepare/institutional_run_state.h"
#include "libs/prepcore/rec_id_list.h"

namespace instprepare {

// The qualifier of a supplemental ID that has none, by receiver and LOB;
// "1G" when no rule gives one.
std::string DefaultSupplementalIdQualifier(const InstitutionalRunState& run);

// Line roles "OPRL", "OOPL", "RNDL", "REFL" (loops 2420A to 2420D).
void FilterLineLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role);
// Claim roles "ATTC", "OPRC", "OTHC", "OOPC", "RNDC", "REFC" (loops 2310A to
// 2310F); receiver 00370 also loses the role's N5 ID when legacy IDs are masked.
void FilterClaimLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role);

}  // namespace instprepare
