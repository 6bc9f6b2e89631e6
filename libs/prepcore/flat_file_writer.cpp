#include "libs/prepcore/flat_file_writer.h"

#include <charconv>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/flatfile/field_digits.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/write_behind.h"
#include "platform/paths/paths.h"

namespace prepcore {

ValueTooLarge::ValueTooLarge(std::string_view recordId, int position, std::string_view value)
    : std::runtime_error("Value too large for record " + std::string(recordId) + " position " +
                         std::to_string(position) + (value.empty() ? "" : ": " + std::string(value)) + "."),
      recordId_(recordId),
      position_(position),
      value_(value) {}

namespace {

constexpr std::size_t kRecordCapacity = FlatRecord::kBufferSize;

// A value that did not fit, for the message that refuses it.
std::string valueText(double value, int decimals) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(text, end) : std::string();
}
// Complete rows are held until this much is pending: an ANSI claim is tens of
// kilobytes, and a write per row costs more than its bytes.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// A blank buffer of `capacity` bytes from the heap.
char* newBlankBuffer(std::size_t capacity) {
  char* const buffer = new char[capacity];
  std::memset(buffer, ' ', capacity);
  return buffer;
}

// Record buffers are built and dropped a million times a run: the usual
// size is kept for the next record instead of going back to the heap,
// blank again. Plain data, so that a take or a give is a few loads and
// stores with no guard of a thread's object; what frees the buffers when
// the thread ends is made with the first one kept.
struct SpareTexts {
  static constexpr std::size_t kKept = 64;
  char* spare[kKept];
  std::uint32_t count;
  bool cleanupMade;
  // Set when the thread's buffers are freed: a record dropped later (in a
  // static's destructor) frees its own.
  bool gone;
};
constinit thread_local SpareTexts tSpare{};

struct SpareTextsCleanup {
  SpareTextsCleanup() = default;
  SpareTextsCleanup(const SpareTextsCleanup&) = delete;
  SpareTextsCleanup& operator=(const SpareTextsCleanup&) = delete;
  ~SpareTextsCleanup() {
    tSpare.gone = true;
    for (std::uint32_t i = 0; i < tSpare.count; ++i) delete[] tSpare.spare[i];
    tSpare.count = 0;
  }
};

[[gnu::noinline]] void makeSpareTextsCleanup() {
  thread_local SpareTextsCleanup cleanup;
  static_cast<void>(cleanup);
  tSpare.cleanupMade = true;
}

char* takeSpareText() {
  SpareTexts& s = tSpare;
  return s.count != 0 ? s.spare[--s.count] : newBlankBuffer(kRecordCapacity);
}

// A buffer of kRecordCapacity bytes, `used` from the start holding text.
void giveSpareText(char* buffer, std::size_t used) {
  SpareTexts& s = tSpare;
  if (s.count == SpareTexts::kKept || s.gone) {
    delete[] buffer;
    return;
  }
  if (!s.cleanupMade) makeSpareTextsCleanup();
  if (used != 0) std::memset(buffer, ' ', used);
  s.spare[s.count++] = buffer;
}

// The lent room is blanked this much ahead: one call for many records.
constexpr std::size_t kBlankAhead = std::size_t{16} << 10;

// Each byte as the file takes it: blanks for the unprintable, upper case.
constexpr std::array<char, 256> kCleanBytes = [] {
  std::array<char, 256> table{};
  for (int u = 0; u < 256; ++u)
    table[static_cast<std::size_t>(u)] = u < 32 || u > 126 ? ' '
                                         : u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A')
                                                                : static_cast<char>(u);
  return table;
}();

void appendClean(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  for (char* to = out.data() + from; to != out.data() + out.size(); ++to)
    *to = kCleanBytes[static_cast<unsigned char>(*to)];
}

bool byteNeedsCleaning(unsigned char u) { return static_cast<unsigned char>(u - 32) > 94 || static_cast<unsigned char>(u - 'a') < 26; }

// Whether any byte is below 32, above 126 or from a to z. A record is
// looked at once, whole, as it goes into the file: cheaper than a look at
// each value it took.
//
// The vector tests move each range to the bottom of the signed bytes: a
// byte is printable when x + 0x60 is below -33 (32 to 126 land on -128 to
// -34), lower case when x + 0x1F is below -102 (a to z land on -128 to
// -103).
#if defined(__SSE2__)
bool cleanSse2(const char*& at, std::size_t& left) {
  const __m128i printableBias = _mm_set1_epi8(0x60), printableEnd = _mm_set1_epi8(-33);
  const __m128i lowerBias = _mm_set1_epi8(0x1F), lowerEnd = _mm_set1_epi8(-102);
  const auto good = [&](const char* from) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i printable = _mm_cmpgt_epi8(printableEnd, _mm_add_epi8(x, printableBias));
    const __m128i lower = _mm_cmpgt_epi8(lowerEnd, _mm_add_epi8(x, lowerBias));
    return _mm_andnot_si128(lower, printable);
  };
  const char* const begin = at;
  const char* const end = at + left;
  // Records are hundreds of bytes and nearly always clean: one test per 64.
  for (; left >= 64; at += 64, left -= 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(good(at), good(at + 16)), _mm_and_si128(good(at + 32), good(at + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) return false;
  }
  for (; left >= 16; at += 16, left -= 16)
    if (_mm_movemask_epi8(good(at)) != 0xFFFF) return false;
  // The last bytes in one more step that ends with the text: bytes looked
  // at twice are as good the second time.
  if (left > 0 && end - begin >= 16) {
    if (_mm_movemask_epi8(good(end - 16)) != 0xFFFF) return false;
    at = end;
    left = 0;
  }
  return true;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same test 32 bytes at a time, where the processor has AVX2.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i goodAvx2(const char* from) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i printable = _mm256_cmpgt_epi8(_mm256_set1_epi8(-33), _mm256_add_epi8(x, _mm256_set1_epi8(0x60)));
  const __m256i lower = _mm256_cmpgt_epi8(_mm256_set1_epi8(-102), _mm256_add_epi8(x, _mm256_set1_epi8(0x1F)));
  return _mm256_andnot_si256(lower, printable);
}

[[gnu::target("avx2")]] bool cleanAvx2(const char*& at, std::size_t& left) {
  if (left < 32) return true;
  const char* const end = at + left;
  for (; left >= 64; at += 64, left -= 64)
    if (_mm256_movemask_epi8(_mm256_and_si256(goodAvx2(at), goodAvx2(at + 32))) != -1) return false;
  for (; left >= 32; at += 32, left -= 32)
    if (_mm256_movemask_epi8(goodAvx2(at)) != -1) return false;
  // The last bytes in one more step that ends with the text: bytes looked
  // at twice are as good the second time.
  if (left > 0 && _mm256_movemask_epi8(goodAvx2(end - 32)) != -1) return false;
  at = end;
  left = 0;
  return true;
}

// Whether every byte lies from 32 (blank) to 96, the text of nearly every
// record: x - 32 wraps the other bytes above 64, so one running maximum
// over the record, looked at once at the end, answers. The record is at
// least 32 bytes. False is no answer: the exact test decides.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i liftedAvx2(const char* from) {
  return _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), _mm256_set1_epi8(-32));
}

