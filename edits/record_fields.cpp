/*
 * Reads engine fields by name and turns them into text, numbers, flags and dates. The readers all
 * reach the record through FieldOf, so a null handle or a missing field ends as empty text, zero
 * or false instead of an error.
 */
#include "edits/record_fields.h"

#include <cmath>

#include "common/text_util.h"
#include "dbaccess/cb_values.h"

namespace edits {

FIELD4 FieldOf(DATA4 data, std::string_view name) {
  if (data == 0) return 0;
  char buffer[64];
  // d4field wants a terminated string, so the name is copied. 63 characters is the longest that
  // leaves room for the terminator; a longer name counts as a missing field.
  if (name.size() >= sizeof buffer) return 0;
  name.copy(buffer, name.size());
  buffer[name.size()] = '\0';
  return d4field(data, buffer);
}

std::string FieldTextRaw(DATA4 data, std::string_view name) {
  const FIELD4 f = FieldOf(data, name);
  if (f == 0) return {};
  const char* text = f4str(f);
  return text ? std::string(text) : std::string();
}

std::string FieldText(DATA4 data, std::string_view name) {
  std::string text = FieldTextRaw(data, name);
  text.resize(common::TrimRightView(text).size());
  return text;
}

std::string FieldTextTrimmed(DATA4 data, std::string_view name) { return common::Trim(FieldTextRaw(data, name)); }

double FieldNumber(DATA4 data, std::string_view name) {
  const FIELD4 f = FieldOf(data, name);
  return f == 0 ? 0.0 : f4double(f);
}

int FieldInteger(DATA4 data, std::string_view name) {
  const double value = FieldNumber(data, name);
  // Written as a negated comparison so that NaN is caught too: casting it, or a number beyond int,
  // is undefined. A fraction is cut off, so -2.7 gives -2.
  if (!(std::fabs(value) < 2147483647.0)) return 0;
  return static_cast<int>(value);
}

bool FieldBoolean(DATA4 data, std::string_view name) {
  const FIELD4 f = FieldOf(data, name);
  return f != 0 && f4true(f) == 1;
}

platform::delphi::TDateTime FieldDate(DATA4 data, std::string_view name) {
  return dbaccess::DateFromYYYYMMDD(common::TrimView(FieldTextRaw(data, name)));
}

std::string FormatYYYYMMDD(platform::delphi::TDateTime date) {
  if (date == 0) return std::string(8, ' ');
  return dbaccess::DateToDbf(date);
}

}  // namespace edits
