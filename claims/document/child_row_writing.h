// Writing a claim's child rows through the form's own handles, by record
// number: deleting a row, and setting a row's sequence number only when it
// differs (so a second pass writes nothing). Shared by both claim kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace claims::document
