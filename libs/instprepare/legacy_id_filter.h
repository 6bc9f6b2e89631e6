// The qualifier defaults and the mandated-NPI filter of the provider ID
// lists the claim and line records report: one role at a time, on the
// shared legacy rules, with the loops and receiver rules of the UB-92 file.
#pragma once

#include <string>
#include <string_view>

#include "libs/instprepare/institutional_run_state.h"
#include "libs/prepcore/rec_id_list.h"

namespace instprepare {

// The qualifier an ID without one is reported with, by the claim's
// receiver, LOB and payer.
std::string DefaultReportedIdQualifier(std::string_view intermediary, std::string_view lob, std::string_view payer);
// Every entry without a qualifier receives the claim's default.
void ApplyDefaultIdQualifiers(const InstitutionalRunState& run, prepcore::RecIdList& ids);

// The line roles "OPRL", "OOPL", "RNDL", "REFL".
void FilterLineLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role);
// The claim roles "ATTC", "OPRC", "OTHC", "OOPC", "RNDC", "REFC".
void FilterClaimLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role);

}  // namespace instprepare
