// Reading fields of an engine record handle by name, as the edit engine
// reads the records and headers it is handed.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace edits
