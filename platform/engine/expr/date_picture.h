// DTOC / CTOD with the engine's date picture (C century, Y year, M month,
// D day digits; any other character stands for itself).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::expr::detail {

// Writes picture.size() characters; a blank or invalid date leaves blanks
// where the digits go.
void formatDatePicture(std::int32_t julian, std::string_view picture, char* out);

// The day number of `text` read by the picture's field order (month, day,
// year as the picture has them). Accepts the fields separated by any
// non-digit, non-letter characters, or run together with the picture's
// widths. Two-digit years fall into epochStart .. epochStart + 99. Blank
// text, or text that is not a date, gives 0 (the blank date); `valid`
// tells the two apart when given.
std::int32_t parseDatePicture(std::string_view text, std::string_view picture, int epochStart,
                              bool* valid = nullptr);

}  // namespace platform::expr::detail
