// The hub's deletes on the current row of a list, without widgets: each
// asks or checks first, locks the row (a refused lock shows its message and
// changes nothing), deletes it and posts and unlocks in every case. The
// caller then puts the list back on a row.
#pragma once

#include <cstdint>
#include <functional>

namespace dbaccess {
class TCBDataSet;
}

namespace reference::parties::hub {

// True when the row was deleted.
bool DeletePatientRow(dbaccess::TCBDataSet& list);
// Also deletes the payer's print-image matching strings of exactly its ID,
// LOB and usage (a string row that cannot be locked stays). The list may be
// read-only: the row is written through a table of its own.
bool DeletePayerRow(dbaccess::TCBDataSet& list);

// The usage check and confirmation of a provider delete (record sequence,
// institutional).
using ConfirmProviderDeleteFn = std::function<bool(std::int32_t recSeq, bool institutional)>;
bool DeleteProviderUB92Row(dbaccess::TCBDataSet& list, const ConfirmProviderDeleteFn& confirm);
// A group row with members stays (with its message) unless another group
// row of its label has no members for its own LOB and payer.
bool DeleteProvider1500Row(dbaccess::TCBDataSet& list, const ConfirmProviderDeleteFn& confirm);

}  // namespace reference::parties::hub
