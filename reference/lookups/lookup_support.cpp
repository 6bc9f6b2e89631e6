/*
 * Gives lookups their key building, read-only table opening and row reading. RowFields takes its
 * row from an engine handle or a dataset; Raw alone tells the two apart, and the typed readers
 * work on the text it returns. Blank or unusable values come back as 0 or false, while an unknown
 * field name throws.
 */
#include "reference/lookups/lookup_support.h"

#include <cmath>

#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace reference::lookups {

std::string PadKey(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

std::string PadCutKey(std::string_view text, int width) {
  // Cut first, then padded, so the result is exactly width long: ABCDE at 3 gives ABC, and A gives
  // A with two blanks.
  return PadKey(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))), width);
}

std::string ZFillKey(std::string_view text, int width) {
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))));
  // With width 5, 12 becomes 12ZZZ.
  out.resize(static_cast<std::size_t>(width), 'Z');
  return out;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

void OpenLookupTable(dbaccess::TCBTable& table, const char* alias) {
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(alias);
  // The mode has to be set before Open for it to apply.
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
}

std::string RowFields::Raw(const char* name) const {
  if (dataSet_) return dataSet_->FieldAsStringRaw(name);
  const FIELD4 f = d4field(data_, name);
  if (!f) throw dbaccess::ECBFieldError(std::string("Invalid field name: ") + name);
  const char* text = f4str(f);
  // The length comes from the field, so trailing blanks stay in the raw image.
  return text ? std::string(text, f4len(f)) : std::string();
}

std::string RowFields::Trimmed(const char* name) const { return common::Trim(Raw(name)); }

std::string RowFields::TrimmedRight(const char* name) const { return TrimRight(Raw(name)); }

double RowFields::Number(const char* name) const { return dbaccess::NumberFromDbfText(Raw(name)); }

std::int32_t RowFields::Integer(const char* name) const {
  const double value = std::trunc(Number(name));
  // Written as a negated range so that NaN fails it too; casting such a value would be undefined.
  // -2147483648 itself also gives 0.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(value);
}

bool RowFields::Logical(const char* name) const {
  const std::string image = Trimmed(name);
  // A blank logical is false, and the test for empty keeps image[0] from being read without a
  // character.
  return !image.empty() && dbaccess::IsTrueChar(image[0]);
}

platform::delphi::TDateTime RowFields::Date(const char* name) const {
  const std::string image = Trimmed(name);
  if (image.empty()) return 0;
  try {
    return dbaccess::DateFromYYYYMMDD(image);
  } catch (...) {
    return 0;  // an unreadable date is no date
  }
}

// The zero handle is ruled out before the engine is called.
bool OnLiveRow(DATA4 data) { return data != 0 && d4eof(data) != 1 && d4deleted(data) <= 0; }

}  // namespace reference::lookups
