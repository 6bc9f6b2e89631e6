#include "libs/prepcore/bound_table.h"

#include <langinfo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

constexpr std::uint64_t kBlanks = 0x2020202020202020ull;

// How many blanks eight bytes read as a word begin with, in the order
// they lie in memory; the word is not all blanks.
int blanksAtStart(std::uint64_t word) {
  const std::uint64_t other = word ^ kBlanks;
  return (std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other)) / 8;
}

// A word of the bytes at `at`, the first of them lowest.
template <typename Word>
std::uint64_t loadWord(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof word == 8) word = __builtin_bswap64(word);
    if constexpr (sizeof word == 4) word = __builtin_bswap32(word);
    if constexpr (sizeof word == 2) word = __builtin_bswap16(word);
  }
  return word;
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;

// The high bit of each byte above a blank (the bytes a trim keeps), and of
// each NUL; a byte's low seven bits plus a constant stay within the byte.
std::uint64_t keptBytes(std::uint64_t word) { return (((word & kLow7) + 0x5F5F5F5F5F5F5F5Full) | word) & kHigh; }
std::uint64_t nulBytes(std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }
// The bytes of a field narrower than eight as one word, blanks past its
// width: two overlapping loads of the same bytes, so nothing past the
// field is read.
[[gnu::always_inline]] inline std::uint64_t shortWord(const char* bytes, std::size_t width) {
  std::uint64_t word = 0;
  if (width >= 4) {
    word = loadWord<std::uint32_t>(bytes) | loadWord<std::uint32_t>(bytes + width - 4) << (8 * (width - 4));
  } else if (width >= 2) {
    word = loadWord<std::uint16_t>(bytes) | loadWord<std::uint16_t>(bytes + width - 2) << (8 * (width - 2));
  } else if (width == 1) {
    word = static_cast<unsigned char>(*bytes);
  } else {
    return kBlanks;
  }
  return word | kBlanks << (8 * width);
}

// Low bytes of a word.
std::uint64_t lowBytes(std::size_t count) { return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1; }

bool isKept(char c) { return !common::isTrimmedAway(c); }
// Where the first and the last marked byte of a word lie.
std::size_t firstByte(std::uint64_t marks) { return static_cast<std::size_t>(std::countr_zero(marks)) / 8; }
std::size_t lastByte(std::uint64_t marks) { return static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8; }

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
    b.bytes_ = f4ptr(b.field_);
    const auto width = static_cast<std::uint32_t>(f4len(b.field_));
    if (b.bytes_ != nullptr)
      b.width_ = width;
    else
      b.outsideWidth_ = width;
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

#if defined(__SSE2__)
namespace {

// One bit a byte of sixteen: the bytes a trim keeps (above a blank) and
// the NULs.
[[gnu::always_inline]] inline void marks16(__m128i bytes, std::uint32_t& kept, std::uint32_t& nul) {
  kept = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x21)), bytes)));
  nul = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

}  // namespace
#endif

std::string_view ReadStoredText(const char* bytes, std::size_t width) {
  // Eight bytes at a time, each byte of a word marked exactly (no carry
  // runs between the bytes): a field is read without a loop over its bytes.
  if (width < 8) {
    // A short field as one word, blank beyond its width: two overlapping
    // loads of the same bytes, so nothing past the field is read.
    const std::uint64_t word = shortWord(bytes, width);
    std::uint64_t kept = keptBytes(word);
    // Most are codes that fill their width: no blank, no NUL.
    if (kept == (kHigh & lowBytes(width))) return {bytes, width};
    // A NUL ends the text: only what lies before it counts.
    if (const std::uint64_t nul = nulBytes(word); nul != 0) kept &= (nul & (0 - nul)) - 1;
    if (kept == 0) return {bytes, 0};
    const std::size_t begin = firstByte(kept);
    return {bytes + begin, lastByte(kept) + 1 - begin};
  }
#if defined(__SSE2__)
  // A wide field (a name, an address line, a note) is mostly blank: told
  // by one pass of sixteen at a time, the last step ending with the field.
  if (width > 32) {
    const __m128i blanks = _mm_set1_epi8(' ');
    const auto blankAt = [&](std::size_t at) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), blanks);
    };
    __m128i all = _mm_and_si128(blankAt(0), blankAt(width - 16));
    if (width <= 64) {
      all = _mm_and_si128(all, _mm_and_si128(blankAt(16), blankAt(width - 32)));
    } else {
      for (std::size_t at = 16; at + 16 < width; at += 16) all = _mm_and_si128(all, blankAt(at));
    }
    if (_mm_movemask_epi8(all) == 0xFFFF) return {bytes, 0};
  }
  // A field of 8 to 15 bytes (dates, codes, numbers) as one register of
  // two overlapping halves that stay inside it, one mark a byte: the text
  // runs from the first to the last kept byte before the first NUL.
  if (width < 16) {
    std::uint32_t k = 0, z = 0;
    marks16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + width - 8))),
            k, z);
    std::uint32_t kept = (k & 0xFFu) | (k >> 8) << (width - 8);
    if (const std::uint32_t nul = (z & 0xFFu) | (z >> 8) << (width - 8); nul != 0) kept &= (nul & (0 - nul)) - 1;
    if (kept == 0) return {bytes, 0};
    const auto begin = static_cast<std::size_t>(std::countr_zero(kept));
    return {bytes + begin, static_cast<std::size_t>(32 - std::countl_zero(kept)) - begin};
  }
  // Names, identifiers and addresses of 16 to 32 bytes: two registers, the
  // second at the field's end, overlapping the first.
  if (width <= 32) {
    std::uint32_t k0 = 0, z0 = 0, k1 = 0, z1 = 0;
    marks16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), k0, z0);
    marks16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + width - 16)), k1, z1);
    std::uint64_t kept = k0 | static_cast<std::uint64_t>(k1) << (width - 16);
    if (const std::uint64_t nul = z0 | static_cast<std::uint64_t>(z1) << (width - 16); nul != 0)
      kept &= (nul & (0 - nul)) - 1;
    if (kept == 0) return {bytes, 0};
    const auto begin = static_cast<std::size_t>(std::countr_zero(kept));
    return {bytes + begin, static_cast<std::size_t>(64 - std::countl_zero(kept)) - begin};
  }