[[gnu::target("avx2")]] bool plainAvx2(const char* at, std::size_t left) {
  const __m256i limit = _mm256_set1_epi8(64);
  const char* const end = at + left;
  __m256i most = liftedAvx2(end - 32);
  for (; end - at >= 64; at += 64) most = _mm256_max_epu8(most, _mm256_max_epu8(liftedAvx2(at), liftedAvx2(at + 32)));
  if (end - at >= 32) most = _mm256_max_epu8(most, liftedAvx2(at));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(most, limit), limit)) == -1;
}

// Each byte as the file takes it, 32 at a time: as goodAvx2 finds them,
// the lower case lifted and the rest blanked.
[[gnu::target("avx2"), gnu::always_inline]] inline void cleanStepAvx2(char* at) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i printable = _mm256_cmpgt_epi8(_mm256_set1_epi8(-33), _mm256_add_epi8(x, _mm256_set1_epi8(0x60)));
  const __m256i lower = _mm256_cmpgt_epi8(_mm256_set1_epi8(-102), _mm256_add_epi8(x, _mm256_set1_epi8(0x1F)));
  const __m256i upper = _mm256_sub_epi8(x, _mm256_and_si256(lower, _mm256_set1_epi8(0x20)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_blendv_epi8(_mm256_set1_epi8(' '), upper, printable));
}

