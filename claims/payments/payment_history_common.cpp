/*
 * Helpers shared by payment histories: texts for money and dates, access to table fields, button
 * states, and writing the outcome to the claim's header row. Dates are "YYYYMMDD" text in the
 * table and TDateTime in a result, and an optional amount keeps a blank field apart from a stored
 * zero. Recording a history writes the header first and brings the preserved payments in line only
 * if that worked.
 */
#include "claims/payments/payment_history_common.h"

#include <cmath>

#include "core/file_helpers.h"
#include "core/recordsets/preserved_payments.h"
#include "platform/delphi/clock.h"

namespace claims::payments {

using namespace core::recordsets;

// The dollar sign is put in front of the finished number, so -5 gives "$(5.00)", whereas the
// grid's format puts it inside: "($5.00)".
std::string SummaryMoneyText(Currency value) {
  return "$" + platform::delphi::FormatCurr("#,##0.00;(#,##0.00)", value);
}

std::string GridMoneyText(Currency value) { return platform::delphi::FormatCurr("$#,##0.00;($#,##0.00)", value); }

// Takes exactly eight digits, so "20240131" becomes "01/31/2024"; a blank or partial date gives an
// empty text.
std::string GridDateText(std::string_view d) {
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string_view::npos) return "";
  return std::string(d.substr(4, 2)) + "/" + std::string(d.substr(6, 2)) + "/" + std::string(d.substr(0, 4));
}

// Joins without any separator: "AB" and "CD" become "ABCD".
std::string JoinCommentLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l;
  return text;
}

// A read-only history with rows keeps its update button, captioned as view only, while new and
// delete are disabled.
HistoryButtons ComputeHistoryButtons(bool readOnly, bool hasRows) {
  HistoryButtons b;
  b.NewEnabled = !readOnly;
  b.UpdateEnabled = hasRows;
  b.UpdateCaption = readOnly ? "&View" : "&View/Update";
  b.DeleteEnabled = hasRows && !readOnly;
  return b;
}

std::string StoredDate(TDateTime date) {
  std::string text;
  // floor drops the time of day, so 45000.75 is stored as the date of day 45000.
  core::FormatDateYYYYMMDD(text, std::floor(date));
  return text;
}

// Returns 0 for anything that is no date. "20240230" passes the digit check but is refused by the
// encoding, so it gives 0 as well.
TDateTime DateOfStored(std::string_view d) {
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  const auto v = platform::delphi::TryEncodeDate(std::stoi(std::string(d.substr(0, 4))),
                                                 std::stoi(std::string(d.substr(4, 2))),
                                                 std::stoi(std::string(d.substr(6, 2))));
  return v ? *v : 0;
}

// A missing field and a value outside Currency both read as zero; ReadAmount is the one that tells
// blank from zero.
Currency ReadMoney(DATA4 d, const char* field) {
  const FIELD4 f = d4field(d, field);
  if (f == 0) return {};
  return Currency::TryFromDouble(f4double(f)).value_or(Currency{});
}

bool WriteMoney(DATA4 d, const char* field, Currency value) {
  const FIELD4 f = d4field(d, field);
  if (f == 0) return false;
  f4assignDouble(f, value.ToDouble());
  return true;
}

std::vector<std::string> PayerChoicesOf(const std::string& payer1, const std::string& payer2,
                                        const std::string& payer3) {
  std::vector<std::string> out;
  for (const auto* s : {&payer1, &payer2, &payer3})
    if (!s->empty()) out.push_back(*s);
  return out;
}

// Without rows the date is today and the total zero. HasPayments has to be checked before the date
// is taken for a payment date.
HistoryResult HistoryResultOf(bool hasRows, const std::string& latestDate, Currency totalPaid) {
  HistoryResult r;
  r.HasPayments = hasRows;
  r.PaidDate = hasRows ? DateOfStored(latestDate) : platform::delphi::Date();
  r.TotalPaid = hasRows ? totalPaid : Currency{};
  return r;
}

std::string FieldText(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  if (f == 0) return "";
  // Memo text is taken with its own length, other fields at their full width; the loop below then
  // removes the padding, so "AB   " becomes "AB".
  std::string s = f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Amount ReadAmount(DATA4 d, const char* field) {
  const FIELD4 f = d4field(d, field);
  if (f == 0) return std::nullopt;
  // Looks at the raw characters first, because a blank field read as a number would give 0 and
  // could not be told from a stored zero.
  const std::string raw = f4str(f);
  if (raw.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return ReadMoney(d, field);
}

bool WriteAmount(DATA4 d, const char* field, const Amount& value) {
  if (value) return WriteMoney(d, field, *value);
  const FIELD4 f = d4field(d, field);
  if (f == 0) return false;
  // Assigning an empty text leaves the field blank, so ReadAmount gives no value for it again.
  f4assign(f, "");
  return true;
}

// Finds the claim's first live header row, makes sure it is locked, and stores date, amount and
// location together.
bool WritePaidFields(const RecordSetContext& ctx, bool institutional, long number, const HistoryResult& result,
                     DATA4 callerHeader) {
  // The caller's handle keeps its own tag; it stays on the claim's row.
  struct KeepTag {
    DATA4 d;
    TAG4 tag;
    // Declared before the table below and so destroyed after it: the caller's tag is selected
    // again on every return path, once the table wrapper is finished.
    ~KeepTag() {
      if (d != 0) d4tagSelect(d, tag);
    }
  } keep{callerHeader, callerHeader != 0 ? d4tagSelected(callerHeader) : 0};
  ScopedRecordSetTable t(ctx, OpenRecordSetTable(ctx, institutional ? "BCCLAIM" : "BSCLAIM", "CLM_ALL",
                                                 callerHeader));
  if (!t) return false;
  const DATA4 d = t->data;
  if (!SeekFirstLiveRow(d, RecordSetKey(number))) {
    code4errorCode(ctx.code, 0);
    return false;
  }
  const long rec = d4recNoLow(d);
  // The caller's own locked row keeps its lock; anybody else's is taken here.
  if (d4lockTest(d, rec) != 1 && !LockRecordSetRow(t.get(), rec)) {
    code4errorCode(ctx.code, 0);
    return false;
  }
  t->changed = true;
  const FIELD4 date = d4field(d, "C_PAIDDATE");
  const FIELD4 location = d4field(d, "LOCATION");
  // Both fields are checked before the first assignment, so a missing one leaves the record buffer
  // unchanged.
  if (date == 0 || location == 0) return false;
  // The temporary date text lives until the end of this statement, long enough for the assignment.
  // Without payments the date is blanked, the amount becomes zero and the location "TR" instead of
  // "PD".
  f4assign(date, result.HasPayments ? StoredDate(result.PaidDate).c_str() : "");
  WriteMoney(d, "C_PAIDAMT", result.HasPayments ? result.TotalPaid : Currency{});
  f4assign(location, result.HasPayments ? "PD" : "TR");
  const bool ok = d4writeLow(d, rec, 0, 0) >= 0 && d4flush(d) >= 0;
  code4errorCode(ctx.code, 0);
  return ok;
}

// False can also mean that the header was already written and only the second step failed, as
// nothing is rolled back here.
bool RecordPaymentHistoryOnOpenClaim(const RecordSetContext& ctx, bool institutional, long number,
                                     const HistoryResult& result, DATA4 callerHeader) {
  if (!WritePaidFields(ctx, institutional, number, result, callerHeader)) return false;
  return institutional ? SyncPreservedPaymentsUB92(ctx, number) : SyncPreservedPayments1500(ctx, number);
}

}  // namespace claims::payments
