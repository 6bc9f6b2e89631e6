#include "libs/instprepare/field_table.h"

#include <algorithm>
#include <clocale>
#include <cstring>

#include "common/text_util.h"

namespace instprepare {

namespace {

// Powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The engine converts with strtod, which reads the locale's decimal point.
bool decimalPointIsDot() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && std::strcmp(conventions->decimal_point, ".") == 0;
}

}  // namespace

bool ParsePlainDecimal(const char* bytes, std::size_t width, double& value) {
  // The engine skips the blanks in front, takes the text up to the next
  // blank or NUL and converts it with strtod; a text of no digits is 0.
  std::size_t i = 0;
  while (i < width && bytes[i] == ' ') ++i;
  if (i == width || bytes[i] == '\0') {
    value = 0.0;
    return true;
  }
  bool negative = false;
  if (bytes[i] == '-' || bytes[i] == '+') negative = bytes[i++] == '-';
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; i < width; ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (++count > 19) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == ' ' || c == '\0') {
      break;
    } else {
      return false;
    }
  }
  // Both the digits and the power of ten are exact, so the one rounding of
  // the division gives strtod's correctly rounded value.
  if (count == 0 || digits > (std::uint64_t{1} << 53) || decimals >= static_cast<int>(std::size(kPowersOfTen)))
    return false;
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kPowersOfTen[decimals];
  value = negative ? -v : v;
  return true;
}

std::string_view StoredText(const char* bytes, std::size_t width) {
  // The blanks on the right first, eight at a time: wide fields are mostly
  // blank, and a blank field is then never scanned for a NUL.
  std::size_t end = width;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (std::uint64_t word = 0; end >= 8; end -= 8) {
    std::memcpy(&word, bytes + end - 8, 8);
    if (word != kBlanks) break;
  }
  while (end > 0 && common::isTrimmedAway(bytes[end - 1])) --end;
  if (const void* nul = std::memchr(bytes, '\0', end))
    end = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
  return common::TrimView(std::string_view(bytes, end));
}

const FieldTable::Slot& FieldTable::fill(std::string_view name) const {
  if (slots_ == nullptr) slots_ = std::make_unique<Slot[]>(kSlots);
  if (slotsOf_ != data()) {
    std::fill(slots_.get(), slots_.get() + kSlots, Slot{});
    slotsOf_ = data();
  }
  Slot* target = &spare_;
  if (name.size() <= kName && name.data() != nullptr) {
    std::size_t i = home(name.data());
    for (std::size_t probe = 0; probe < kProbes; ++probe, i = (i + 1) % kSlots)
      if (slots_[i].at == nullptr) {
        target = &slots_[i];
        break;
      }
  }
  Slot s;
  if (target != &spare_) {
    s.at = name.data();
    s.size = static_cast<std::uint32_t>(name.size());
    std::memcpy(s.name, name.data(), name.size());
  }
  s.bound = Bind(name);
  if (const FIELD4 f = s.bound.field(); f != 0) {
    const int type = f4type(f);
    if (type == 'N' || type == 'F' || type == 'C') {
      s.bytes = f4ptr(f);
      s.width = static_cast<std::uint32_t>(f4len(f));
      s.plain = s.bytes != nullptr && decimalPointIsDot();
    }
  }
  *target = s;
  return *target;
}

}  // namespace instprepare