// At least 32 bytes cleaned, the last step overlapping: a byte cleaned
// twice is the same.
[[gnu::target("avx2")]] void cleanExactAvx2(char* at, std::size_t n) {
  char* const end = at + n;
  for (; end - at >= 32; at += 32) cleanStepAvx2(at);
  if (at != end) cleanStepAvx2(end - 32);
}

// plainAvx2 for a block of many 256 bytes: eight steps to a look.
[[gnu::target("avx2")]] bool plainBlockAvx2(const char* at, std::size_t n) {
  const __m256i limit = _mm256_set1_epi8(64);
  __m256i most = _mm256_setzero_si256();
  for (const char* const end = at + n; at != end; at += 256) {
    const __m256i a = _mm256_max_epu8(liftedAvx2(at), liftedAvx2(at + 32));
    const __m256i b = _mm256_max_epu8(liftedAvx2(at + 64), liftedAvx2(at + 96));
    const __m256i c = _mm256_max_epu8(liftedAvx2(at + 128), liftedAvx2(at + 160));
    const __m256i d = _mm256_max_epu8(liftedAvx2(at + 192), liftedAvx2(at + 224));
    most = _mm256_max_epu8(most, _mm256_max_epu8(_mm256_max_epu8(a, b), _mm256_max_epu8(c, d)));
  }
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(most, limit), limit)) == -1;
}

// The pending bytes as the file takes them, at least 32. Nearly every
// block is plain: one look at it, and the exact pass only where it is not.
[[gnu::target("avx2")]] void cleanPendingAvx2(char* at, std::size_t n) {
  constexpr std::size_t kBlock = 2048;
  char* const end = at + n;
  for (; static_cast<std::size_t>(end - at) >= kBlock; at += kBlock)
    if (!plainBlockAvx2(at, kBlock)) cleanExactAvx2(at, kBlock);
  if (at != end) {
    char* const from = end - at >= 32 ? at : end - 32;
    if (!plainAvx2(from, static_cast<std::size_t>(end - from))) cleanExactAvx2(from, static_cast<std::size_t>(end - from));
  }
}

// At least 32 blanks, a step of 32 at a time, the last overlapping.
[[gnu::target("avx2")]] void blankAvx2(char* at, std::size_t n) {
  __m256i blanks = _mm256_set1_epi8(' ');
  // Not seen as a fill: the compiler would make it one of 16-byte stores.
  __asm__("" : "+x"(blanks));
  char* const end = at + n;
  // One step, then aligned ones: a store of 32 bytes is then one store.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), blanks);
  at += 32 - (reinterpret_cast<std::uintptr_t>(at) & 31);
  for (; end - at >= 256; at += 256) {
    auto* const to = reinterpret_cast<__m256i*>(at);
    _mm256_store_si256(to, blanks);
    _mm256_store_si256(to + 1, blanks);
    _mm256_store_si256(to + 2, blanks);
    _mm256_store_si256(to + 3, blanks);
    _mm256_store_si256(to + 4, blanks);
    _mm256_store_si256(to + 5, blanks);
    _mm256_store_si256(to + 6, blanks);
    _mm256_store_si256(to + 7, blanks);
  }
  for (; end - at >= 32; at += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), blanks);
  if (at != end) _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), blanks);
}

// Read before the file is written, so a record written during another
// unit's start-up may see false and take the other path.
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

void blank(char* at, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2 && n >= 32) return blankAvx2(at, n);
#endif
  if (n != 0) std::memset(at, ' ', n);
}

bool needsCleaning(std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2 && left >= 32 && plainAvx2(at, left)) return false;
  if (kHasAvx2 && !cleanAvx2(at, left)) return true;
#endif
#if defined(__SSE2__)
  if (!cleanSse2(at, left)) return true;
#else
  // Eight bytes at a time: a byte with its top bit set, below 32, equal to
  // 127, or from a to z.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t x;
    std::memcpy(&x, at, 8);
    const std::uint64_t below32 = (x - kOnes * 32) & ~x;
    const std::uint64_t is127 = ((x ^ kLow7) - kOnes) & ~(x ^ kLow7);
    const std::uint64_t low7 = x & kLow7;
    const std::uint64_t lower = (kOnes * (127 + 0x7B) - low7) & ~x & (low7 + kOnes * (127 - 0x60));
    if (((x | below32 | is127 | lower) & kHigh) != 0) return true;
  }
