#include "common/legacy_text.h"

#include "common/text_util.h"

namespace common {

namespace {

std::string shiftAndReverse(std::string_view text, int shift) {
  std::string out(text.rbegin(), text.rend());
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + shift);
  return out;
}

// Only the padding blanks: a shifted character may land on a control code,
// which a full trim would cut off.
std::string_view stripPadding(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string DecodeShiftAndReverseText(std::string_view stored) {
  return shiftAndReverse(stripPadding(stored), -kLegacyTextShift);
}

bool MatchesShiftAndReverseText(std::string_view stored, std::string_view plain) {
  return DecodeShiftAndReverseText(stored) == TrimView(plain);
}

std::string LegacyShiftAndReverseSeekKey(std::string_view plain) {
  return shiftAndReverse(TrimView(plain), kLegacyTextShift);
}

}  // namespace common
