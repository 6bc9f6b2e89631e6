// The trailers of the professional flat file: XA0 closes a claim, YA0 a
// batch, ZA0 a submitter section, each with the counts and amounts its
// level gathered.
#pragma once

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/professional_run_state.h"

namespace profprepare {

// XA0 of the claim in hand; fixes the claim record total.
prepcore::FlatRecord BuildClaimTrailer(ProfessionalRunState& run);
// YA0 of the open batch; counts itself in the batch records.
prepcore::FlatRecord BuildBatchTrailer(ProfessionalRunState& run);
// ZA0 of the open section.
prepcore::FlatRecord BuildSectionTrailer(const ProfessionalRunState& run);

// Would the batch total charges no longer fit YA0 with this claim's?
bool BatchTotalWouldOverflow(const ProfessionalRunState& run, double claimCharges);

}  // namespace profprepare
