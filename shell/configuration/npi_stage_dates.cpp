/*
 * Translates between a chain of NPI rules and two dates, the starts of stage 3 and stage 4.
 * Detection reads the dates out of the institutional and professional lists when both hold the
 * same simple chain; validation checks the date texts against the rules; applying moves the starts
 * and recomputes the ends. The check and the exclusive variant run that same rewrite on copies
 * first. Comparisons between dates go by whole days.
 */
#include "shell/configuration/npi_stage_dates.h"

#include <cmath>
#include <vector>

#include "shell/configuration/rule_checks.h"
#include "shell/configuration/system_pages.h"

namespace shell::configuration {

namespace {

using common::TMandatedNPIControlInfo;
using common::TMandatedNPIControlList;

// The whole part of a TDateTime counts days and the fraction is the time, so flooring makes two
// times on one day equal.
double day(TDateTime d) { return std::floor(d); }

enum class StageClass { PreStage, Stage3, Stage4, Other };

// A stage 4 rule must have the stage 3 primary flag set as well. The stage 3 secondary flag does
// not separate the two stages; detection looks at it on its own.
StageClass classify(const TMandatedNPIControlInfo& r) {
  if (!r.RequiredStage3Primary && !r.RequiredStage3Secondary && !r.RequiredStage4Primary &&
      !r.RequiredStage4Secondary) {
    return StageClass::PreStage;
  }
  if (r.RequiredStage3Primary && !r.RequiredStage4Primary && !r.RequiredStage4Secondary) return StageClass::Stage3;
  if (r.RequiredStage3Primary && r.RequiredStage4Primary) return StageClass::Stage4;
  return StageClass::Other;
}

bool sameShape(const TMandatedNPIControlInfo& a, const TMandatedNPIControlInfo& b) {
  return a.LOB == b.LOB && a.PayerID == b.PayerID && day(a.StartDate) == day(b.StartDate) &&
         day(a.EndDate) == day(b.EndDate) && a.RequiredStage3Primary == b.RequiredStage3Primary &&
         a.RequiredStage3Secondary == b.RequiredStage3Secondary && a.RequiredStage4Primary == b.RequiredStage4Primary &&
         a.RequiredStage4Secondary == b.RequiredStage4Secondary;
}

}  // namespace

NpiStageDates DetectNpiStageDates(const TMandatedNPIControlList& inst, const TMandatedNPIControlList& prof) {
  const NpiStageDates none;
  const std::size_t n = inst.size();
  // The shortest chain is one stage 3 and one stage 4 rule; the longest is one pre-stage, two
  // stage 3 and one stage 4 rule, 1 + 2 + 1 = 4.
  if (n < 2 || n > 4) return none;
  int preCount = 0, stage3Count = 0, stage4Count = 0;
  TDateTime stage3 = 0, stage4 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& r = inst.at(i);
    if (!r.LOB.empty() || !r.PayerID.empty()) return none;
    switch (classify(r)) {
      case StageClass::PreStage:
        if (stage3Count > 0 || stage4Count > 0) return none;
        ++preCount;
        break;
      case StageClass::Stage3:
        if (stage4Count > 0) return none;
        // A second stage 3 rule must have the secondary flag set, while the first may go either
        // way. The reported date is the start of the first one.
        if (!r.RequiredStage3Secondary && stage3Count > 0) return none;
        if (stage3Count == 0) stage3 = r.StartDate;
        ++stage3Count;
        break;
      case StageClass::Stage4:
        if (stage3Count == 0) return none;
        stage4 = r.StartDate;
        ++stage4Count;
        break;
      case StageClass::Other:
        break;
    }
    const bool last = i + 1 == n;
    // The last rule must be open-ended and each earlier one must end the day before its successor
    // starts: an end on day 39000 needs a next start on day 39001. A gap or an overlap rejects the
    // chain.
    if (last ? r.EndDate != 0 : (r.EndDate == 0 || day(r.EndDate) + 1 != day(inst.at(i + 1).StartDate))) {
      return none;
    }
  }
  if (preCount > 1 || stage3Count < 1 || stage3Count > 2 || stage4Count != 1) return none;
  if (prof.size() != n) return none;
  for (std::size_t i = 0; i < n; ++i) {
    if (!sameShape(inst.at(i), prof.at(i))) return none;
  }
  return NpiStageDates{true, stage3, stage4};
}

