/*
 * Flattens text to one line in a single pass that copies ordinary bytes and judges each run of
 * blanks and control bytes as a whole; text without a control byte is returned unchanged.
 */
#include "platform/charset/one_line_text.h"

#include <algorithm>

namespace platform {

bool HoldsControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), isControlByte); }

std::string OneLineText(std::string_view text) {
  if (!HoldsControlCharacter(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ' ' && !isControlByte(text[i])) {
      out += text[i++];
      continue;
    }
    // A run of blanks and control characters.
    const std::size_t start = i;
    // isControlByte stands first in the || so that i++ runs even once `control` is true; the other
    // way round the loop would stop advancing.
    bool control = false;
    while (i < text.size() && (text[i] == ' ' || isControlByte(text[i]))) control = isControlByte(text[i++]) || control;
    // A run at the start has start == 0 and one at the end leaves i at text.size(); neither adds a
    // blank.
    if (!control)
      out.append(text.substr(start, i - start));
    else if (start > 0 && i < text.size())
      out += ' ';
  }
  return out;
}

}  // namespace platform
