/*
 * Turns a claim's code rows into records 40 and 41. The rows are first collected into fixed
 * tables, which both writers then read, so the limits and receiver rules applied while collecting
 * hold for both records. The base layout has room for part of the tables; ANSI output appends the
 * rest as an extension. The tables hold views, so the source's rows must stay alive until both
 * records are written.
 */
#include "libs/instprepare/claim_data_records.h"

#include <cmath>

#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/payer_records.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

using common::Trim;
using common::flatfile::PadOrCutText;
using prepcore::FlatRecord;

// Returns a view of the argument, so the string must outlive the table entry; an empty date
// becomes eight zeros.
std::string_view storedDate(const std::string& date) {
  return date.empty() ? std::string_view("00000000") : std::string_view(date);
}

bool blank(std::string_view code) { return common::TrimView(code).empty(); }

// Below 5010 the day counts of value codes 80 to 83 are reported in the
// payer record, unless the LOB and payer are listed.
bool keepsDayValueCodes(const InstitutionalRunState& run) {
  // From the second version ordinal up the codes stay without a look at the list.
  if (run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2) return true;
  return prepcore::IsLobPayerInList(run.claim.Lob, Trim(run.claim.Payer),
                                    run.options.Text("Force_Value_Code_Days_On_4010_List")) == "Y";
}

bool isDayValueCode(const std::string& code) { return code == "80" || code == "81" || code == "82" || code == "83"; }

// Views of the payer rows' texts, or of literals.
struct Authorization {
  std::string_view code, qualifier;
};

// Payers are numbered from 1 and the result from 0. A missing payer leaves an empty pair, which
// still takes up its fields in record 40.
std::array<Authorization, 3> authorizations(const ClaimRecordContext& ctx) {
  std::array<Authorization, 3> out;
  for (std::size_t n = 1; n <= 3; ++n)
    if (const FieldSource* payer = ctx.payers[n]) {
      const PayerFields& p = PayerFieldsOf(*payer, static_cast<int>(n));
      out[n - 1] = {p.TextView<"CP_TRAUTH">(), AuthorizationQualifier(ctx.run, p)};
    }
  return out;
}

// Positions 188-192 of record 40.
std::string formLocator31Filler(const ClaimRecordContext& ctx) {
  const std::string_view ic = common::TrimView(ctx.run.m.ClaimIntermediary);
  // Both branches give 5 characters; here 3 blanks and the first two of C_FL31, padded when the
  // text is shorter. Reads the claim row, which must not be null.
  if (ic == "00370" && ctx.run.claim.Lob == "BC")
    return "   " + PadOrCutText(ctx.claim->Text("C_FL31").substr(0, 2), 2);
  return std::string(5, ' ');
}

void occurrence(FlatRecord& r, const OccurrenceEntry& e) { r.Text(e.code, 2).Text(e.date, 8); }
void span(FlatRecord& r, const SpanEntry& e) { r.Text(e.code, 2).Text(e.from, 8).Text(e.through, 8); }

// Occurrence codes 8 to 16 and spans 3 to 10: the end of both records' extensions.
void codesBeyondTheBase(FlatRecord& r, const ClaimCodeTables& t) {
  for (std::size_t i = 7; i < t.occurrences.size(); ++i) occurrence(r, t.occurrences[i]);
  for (std::size_t i = 2; i < t.spans.size(); ++i) span(r, t.spans[i]);
}

// The first record takes 7 occurrences and 2 spans; a continuation "02" follows when there is an
// eighth occurrence or a third span.
void writeOccurrenceRecords(const ClaimRecordContext& ctx, const ClaimCodeTables& t) {
  const LoadedClaim& c = ctx.run.claim;
  const bool ansi = ctx.run.AnsiOutput;
  const std::string filler = formLocator31Filler(ctx);
  const auto auths = authorizations(ctx);

  FlatRecord first("40");
  first.Text("01", 2).Text(c.PatientControlNumber, 20).Text(c.TypeOfBill, 3);
  for (const Authorization& a : auths) first.Text(a.code, 18);
  for (std::size_t i = 0; i < 7; ++i) occurrence(first, t.occurrences[i]);
  for (std::size_t i = 0; i < 2; ++i) span(first, t.spans[i]);
  first.Text(filler, 5);
  if (ansi) {
    for (const Authorization& a : auths) first.Text(a.code, 30).Text(a.qualifier, 3);
    codesBeyondTheBase(first, t);
  }
  ctx.Write(first, kCount40s);

  // Tables are filled from the front, so these two entries tell whether anything lies beyond the
  // base. Spans cleared for a receiver while collecting do not cause a continuation.
  if (blank(t.occurrences[7].code) && blank(t.spans[2].code)) return;
  FlatRecord next("40");
  // The 54 blanks stand in for the three authorizations of 18 positions, so the codes start at the
  // same position as in the first record.
  next.Text("02", 2).Text(c.PatientControlNumber, 20).Text(c.TypeOfBill, 3).Blank(54);
  occurrence(next, t.occurrences[7]);
  // Empty entries fill the other six places of the base's seven occurrences and keep the spans in
  // position.
  for (int i = 0; i < 6; ++i) occurrence(next, OccurrenceEntry{});
  span(next, t.spans[2]);
  span(next, t.spans[3]);
  next.Text(filler, 5);
  if (ansi) {
    // Covers the three authorization and qualifier pairs of the first record's extension: 3 × (30
    // + 3) = 99.
    next.Blank(99);
    codesBeyondTheBase(next, t);
  }
  ctx.Write(next, kCount40s);
}

