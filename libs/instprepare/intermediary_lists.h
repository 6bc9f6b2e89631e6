// The lists of intermediary codes the UB-92 writers test the claim's (or the
// run's) intermediary code against; members joined by "|", a code belongs
// when it is a whole member.
#pragma once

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

// Whether `code` stands between two bars of `list` ("|A|B|"), as a search
// for "|code|" finds it, without building that text.
inline bool InBarList(std::string_view list, std::string_view code) {
  for (std::size_t at = list.find(code); at != std::string_view::npos; at = list.find(code, at + 1))
    if (at > 0 && list[at - 1] == '|' && at + code.size() < list.size() && list[at + code.size()] == '|') return true;
  return false;
}

}  // namespace instprepare
