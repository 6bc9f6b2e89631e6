/*
 * Brings the payment rows and three paid fields kept under a claim's negated number into line with
 * those under its own number. Both public calls pass their table names to sync, which writes a
 * journal, replaces the rows, has copyPaidFields update the header and then removes the journal.
 * When a step fails after the journal is written, the journal stays, and PaymentSyncPending
 * reports it until a later run gets through.
 */
#include "core/recordsets/preserved_payments.h"

#include <array>
#include <string>

namespace core::recordsets {

namespace {

constexpr std::array<const char*, 3> kPaidFields = {"C_PAIDDATE", "C_PAIDAMT", "LOCATION"};

struct Kind {
  bool institutional;
  const char* header;
  const char* payments;
};

constexpr Kind kUB92{true, "BCCLAIM", "BCCPYMNT"};
constexpr Kind k1500{false, "BSCLAIM", "BSCPYMNT"};

// The shadow header's paid fields copied from the live header.
bool copyPaidFields(const RecordSetContext& ctx, const Kind& kind, long number) {
  ScopedRecordSetTable live(ctx, OpenRecordSetTable(ctx, kind.header, "CLM_ALL"));
  if (!live) return false;
  // A second handle on the same table, because a handle has one current row and both headers must
  // be current at once.
  RecordSetTable cloneView;
  cloneView.data = d4openClone(live->data);
  cloneView.cloned = true;
  ScopedRecordSetTable shadow(ctx, cloneView);
  if (!shadow) return false;
  const TAG4 tag = d4tag(shadow->data, "CLM_ALL");
  if (tag == 0) return false;
  d4tagSelect(shadow->data, tag);
  // No live header is a failure, since there is nothing to copy from, while a missing shadow
  // header is none.
  if (!SeekFirstLiveRow(live->data, RecordSetKey(number))) return false;
  if (!SeekFirstLiveRow(shadow->data, RecordSetKey(-number))) return true;  // the shadow went meanwhile
  const long rec = d4recNoLow(shadow->data);
  if (!LockRecordSetRow(shadow.get(), rec)) return false;
  if (!RowChangeAllowed()) return false;
  for (const char* name : kPaidFields) {
    const FIELD4 from = d4field(live->data, name);
    const FIELD4 to = d4field(shadow->data, name);
    if (from == 0 || to == 0 || f4assignField(to, from) != 0) return false;
  }
  return d4writeLow(shadow->data, rec, 0, 0) >= 0;
}

bool sync(const RecordSetContext& ctx, const Kind& kind, long number) {
  if (!IsRealDocumentNumber(number)) return false;
  // A restore half done still needs the shadow as it is.
  if (RestorePending(ctx, kind.header, number)) {
    LogRecordSetFailure(ctx, kind.institutional, "Payment copy to the claim backup refused: a restore is pending");
    return false;
  }
  const std::string shadowKey = RecordSetKey(-number);
  RecordSetJournal journal(ctx, kind.header, kPaymentSyncJournal, number);
  // A journal from a stopped run is reason enough to repeat the steps, even when no shadow header
  // is found.
  if (!journal.exists() && !RecordSetHeaderExists(ctx, kind.header, "CLM_ALL", shadowKey)) return true;
  const LockAttemptsRaiser raise(ctx.code);
  // The delete comes before the copy, so a repeated run does not add a second set of payment rows.
  // A failed step ends the chain before the journal's removal.
  const bool ok = journal.write({"PAYMENTS"}) &&
                  DeleteKeyRows(ctx, kind.payments, "CY_CLAIM", shadowKey) &&
                  DuplicateKeyRows(ctx, kind.payments, "CY_CLAIM", "CY_CLAIM", RecordSetKey(number), -number) &&
                  copyPaidFields(ctx, kind, number) && journal.remove();
  code4errorCode(ctx.code, 0);
  if (!ok)
    LogRecordSetFailure(ctx, kind.institutional,
                        "Payment copy to the claim backup of " + std::to_string(number) +
                            " failed: " + LastHelperFailure());
  return ok;
}

}  // namespace

bool SyncPreservedPaymentsUB92(const RecordSetContext& ctx, long number) { return sync(ctx, kUB92, number); }
bool SyncPreservedPayments1500(const RecordSetContext& ctx, long number) { return sync(ctx, k1500, number); }

bool PaymentSyncPending(const RecordSetContext& ctx, bool institutional, long number) {
  return RecordSetJournal(ctx, institutional ? "BCCLAIM" : "BSCLAIM", kPaymentSyncJournal, number).exists();
}

}  // namespace core::recordsets