#endif
  // The end of a wide field's text: the last byte kept, from the right,
  // its blank words passed by a compare. Past the last word of
  // eight lies the word at 0, overlapping one known not to hold a kept byte.
  std::size_t end = width;
#if defined(__SSE2__)
  // Sixteen blanks at a time first.
  for (const __m128i blanks = _mm_set1_epi8(' ');
       end >= 16 && _mm_movemask_epi8(_mm_cmpeq_epi8(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + end - 16)), blanks)) == 0xFFFF;)
    end -= 16;
  if (end == 0) return {bytes, 0};
#endif
  std::uint64_t word = loadWord<std::uint64_t>(bytes + (end >= 8 ? end - 8 : 0));
  while (end >= 8 && word == kBlanks) {
    end -= 8;
    if (end < 8) {
      if (end == 0) return {bytes, 0};
      word = loadWord<std::uint64_t>(bytes);
      break;
    }
    word = loadWord<std::uint64_t>(bytes + end - 8);
  }
  std::size_t at = end >= 8 ? end - 8 : 0;
  std::uint64_t kept = keptBytes(word);
  while (kept == 0) {
    // Blanks with control bytes or NULs: rare.
    if (at == 0) return {bytes, 0};
    end = at;
    at = end >= 8 ? end - 8 : 0;
    word = loadWord<std::uint64_t>(bytes + at);
    kept = keptBytes(word);
  }
  end = at + lastByte(kept) + 1;
  // A NUL before the end cuts the text there (rare: the reference way);
  // the word at `at` is the last to look at.
  std::uint64_t first = word;
  if (at > 0) {
    first = loadWord<std::uint64_t>(bytes);
    for (std::size_t from = 0; from < at; from += 8)
      if (const std::uint64_t nul = nulBytes(from == 0 ? first : loadWord<std::uint64_t>(bytes + from)); nul != 0)
        return common::TrimView(std::string_view(bytes, from + firstByte(nul)));
  }
  if (const std::uint64_t nul = nulBytes(word) & lowBytes(end - at); nul != 0)
    return common::TrimView(std::string_view(bytes, at + firstByte(nul)));
  // The start: mostly the first byte.
  if (const std::uint64_t lead = keptBytes(first) & lowBytes(end); lead != 0) {
    const std::size_t begin = firstByte(lead);
    return {bytes + begin, end - begin};
  }
  std::size_t begin = 8;
  while (!isKept(bytes[begin])) ++begin;
  return {bytes + begin, end - begin};
}

std::string_view BoundField::textOutsideRecord() const {
  if (field_ == 0) return {};
  if (outsideWidth_ != 0) {
    // A field kept outside the record (a binary memo): its text, at the width.
    const char* text = f4str(field_);
    return text != nullptr ? common::TrimView(std::string_view(text, ::strnlen(text, outsideWidth_))) : std::string_view();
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
  // Most numbers read are blank fields, many narrower than a word: the
  // bytes short of a word are one word too, blanks past the width.
  std::size_t i = 0;
  for (;; i += 8) {
    if (width - i < 8) {
      const std::uint64_t word = shortWord(bytes + i, width - i);
      // The word has its first byte lowest, whatever the machine's order.
      i = word == kBlanks ? width : i + static_cast<std::size_t>(std::countr_zero(word ^ kBlanks) / 8);
      break;
    }
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    if (word != kBlanks) {
      i += static_cast<std::size_t>(blanksAtStart(word));
      break;
    }
  }
  if (i == width || bytes[i] == '\0') {
    value = 0.0;
    return true;
  }
  const char* at = bytes + i;
  const char* const end = bytes + width;
  bool negative = false;
  if (*at == '-' || *at == '+') negative = *at++ == '-';
  // The whole digits, then those after the point: a loop each, with no
  // test of the point per digit. More than 19 digits wrap, and are refused.
  const auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  std::uint64_t digits = 0;
  const char* const first = at;
  for (; at != end && isDigit(*at); ++at) digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
  std::size_t count = static_cast<std::size_t>(at - first), decimals = 0;
  if (at != end && *at == '.') {
    const char* const fraction = ++at;
    for (; at != end && isDigit(*at); ++at) digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
    decimals = static_cast<std::size_t>(at - fraction);
    count += decimals;
  }
  if (at != end && *at != ' ' && *at != '\0') return false;
  // Both the digits and the power of ten are exact, so the one rounding of
  // the division gives strtod's correctly rounded value.
  if (count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || decimals >= std::size(kPowersOfTen))
    return false;
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kPowersOfTen[decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace prepcore