#endif
  for (; left > 0; ++at, --left)
    if (byteNeedsCleaning(static_cast<unsigned char>(*at))) return true;
  return false;
}

// The pending bytes as the file takes them.
void cleanPending(char* at, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2 && n >= 32) return cleanPendingAvx2(at, n);
#endif
  if (needsCleaning({at, n}))
    for (std::size_t i = 0; i < n; ++i) at[i] = kCleanBytes[static_cast<unsigned char>(at[i])];
}

}  // namespace

[[gnu::always_inline]] inline char* FlatFileWriter::lend(FlatRecord& record) {
  // The record's buffer and its line end.
  const std::size_t end = pendingSize_ + kRecordCapacity + 2;
  if (blankEnd_ < end) [[unlikely]]
    roomToLend(end);
  lent_ = &record;
  return pending_.get() + pendingSize_;
}

void FlatRecord::acquire() {
  FlatFileWriter* const file = FlatFileWriter::rowWriter_;
  if (file != nullptr && file->lent_ == nullptr) {
    data_ = file->lend(*this);
    lender_ = file;
  } else {
    data_ = takeSpareText();
  }
  end_ = data_;
  limit_ = data_ + kRecordCapacity;
}

void FlatRecord::markOverflow(int position, std::string_view value) {
  overflowPosition_ = position;
  value = common::TrimView(value);
  overflowValueSize_ = static_cast<std::uint8_t>(std::min(value.size(), kOverflowValueSize));
  if (overflowValueSize_ != 0) std::memcpy(overflowValue_, value.data(), overflowValueSize_);
}

void FlatRecord::copyOverflowValue(const FlatRecord& other) {
  overflowValueSize_ = other.overflowValueSize_;
  std::memcpy(overflowValue_, other.overflowValue_, overflowValueSize_);
}

FlatRecord::FlatRecord(const FlatRecord& other)
    : overflowPosition_(other.overflowPosition_), idSize_(other.idSize_) {
  if (overflowPosition_ != 0) copyOverflowValue(other);
  if (other.data_ == nullptr) return;
  // A record read where a file took it has no room of its own.
  const std::size_t capacity = std::max(static_cast<std::size_t>(other.limit_ - other.data_), kRecordCapacity);
  data_ = capacity == kRecordCapacity ? takeSpareText() : newBlankBuffer(capacity);
  limit_ = data_ + capacity;
  end_ = data_ + other.size();
  if (other.size() != 0) std::memcpy(data_, other.data_, other.size());
}

FlatRecord& FlatRecord::operator=(const FlatRecord& other) {
  if (this != &other) *this = FlatRecord(other);
  return *this;
}

FlatRecord& FlatRecord::operator=(FlatRecord&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) giveBack();
    data_ = other.data_;
    end_ = other.end_;
    limit_ = other.limit_;
    lender_ = other.lender_;
    overflowPosition_ = other.overflowPosition_;
    if (overflowPosition_ != 0) copyOverflowValue(other);
    idSize_ = other.idSize_;
    other.data_ = other.end_ = other.limit_ = nullptr;
    other.lender_ = nullptr;
    other.overflowPosition_ = 0;
    other.idSize_ = 0;
    if (lender_ != nullptr) lentMoved(&other);
  }
  return *this;
}

void FlatRecord::lentMoved(const FlatRecord* from) {
  FlatFileWriter& file = *lender_;
  if (file.lent_ == from) {
    file.lent_ = this;
    return;
  }
  for (std::size_t i = 0; i < file.writtenCount_; ++i)
    if (file.written_[i] == from) file.written_[i] = this;
}

void FlatRecord::giveBack() {
  if (lender_ != nullptr)
    lender_->takeBack(*this);
  else if (limit_ - data_ == static_cast<std::ptrdiff_t>(kRecordCapacity))
    giveSpareText(data_, size());
  else
    delete[] data_;
}

