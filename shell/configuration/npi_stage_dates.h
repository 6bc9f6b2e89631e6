// The two NPI implementation stage dates of the "System (2)" page: when the
// NPI rule lists have the simple two-date shape (no LOB, no payer, a
// pre-stage rule, one or two stage-3 rules and one stage-4 rule, contiguous,
// the professional list equal to the institutional one) the page edits the
// Stage 3 and Stage 4 dates directly, and OK writes them back into the rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/dated_rules.h"

namespace core {
class UserAccessControl;
}

namespace shell::configuration {

using common::TDateTime;

struct NpiStageDates {
  bool simpleForm = false;  // the date fields are enabled
  TDateTime stage3 = 0;     // start of the first stage-3 rule
  TDateTime stage4 = 0;     // start of the stage-4 rule
};

NpiStageDates DetectNpiStageDates(const common::TMandatedNPIControlList& institutional,
                                  const common::TMandatedNPIControlList& professional);

struct NpiStageDateProblem {
  std::string message;
  bool focusStage4 = false;  // else the Stage 3 field
};

// The check on OK, with the texts of the two fields (a text that is not a
// date counts as no date; the dialog empties that field). npiRulesPresent:
// either list held a rule when the dialog was activated.
std::optional<NpiStageDateProblem> ValidateNpiStageDates(std::string_view stage3Text, std::string_view stage4Text,
                                                         const common::TMandatedNPIControlList& institutional,
                                                         bool npiRulesPresent);

// Rewrites one list for the two dates (rules in list order): the first
// stage-3 rule starts on the Stage 3 date, the stage-4 rule on the Stage 4
// date and is open-ended, a pre-stage rule that starts later than `today`
// (or never) starts today, and every other rule ends the day before the next
// one starts. The dates the page showed leave the lists unchanged.
void ApplyNpiStageDates(common::TMandatedNPIControlList& list, TDateTime stage3, TDateTime stage4, TDateTime today);

// The last check on OK: the rules the dates would give, in both lists, must
// pass the rule list checks (no overlap, no rule ending before it starts);
// the first problem found, to show with the Stage 3 field focused.
std::optional<NpiStageDateProblem> CheckAppliedNpiStageDates(const common::TMandatedNPIControlList& institutional,
                                                             const common::TMandatedNPIControlList& professional,
                                                             TDateTime stage3, TDateTime stage4, TDateTime today);

// Both lists, when the dates change them, under exclusive system access:
// the other workstations must not prepare claims with half-changed NPI rules.
// When access is refused the NPI message is shown and the lists stay as they
// were (False). Unchanged lists need no access (True).
bool ApplyNpiStageDatesExclusively(core::UserAccessControl& access, common::TMandatedNPIControlList& institutional,
                                   common::TMandatedNPIControlList& professional, TDateTime stage3, TDateTime stage4,
                                   TDateTime today);

}  // namespace shell::configuration
