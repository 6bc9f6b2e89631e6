/*
 * Writes to child rows through tables the caller already holds open. The delete and the two
 * setters go through Reach first, which puts the table on the row or refuses it, and each flushes
 * and counts what it writes in one shared atomic counter. StoreBoundText instead works on the row
 * the table already stands on, and it and the key_fields helpers leave the counter alone.
 */
#include "claims/document/child_row_writing.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "claims/framework/typed_store.h"

namespace claims::document {

namespace {
std::atomic<std::uint64_t> writes{0};

// A row the handle stands on and holds locked, with nothing unwritten, is in
// its buffer as the file has it: nobody else may write it meanwhile. Reading
// it again is left out (the attachment flags write a line's row field by
// field).
bool StandsOnHeldRow(dbaccess::TCBTable& table, std::int32_t recNo) {
  const DATA4 d = table.DataHandle();
  // A negative flag makes d4changed only report; 0 or a positive one would alter the row's changed
  // mark.
  return table.RecNo() == recNo && !table.Eof() && d4changed(d, -1) == 0 && d4lockTest(d, recNo) == 1;
}

bool Reach(dbaccess::TCBTable& table, std::int32_t recNo) {
  // 0 marks an element without a stored row, so it is refused before the table moves.
  if (recNo <= 0) return false;
  if (!StandsOnHeldRow(table, recNo)) table.Go(recNo);
  return table.ValidRecord();
}
}  // namespace

std::uint64_t ChildRowWrites() { return writes.load(); }

bool DeleteChildRow(dbaccess::TCBTable& table, std::int32_t& recNo) {
  if (!Reach(table, recNo)) return false;
  table.Delete();
  table.FlushRecord();
  ++writes;
  // With 0 here NumberRowsInOrder skips the element and a second delete is refused.
  recNo = 0;
  return true;
}

bool SetChildRowNumber(dbaccess::TCBTable& table, std::int32_t recNo, const std::string& field, long value,
                       bool* written) {
  if (written) *written = false;
  if (!Reach(table, recNo)) return false;
  if (table.FieldType(field) == 'C') {
    char buffer[32];
    // The width is a minimum: 12 in a field of length 4 becomes 0012, while 12345 keeps all five
    // digits.
    std::snprintf(buffer, sizeof buffer, "%0*ld", table.FieldLength(field), value);
    return SetChildRowText(table, recNo, field, buffer, written);
  }
  if (table.FieldAsInteger(field) == value) return true;
  table.ReplaceInteger(field, static_cast<std::int32_t>(value));
  table.FlushRecord();
  ++writes;
  if (written) *written = true;
  return true;
}

bool SetChildRowText(dbaccess::TCBTable& table, std::int32_t recNo, const std::string& field,
                     const std::string& value, bool* written) {
  if (written) *written = false;
  if (!Reach(table, recNo)) return false;
  if (table.FieldAsString(field) == value) return true;
  table.ReplaceString(field, value);
  table.FlushRecord();
  ++writes;
  if (written) *written = true;
  return true;
}

bool key_fields::Assign(DATA4 data, const char* field, long value) {
  return f4assignLong(d4field(data, field), value) == 0;
}
bool key_fields::Assign(DATA4 data, const char* field, std::string_view value) {
  // A string_view need not end in a null character, which the engine's C call relies on, hence the
  // copy.
  return f4assign(d4field(data, field), std::string(value).c_str()) == 0;
}

bool StoreBoundText(dbaccess::TCBTable* table, const std::string& field, std::string_view text, bool flush,
                    std::string* problem) {
  if (!table || !table->IsOpen()) return false;
  try {
    claims::framework::StoreTextToField(table->DataHandle(), field, text);
  } catch (const std::exception& e) {
    if (problem) *problem = e.what();
    return false;
  }
  if (flush) table->FlushRecord();
  return true;
}

}  // namespace claims::document
