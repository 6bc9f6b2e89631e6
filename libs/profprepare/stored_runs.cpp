/*
 * Tells whether many fields of a row are blank or unchanged by looking at raw record bytes instead
 * of reading field by field. Find runs first and turns the fields' addresses into sorted, merged
 * runs relative to base_; the row checks then walk those runs. base_ is a plain pointer into the
 * record buffer, so the runs hold only while that buffer stays in place, and the fields given must
 * share one buffer.
 */
#include "libs/profprepare/stored_runs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace profprepare {

// Gathers the highest value seen in each of 16 lanes and compares once at the end, with no early
// exit. Bytes count as unsigned, so 0xE9 is above a blank. Size 0 gives true.
bool NoByteAboveBlank(const char* bytes, std::size_t size) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  __m128i highest = _mm_setzero_si128();
  if (size >= 16) {
    std::size_t i = 0;
    // A row's texts run to hundreds of bytes: four words a step, each into
    // its own maximum.
    if (size >= 64) {
      // With 70 bytes this takes one step of 64, the loop of 16 finds no full word, and the tail
      // load covers bytes 54 to 69.
      __m128i a = highest, b = highest, c = highest, d = highest;
      for (; i + 64 <= size; i += 64) {
        a = _mm_max_epu8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        b = _mm_max_epu8(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16)));
        c = _mm_max_epu8(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 32)));
        d = _mm_max_epu8(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 48)));
      }
      highest = _mm_max_epu8(_mm_max_epu8(a, b), _mm_max_epu8(c, d));
    }
    for (; i + 16 <= size; i += 16)
      highest = _mm_max_epu8(highest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    // The rest as the last sixteen, overlapping bytes already seen.
    if (i != size)
      highest = _mm_max_epu8(highest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16)));
  } else if (size != 0) {
    // Two overlapping words of the bytes, nothing read past them.
    std::uint64_t low = 0, high = 0;
    if (size >= 8) {
      std::memcpy(&low, bytes, 8);
      std::memcpy(&high, bytes + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + size - 4, 4);
    } else {
      // One to three bytes: first, middle and last cover them all. Size 2 reads bytes 0, 1 and 1;
      // size 1 reads byte 0 three times.
      low = static_cast<unsigned char>(bytes[0]);
      high = static_cast<unsigned char>(bytes[size - 1]) |
             static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[size / 2])) << 8;
    }
    highest =
        _mm_max_epu8(_mm_cvtsi64_si128(static_cast<long long>(low)), _mm_cvtsi64_si128(static_cast<long long>(high)));
  }
  // A lane equals blank after the maximum only if nothing in it was higher; 0xFFFF means all 16
  // lanes passed.
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(highest, blank), blank)) == 0xFFFF;
#else
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(bytes[i]) > ' ') return false;
  return true;
#endif
}

void StoredRuns::Find(std::span<const prepcore::BoundField* const> fields) {
  std::vector<std::string_view> bytes;
  outside_ = false;
  for (const prepcore::BoundField* f : fields) {
    const std::string_view stored = f->StoredBytes();
    if (!stored.empty()) bytes.push_back(stored);
    else if (f->Has()) outside_ = true;
  }
  // Merging looks only at the run before, so the fields must come in address order.
  std::sort(bytes.begin(), bytes.end(), [](std::string_view a, std::string_view b) { return a.data() < b.data(); });
  base_ = bytes.empty() ? nullptr : bytes.front().data();
  runs_.clear();
  size_ = 0;
  for (const std::string_view b : bytes) {
    const auto at = static_cast<std::uint32_t>(b.data() - base_);
    const auto size = static_cast<std::uint32_t>(b.size());
    // Touching, overlapping or repeated fields join. Offsets 0 (8 bytes), 8 (2) and 20 (5) give
    // the runs 0/10 and 20/5, and size_ 15.
    if (!runs_.empty() && runs_.back().first + runs_.back().second >= at)
      runs_.back().second = std::max(runs_.back().second, at + size - runs_.back().first);
    else
      runs_.emplace_back(at, size);
  }
  for (const auto& run : runs_) size_ += run.second;
}

// Stricter than NothingAboveBlank: a zero byte fails here. With no stored bytes and nothing
// outside the record the answer is true.
bool StoredRuns::AllBlank() const {
  if (outside_) return false;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (const auto& [at, size] : runs_) {
    const char* const bytes = base_ + at;
    if (size <= 32) {
      if (!prepcore::ShortFieldIsBlank(bytes, size)) return false;
      continue;
    }
    // Words, the last one overlapping the one before.
    std::uint64_t other = 0, word;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      std::memcpy(&word, bytes + i, 8);
      other |= word ^ kBlanks;
    }
    // For 37 bytes the loop ends at 32 and this word reads 29 to 36. Runs here are longer than 32,
    // so it stays inside the run.
    std::memcpy(&word, bytes + size - 8, 8);
    if ((other | (word ^ kBlanks)) != 0) return false;
  }
  return true;
}

// Compares until the first differing run and copies from there on; the runs before it already
// match. A kept text of another length is resized and filled whole.
bool StoredRuns::SameAs(std::string& kept) const {
  bool same = kept.size() == size_;
  if (!same) kept.resize(size_);
  char* to = kept.data();
  for (const auto& [at, size] : runs_) {
    const char* const from = base_ + at;
    if (same && std::memcmp(to, from, size) != 0) same = false;
    if (!same) std::memcpy(to, from, size);
    to += size;
  }
  return same;
}

}  // namespace profprepare
