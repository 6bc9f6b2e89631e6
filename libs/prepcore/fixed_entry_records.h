// Records that carry a fixed number of equal entries (adjustments, amount
// codes): the entries in hand are spread over as many records as they need,
// and the last record is filled up with blank entries.
#pragma once

#include <cstddef>
#include <functional>

#include "libs/prepcore/flat_file_writer.h"

namespace prepcore {

// How many records `entries` entries need at `perRecord` a record.
std::size_t FixedEntryRecordCount(std::size_t entries, std::size_t perRecord);

// Writes the entries first .. first + perRecord - 1 into the record: each
// entry in hand through `writeEntry` (which must write exactly `entryWidth`
// characters), each missing one through `writeEmpty`, or as blanks without one.
void WriteFixedEntries(FlatRecord& record, std::size_t entries, std::size_t first, std::size_t perRecord,
                       int entryWidth, const std::function<void(FlatRecord&, std::size_t index)>& writeEntry,
                       const std::function<void(FlatRecord&)>& writeEmpty = nullptr);

}  // namespace prepcore
