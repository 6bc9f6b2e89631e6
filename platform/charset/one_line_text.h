// The text of a one-line field. Every reader of such a field (rules, lists,
// prints, the flat files, the X12 files) takes a line break as the end of a
// record or a segment, so a line break or a tab pasted or filled into one
// never reaches it: a run of control characters, with the blanks around it,
// becomes one blank, and at either end of the text it goes. Blanks alone are
// left as they are. Works on Windows-1252 and on UTF-8 bytes alike: a
// control byte is never part of a UTF-8 sequence.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Bytes 0 to 31 and 127.
inline bool isControlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool HoldsControlCharacter(std::string_view text);

std::string OneLineText(std::string_view text);

}  // namespace platform
