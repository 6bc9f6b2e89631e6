// The lists of intermediary codes the receiver rules of the records test
// the claim's intermediary code against; members joined by "|".
#pragma once

#include <string_view>

#include "libs/prepcore/bar_list.h"

namespace profprepare {

inline constexpr std::string_view kListA = "00640|88848|88849|88851|88853|88856";
inline constexpr std::string_view kListB =
    "00430|00640|88848|88849|88851|88853|88856|00590|09102|09202|09302|00591|NV900|00951|00510|10102|10202|10302";
inline constexpr std::string_view kListC = "00590|09102|09202|09302";
inline constexpr std::string_view kListD = "00900|84980|THIN1";
inline constexpr std::string_view kListE = "AVAIL|AVCON|AVAMN|AVCMN";
inline constexpr std::string_view kListF = "00510|10102|10202|10302";

// The lists above, in this order: their answers for a code are kept.
inline constexpr const std::string_view* kIntermediaryLists[] = {&kListA, &kListB, &kListC, &kListD, &kListE, &kListF};

inline bool InList(std::string_view code, std::string_view list) { return prepcore::IsInBarList(code, list); }

}  // namespace profprepare
