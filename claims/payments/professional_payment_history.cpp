/*
 * Lists, edits and deletes the payments of one professional claim. In BSCPYMNT a payment is one
 * row with line number 0 that holds the sums, plus a row for each service line that has a payment
 * value. Refresh loads the payment rows and their summary, OpenDetails prepares an editable copy
 * of the claim's lines, and SetLineValue keeps its paid total current. Commit plans, locks and
 * writes that copy, while Delete marks every row of a payment. Once past their locks both end in
 * Refresh, which replaces the loaded rows.
 */
#include "claims/payments/professional_payment_history.h"

#include <algorithm>
#include <cstdio>

#include "platform/delphi/clock.h"

namespace claims::payments {

using namespace core::recordsets;

namespace {

constexpr const char* kTable = "BSCPYMNT";

// Builds claim, date and sequence as fixed-width text, so that keys compare position by position:
// date "20240305" with sequence 2 ends in "20240305  2".
std::string paymentKey(long claim, const std::string& date, int seq) {
  char s[16];
  std::snprintf(s, sizeof s, "%3d", seq);
  std::string day = date.substr(0, 8);
  day.resize(8, ' ');  // a blank date keys as eight blanks
  return RecordSetKey(claim) + day + s;
}

std::string lineKey(long claim, const std::string& date, int seq, int line) {
  char s[16];
  std::snprintf(s, sizeof s, "%5d", line);
  return paymentKey(claim, date, seq) + s;
}

void assignKey(DATA4 d, long claim, const std::string& date, int seq, int line) {
  f4assignLong(d4field(d, "CY_CLAIM"), claim);
  f4assign(d4field(d, "CY_PAYDATE"), date.c_str());
  f4assignLong(d4field(d, "CY_SEQ"), seq);
  f4assignLong(d4field(d, "CY_LINE"), line);
}

struct Amounts {
  Currency Pay, Deduct, Coins, DisAmt, DisUnit;
};

bool assignAmounts(DATA4 d, const Amounts& a) {
  return WriteMoney(d, "CY_PAYAMT", a.Pay) && WriteMoney(d, "CY_DEDUCT", a.Deduct) &&
         WriteMoney(d, "CY_COINS", a.Coins) && WriteMoney(d, "CY_DISAMT", a.DisAmt) &&
         WriteMoney(d, "CY_DISUNIT", a.DisUnit);
}

// The values are matched by position and share one type, so a swapped pair would still compile;
// keep the order of Amounts.
Amounts lineAmounts(const PaymentLine& l) { return {l.PayAmt, l.Deduct, l.Coins, l.DisAmt, l.DisUnit}; }

// The live row with exactly this key on the selected tag, 0 when none.
long findRow(DATA4 d, const std::string& key) { return SeekFirstLiveRow(d, key) ? d4recNoLow(d) : 0; }


}  // namespace

// ---- Details ----

bool ProfessionalPaymentDetails::SetLineValue(std::size_t row, LineColumn column, Currency value) {
  if (readOnly_ || row >= lines_.size()) return false;
  PaymentLine& l = lines_[row];
  switch (column) {
    case LineColumn::PayAmt: l.PayAmt = value; break;
    case LineColumn::Deduct: l.Deduct = value; break;
    case LineColumn::Coins: l.Coins = value; break;
    case LineColumn::DisAmt: l.DisAmt = value; break;
    case LineColumn::DisUnit: l.DisUnit = value; break;
  }
  if (!work_.Update(l)) return false;
  // Summed afresh instead of adjusted by the difference: with lines of 10.00 and 20.00, changing
  // the second to 25.00 gives 35.00.
  Currency sum;
  for (const auto& line : lines_) sum += line.PayAmt;
  payment_.PayAmt = sum;
  return true;
}

std::optional<ProfessionalPaymentDetails::Refusal> ProfessionalPaymentDetails::Check() const {
  bool anyLine = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const PaymentLine& l = lines_[i];
    // DisUnit stays out because the sum is held against Charges. With charges of 100.00, amounts
    // of 80.00, 10.00 and 10.00 pass, since equality is allowed; one more cent is refused with
    // this row's index.
    const Currency sum = l.PayAmt + l.Deduct + l.Coins + l.DisAmt;
    if (sum > l.Charges) return Refusal{kLineSumTooHigh, i};
    // A line that carries only a DisUnit value has a sum of 0 and does not count as payment data
    // here.
    if (sum != Currency{}) anyLine = true;
  }
  if (!anyLine) return Refusal{kNoLinePayment, 0};
  return std::nullopt;
}