std::optional<NpiStageDateProblem> ValidateNpiStageDates(std::string_view stage3Text, std::string_view stage4Text,
                                                         const TMandatedNPIControlList& inst, bool npiRulesPresent) {
  const auto stage3 = ParseMaskedDate(stage3Text);
  const auto stage4 = ParseMaskedDate(stage4Text);
  if (!stage3 && !stage4 && !npiRulesPresent) return std::nullopt;
  // A text that yields no date counts as missing. The second value of the result is true when
  // stage 4 is the date to correct, so a missing stage 3 gives false, here as in the results
  // below.
  if (!stage3 || !stage4 || day(*stage4) <= day(*stage3)) {
    return NpiStageDateProblem{
        "The mandated effective dates for both NPI implementation stages must be specified. The implementation "
        "date for Stage 4 must be later than the Stage 3 implementation date.",
        stage3.has_value()};
  }
  bool first = true;
  for (const auto& entry : inst) {
    const auto& r = entry.info;
    if (!r.RequiredStage3Primary || r.RequiredStage4Primary) continue;
    // The first stage 3 rule is skipped because its start is the one the new date replaces. A
    // further one keeps its start, so the dates must lie strictly around it: with a start on day
    // 100, stage 3 may be day 99 at the latest and stage 4 day 101 at the earliest.
    if (first) {
      first = false;
      continue;
    }
    if (day(*stage3) >= day(r.StartDate)) {
      return NpiStageDateProblem{
          "The specified Stage 3 NPI implementation date will require changes to other NPI "
          "rules. Click the 'Advanced' button to make these changes.",
          false};
    }
    if (day(*stage4) <= day(r.StartDate)) {
      return NpiStageDateProblem{
          "The specified Stage 4 NPI implementation date will require changes to other NPI "
          "rules. Click the 'Advanced' button to make these changes.",
          true};
    }
  }
  return std::nullopt;
}

void ApplyNpiStageDates(TMandatedNPIControlList& list, TDateTime stage3, TDateTime stage4, TDateTime today) {
  std::vector<TMandatedNPIControlInfo> rules;
  rules.reserve(list.size());
  for (const auto& entry : list) rules.push_back(entry.info);
  // The rules form one chain, each ending the day before the next starts.
  // The dates move the starts of the first stage-3 rule and of the stage-4
  // rule; every end follows the next start, so the chain stays closed and
  // the very dates shown leave it as it was.
  bool stage3StartWritten = false;
  for (auto& r : rules) {
    // Stage 4 is tested first because such a rule normally carries the stage 3 flag too and would
    // otherwise get the wrong date.
    if (r.RequiredStage4Primary) {
      r.StartDate = stage4;
    } else if (r.RequiredStage3Primary) {
      if (!stage3StartWritten) r.StartDate = stage3;
      stage3StartWritten = true;
    } else if (r.StartDate == 0 || day(r.StartDate) > day(today)) {
      // A pre-stage rule without a start, or with one in the future, begins today; a start already
      // past is kept.
      r.StartDate = day(today);
    }
  }
  // Ends are derived after all starts are final. With starts on days 50, 120 and 310 they become
  // 119, 309 and 0, where 0 means open.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    auto& r = rules[i];
    if (r.RequiredStage4Primary || i + 1 == rules.size()) {
      r.EndDate = 0;
    } else {
      r.EndDate = day(rules[i + 1].StartDate) - 1;
    }
  }
  list.Clear();
  list.AddAll(std::move(rules));
}

std::optional<NpiStageDateProblem> CheckAppliedNpiStageDates(const TMandatedNPIControlList& institutional,
                                                             const TMandatedNPIControlList& professional,
                                                             TDateTime stage3, TDateTime stage4, TDateTime today) {
  for (const TMandatedNPIControlList* source : {&institutional, &professional}) {
    TMandatedNPIControlList applied = *source;
    ApplyNpiStageDates(applied, stage3, stage4, today);
    for (const auto& entry : applied) {
      const auto& r = entry.info;
      // Happens when a date lies too early for the rule before it: a pre-stage rule starting on
      // day 500 with stage 3 on day 400 would end on day 399.
      if (r.EndDate != 0 && day(r.EndDate) < day(r.StartDate)) {
        return NpiStageDateProblem{"The rule's End Date must not precede the Start Date when specified.", false};
      }
    }
    if (auto message = CheckNpiRuleList(applied)) return NpiStageDateProblem{*message, false};
  }
  return std::nullopt;
}

bool ApplyNpiStageDatesExclusively(core::UserAccessControl& access, TMandatedNPIControlList& institutional,
                                   TMandatedNPIControlList& professional, TDateTime stage3, TDateTime stage4,
                                   TDateTime today) {
  TMandatedNPIControlList inst = institutional;
  TMandatedNPIControlList prof = professional;
  ApplyNpiStageDates(inst, stage3, stage4, today);
  ApplyNpiStageDates(prof, stage3, stage4, today);
  // Comparing the sizes first keeps at(i) within both lists.
  auto same = [](const TMandatedNPIControlList& a, const TMandatedNPIControlList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a.at(i) == b.at(i))) return false;
    }
    return true;
  };
  // When the dates change nothing, success is returned without asking for exclusive access.
  if (same(inst, institutional) && same(prof, professional)) return true;
  return RunUnderExclusiveSystemAccess(access, RuleFamily::Npi, [&] {
    // The caller's lists are replaced only inside this callback, both together; if it is not run,
    // they keep their old rules.
    institutional = std::move(inst);
    professional = std::move(prof);
  });
}

}  // namespace shell::configuration
