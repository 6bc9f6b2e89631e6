// How an in-memory child row of a claim document maps to its table's fields:
// one entry per field, text or number (dates as day numbers, 0 for none).
// Both claim kinds read their rows through these tables.
#pragma once

#include <span>
#include <string>

#include "dbaccess/cb_table.h"

namespace claims::document {

template <class Row>
struct RowField {
  const char* field;
  std::string Row::*text = nullptr;
  double Row::*number = nullptr;  // a date field keeps its day number
};

template <class Row>
void ReadRowFields(dbaccess::TCBTable& table, Row& row, std::span<const RowField<Row>> fields) {
  for (const RowField<Row>& f : fields) {
    if (f.text) {
      row.*f.text = table.FieldAsString(f.field);
    } else if (table.FieldType(f.field) == 'D') {
      row.*f.number = table.FieldAsDate(f.field);
    } else {
      row.*f.number = table.FieldAsFloat(f.field);
    }
  }
}

// True when any text of the row is not blank or any number not 0.
template <class Row>
bool AnyRowFieldSet(const Row& row, std::span<const RowField<Row>> fields) {
  for (const RowField<Row>& f : fields) {
    if (f.text) {
      if ((row.*f.text).find_first_not_of(' ') != std::string::npos) return true;
    } else if (row.*f.number != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace claims::document
