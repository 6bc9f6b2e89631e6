// The import line of one claim status response, as the 277 report program
// writes it in import mode: 202 "|"-separated fields, and the posting table
// and history fields each position feeds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace responses {

using platform::delphi::TDateTime;

inline constexpr int kResponseFieldCount = 202;

enum class ResponseValueType : char { Text = 'C', Date = 'D', Number = 'N' };

// One import position that goes into a posting field as it stands (after
// its conversion), and into the history field of the same name when it
// has one. The names, the service dates and the numbering of the response
// are made from several positions and are not in the table.
struct ResponseFieldSpec {
  int position = 0;
  std::string postingField;  // "R_..."
  std::string historyField;  // "CR_...", or "" when the history keeps none
  ResponseValueType type = ResponseValueType::Text;
};

// Built once: positions 1-7, 21, 27, 34-41 and 43-202.
const std::vector<ResponseFieldSpec>& ResponseFieldTable();

// The text before the first "|" into field, the rest (trimmed) into line;
// without "|" the whole rest is the field and line becomes empty.
void TakeResponseField(std::string& line, std::string& field);
// Drops count fields.
void SkipResponseFields(const std::string& line, int count, std::string& rest);
// A date of exactly 8 characters CCYYMMDD, not "00000000" and valid; else 0.
TDateTime ResponseDateToDateTime(std::string_view text);
// The text as a decimal number; 0 when empty or not a number.
double ResponseTextToFloat(std::string_view text);
// CCYYMMDD or CCYYMMDD-CCYYMMDD as MM/DD/CCYY or MM/DD/CCYY-MM/DD/CCYY; a
// range whose second date is bad gives the first alone; other text "".
std::string FormatResponseDateRange(std::string_view text);

// One of the nine further status sets (positions 59-202), 16 values.
struct TAnsi277ResponseExtraInfo {
  std::array<std::string, 16> values;
};

// One response as read: the flags of the posting and the texts of its
// fields (positions 1-58 by number, 0 unused; the sets after them).
struct TAnsi277ResponseInfo {
  bool Postable = true;
  bool Unique = true;
  bool Matched = false;
  bool Locked = false;
  std::array<std::string, 59> fields;
  std::array<TAnsi277ResponseExtraInfo, 9> extra;

  // The text of any position 1-202.
  const std::string& Field(int position) const;
  const std::string& TraceNumber() const { return fields[34]; }
};

// Splits one import line (trimmed) into a response; missing fields stay empty.
void ParseResponseLine(std::string_view line, TAnsi277ResponseInfo& info);

// "Last, First Middle" of three name positions, trimmed as the posting
// writes it; "" when the last name is empty.
std::string ResponseName(const TAnsi277ResponseInfo& info, int lastPosition);

}  // namespace responses