// ---- History ----

ProfessionalPaymentHistory::ProfessionalPaymentHistory(const RecordSetContext& ctx, std::string privateDir,
                                                       const TClaimPaymentHistory1500Info& info)
    : ctx_(ctx), privateDir_(std::move(privateDir)), info_(info) {}

bool ProfessionalPaymentHistory::Refresh() {
  // Cleared before the table is opened, so a failed open leaves an empty list and not the old one.
  rows_.clear();
  summary_ = {};
  // The loop does not test CY_LINE, so it relies on this tag to deliver payment rows alone; line
  // rows would be added to the summary a second time.
  ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, "BY_CLMDT"));
  if (!t) {
    code4errorCode(ctx_.code, 0);
    return false;
  }
  const DATA4 d = t->data;
  const FIELD4 claim = d4field(d, "CY_CLAIM");
  // From claim + "00000000   " to claim + "99999999ZZZ": every payment row of the claim.
  for (int r = d4seek(d, RecordSetKey(info_.ClaimNumber).c_str()); r != 3 && !d4eof(d); r = d4skip(d, 1)) {
    // The seek may stop on the next higher key when the claim has no rows, so the claim number
    // decides where the walk ends.
    if (f4long(claim) != info_.ClaimNumber) break;
    if (d4deleted(d)) continue;
    ProfessionalPayment p;
    p.Record = d4recNoLow(d);
    p.PayDate = FieldText(d, "CY_PAYDATE");
    p.Seq = static_cast<int>(f4long(d4field(d, "CY_SEQ")));
    p.PayAmt = ReadMoney(d, "CY_PAYAMT");
    p.Deduct = ReadMoney(d, "CY_DEDUCT");
    p.Coins = ReadMoney(d, "CY_COINS");
    p.DisAmt = ReadMoney(d, "CY_DISAMT");
    p.DisUnit = ReadMoney(d, "CY_DISUNIT");
    p.PayDesc = FieldText(d, "CY_PAYDESC");
    p.Comment = FieldText(d, "CY_COMMENT");
    rows_.push_back(p);
  }
  code4errorCode(ctx_.code, 0);
  for (const auto& p : rows_) {
    // "YYYYMMDD" texts compare in date order, and the empty start value is below any date.
    if (p.PayDate > summary_.PaidDate) summary_.PaidDate = p.PayDate;
    summary_.Paid += p.PayAmt;
    summary_.Deduct += p.Deduct;
    summary_.Coins += p.Coins;
    summary_.DisAmt += p.DisAmt;
  }
  return true;
}

std::vector<std::string> ProfessionalPaymentHistory::SummaryTexts() const {
  const Currency charges = Currency::TryFromDouble(info_.TotalCharges).value_or(Currency{});
  return {SummaryMoneyText(charges), SummaryMoneyText(summary_.Paid), SummaryMoneyText(summary_.Deduct),
          SummaryMoneyText(summary_.Coins), SummaryMoneyText(summary_.DisAmt)};
}

std::vector<std::string> ProfessionalPaymentHistory::PayerChoices() const {
  return PayerChoicesOf(info_.Payer1Desc, info_.Payer2Desc, info_.Payer3Desc);
}

