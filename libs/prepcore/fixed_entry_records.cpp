/*
 * Spreads a list over records of equal entries: the count says how many records to write, and each
 * call fills one, with `first` as its starting index.
 */
#include "libs/prepcore/fixed_entry_records.h"

#include <stdexcept>
#include <string>

namespace prepcore {

std::size_t FixedEntryRecordCount(std::size_t entries, std::size_t perRecord) {
  // Rounds up: 7 entries at 3 a record give (7 + 2) / 3 = 3 records, and no entries give none.
  return perRecord == 0 ? 0 : (entries + perRecord - 1) / perRecord;
}

void WriteFixedEntries(FlatRecord& record, std::size_t entries, std::size_t first, std::size_t perRecord,
                       int entryWidth, const std::function<void(FlatRecord&, std::size_t index)>& writeEntry,
                       const std::function<void(FlatRecord&)>& writeEmpty) {
  for (std::size_t i = first; i < first + perRecord; ++i) {
    const int start = record.NextPosition();
    if (i < entries) writeEntry(record, i);
    else if (writeEmpty) writeEmpty(record);
    else record.Blank(entryWidth);
    // An entry of another width would shift the fields after it, so it stops the run.
    if (record.NextPosition() - start != entryWidth)
      throw std::logic_error("record " + record.RecordId() + ": entry " + std::to_string(i + 1) + " is not " +
                             std::to_string(entryWidth) + " characters wide");
  }
}

}  // namespace prepcore
