// Reading fields of an engine record handle by name, as the edit engine
// reads the records and headers it is handed.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace edits {

// 0 when the handle has no such field.
FIELD4 FieldOf(DATA4 data, std::string_view name);
// Trailing blanks removed; empty for a missing field.
std::string FieldText(DATA4 data, std::string_view name);
std::string FieldTextRaw(DATA4 data, std::string_view name);
std::string FieldTextTrimmed(DATA4 data, std::string_view name);  // both ends
double FieldNumber(DATA4 data, std::string_view name);
int FieldInteger(DATA4 data, std::string_view name);
bool FieldBoolean(DATA4 data, std::string_view name);
// A date field, or a "YYYYMMDD" text field; 0 when blank or invalid.
platform::delphi::TDateTime FieldDate(DATA4 data, std::string_view name);
std::string FormatYYYYMMDD(platform::delphi::TDateTime date);  // eight blanks for 0

// A field of a row and the member of `Row` it is read into: a text trimmed
// at both ends, a whole number, a number, or (`date` set) a date.
template <class Row>
struct RowField {
  const char* name;
  std::variant<std::string Row::*, int Row::*, double Row::*> member;
  bool date = false;
};

template <class Row>
void ReadRowFields(DATA4 data, std::span<const RowField<Row>> fields, Row& row) {
  for (const RowField<Row>& f : fields) {
    if (const auto* text = std::get_if<std::string Row::*>(&f.member))
      row.**text = FieldTextTrimmed(data, f.name);
    else if (const auto* integer = std::get_if<int Row::*>(&f.member))
      row.**integer = FieldInteger(data, f.name);
    else
      row.*std::get<double Row::*>(f.member) = f.date ? FieldDate(data, f.name) : FieldNumber(data, f.name);
  }
}

}  // namespace edits
