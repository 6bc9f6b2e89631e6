// The 277 import lines on arbitrary text: the line split into its response,
// every position read, the names made, and the dates and numbers of the
// fields converted. Never crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "responses/posting/response_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace responses;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  TAnsi277ResponseInfo info;
  ParseResponseLine(line, info);
  for (int position = 0; position <= kResponseFieldCount + 1; ++position) {
    const std::string& value = info.Field(position);
    ResponseDateToDateTime(value);
    ResponseTextToFloat(value);
    FormatResponseDateRange(value);
  }
  for (const int last : {1, 8, 15, 22, 200, 202}) ResponseName(info, last);
  std::string rest(line), field;
  for (int i = 0; i < 4 && !rest.empty(); ++i) TakeResponseField(rest, field);
  SkipResponseFields(std::string(line), 3, rest);
  return 0;
}