int ProfessionalPaymentHistory::NextSequence(const std::string& payDate) const {
  ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, "BY_CLMDT"));
  // Stays 0 when the date has no payments or the table does not open, which makes the answer 1.
  int highest = 0;
  if (t) {
    const DATA4 d = t->data;
    // The sequence 0 is only a filler that is cut off again: 10 characters of claim and 8 of date
    // remain.
    const std::string prefix = paymentKey(info_.ClaimNumber, payDate, 0).substr(0, 18);  // claim + date
    // Result 2 means the seek stopped on a later key; it is accepted because the next test
    // compares claim and date itself.
    for (int r = d4seek(d, prefix.c_str()); r == 0 || r == 2; r = d4skip(d, 1)) {
      if (d4eof(d) || f4long(d4field(d, "CY_CLAIM")) != info_.ClaimNumber || FieldText(d, "CY_PAYDATE") != payDate)
        break;
      // Deleted rows do not count, so with live sequences 1 and 2 and a deleted 3 the next one is
      // 3 again.
      if (!d4deleted(d)) highest = std::max(highest, static_cast<int>(f4long(d4field(d, "CY_SEQ"))));
    }
  }
  code4errorCode(ctx_.code, 0);
  return highest + 1;
}

std::unique_ptr<ProfessionalPaymentDetails> ProfessionalPaymentHistory::OpenDetails(
    const ProfessionalPayment* existing, std::string& error) {
  error.clear();
  auto details = std::make_unique<ProfessionalPaymentDetails>(ctx_.code, privateDir_);
  details->readOnly_ = info_.ReadOnly;
  if (existing != nullptr) {
    details->payment_ = *existing;
  } else {
    // Record stays 0 here, which is what makes IsNew true and sends Commit down the append path.
    details->payment_.PayDate = StoredDate(platform::delphi::Date());
    details->payment_.PayDesc = info_.SubmissionPayerDesc;
  }
  {
    ScopedRecordSetTable lines(ctx_, OpenRecordSetTable(ctx_, "BSLINES", "L_CLAIM"));
    if (!lines) {
      code4errorCode(ctx_.code, 0);
      error = "The claim's service lines could not be read.";
      return nullptr;
    }
    const DATA4 d = lines->data;
    const std::string key = RecordSetKey(info_.ClaimNumber);
    // Deleted rows keep their index entries, hence the test inside the loop.
    for (int r = d4seek(d, key.c_str()); r == 0; r = d4seekNext(d, key.c_str())) {
      if (d4deleted(d)) continue;
      PaymentLine l;
      l.Line = static_cast<int>(f4long(d4field(d, "LINE")));
      l.ServFrom = FieldText(d, "L_FROM");
      l.ServTo = FieldText(d, "L_TO");
      l.Charges = ReadMoney(d, "L_CHARGES");
      l.Units = ReadMoney(d, "L_UNITS");
      details->lines_.push_back(l);
    }
  }
  // The seek goes by claim only, so line order is made here; the row indexes of SetLineValue and
  // Check refer to this order.
  std::sort(details->lines_.begin(), details->lines_.end(),
            [](const PaymentLine& a, const PaymentLine& b) { return a.Line < b.Line; });
  if (existing != nullptr) {
    ScopedRecordSetTable pay(ctx_, OpenRecordSetTable(ctx_, kTable, "BY_LINE"));
    if (pay) {
      const DATA4 d = pay->data;
      for (auto& l : details->lines_) {
        // A line without a stored row keeps its zero amounts.
        if (!SeekFirstLiveRow(d, lineKey(info_.ClaimNumber, existing->PayDate, existing->Seq, l.Line))) continue;
        l.PayAmt = ReadMoney(d, "CY_PAYAMT");
        l.Deduct = ReadMoney(d, "CY_DEDUCT");
        l.Coins = ReadMoney(d, "CY_COINS");
        l.DisAmt = ReadMoney(d, "CY_DISAMT");
        l.DisUnit = ReadMoney(d, "CY_DISUNIT");
      }
    }
  }
  code4errorCode(ctx_.code, 0);
  if (!details->work_.Build(details->lines_)) {
    error = "The line work table could not be created.";
    return nullptr;  // the dialog's destructor removes what was made
  }
  return details;
}