void FlatRecord::grow(std::size_t width) {
  const std::size_t used = size();
  // A record read where a file took it grows back to the usual size first.
  const std::size_t capacity = std::max({2 * static_cast<std::size_t>(limit_ - data_), used + width, kRecordCapacity});
  char* const buffer = capacity == kRecordCapacity ? takeSpareText() : newBlankBuffer(capacity);
  if (used != 0) std::memcpy(buffer, data_, used);
  if (data_ != nullptr) giveBack();
  data_ = buffer;
  end_ = buffer + used;
  limit_ = buffer + capacity;
}

// Inlined in the writers of a number: no call and no frame of its own
// for each amount.
[[gnu::always_inline]] inline bool FlatRecord::digits(std::uint64_t magnitude, int minimum, int width, bool minus,
                                                      bool signLast) {
  // They fit when the digits left beside the minus hold the value and
  // the zeros it must have.
  const bool ownMinus = minus && !signLast;
  const int room = width - (ownMinus ? 1 : 0);
  if (width <= 0 || room < minimum || !common::flatfile::DigitsFit(magnitude, room)) return false;
  const auto w = static_cast<std::size_t>(width);
  char* const field = zeros(w);
  if (ownMinus) field[0] = '-';
  common::flatfile::PutDigitsBefore(field + w, magnitude);
  if (minus && signLast) field[w - 1] = "}JKLMNOPQR"[field[w - 1] - '0'];
  return true;
}

[[gnu::always_inline]] inline bool FlatRecord::exactDecimal(int digits, int decimals, double value, bool signLast) {
  if (decimals < 1 || decimals > 4 || digits + decimals < 1) return false;
  // Most amounts of a claim are none: zeros, a minus zero as well.
  if (value == 0 && digits >= 1) {
    zeros(static_cast<std::size_t>(digits + decimals));
    return true;
  }
  // The value as a whole number of units of its last decimal when it is
  // the double nearest one (every stored amount), as the formatter finds it.
  const double magnitude = signLast ? std::fabs(value) : value;
  long long units = 0;
  if (!common::flatfile::ExactDecimalUnits(magnitude, decimals, units)) return false;
  const bool negative = signLast ? value < 0 : units < 0;
  return this->digits(common::flatfile::MagnitudeOf(units), decimals + 1, digits + decimals, negative, signLast);
}

FlatRecord& FlatRecord::decimal(int digits, int decimals, double value, bool signLast) {
  if (exactDecimal(digits, decimals, value, signLast)) return *this;
  const common::flatfile::FieldText text = common::flatfile::FormatAnsiSignedValue(digits, decimals, value, signLast);
  if (!text.fits && overflowPosition_ == 0) markOverflow(NextPosition(), valueText(value, decimals));
  return Number(text, digits + decimals);
}

FlatRecord& FlatRecord::cutDecimal(int digits, int decimals, double value, bool signLast) {
  if (exactDecimal(digits, decimals, value, signLast)) return *this;
  return Text(common::flatfile::FormatAnsiSignedValue(digits, decimals, value, signLast).text, digits + decimals);
}

FlatRecord& FlatRecord::integer(std::int64_t value, int width, bool signLast) {
  const std::uint64_t m = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (digits(m, 0, width, value < 0, signLast)) return *this;
  const common::flatfile::FieldText text = common::flatfile::FormatAnsiSignedInteger(value, width, signLast);
  if (!text.fits && overflowPosition_ == 0) markOverflow(NextPosition(), std::to_string(value));
  return Number(text, width);
}

FlatRecord& FlatRecord::Overpunched(int width, double value, const common::flatfile::NumericSignRules& rules) {
  if (exactDecimal(width, 2, value, rules.AnsiOutput && rules.SignAnsiNegative)) {
    // The plain file overpunches the last digit of every amount.
    if (!rules.AnsiOutput && rules.SignNumericFields) end_[-1] = "{ABCDEFGHI"[end_[-1] - '0'];
    return *this;
  }
  const common::flatfile::FieldText text = common::flatfile::FormatOverpunchedAmount(width, value, rules);
  if (!text.fits && overflowPosition_ == 0) markOverflow(NextPosition(), valueText(value, 2));
  return Number(text, width + 2);
}

