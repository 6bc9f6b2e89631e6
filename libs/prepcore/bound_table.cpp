#include "libs/prepcore/bound_table.h"

#include <langinfo.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

constexpr std::uint64_t kBlanks = 0x2020202020202020ull;

// How many blanks eight bytes read as a word begin or end with, in the
// order they lie in memory; the word is not all blanks.
int blanksAtStart(std::uint64_t word) {
  const std::uint64_t other = word ^ kBlanks;
  return (std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other)) / 8;
}
int blanksAtEnd(std::uint64_t word) {
  const std::uint64_t other = word ^ kBlanks;
  return (std::endian::native == std::endian::little ? std::countl_zero(other) : std::countr_zero(other)) / 8;
}

// strtod reads the locale's decimal point.
bool decimalPointIsDot() {
  const char* const radix = nl_langinfo(RADIXCHAR);
  return radix[0] == '.' && radix[1] == '\0';
}

}  // namespace

BoundField BoundTable::bindField(CODE4 session, DATA4 data, const std::string& name) {
  BoundField b;
  b.field_ = BindField(session, data, name.c_str());
  if (b.field_ == 0) return b;
  b.type_ = static_cast<char>(f4type(b.field_));
  if (b.type_ != 'M' && b.type_ != 'I') {
    b.width_ = static_cast<std::uint32_t>(f4len(b.field_));
    b.bytes_ = f4ptr(b.field_);
  }
  b.numberInPlace_ = b.bytes_ != nullptr && (b.type_ == 'N' || b.type_ == 'F' || b.type_ == 'C') && decimalPointIsDot();
  return b;
}

const BoundField& BoundTable::find(std::string_view name) const {
  static const BoundField kNone;
  if (data_ == 0) return kNone;
  // The slots after the home one, up to the first free one.
  Recent* open = nullptr;
  if (name.size() <= kRecentName && name.data() != nullptr) {
    if (recent_ == nullptr) recent_ = std::make_unique<Recent[]>(kRecentSlots);
    std::size_t i = recentHome(name.data());
    for (std::size_t probe = 0; probe < kRecentProbes; ++probe, i = (i + 1) % kRecentSlots) {
      Recent& r = recent_[i];
      if (r.at == nullptr) {
        open = &r;
        break;
      }
      if (r.at == name.data() && r.size == name.size() && SameShortName(r.name.data(), name.data(), name.size()))
        return r.bound;
    }
  }
  auto found = fields_.find(name);
  if (found == fields_.end()) {
    std::string key(name);
    const BoundField b = bindField(session_, data_, key);
    found = fields_.emplace(std::move(key), b).first;
  }
  if (open == nullptr) return found->second;
  open->at = name.data();
  open->size = static_cast<std::uint32_t>(name.size());
  std::memcpy(open->name.data(), name.data(), name.size());
  open->bound = found->second;
  return open->bound;
}

std::string_view StoredText(const char* bytes, std::size_t width) {
  // The blanks on the right go first (a NUL among them is trimmed away as
  // well), so a blank field is never scanned for a NUL; wide fields are
  // mostly blank: eight blanks at a time first.
  std::size_t end = width;
  std::uint64_t word = 0;
  while (end >= 8) {
    std::memcpy(&word, bytes + end - 8, 8);
    if (word != kBlanks) break;
    end -= 8;
  }
  if (end >= 8) {
    end -= blanksAtEnd(word);
  } else if (end > 0 && width >= 8) {
    // Fewer than eight bytes before the blanks: the first eight as a word.
    std::memcpy(&word, bytes, 8);
    end = word == kBlanks ? 0 : 8 - blanksAtEnd(word);
  }
  while (end > 0 && common::isTrimmedAway(bytes[end - 1])) --end;
  // The blanks on the left; a NUL among them leaves nothing.
  std::size_t begin = 0;
  for (; begin < end && common::isTrimmedAway(bytes[begin]); ++begin)
    if (bytes[begin] == '\0') return {bytes, 0};
  // A NUL further on ends the text: values are short, eight bytes at a time.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::size_t at = begin;
  for (std::uint64_t word = 0; end - at >= 8; at += 8) {
    std::memcpy(&word, bytes + at, 8);
    if (((word - kOnes) & ~word & kHigh) != 0) break;
  }
  for (; at < end; ++at)
    if (bytes[at] == '\0') {
      end = at;
      while (end > begin && common::isTrimmedAway(bytes[end - 1])) --end;
      break;
    }
  return {bytes + begin, end - begin};
}

std::string_view BoundField::textOutsideRecord() const {
  if (field_ == 0) return {};
  if (width_ != 0) {
    // A field kept outside the record (a binary memo): its text, at the width.
    const char* text = f4str(field_);
    return text != nullptr ? common::TrimView(std::string_view(text, ::strnlen(text, width_))) : std::string_view();
  }
  const char* text = type_ == 'M' ? f4memoStr(field_) : f4str(field_);
  return text != nullptr ? common::TrimView(text) : std::string_view();
}

namespace {

// Powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool ParsePlainDecimal(const char* bytes, std::size_t width, double& value) {
  // The engine skips the blanks in front, takes the text up to the next
  // blank or NUL and converts it with strtod; a text of no digits is 0.
  // Numbers stand on the right of their field: the blanks in front go
  // eight at a time.
  std::size_t i = 0;
  for (std::uint64_t word = 0; width - i >= 8; i += 8) {
    std::memcpy(&word, bytes + i, 8);
    if (word != kBlanks) {
      i += blanksAtStart(word);
      break;
    }
  }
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

}  // namespace prepcore
