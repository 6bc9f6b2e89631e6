// The lists of intermediary codes the UB-92 writers test the claim's (or the
// run's) intermediary code against; members joined by "|", a code belongs
// when it is a whole member.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/flatfile/text_fields.h"

namespace instprepare {

inline constexpr std::string_view kListL1 = "00140|00362|88848|88849|88851|88853|88856";
inline constexpr std::string_view kListL2 = "00010|10101|10201|10301";
inline constexpr std::string_view kListL3 = "00090|09101|09201";
inline constexpr std::string_view kListL4 = "20180|00180|00680";
inline constexpr std::string_view kListL5 = "00400|84980|THIN1";
inline constexpr std::string_view kListL6 = "00290|00380";
inline constexpr std::string_view kListLA =
    "00010|10101|10201|10301|00090|09101|09201|00121|00200|00430|00140|00362|88848|88849|88851|88853|88856";
inline constexpr std::string_view kListAV = "AVAIL|AVCON|AVCMN|AVAMN";

inline bool InList(std::string_view code, std::string_view list) {
  return common::flatfile::IsValueInList(code, {list});
}

// The first "|" from `at`, or `end`: eight bytes at a time, as members are
// a few bytes each.
inline const char* NextBar(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kBars = kOnes * static_cast<unsigned char>('|');
    for (; end - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, 8);
      word ^= kBars;
      // The lowest byte flagged is the first bar; those above it may not be.
      if (const std::uint64_t bars = (word - kOnes) & ~word & kHigh; bars != 0)
        return at + (std::countr_zero(bars) >> 3);
    }
  }
  while (at != end && *at != '|') ++at;
  return at;
}

// Whether `code` stands between two bars of `list` ("|A|B|"), as a search
// for "|code|" finds it, without building that text.
inline bool InBarList(std::string_view list, std::string_view code) {
  if (code.find('|') != std::string_view::npos) {
    for (std::size_t at = list.find(code); at != std::string_view::npos; at = list.find(code, at + 1))
      if (at > 0 && list[at - 1] == '|' && at + code.size() < list.size() && list[at + code.size()] == '|')
        return true;
    return false;
  }
  // A code without a bar matches only a whole member: the lists are tested
  // for every line, and a walk from bar to bar costs less than the search.
  const char* at = list.data();
  const char* const end = at + list.size();
  at = NextBar(at, end);
  while (at != end) {
    const char* const member = ++at;
    at = NextBar(at, end);
    if (at == end) return false;
    if (static_cast<std::size_t>(at - member) == code.size()) {
      // Members are a few characters: compared in place, up to the first
      // that differs.
      std::size_t same = 0;
      while (same < code.size() && member[same] == code[same]) ++same;
      if (same == code.size()) return true;
    }
  }
  return false;
}

}  // namespace instprepare