FlatRecord& FlatRecord::Overpunched(long long value, int width, const common::flatfile::NumericSignRules& rules) {
  if (digits(common::flatfile::MagnitudeOf(value), 0, width, value < 0, rules.AnsiOutput && rules.SignAnsiNegative))
    return *this;
  const common::flatfile::FieldText text = common::flatfile::FormatOverpunchedInteger(value, width, rules);
  if (!text.fits && overflowPosition_ == 0) markOverflow(NextPosition(), std::to_string(value));
  return Number(text, width);
}

FlatRecord& FlatRecord::ZeroFilledText(std::string_view text, int width) {
  const std::string_view trimmed = common::TrimView(text);
  if (width <= 0 || !common::flatfile::IsPlainDigitText(trimmed))
    return Number(common::flatfile::ZeroFillNumericText(text, width), width);
  const int position = NextPosition();
  if (!common::flatfile::PutPlainDigitText(zeros(static_cast<std::size_t>(width)), static_cast<std::size_t>(width), trimmed) &&
      overflowPosition_ == 0)
    markOverflow(position, trimmed);
  return *this;
}

bool FlatRecord::NeedsCleaning() const { return needsCleaning(View()); }

std::string CleanFlatRecordText(std::string_view text) {
  std::string out;
  appendClean(out, text);
  return out;
}

FlatFileWriter::FlatFileWriter() = default;

FlatFileWriter::~FlatFileWriter() {
  if (lent_ != nullptr) evictLent();
  releaseWritten();
  if (rowWriter_ == this) rowWriter_ = nullptr;
  behind_.reset();
  fd_ = -1;
  temp_.Discard();
}

void FlatFileWriter::Create(const std::string& path) {
  Close(false);
  // What a killed run left for this name: no live run holds it.
  RemoveAbandonedOutputFiles(path);
  // The file holds the submitter password and patient data in a shared
  // folder under a name anyone can guess: it is built under a fresh name
  // of its own pattern that no planted link can be, held locked while it
  // is written (so that a live run's is told from a dead one's), readable
  // by owner and group only (sites share the folder by group), and renamed
  // into place when complete.
  if (!temp_.Create(path, 0660)) throw FlatFileError("Unable to create " + path + ": " + temp_.reason());
  if (::fchmod(temp_.fd(), 0660) != 0) {
    const int error = errno;
    temp_.Discard();
    throw FlatFileError("Unable to create " + path + ": " + std::strerror(error));
  }
  fd_ = temp_.fd();
  path_ = path;
  behind_ = std::make_unique<WriteBehind>(fd_);
}

void FlatFileWriter::writeOut(bool wait) {
  if (fd_ < 0) throw FlatFileError("The output file is not open.");
  if (wait) {
    behind_->WriteNow({pending_.get(), pendingSize_});
  } else {
    // The full buffer goes to the writing thread; the next rows are built
    // in another.
    const std::size_t capacity = std::exchange(pendingCapacity_, 0);
    WriteBehind::Buffer next = behind_->Write({std::move(pending_), capacity}, pendingSize_);
    pending_ = std::move(next.bytes);
    pendingCapacity_ = next.capacity;
  }
  throwIfWriteFailed();
}

void FlatFileWriter::throwIfWriteFailed() {
  if (const int error = behind_ != nullptr ? behind_->Error() : 0; error != 0)
    throw FlatFileError("Unable to write " + path_ + ": " + std::strerror(error));
}

[[gnu::always_inline]] inline char* FlatFileWriter::pendingRoom(std::size_t size) {
  if (lent_ != nullptr) evictLent();
  const std::size_t end = pendingSize_ + size + 2;
  if (pendingCapacity_ < end) [[unlikely]]
    growPending(end);
  return pending_.get() + pendingSize_;
}

void FlatFileWriter::growPending(std::size_t end) {
  releaseWritten();
  // Grown seldom, and by whole chunks: a record's bytes are not blanked or
  // zeroed first. The first holds the row that crosses a chunk's end too
  // (a claim is tens of kilobytes), so that a run does not grow it again.
  const std::size_t capacity = std::max({2 * pendingCapacity_, end, kWriteChunk + kWriteChunk / 2});
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (pendingSize_ != 0) std::memcpy(grown.get(), pending_.get(), pendingSize_);
  pending_ = std::move(grown);
  pendingCapacity_ = capacity;
  blankEnd_ = pendingSize_;
}

