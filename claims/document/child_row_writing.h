// Writing a claim's child rows through the form's own handles, by record
// number: deleting a row, and setting a row's sequence number only when it
// differs (so a second pass writes nothing). Shared by both claim kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "claims/document/claim_codes.h"
#include "claims/document/common_rows.h"
#include "dbaccess/cb_table.h"

namespace claims::document {

// Goes to recNo and deletes it when it is a live row of the table; false
// (nothing written) when it is not. recNo becomes 0 on success.
bool DeleteChildRow(dbaccess::TCBTable& table, std::int32_t& recNo);

// Positions on recNo and writes value into a numeric field, or into a text
// field as digits zero-padded to the field's width, when the stored value
// differs. False when the row is not there; written tells whether it wrote.
bool SetChildRowNumber(dbaccess::TCBTable& table, std::int32_t recNo, const std::string& field, long value,
                       bool* written = nullptr);
// The same for a text value.
bool SetChildRowText(dbaccess::TCBTable& table, std::int32_t recNo, const std::string& field,
                     const std::string& value, bool* written = nullptr);

// How many writes the helpers above made (tests and benchmarks read it).
std::uint64_t ChildRowWrites();

// A key field of a row being appended; false when the engine refuses it.
namespace key_fields {
bool Assign(DATA4 data, const char* field, long value);
bool Assign(DATA4 data, const char* field, std::string_view value);
}  // namespace key_fields

// Stores a control's text into field of the table's current row, typed as
// the field is; a child row (flush) is written at once. False, with the
// reason in problem, when the table is not open or refuses the text.
bool StoreBoundText(dbaccess::TCBTable* table, const std::string& field, std::string_view text, bool flush,
                    std::string* problem);

}  // namespace claims::document

namespace claims::document {

// Deletes every stored row of rows that keep refuses.
template <class Rows, class Keep>
void DeleteRowsUnless(dbaccess::TCBTable& table, Rows& rows, Keep keep) {
  for (auto& row : rows)
    if (row.recNo != 0 && !keep(row)) DeleteChildRow(table, row.recNo);
}

// Numbers the stored rows of rows 1, 2, 3 ... in list order into field;
// each number goes to also (the rows that follow it) when given.
template <class Rows, class Also>
void NumberRowsInOrder(dbaccess::TCBTable& table, Rows& rows, const std::string& field, Also also) {
  long n = 0;
  for (auto& row : rows) {
    if (row.recNo == 0) continue;
    SetChildRowNumber(table, row.recNo, field, ++n);
    also(row, n);
  }
}
template <class Rows>
void NumberRowsInOrder(dbaccess::TCBTable& table, Rows& rows, const std::string& field) {
  NumberRowsInOrder(table, rows, field, [](auto&, long) {});
}

// After a store into a COB row of type: its row in the working copy reads
// the stored row again. lineCas gives the current SVD row's CAS row.
template <class Payers, class LineCas, class Index>
void RefreshCobRow(dbaccess::TCBTable& table, std::string_view type, Payers& payers, LineCas lineCas, Index row) {
  using namespace codes;
  if (type == cob::kLineCas) {
    ReadRowFields(table, lineCas(), CasFields());
  } else if (type == cob::kPrimaryCas || type == cob::kSecondaryCas) {
    ReadRowFields(table, payers[type == cob::kPrimaryCas ? 0 : 1].cas[row], CasFields());
  } else {
    ReadRowFields(table, payers[type == cob::kPrimaryMoa ? 0 : 1].moa[row], MoaFields());
  }
}

}  // namespace claims::document
