/*
 * Fills the fixed-column trailer records from the counters held in the run state. Fields are
 * appended left to right, so the order and widths of the calls alone fix the positions. The claim
 * trailer stores its record total back into the counters and the batch trailer raises its record
 * count, while the section trailer and the overflow test just read. The overflow test is meant to
 * be asked before a claim's charges join the batch.
 */
#include "libs/profprepare/trailer_records.h"

#include "common/flatfile/numeric_fields.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/record_scope.h"

namespace profprepare {

namespace {

// With this on, a negative amount carries its sign in the last digit: -12.34 in seven positions
// becomes 000123M.
bool signLast(const ProfessionalRunState& run) {
  return run.AnsiOutput && run.options.On<"Sign_Ansi_Negative_Numbers">();
}

// Shared by the YA0 field and the overflow test, so that both agree on the limit of 9999999.99.
constexpr int kBatchChargesWidth = 9;

}  // namespace

prepcore::FlatRecord BuildClaimTrailer(ProfessionalRunState& run) {
  ClaimCounters& c = run.m.Claim;
  // Recomputed from the groups on each call, so the group counts must be final by now.
  c.RecordTotal = c.GroupC + c.GroupD + c.GroupE + c.GroupF + c.GroupG + c.GroupH;
  const bool ansi = run.AnsiOutput;
  const bool sign = signLast(run);
  prepcore::FlatRecord r("XA0");
  r.Blank(2).Text(run.row.Pcn, 17);
  for (const std::int32_t count : {c.GroupC, c.GroupD, c.GroupE, c.GroupF, c.GroupG, c.GroupH})
    WriteCutCount(r, 2, count);
  // Cut like the group counts: 1234 is written as 234.
  WriteCutCount(r, 3, c.RecordTotal);
  r.Blank(40);
  // The extension repeats the charges and the amount paid in wider fields.
  if (ansi) WriteCutAmount(r, 7, c.TotalCharges, sign);
  else WriteAmount(r, 7, c.TotalCharges, sign);
  for (const double amount : {c.LineDiscountC, c.LineDiscountO, c.LineAllowed, c.LineDeductible, c.LineCoinsurance,
                              c.PayersPaid})
    WriteAmount(r, 7, amount, sign);
  // ANSI drops leading digits here, 123456.78 giving 2345678, as positions 331 to 340 hold the
  // full amount. Otherwise the overflow is reported at position 127.
  if (ansi) WriteCutAmount(r, 7, c.AmountPaid, sign);
  else WriteAmount(r, 7, c.AmountPaid, sign);
  WriteAmount(r, 7, c.PurchasedService, sign);
  r.Blank(16).Blank(103);
  if (run.m.ClaimIntermediaryCode == "00720" && !ansi && run.row.Lob == "MCD") {
    const double balance = c.TotalCharges - c.PayersPaid;
    r.Blank(27);
    // Overpayment gives zero: charges of 100 with 130 paid write 0000000, with 30 paid 0007000.
    WriteAmount(r, 7, balance < 0 ? 0 : balance, sign);
    r.Blank(27);
  } else {
    // Same length as the other branch, 27 + 7 + 27, so the record still reaches position 320.
    r.Blank(61);
  }
  if (ansi) {
    WriteAmount(r, 10, c.TotalCharges, sign);
    WriteAmount(r, 10, c.AmountPaid, sign);
  }
  return r;
}

prepcore::FlatRecord BuildBatchTrailer(ProfessionalRunState& run) {
  BatchCounters& b = run.m.Batch;
  // Must precede the writing of b.Records below; a second call for the same batch would count one
  // record too many.
  ++b.Records;
  prepcore::FlatRecord r("YA0");
  r.Text(run.m.BatchEmcId, 15).Text(run.m.BatchType, 3);
  WriteCount(r, 4, b.Number);
  r.Text(run.m.BatchId, 6).Text(b.TaxId, 9).Blank(6);
  WriteCount(r, 7, b.ServiceLines);
  WriteCount(r, 7, b.Records);
  WriteCount(r, 7, b.Claims);
  WriteAmount(r, kBatchChargesWidth, b.TotalCharges, signLast(run));
  r.Blank(244);
  return r;
}

prepcore::FlatRecord BuildSectionTrailer(const ProfessionalRunState& run) {
  const SectionCounters& s = run.m.Section;
  // The intermediary in hand as the trailer is written: that of the row
  // that opens the next section, or of the last row the run looked at.
  const std::string& code = run.m.ClaimIntermediaryCode;
  const bool zeros = run.options.On<"Strict_Adherence_To_Nsf_Numeric_Fields">() || InList(code, "00591|00870|00820");
  prepcore::FlatRecord r("ZA0");
  r.Text(run.m.SectionSubmitterId, 16).Blank(9).Text(run.m.SectionReceiverId, 16);
  WriteCount(r, 7, s.ServiceLines);
  WriteCount(r, 7, s.Records);
  WriteCount(r, 7, s.Claims);
  WriteCount(r, 4, s.Batches);
  WriteAmount(r, 11, s.TotalCharges, signLast(run));
  for (int i = 0; i < 2; ++i) {
    if (zeros) WriteAmount(r, 11, 0, false);
    else r.Blank(11);
  }
  r.Blank(218);
  return r;
}

bool BatchTotalWouldOverflow(const ProfessionalRunState& run, double claimCharges) {
  // The width less two for the cents. With 6000000 in the batch, 3999999.99 more still fits and
  // 4000000 does not.
  return !common::flatfile::FormatAnsiSignedAmount(kBatchChargesWidth - 2, run.m.Batch.TotalCharges + claimCharges,
                                                   signLast(run))
              .fits;
}

}  // namespace profprepare
