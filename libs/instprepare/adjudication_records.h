// The other-payer adjudication records of ANSI output: 37 (remarks and
// adjudication date), 38 (claim adjustments, ten a record) and 39 (amounts,
// twenty a record) of a payer that has processed the claim.
#pragma once

#include <string>
#include <string_view>

#include "libs/instprepare/record_context.h"

namespace instprepare {

// Completes the payer's amount list and writes its 37, 38 and 39 records;
// nothing unless the output is ANSI and the claim coordinates benefits.
void WriteOtherPayerAdjustmentRecords(const ClaimRecordContext& ctx, int payer);

// The key of the first amount entry with the code; empty when none.
std::string FindAmountEntry(const TPayerMSPInfoRecord& info, std::string_view code);
// A derived amount entry: keyed after the highest loaded key, so it never
// collides with (and is never dropped for) an entry loaded from the claim.
void AddAmountEntry(TPayerMSPInfoRecord& info, std::string code, double amount);
// The completion of the list for the submitter's version.
void CompleteAmountList(InstitutionalRunState& run, int payer);

}  // namespace instprepare
