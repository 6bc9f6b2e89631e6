/*
 * Writes what another payer decided on a claim as fixed-width records 37, 38 and 39.
 * WriteOtherPayerAdjustmentRecords() first lets CompleteAmountList() change the payer's amounts in
 * the loaded claim itself, then writes from that changed list. The completion looks codes up with
 * FindAmountEntry() and adds missing ones with AddAmountEntry().
 */
#include "libs/instprepare/adjudication_records.h"

#include <iterator>
#include <string>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/derived_entry_keys.h"
#include "libs/prepcore/fixed_entry_records.h"
#include "platform/delphi/date_time.h"

namespace instprepare {

namespace {

std::string sequenceText(int n) { return common::flatfile::ZeroFillNumericText(std::to_string(n), 2).text; }

std::string recordNumber(std::size_t n) {
  return common::flatfile::ZeroFillNumericText(std::to_string(n), 5).text;
}

std::string dateText(platform::delphi::TDateTime when) {
  // A zero date stands for none and gives an empty text, which record 37 still writes as a field
  // of 8.
  if (when == 0) return {};
  const auto d = platform::delphi::DecodeDate(when);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

}  // namespace

// The code is a member of the entry and not its key, so this is a linear search in the container's
// order.
std::string FindAmountEntry(const TPayerMSPInfoRecord& info, std::string_view code) {
  for (const auto& [key, entry] : info.Amounts)
    if (entry.AmountCode == code) return key;
  return {};
}

void AddAmountEntry(TPayerMSPInfoRecord& info, std::string code, double amount) {
  prepcore::TAmtMoaInfoRecord entry;
  entry.AmountCode = std::move(code);
  entry.Amount = amount;
  prepcore::AddEntryUnderCountKey(info.Amounts, std::move(entry));
}

void CompleteAmountList(InstitutionalRunState& run, int payer) {
  LoadedClaim& c = run.claim;
  TPayerMSPInfoRecord& info = c.OtherPayerInfo[static_cast<std::size_t>(payer)];
  const bool v5010 = run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2;
  const std::string paid = v5010 ? "D" : "C4";
  // A loaded entry with the paid code wins over the derived one, and a zero payment adds nothing.
  // Once added, the entry is found again, so a repeated call for the same payer adds no second
  // one.
  if (info.Payment != 0 && FindAmountEntry(info, paid).empty()) AddAmountEntry(info, paid, info.Payment);
  if (!v5010) {
    const std::string lob = common::Trim(c.Lob);
    const bool medicare = lob == "MCA" || lob == "MEA";
    const bool populate = run.options.On(medicare ? "Auto_Populate_Medicare_Cob_Total_Submitted_Charges"
                                                  : "Auto_Populate_Non_Medicare_Cob_Total_Submitted_Charges");
    // Only payers ahead of the one the claim is submitted to get the total charges: with
    // SubmissionPayerSeq 2, payer 1 can and payer 2 cannot.
    if (payer < c.SubmissionPayerSeq && FindAmountEntry(info, "T3").empty() && populate)
      AddAmountEntry(info, "T3", c.TotalCharges);
    return;
  }
  // Going from the back keeps the iterator valid: erase() returns the entry behind the removed
  // one, and the next step back lands on the entry before it. The loop turns a list of C4 and T3
  // into a single D.
  for (auto it = info.Amounts.end(); it != info.Amounts.begin();) {
    --it;
    if (it->second.AmountCode == "C4") it->second.AmountCode.assign(1, 'D');
    else if (it->second.AmountCode == "T3") it = info.Amounts.erase(it);
  }
}

void WriteOtherPayerAdjustmentRecords(const ClaimRecordContext& ctx, int payer) {
  InstitutionalRunState& run = ctx.run;
  const LoadedClaim& c = run.claim;
  if (!run.AnsiOutput || !c.CobIndicator) return;
  CompleteAmountList(run, payer);
  const TPayerMSPInfoRecord& info = c.OtherPayerInfo[static_cast<std::size_t>(payer)];
  const std::string seq = sequenceText(payer);
  const common::flatfile::NumericSignRules signs = SignRulesOf(run.options, true);

  prepcore::FlatRecord remarks("37");
  remarks.Text(seq, 2).Text(c.PatientControlNumber, 20);
  for (const std::string& remark : info.InpatientRemarks) remarks.Text(remark, 30);
  for (const std::string& remark : info.OutpatientRemarks) remarks.Text(remark, 30);
  remarks.Text(dateText(info.AdjudicationDate), 8);
  ctx.Write(remarks);

  const std::vector adjustments(info.Adjustments.begin(), info.Adjustments.end());
  for (std::size_t n = 0; n < prepcore::FixedEntryRecordCount(adjustments.size(), 10); ++n) {
    prepcore::FlatRecord r("38");
    r.Text(seq, 2).Text(c.PatientControlNumber, 20).Text(recordNumber(n + 1), 5);
    // An entry fills 29 positions: 7 of codes, 11 of amount and 11 of units. The filler for unused
    // places has 7 blanks and 22 zeros to match, so a change of one needs a change of the other.
    // The second record begins at entry index 10.
    prepcore::WriteFixedEntries(
        r, adjustments.size(), n * 10, 10, 29,
        [&](prepcore::FlatRecord& record, std::size_t i) {
          const prepcore::TCasInfoRecord& a = adjustments[i].second;
          record.Text(a.GroupCode, 2).Text(a.ReasonCode, 5);
          record.Overpunched(9, a.Amount, signs);
          record.Number(ImpliedDecimalValue(8, 3, a.Units), 11);
        },
        [](prepcore::FlatRecord& record) { record.Blank(7).Text(std::string(22, '0'), 22); });
    ctx.Write(r);
  }

  const std::vector amounts(info.Amounts.begin(), info.Amounts.end());
  for (std::size_t n = 0; n < prepcore::FixedEntryRecordCount(amounts.size(), 20); ++n) {
    prepcore::FlatRecord r("39");
    r.Text(seq, 2).Text(c.PatientControlNumber, 20).Text(recordNumber(n + 1), 5);
    // Here an entry is 14 wide, 3 for the code and 11 for the amount, and the filler matches with
    // 3 blanks and 11 zeros.
    prepcore::WriteFixedEntries(
        r, amounts.size(), n * 20, 20, 14,
        [&](prepcore::FlatRecord& record, std::size_t i) {
          const prepcore::TAmtMoaInfoRecord& a = amounts[i].second;
          record.Text(a.AmountCode, 3);
          record.Overpunched(9, a.Amount, signs);
        },
        [](prepcore::FlatRecord& record) { record.Blank(3).Text(std::string(11, '0'), 11); });
    ctx.Write(r);
  }
}

}  // namespace instprepare
