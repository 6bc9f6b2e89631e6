/*
 * Builds the DC0, DC1 and DC2 records of one earlier payer. The entries implied by the payer's own
 * amounts are added to its lists first, because the DC1 and DC2 records are written from those
 * lists. One template cuts either list into numbered records of fixed length, and the caller
 * supplies only the layout of a single entry.
 */
#include "libs/profprepare/adjustment_records.h"

#include <algorithm>

#include "libs/prepcore/derived_entry_keys.h"
#include "libs/prepcore/fixed_entry_records.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

namespace {


bool hasAmountCode(const prepcore::AmtMoaList& list, std::string_view code) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.second.AmountCode == code; });
}
bool hasAdjustment(const prepcore::CasList& list, std::string_view group, std::string_view reason) {
  return std::any_of(list.begin(), list.end(),
                     [&](const auto& e) { return e.second.GroupCode == group && e.second.ReasonCode == reason; });
}

template <class List, class WriteEntry>
void writeEntryRecords(std::vector<prepcore::FlatRecord>& out, const char* id, const AdjustmentGroupInput& in,
                       const List& list, std::size_t perRecord, int entryWidth, WriteEntry writeEntry) {
  // The map is walked once, in key order, into pointers so that entries can be reached by index.
  // They point into the list, which must not change until the records are written.
  std::vector<const typename List::mapped_type*> entries;
  for (const auto& [key, entry] : list) entries.push_back(&entry);
  const std::size_t records = prepcore::FixedEntryRecordCount(entries.size(), perRecord);
  for (std::size_t r = 0; r < records; ++r) {
    prepcore::FlatRecord record(id);
    record.Text(in.PayerSequence, 2)
        .Text(in.Pcn, 17)
        .Integer(static_cast<std::int64_t>(r + 1), 5, false);
    // With 11 adjustments at ten to a record, the second record starts at index 10 and holds one
    // real entry. The other nine places go through the same writer with a default entry, so they
    // have the same layout and width.
    prepcore::WriteFixedEntries(record, entries.size(), r * perRecord, perRecord, entryWidth,
                                [&](prepcore::FlatRecord& rec, std::size_t i) { writeEntry(rec, *entries[i]); },
                                [&](prepcore::FlatRecord& rec) { writeEntry(rec, typename List::mapped_type{}); });
    out.push_back(std::move(record));
  }
}

}  // namespace

void AddDerivedAdjustments(TPayerMSPInfoRecord& p, int ordinal) {
  if (ordinal <= 1 && p.Allowed != 0 && !hasAmountCode(p.AmountCodes, "B6"))
    prepcore::AddEntryUnderCountKey(p.AmountCodes, prepcore::TAmtMoaInfoRecord{"B6", p.Allowed});
  // A paid amount of zero is reported only when ZeroPay is "Z" and no A8 amount is present; an
  // amount other than zero needs neither condition.
  if ((p.Paid != 0 || (p.ZeroPay == "Z" && !hasAmountCode(p.AmountCodes, "A8"))) &&
      !hasAmountCode(p.AmountCodes, "D"))
    prepcore::AddEntryUnderCountKey(p.AmountCodes, prepcore::TAmtMoaInfoRecord{"D", p.Paid});
  if (p.Deductible != 0 && !hasAdjustment(p.Adjustments, "PR", "1"))
    prepcore::AddEntryUnderCountKey(p.Adjustments, prepcore::TCasInfoRecord{"PR", "1", p.Deductible, 0});
  if (p.Coinsurance != 0 && !hasAdjustment(p.Adjustments, "PR", "2"))
    prepcore::AddEntryUnderCountKey(p.Adjustments, prepcore::TCasInfoRecord{"PR", "2", p.Coinsurance, 0});
}

std::vector<prepcore::FlatRecord> BuildAdjustmentGroup(const AdjustmentGroupInput& in) {
  // Payer is null by default and is not checked, so the caller must set it.
  TPayerMSPInfoRecord& p = *in.Payer;
  AddDerivedAdjustments(p, in.AnsiVersionOrdinal);
  std::vector<prepcore::FlatRecord> out;
  prepcore::FlatRecord dc0("DC0");
  dc0.Text(in.PayerSequence, 2).Text(in.Pcn, 17);
  for (const auto& remark : p.Remark) dc0.Text(remark, 30);
  dc0.Text(prepcore::YmdTextFromDate(p.AdjudicationDate), 8);
  out.push_back(std::move(dc0));

  const bool sign = in.SignNegatives;
  // The width of 29 is 2 + 5 for the codes and 11 for each number (9 + 2 and 8 + 3 digits). It
  // must change along with these fields, or WriteFixedEntries throws.
  writeEntryRecords(out, "DC1", in, p.Adjustments, 10, 29, [&](prepcore::FlatRecord& r, const prepcore::TCasInfoRecord& e) {
    r.Text(e.GroupCode, 2)
        .Text(e.ReasonCode, 5)
        .Decimal(9, 2, e.Amount, sign)
        .Decimal(8, 3, e.Units, sign);
  });
  writeEntryRecords(out, "DC2", in, p.AmountCodes, 20, 14,
                    [&](prepcore::FlatRecord& r, const prepcore::TAmtMoaInfoRecord& e) {
                      r.Text(e.AmountCode, 3).Decimal(9, 2, e.Amount, sign);
                    });
  return out;
}

}  // namespace profprepare