void writeConditionValueRecord(const ClaimRecordContext& ctx, const ClaimCodeTables& t) {
  InstitutionalRunState& run = ctx.run;
  const std::string_view ic = common::TrimView(run.m.ClaimIntermediary);
  const std::string& lob = run.claim.Lob;
  const std::string drg = ctx.claim->Text("C_DRG");
  // Collects whether the record would say anything; which texts count depends on the receiver,
  // since only those it is sent count.
  bool content = t.anyCondition || t.anyValue;

  // The block of 11 positions: the DRG, or form locator 31 in two lines
  // (most claims have none, which is blanks).
  const bool drgBlock = InList(ic, kListL4);
  std::string fl31;
  if (drgBlock) {
    content = content || !drg.empty();
  } else {
    fl31 = ctx.claim->Text("C_FL31");
    content = content || !fl31.empty();
  }
  const bool drgListed = InList(ic, kListLA) || (InList(ic, "20180|00180|00680|00190") && lob == "COM");
  if (drgListed) content = content || !drg.empty();
  // Only flat-file output for these receivers leaves an empty record 41 out. ANSI output and other
  // receivers get one even without codes.
  const bool onlyWithContent = InList(ic, kListLA) || InList(ic, kListL4) || InList(ic, kListL5) || ic == "00190";
  if (!run.AnsiOutput && onlyWithContent && !content) return;

  const auto signs = SignRulesOf(run.options, run.AnsiOutput);
  // Most of the table's amounts are none: their text is made once.
  const common::flatfile::FieldText zero = OverpunchedAmount(7, 0.0, signs);
  const auto value = [&](FlatRecord& r, const ValueEntry& v) {
    r.Text(v.code, 2);
    // Minus zero compares equal to 0, so the sign bit is tested too and such an amount goes
    // through its own formatting instead of the shared text.
    if (v.amount == 0 && !std::signbit(v.amount)) r.Number(zero, 9);
    else r.Overpunched(7, v.amount, signs);
  };
  FlatRecord r("41");
  r.Text("01", 2).Text(run.claim.PatientControlNumber, 20);
  for (std::size_t i = 0; i < 10; ++i) r.Text(t.conditions[i], 2);
  // All three branches fill 11 positions: 3 + 8, 11 blanks, or lines of 5 and 6.
  if (drgBlock) {
    r.Text(drg, 3).Blank(8);
  } else if (fl31.empty()) {
    r.Blank(11);
  } else {
    const auto lines = common::flatfile::SplitIntoFixedLines(fl31, {5, 6});
    r.Text(lines[0], 5).Text(lines[1], 6);
  }
  for (std::size_t i = 0; i < 12; ++i) value(r, t.values[i]);
  r.Text(drgListed ? std::string_view(drg) : std::string_view(), 5);
  if (run.AnsiOutput) {
    // The base holds 10 conditions and 12 values; the extension adds the remaining 6 and 4, with
    // no continuation record.
    for (std::size_t i = 10; i < t.conditions.size(); ++i) r.Text(t.conditions[i], 2);
    for (std::size_t i = 12; i < t.values.size(); ++i) value(r, t.values[i]);
  }
  ctx.Write(r, kCount40s);
}

}  // namespace

// Call once per claim: it appends to the used-code list each time. Reading stops when a table is
// full, and unused entries keep their blank defaults.
ClaimCodeTables CollectClaimCodes(const ClaimRecordContext& ctx, const ClaimLineSource& source) {
  ClaimCodeTables t;
  InstitutionalRunState& run = ctx.run;
  std::size_t n = 0;
  for (const ClaimCodeRow& row : source.Codes('O')) {
    if (n == t.occurrences.size()) break;
    t.occurrences[n++] = {row.code, storedDate(row.date)};
    // Each code is closed by a bar, so codes 11 and 24 add "11|24|".
    run.claim.UsedCodeList.append(common::TrimView(row.code)).push_back('|');
  }
  n = 0;
  for (const ClaimCodeRow& row : source.Codes('S')) {
    if (n == t.spans.size()) break;
    t.spans[n++] = {row.code, storedDate(row.date), storedDate(row.date2)};
  }
  // These receivers take two spans in the flat file.
  if (InList(common::TrimView(run.m.ClaimIntermediary), kListL3) && !run.AnsiOutput) t.spans[2] = t.spans[3] = SpanEntry{};
  n = 0;
  for (const ClaimCodeRow& row : source.Codes('C')) {
    if (n == t.conditions.size()) break;
    t.conditions[n++] = row.code;
    t.anyCondition = true;
  }
  const bool days = keepsDayValueCodes(run);
  n = 0;
  for (const ClaimCodeRow& row : source.Codes('V')) {
    if (n == t.values.size()) break;
    // A skipped day code takes no place and does not set anyValue. Rows 80 and A1 put A1 in the
    // first entry, and a claim with only code 80 counts as having no values.
    if (!days && isDayValueCode(row.code)) continue;
    t.values[n++] = {row.code, row.amount};
    t.anyValue = true;
  }
  return t;
}

void WriteClaimDataRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source) {
  // Checked before collecting, because the writers read the claim row without testing it; the
  // used-code list then stays as it was.
  if (ctx.claim == nullptr) return;
  const ClaimCodeTables t = CollectClaimCodes(ctx, source);
  writeOccurrenceRecords(ctx, t);
  writeConditionValueRecord(ctx, t);
}

}  // namespace instprepare
