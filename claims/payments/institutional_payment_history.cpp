/*
 * Reads, totals and changes the payment rows of one institutional claim. Refresh rebuilds the rows
 * and their summary from the table, and the texts and results are computed from what it last read,
 * so it has to run before they mean anything. Save and Delete open the table for a single change,
 * release it, and then call Refresh even after a failure, so the lists follow the table and not
 * the attempted edit. The CodeBase error code is shared through the context and is reset after
 * each table use, so that one failure doesn't spoil later calls.
 */
#include "claims/payments/institutional_payment_history.h"

#include <cmath>

#include "platform/delphi/clock.h"

namespace claims::payments {

using namespace core::recordsets;

namespace {

constexpr const char* kTable = "BCCPYMNT";
// This index orders by claim number and then by date, which lets Refresh read a claim as one
// consecutive run of rows.
constexpr const char* kTag = "BY_CLMDT";

// Reads the record on which the table currently stands. The record number is kept because Save and
// Delete use it to find the row again.
InstitutionalPayment readRow(DATA4 d) {
  InstitutionalPayment p;
  p.Record = d4recNoLow(d);
  p.PayDate = FieldText(d, "CY_PAYDATE");
  p.PayAmt = ReadAmount(d, "CY_PAYAMT");
  p.Deduct = ReadAmount(d, "CY_DEDUCT");
  p.Coins = ReadAmount(d, "CY_COINS");
  p.Contr = ReadAmount(d, "CY_CONTR");
  p.NonCov = ReadAmount(d, "CY_NONCOV");
  p.Disallow = ReadAmount(d, "CY_DISALOW");
  p.PayDesc = FieldText(d, "CY_PAYDESC");
  p.IcnDcn = FieldText(d, "CY_ICNDCN");
  p.Comment = FieldText(d, "CY_COMMENT");
  return p;
}

// Fills only the record buffer; nothing is stored until the caller appends or writes the row. The
// text fields are all looked up before the first assignment, and a missing amount field also gives
// false, upon which the caller skips the write.
bool writeRow(DATA4 d, long claim, const InstitutionalPayment& p) {
  const FIELD4 claimField = d4field(d, "CY_CLAIM");
  const FIELD4 date = d4field(d, "CY_PAYDATE");
  const FIELD4 desc = d4field(d, "CY_PAYDESC");
  const FIELD4 icn = d4field(d, "CY_ICNDCN");
  const FIELD4 comment = d4field(d, "CY_COMMENT");
  if (!claimField || !date || !desc || !icn || !comment) return false;
  f4assignLong(claimField, claim);
  f4assign(date, p.PayDate.c_str());
  f4assign(desc, p.PayDesc.c_str());
  f4assign(icn, p.IcnDcn.c_str());
  // The comment is a memo field, whose text is kept outside the record and needs its own assign
  // call.
  f4memoAssign(comment, p.Comment.c_str());
  return WriteAmount(d, "CY_PAYAMT", p.PayAmt) && WriteAmount(d, "CY_DEDUCT", p.Deduct) &&
         WriteAmount(d, "CY_COINS", p.Coins) && WriteAmount(d, "CY_CONTR", p.Contr) &&
         WriteAmount(d, "CY_NONCOV", p.NonCov) && WriteAmount(d, "CY_DISALOW", p.Disallow);
}

// A refused lock is somebody else's work; anything else a failed write.
std::string WriteFailureText() {
  // The cause is recognised by its exact text, so this literal has to stay identical to the one
  // the lock helper reports.
  return LastHelperFailure() == "row lock refused" ? kRowsInUse : "The claim payment record could not be written.";
}

}  // namespace

// Copies the context and the info, and reads nothing yet: the rows stay empty until Refresh. Later
// changes to the caller's info are not seen here.
InstitutionalPaymentHistory::InstitutionalPaymentHistory(const RecordSetContext& ctx,
                                                         const TClaimPaymentHistoryInfo& info)
    : ctx_(ctx), info_(info) {}

// Clears rows and summary first, so a table that can't be opened leaves an empty history and not
// the previous one.
bool InstitutionalPaymentHistory::Refresh() {
  rows_.clear();
  summary_ = {};
  ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, kTag));
  if (!t) {
    code4errorCode(ctx_.code, 0);
    return false;
  }
  const DATA4 d = t->data;
  const FIELD4 claim = d4field(d, "CY_CLAIM");
  // The claim's keys run from claim + "00000000" to claim + "99999999".
  for (int r = d4seek(d, RecordSetKey(info_.ClaimNumber).c_str()); r != 3 && !d4eof(d); r = d4skip(d, 1)) {
    // The seek uses only the claim part of the key and can land on the next higher key, even when
    // the claim has no rows. This check ends the loop at the first row of another claim.
    if (f4long(claim) != info_.ClaimNumber) break;
    // CodeBase only marks deleted records and leaves them in place, so the scan still meets them.
    if (d4deleted(d)) continue;
    rows_.push_back(readRow(d));
  }
  code4errorCode(ctx_.code, 0);
  for (const auto& p : rows_) {
    // Dates as "YYYYMMDD" sort as text just as they do in time: "20240201" is greater than
    // "20240131".
    if (!p.PayDate.empty() && p.PayDate > summary_.PaidDate) summary_.PaidDate = p.PayDate;
    // A blank amount counts as zero in the totals, while the row itself keeps it blank.
    summary_.Paid += p.PayAmt.value_or(Currency{});
    summary_.Deduct += p.Deduct.value_or(Currency{});
    summary_.Coins += p.Coins.value_or(Currency{});
    summary_.Contr += p.Contr.value_or(Currency{});
    summary_.NonCov += p.NonCov.value_or(Currency{});
    summary_.Disallow += p.Disallow.value_or(Currency{});
  }
  return true;
}

