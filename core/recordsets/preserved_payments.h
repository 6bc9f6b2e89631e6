// Payments recorded while a claim is open for editing go straight into the
// payment table and the paid fields of the header, but a Cancel restores the
// shadow copy taken when the claim was opened. These routines bring the
// shadow copy's payment rows and its C_PAIDDATE, C_PAIDAMT and LOCATION up to
// the live claim, so a Cancel keeps the payments while undoing every other
// edit.
//
// A claim without a shadow copy is left alone (true). An interrupted run is
// completed by running the same call again: the routine is a whole rewrite of
// the shadow's payments and paid fields, and its journal ("PAYSYNC") marks it
// pending until it has finished.
#pragma once

#include "core/recordsets/record_set_helpers.h"

namespace core::recordsets {

inline constexpr std::string_view kPaymentSyncJournal = "PAYSYNC";

bool SyncPreservedPaymentsUB92(const RecordSetContext& ctx, long number);
bool SyncPreservedPayments1500(const RecordSetContext& ctx, long number);

// True while an interrupted run waits to be completed.
bool PaymentSyncPending(const RecordSetContext& ctx, bool institutional, long number);

}  // namespace core::recordsets
