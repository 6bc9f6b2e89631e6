// Where the ICD version character of a code field is kept: every diagnosis
// and procedure code field of a document has one character ("9" ICD-9,
// "0" ICD-10, blank unknown) in a companion text field, at a position given
// by the digits that end the code field's name. The edit functions and the
// claim forms read the same table.
#pragma once

#include <optional>
#include <string_view>

namespace common {

struct IcdVersionPlace {
  std::string_view versionField;  // the companion field
  int position = 1;               // 1-based
  bool malformedNumber = false;   // a numbered field whose digits do not read
};

// The place of a code field (name in upper case); nullopt when the field
// has no version character. An external-cause field without a number is
// position 1.
std::optional<IcdVersionPlace> FindIcdVersionPlace(std::string_view fieldName);

}  // namespace common