void FlatFileWriter::roomToLend(std::size_t end) {
  if (pendingCapacity_ < end) growPending(end);
  blankTo(end);
}

void FlatFileWriter::blankTo(std::size_t end) {
  const std::size_t to = std::min(pendingCapacity_, std::max(end, blankEnd_ + kBlankAhead));
  blank(pending_.get() + blankEnd_, to - blankEnd_);
  blankEnd_ = to;
}

bool FlatFileWriter::forgetWritten(const FlatRecord& record) {
  for (std::size_t i = 0; i < writtenCount_; ++i)
    if (written_[i] == &record) {
      written_[i] = written_[--writtenCount_];
      return true;
    }
  return false;
}

void FlatFileWriter::takeBack(FlatRecord& record) {
  record.lender_ = nullptr;
  // The bytes of a record the file took are the file's.
  if (lent_ != &record && forgetWritten(record)) return;
  blank(record.data_, record.size());
  lent_ = nullptr;
}

char* FlatFileWriter::moveToSpareText(FlatRecord& record) {
  char* const was = record.data_;
  char* const buffer = takeSpareText();
  const std::size_t used = record.size();
  if (used != 0) std::memcpy(buffer, was, used);
  record.data_ = buffer;
  record.end_ = buffer + used;
  record.limit_ = buffer + kRecordCapacity;
  record.lender_ = nullptr;
  return was;
}

void FlatFileWriter::evictLent() {
  const std::size_t used = lent_->size();
  blank(moveToSpareText(*lent_), used);
  lent_ = nullptr;
}

void FlatFileWriter::evictWritten() {
  for (std::size_t i = 0; i < writtenCount_; ++i) moveToSpareText(*written_[i]);
  writtenCount_ = 0;
}

void FlatFileWriter::growLineEnds() {
  const std::size_t capacity = std::max<std::size_t>(2 * lineEndCapacity_, 4096);
  auto grown = std::make_unique_for_overwrite<std::size_t[]>(capacity);
  if (lineEndCount_ != 0) std::memcpy(grown.get(), lineEnds_.get(), lineEndCount_ * sizeof(std::size_t));
  lineEnds_ = std::move(grown);
  lineEndCapacity_ = capacity;
}

void FlatFileWriter::refuse(const FlatRecord& record) {
  throw ValueTooLarge(record.RecordId(), record.OverflowPosition(), record.OverflowValue());
}

[[gnu::always_inline]] inline void FlatFileWriter::recordWritten(char* to, std::size_t size) {
  // The line end is two blanks until the bytes are cleaned, when the row
  // is complete or they go out: the look for bytes to clean is one pass
  // over many records.
  to[size] = ' ';
  to[size + 1] = ' ';
  if (lineEndCount_ == lineEndCapacity_) [[unlikely]]
    growLineEnds();
  lineEnds_[lineEndCount_++] = pendingSize_ + size;
  pendingSize_ += size + 2;
  if (blankEnd_ < pendingSize_) blankEnd_ = pendingSize_;
  // A record outside a row goes out at once, with the rows held before it.
  if (!inRow_) flushPending();
}

void FlatFileWriter::WriteFlatRecord(const FlatRecord& record) {
  if (record.OverflowPosition() != 0) refuse(record);
  if (lent_ == &record) {
    // Built in place: the file takes the bytes where they lie, and the
    // record reads its text there, without room after it. With too many
    // such records alive, the first goes to a buffer of its own.
    if (writtenCount_ == kWrittenKept) [[unlikely]] {
      moveToSpareText(*written_[0]);
      written_[0] = written_[--writtenCount_];
    }
    lent_ = nullptr;
    written_[writtenCount_++] = const_cast<FlatRecord*>(&record);
    record.limit_ = record.end_;
    recordWritten(record.data_, record.size());
    return;
  }
  // The room taken may move the record's text: read where it lies after.
  const std::size_t size = record.size();
  char* const to = pendingRoom(size);
  if (size != 0) std::memcpy(to, record.data_, size);
  recordWritten(to, size);
}

