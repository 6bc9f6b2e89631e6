// Which control of the professional form shows an error entry now: the
// rows of its paged groups as a table, and the names of the groups the
// form answers for (ShownRows).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/error_display/shown_rows.h"

namespace claims::professional::error_display {

using claims::error_display::ShownRule;

// The groups both forms answer for.
using claims::error_display::kClmNote;
using claims::error_display::kClmPwk;
using claims::error_display::kLines;
using claims::error_display::kSvd;
using claims::error_display::kSvdCas;
using claims::error_display::PayerCasGroup;
using claims::error_display::PayerMoaGroup;
using claims::error_display::RefIdGroup;

// The professional form's own groups.
inline constexpr std::string_view kLineMiscRefs = "LineMiscRefs";  // first visible misc reference row
inline constexpr std::string_view kLinePwk = "LinePwk";            // displayed line PWK row
inline constexpr std::string_view kLineNote = "LineNote";          // displayed line NTE row
inline constexpr std::string_view kTooth = "Tooth";                // first visible tooth status row
// "PayerRefs1".."PayerRefs3": first visible reference row of a payer.
std::string PayerRefsGroup(int payer);

// An ID group by its row-group code (450-458 claim, 480-494 line): its
// type, its number (1-13) and its ID edit; nullptr for other codes.
struct IdGroup {
  int number;
  int tag;
  std::string_view type;
  std::string_view idControl;
};
const IdGroup* FindIdGroupByTag(int tag);

const std::vector<ShownRule>& ProfessionalShownRules();

}  // namespace claims::professional::error_display