namespace {

// Write overwrites a stored line row, Append adds a missing one, and Delete drops a row whose line
// has no payment value left.
enum class LineAction { Write, Append, Delete };
// Record is 0 for an Append. Line points into the dialog's lines, so that vector must not change
// while a plan is in use.
struct PlannedLine {
  LineAction Action;
  long Record;
  const PaymentLine* Line;
};

}  // namespace

// Runs in a fixed order: check, choose the sequence, plan the line changes, take all locks, write
// the line rows, and write the payment row last.
bool ProfessionalPaymentHistory::Commit(ProfessionalPaymentDetails& details, std::string& error) {
  error.clear();
  if (details.ReadOnly()) return false;
  if (const auto refusal = details.Check()) {
    error = refusal->Message;
    return false;
  }
  ProfessionalPayment& p = details.payment_;
  bool ok = false;
  {
    ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, "BY_LINE"));
    if (!t) {
      code4errorCode(ctx_.code, 0);
      error = kRowsInUse;
      return false;
    }
    const DATA4 d = t->data;
    // Gives back the locks taken so far. Nothing has been written at this point, so the user can
    // simply try again.
    auto refuse = [&] {
      d4unlock(d);
      code4errorCode(ctx_.code, 0);
      error = kRowsInUse;
      return false;
    };
    // A new payment's sequence is drawn under the append lock, so two
    // workstations never give one date the same sequence twice.
    bool appendLocked = false;
    if (details.IsNew()) {
      t->changed = true;
      if (!RowChangeAllowed() || d4lockAppend(d) != 0) return refuse();
      appendLocked = true;
    }
    // For a stored payment, date and sequence together find its line rows, so the sequence is kept
    // and never drawn again.
    const int seq = details.IsNew() ? NextSequence(p.PayDate) : p.Seq;
    std::vector<PlannedLine> plan;
    for (const auto& l : details.lines_) {
      const long rec = findRow(d, lineKey(info_.ClaimNumber, p.PayDate, seq, l.Line));
      // For example, a line paid 40.00 is written over its row or appended if it has none; a line
      // set back to zeros loses its row, and one that never had a row needs no step.
      if (l.AnyPayment()) plan.push_back({rec != 0 ? LineAction::Write : LineAction::Append, rec, &l});
      else if (rec != 0) plan.push_back({LineAction::Delete, rec, &l});
    }
    // Every row to change is locked, and the append lock taken for rows to
    // add, before the first one changes.
    bool locked = true;
    for (const auto& step : plan) {
      // Once one lock is refused, the && skips the remaining ones.
      if (step.Record != 0) locked = locked && LockRecordSetRow(t.get(), step.Record);
      if (step.Action == LineAction::Append && !appendLocked && locked) {
        t->changed = true;
        locked = appendLocked = RowChangeAllowed() && d4lockAppend(d) == 0;
      }
    }
    // The payment row of a new payment has no record yet; the append lock covers it.
    if (locked && !details.IsNew()) locked = LockRecordSetRow(t.get(), p.Record);
    if (!locked) return refuse();
    Amounts sums;
    for (const auto& l : details.lines_) {
      sums.Deduct += l.Deduct;
      sums.Coins += l.Coins;
      sums.DisAmt += l.DisAmt;
      sums.DisUnit += l.DisUnit;
    }
    // The paid sum is the running total kept by SetLineValue; the other sums are built in the loop
    // above.
    sums.Pay = details.PaidAmount();
    // Set only after all locks are held, so a refused attempt leaves the payment as it was.
    p.Seq = seq;
    ok = true;
    for (const auto& step : plan) {
      if (!ok) break;
      // Asked again before each step, because permission to change rows can end while the plan is
      // running.
      if (!RowChangeAllowed()) {
        ok = false;
        break;
      }
      switch (step.Action) {
        case LineAction::Write:
          ok = d4goLow(d, step.Record, 0) == 0 && assignAmounts(d, lineAmounts(*step.Line)) &&
               d4writeLow(d, step.Record, 0, 0) >= 0;
          break;
        case LineAction::Append:
          ok = d4appendStart(d, 0) == 0;
          if (ok) {
            // Must come before the key is assigned: the buffer may still hold the previous record,
            // and blanking later would wipe the key.
            d4blank(d);
            assignKey(d, info_.ClaimNumber, p.PayDate, seq, step.Line->Line);
            ok = assignAmounts(d, lineAmounts(*step.Line)) && d4append(d) == 0;
          }
          break;
        case LineAction::Delete:
          ok = d4goLow(d, step.Record, 0) == 0;
          if (ok) {
            // This only marks the record in memory; the write below stores the mark, and the
            // readers here skip such rows.
            d4delete(d);
            ok = d4writeLow(d, step.Record, 0, 0) >= 0;
          }
          break;
      }
    }
    // The payment row follows only when every line step worked.
    if (ok) ok = RowChangeAllowed();
    if (ok) {
      if (details.IsNew()) {
        ok = d4appendStart(d, 0) == 0;
        if (ok) d4blank(d);
      } else {
        ok = d4goLow(d, p.Record, 0) == 0;
      }
      if (ok) {
        assignKey(d, info_.ClaimNumber, p.PayDate, seq, 0);
        f4assign(d4field(d, "CY_PAYDESC"), p.PayDesc.c_str());
        f4memoAssign(d4field(d, "CY_COMMENT"), p.Comment.c_str());
        ok = assignAmounts(d, sums) && (details.IsNew() ? d4append(d) == 0 : d4writeLow(d, p.Record, 0, 0) >= 0);
      }
    }
    d4unlock(d);
  }
  code4errorCode(ctx_.code, 0);
  if (!ok) error = "The claim payment could not be written.";
  // On failure the work table is kept, because the dialog stays open and goes on using it.
  if (ok) details.Close();
  // Done after a failed write as well, so the list shows what the table really holds.
  Refresh();
  return ok;
}