void FlatFileWriter::WriteFlatRecord(FlatRecord&& record) {
  // The other ways apart: the way of nearly every record needs no frame.
  if (record.overflowPosition_ != 0) [[unlikely]]
    refuse(record);
  if (lent_ != &record) [[unlikely]]
    return takeCopy(record);
  // The record is the room at the end of the pending bytes: nothing was
  // added since it was lent.
  const std::size_t size = record.size();
  char* const to = record.data_;
  record.data_ = record.end_ = record.limit_ = nullptr;
  record.idSize_ = 0;
  record.lender_ = nullptr;
  lent_ = nullptr;
  recordWritten(to, size);
}

void FlatFileWriter::takeCopy(FlatRecord& record) {
  const std::size_t size = record.size();
  char* const to = pendingRoom(size);
  if (size != 0) std::memcpy(to, record.data_, size);
  if (record.lender_ != nullptr && record.lender_->forgetWritten(record)) {
    // Read where a file took it: those bytes are the file's, not blanked.
    record.lender_ = nullptr;
    record.data_ = record.end_ = record.limit_ = nullptr;
  } else {
    if (size != 0) blank(record.data_, size);
    record.end_ = record.data_;
  }
  record.idSize_ = 0;
  recordWritten(to, size);
}

void FlatFileWriter::flushPending(bool wait) {
  if (lent_ != nullptr) evictLent();
  releaseWritten();
  // A failed write leaves nothing pending. The bytes written are blanked
  // again only when lent.
  const auto drop = [this] {
    pendingSize_ = blankEnd_ = finishedTo_ = 0;
    lineEndCount_ = 0;
  };
  try {
    if (pendingSize_ != 0) {
      finishPending();
      writeOut(wait);
    } else if (wait && behind_ != nullptr) {
      behind_->Drain();
      throwIfWriteFailed();
    }
  } catch (...) {
    drop();
    throw;
  }
  drop();
}

void FlatFileWriter::finishPending() {
  // Cleaning may change the bytes a record reads.
  releaseWritten();
  char* const bytes = pending_.get();
  if (pendingSize_ > finishedTo_) cleanPending(bytes + finishedTo_, pendingSize_ - finishedTo_);
  for (const std::size_t at : std::span(lineEnds_.get(), lineEndCount_)) {
    bytes[at] = '\r';
    bytes[at + 1] = '\n';
  }
  finishedTo_ = pendingSize_;
  lineEndCount_ = 0;
}

void FlatFileWriter::BeginRow() {
  rowStart_ = pendingSize_;
  rowLineEnds_ = lineEndCount_;
  inRow_ = true;
  if (lendsRoom_) rowWriter_ = this;
}

void FlatFileWriter::CommitRow() {
  inRow_ = false;
  if (rowWriter_ == this) rowWriter_ = nullptr;
  // The row's bytes are looked at while they are at hand.
  finishPending();
  if (pendingSize_ >= kWriteChunk) flushPending(false);
}

void FlatFileWriter::DiscardRow() {
  if (inRow_) {
    // A record still being built keeps its text; the row's bytes go.
    if (lent_ != nullptr) evictLent();
    releaseWritten();
    pendingSize_ = blankEnd_ = rowStart_;
    lineEndCount_ = rowLineEnds_;
  }
  inRow_ = false;
  if (rowWriter_ == this) rowWriter_ = nullptr;
}

bool FlatFileWriter::Close(bool remove) {
  DiscardRow();
  if (lent_ != nullptr) evictLent();
  releaseWritten();
  bool done = true;
  if (fd_ >= 0 && !remove) {
    try {
      flushPending(true);
    } catch (const FlatFileError&) {
      done = false;
    }
  }
  pendingSize_ = blankEnd_ = finishedTo_ = 0;
  lineEndCount_ = 0;
  behind_.reset();
  if (fd_ >= 0) {
    if (!remove && done) done = ::fsync(fd_) == 0;
    fd_ = -1;
    if (remove || !done) {
      temp_.Discard();
    } else {
      const std::string temp = temp_.Release();
      done = platform::renameReleasingReplaced(temp, path_) == 0;
      if (done) platform::SyncFolderOf(path_);
      else ::unlink(temp.c_str());
    }
  }
  // A failed run leaves no output file, not even an earlier one.
  if (remove && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  return done;
}

int RemoveAbandonedOutputFiles(const std::string& path) {
  return static_cast<int>(platform::ClearDeadTemporaries(path).size());
}

}  // namespace prepcore