std::vector<std::string> InstitutionalPaymentHistory::SummaryTexts() const {
  // Charges that can't be held as Currency are shown as zero.
  const Currency charges = Currency::TryFromDouble(info_.TotalCharges).value_or(Currency{});
  return {SummaryMoneyText(charges),         SummaryMoneyText(summary_.Paid),   SummaryMoneyText(summary_.Deduct),
          SummaryMoneyText(summary_.Coins),  SummaryMoneyText(summary_.Contr),  SummaryMoneyText(summary_.NonCov),
          SummaryMoneyText(summary_.Disallow)};
}

// Record stays 0, which tells Save to append, and the amounts stay blank until they are entered.
InstitutionalPayment InstitutionalPaymentHistory::NewPayment() const {
  InstitutionalPayment p;
  p.PayDate = StoredDate(platform::delphi::Date());
  p.PayDesc = info_.SubmissionPayerDesc;
  return p;
}

std::vector<std::string> InstitutionalPaymentHistory::PayerChoices() const {
  return PayerChoicesOf(info_.Payer1Desc, info_.Payer2Desc, info_.Payer3Desc);
}

// A read-only history returns false with an empty error, which sets it apart from a failed write,
// where the error has text.
bool InstitutionalPaymentHistory::Save(const InstitutionalPayment& payment, std::string& error) {
  error.clear();
  if (info_.ReadOnly) return false;
  bool ok = false;
  {
    ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, kTag));
    if (t) {
      const DATA4 d = t->data;
      t->changed = true;
      if (payment.Record == 0) {
        // One append of the whole row: the index never names a half-written one.
        ok = RowChangeAllowed() && d4appendStart(d, 0) == 0 && (d4blank(d), writeRow(d, info_.ClaimNumber, payment)) &&
             d4append(d) == 0;
      } else {
        // Each step runs only if the one before succeeded: go to the row, lock it, check that
        // changes are allowed, fill the buffer, store it. Locking before filling keeps the write
        // away from a row somebody else holds.
        ok = d4goLow(d, payment.Record, 0) == 0 && LockRecordSetRow(t.get(), payment.Record) &&
             RowChangeAllowed() && writeRow(d, info_.ClaimNumber, payment) &&
             d4writeLow(d, payment.Record, 0, 0) >= 0;
      }
    }
  }
  code4errorCode(ctx_.code, 0);
  if (!ok) error = WriteFailureText();
  // Runs after the block above has released its table. Its own result is ignored, so the caller
  // learns only whether the payment was stored.
  Refresh();
  return ok;
}

bool InstitutionalPaymentHistory::Delete(long record, std::string& error) {
  error.clear();
  if (info_.ReadOnly) return false;
  bool ok = false;
  {
    ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, kTag));
    if (t) {
      const DATA4 d = t->data;
      ok = d4goLow(d, record, 0) == 0 && LockRecordSetRow(t.get(), record) && RowChangeAllowed();
      if (ok) {
        // Sets the deletion mark in the record buffer only; the write on the next line is what
        // stores it.
        d4delete(d);
        ok = d4writeLow(d, record, 0, 0) >= 0;
      }
    }
  }
  code4errorCode(ctx_.code, 0);
  if (!ok) error = WriteFailureText();
  Refresh();
  return ok;
}

HistoryResult InstitutionalPaymentHistory::Result() const {
  return HistoryResultOf(!rows_.empty(), summary_.PaidDate, summary_.Paid);
}

// Touches only the three output fields, so the caller's inputs stay as they are.
void InstitutionalPaymentHistory::FillResult(TClaimPaymentHistoryInfo& info) const {
  const HistoryResult r = Result();
  info.HasPayments = r.HasPayments;
  info.PaidDate = r.PaidDate;
  info.PaidAmount = r.TotalPaid.ToDouble();
}

}  // namespace claims::payments