bool ProfessionalPaymentHistory::Delete(const ProfessionalPayment& payment, std::string& error) {
  error.clear();
  if (info_.ReadOnly) return false;
  bool ok = false;
  {
    ScopedRecordSetTable t(ctx_, OpenRecordSetTable(ctx_, kTable, "BY_CLDTALL"));
    if (t) {
      const DATA4 d = t->data;
      const std::string key = paymentKey(info_.ClaimNumber, payment.PayDate, payment.Seq);
      // Record numbers are gathered first, because going to and writing rows would disturb the
      // position that d4seekNext continues from.
      std::vector<long> records;
      for (int r = d4seek(d, key.c_str()); r == 0; r = d4seekNext(d, key.c_str()))
        if (!d4deleted(d)) records.push_back(d4recNoLow(d));
      // No live row left, for instance after a deletion elsewhere, is treated as a failure.
      ok = !records.empty();
      // All rows are locked before the first is marked, so a refused lock leaves the payment
      // whole.
      for (long rec : records) ok = ok && LockRecordSetRow(t.get(), rec);
      if (!ok) error = kRowsInUse;
      for (long rec : records) {
        if (!ok) break;
        ok = RowChangeAllowed() && d4goLow(d, rec, 0) == 0;
        if (ok) {
          d4delete(d);
          ok = d4writeLow(d, rec, 0, 0) >= 0;
        }
      }
      d4unlock(d);
    }
  }
  code4errorCode(ctx_.code, 0);
  if (!ok && error.empty()) error = "The claim payment could not be deleted.";
  // Replaces the loaded rows, so a `payment` that refers into Rows() must not be used after this.
  Refresh();
  return ok;
}

HistoryResult ProfessionalPaymentHistory::Result() const {
  return HistoryResultOf(!rows_.empty(), summary_.PaidDate, summary_.Paid);
}

void ProfessionalPaymentHistory::FillResult(TClaimPaymentHistory1500Info& info) const {
  const HistoryResult r = Result();
  info.HasPayments = r.HasPayments;
  info.LastPaidDate = r.PaidDate;
  info.TotalPaid = r.TotalPaid.ToDouble();
}

}  // namespace claims::payments
