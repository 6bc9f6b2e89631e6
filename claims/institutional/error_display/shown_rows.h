// Which control of the institutional form shows an error entry now: the
// rows of its paged groups as a table, and the names of the groups the
// form answers for (ShownRows).
#pragma once

#include <string_view>
#include <vector>

#include "claims/error_display/shown_rows.h"

namespace claims::institutional::error_display {

using claims::error_display::ShownRule;

// The groups both forms answer for.
using claims::error_display::kClmNote;
using claims::error_display::kClmPwk;
using claims::error_display::kLines;  // eight line rows
using claims::error_display::kSvd;
using claims::error_display::kSvdCas;
using claims::error_display::PayerCasGroup;
using claims::error_display::PayerMoaGroup;
using claims::error_display::RefIdGroup;

// The institutional form's own: the first visible line paperwork row.
inline constexpr std::string_view kLinePwk = "LinePwk";

// The reference-ID roles by their row-group code: claim level 440-450
// (ATTC, OPRC, OTHC, OOPC, RNDC, REFC), line level 490-496 (OPRL, OOPL,
// RNDL, REFL); "" for other codes.
std::string_view RefIdTypeOfTag(int tag);

const std::vector<ShownRule>& InstitutionalShownRules();

}  // namespace claims::institutional::error_display
