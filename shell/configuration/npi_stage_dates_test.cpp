/*
 * Runs the NPI stage date functions over rule lists built in memory, from detecting the simple
 * form through checking the typed dates to rewriting the rules. Small builders turn a rule shape
 * and two dates into a rule, and tables of cases name the shape that failed. The rewriting tests
 * feed their result back into detection, so a list that was edited once must still be editable.
 * The last test differs: it registers competing user sessions to see the change refused and then
 * accepted.
 */
#include "shell/configuration/npi_stage_dates.h"

#include <gtest/gtest.h>

#include "core/access_lock.h"
#include "platform/delphi/date_time.h"
#include "shell/configuration/recorded_installation_test.h"
#include "shell/configuration/rule_checks.h"
#include "shell/configuration/system_pages.h"

namespace shell::configuration {
namespace {

using common::TMandatedNPIControlInfo;
using common::TMandatedNPIControlList;
using platform::delphi::EncodeDate;

// Dates count in whole days, so a test can move one by plain addition: D(2007, 5, 23) + 9 is
// 2007-06-01.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The shapes differ only in the four required flags that rule() sets. Pre sets none, S3 the
// stage-3 primary flag, and S3S adds the stage-3 secondary one. S4 sets the primary flags of both
// stages and S4All all four. Odd has the stage-3 secondary flag alone, which fits no stage.
enum Kind { Pre, S3, S3S, S4, S4All, Odd };

// An end of 0 makes the rule open-ended. A non-empty lob takes the list out of the simple form.
TMandatedNPIControlInfo rule(Kind kind, TDateTime start, TDateTime end, std::string lob = "") {
  TMandatedNPIControlInfo r;
  r.LOB = std::move(lob);
  r.StartDate = start;
  r.EndDate = end;
  // A stage-4 rule keeps the stage-3 primary requirement, so the stage-4 flags are what tell it
  // from a stage-3 rule.
  r.RequiredStage3Primary = kind == S3 || kind == S3S || kind == S4 || kind == S4All;
  r.RequiredStage3Secondary = kind == S3S || kind == S4All || kind == Odd;
  r.RequiredStage4Primary = kind == S4 || kind == S4All;
  r.RequiredStage4Secondary = kind == S4All;
  return r;
}

TMandatedNPIControlList listOf(std::vector<TMandatedNPIControlInfo> rules) {
  TMandatedNPIControlList list;
  list.AddAll(std::move(rules));
  return list;
}

// Pre-stage to 2007-05-22, stage 3 to 2008-05-22, stage 4 from 2008-05-23.
std::vector<TMandatedNPIControlInfo> simpleRules() {
  // Each rule ends the day before the next one starts (2007-05-22, then 2007-05-23) and the last
  // has no end. Detection depends on both.
  return {rule(Pre, D(2006, 1, 1), D(2007, 5, 22)), rule(S3, D(2007, 5, 23), D(2008, 5, 22)),
          rule(S4All, D(2008, 5, 23), 0)};
}

TEST(ShellConfigurationNpiStageDates, DetectsOnlyTheSimpleTwoDateForm) {
  struct Case {
    const char* name;
    std::vector<TMandatedNPIControlInfo> inst;
    std::optional<std::vector<TMandatedNPIControlInfo>> prof;  // empty: same as inst
    bool simple;
  };
  auto changedProf = simpleRules();
  // The dates stay identical here, so only a comparison of the flags can tell the professional
  // list from the institutional one.
  changedProf[1].RequiredStage3Secondary = true;
  const std::vector<Case> cases = {
      {"pre, stage 3, stage 4", simpleRules(), std::nullopt, true},
      {"stage 3, stage-3 with secondary, stage 4",
       {rule(S3, D(2007, 1, 1), D(2007, 12, 31)), rule(S3S, D(2008, 1, 1), D(2008, 12, 31)),
        rule(S4, D(2009, 1, 1), 0)},
       std::nullopt,
       true},
      {"no stage-4 rule", {rule(Pre, D(2006, 1, 1), D(2007, 5, 22)), rule(S3, D(2007, 5, 23), 0)}, std::nullopt, false},
      {"a gap between rules",
       {rule(Pre, D(2006, 1, 1), D(2007, 5, 20)), rule(S3, D(2007, 5, 23), D(2008, 5, 22)),
        rule(S4, D(2008, 5, 23), 0)},
       std::nullopt,
       false},
      {"last rule ends",
       {rule(S3, D(2007, 5, 23), D(2008, 5, 22)), rule(S4, D(2008, 5, 23), D(2020, 1, 1))},
       std::nullopt,
       false},
      {"an LOB",
       {rule(S3, D(2007, 5, 23), D(2008, 5, 22), "MCR"), rule(S4, D(2008, 5, 23), 0, "MCR")},
       std::nullopt,
       false},
      {"two plain stage-3 rules",
       {rule(S3, D(2007, 1, 1), D(2007, 12, 31)), rule(S3, D(2008, 1, 1), D(2008, 12, 31)), rule(S4, D(2009, 1, 1), 0)},
       std::nullopt,
       false},
      {"one rule only", {rule(S4, D(2008, 5, 23), 0)}, std::nullopt, false},
      {"professional differs in one flag", simpleRules(), changedProf, false},
      {"professional has fewer rules", simpleRules(), std::vector<TMandatedNPIControlInfo>{}, false},
  };
  for (const auto& c : cases) {
    const auto inst = listOf(c.inst);
    // A missing prof reuses the institutional rules, while a present but empty vector is a real
    // empty list, as in the last case.
    const auto prof = listOf(c.prof ? *c.prof : c.inst);
    const auto dates = DetectNpiStageDates(inst, prof);
    EXPECT_EQ(dates.simpleForm, c.simple) << c.name;
  }
  // The Stage 3 date comes from the second rule, since the pre-stage rule before it does not
  // count, and the Stage 4 date from the last.
  const auto dates = DetectNpiStageDates(listOf(simpleRules()), listOf(simpleRules()));
  EXPECT_EQ(dates.stage3, D(2007, 5, 23));
  EXPECT_EQ(dates.stage4, D(2008, 5, 23));
}

TEST(ShellConfigurationNpiStageDates, ValidationOnOk) {
  const std::string both =
      "The mandated effective dates for both NPI implementation stages must be specified. The implementation date "
      "for Stage 4 must be later than the Stage 3 implementation date.";
  const std::string stage3 =
      "The specified Stage 3 NPI implementation date will require changes to other NPI rules. Click the 'Advanced' "
      "button to make these changes.";
  const std::string stage4 =
      "The specified Stage 4 NPI implementation date will require changes to other NPI rules. Click the 'Advanced' "
      "button to make these changes.";
  const auto simple = listOf(simpleRules());
  const auto twoStage3 = listOf({rule(S3, D(2007, 1, 1), D(2007, 12, 31)), rule(S3S, D(2008, 1, 1), D(2008, 12, 31)),
                                 rule(S4, D(2009, 1, 1), 0)});
  // No message means the dates are accepted; focusStage4 is compared only when a problem was
  // expected and found.
  struct Case {
    const char* s3;
    const char* s4;
    const TMandatedNPIControlList* list;
    bool rulesPresent;
    std::optional<std::string> message;
    bool focusStage4;
  };
  const TMandatedNPIControlList empty;
  // In twoStage3 the second stage-3 rule starts on 2008-01-01 and does not move. A Stage 3 date of
  // 01/01/2008 would leave the first rule no day, and a Stage 4 date of 12/31/2007 would fall
  // before the second rule. 01/02/2008 passes because the second rule keeps one day. Equal dates
  // fail, and 99/99/9999 is treated like a blank Stage 3 field.
  const std::vector<Case> cases = {
      {"", "", &empty, false, std::nullopt, false},
      {"", "", &simple, true, both, false},
      {"05/23/2007", "", &simple, true, both, true},
      {"05/23/2007", "05/23/2007", &simple, true, both, true},
      {"99/99/9999", "05/23/2008", &simple, true, both, false},
      {"06/01/2007", "06/01/2008", &simple, true, std::nullopt, false},
      {"01/01/2008", "01/01/2010", &twoStage3, true, stage3, false},
      {"06/01/2007", "12/31/2007", &twoStage3, true, stage4, true},
      {"06/01/2007", "01/02/2008", &twoStage3, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto p = ValidateNpiStageDates(c.s3, c.s4, *c.list, c.rulesPresent);
    // This must be an ASSERT: the lines below dereference both the problem and the expected
    // message, which is valid only when the two agree on being present.
    ASSERT_EQ(p.has_value(), c.message.has_value()) << c.s3 << " " << c.s4;
    if (p) {
      EXPECT_EQ(p->message, *c.message);
      EXPECT_EQ(p->focusStage4, c.focusStage4) << c.s3 << " " << c.s4;
    }
  }
}

TEST(ShellConfigurationNpiStageDates, ApplyingMovesTheNeighbouringDatesTogether) {
  auto list = listOf(simpleRules());
  const TDateTime today = D(2024, 3, 15);
  // Only the borders move. Stage 3 on 2007-07-01 ends the pre-stage rule on 2007-06-30, and Stage
  // 4 on 2008-09-01 ends the stage-3 rule on 2008-08-31. The pre-stage start of 2006 lies before
  // today and stays.
  ApplyNpiStageDates(list, D(2007, 7, 1), D(2008, 9, 1), today);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0).StartDate, D(2006, 1, 1));
  EXPECT_EQ(list.at(0).EndDate, D(2007, 6, 30));
  EXPECT_EQ(list.at(1).StartDate, D(2007, 7, 1));
  EXPECT_EQ(list.at(1).EndDate, D(2008, 8, 31));
  EXPECT_EQ(list.at(2).StartDate, D(2008, 9, 1));
  EXPECT_EQ(list.at(2).EndDate, 0);
  auto again = list;
  EXPECT_TRUE(DetectNpiStageDates(list, again).simpleForm);

  // A stage-3 rule before a stage-3-with-secondary one ends the day before it.
  auto two = listOf({rule(S3, D(2007, 1, 1), D(2007, 12, 31)), rule(S3S, D(2008, 1, 1), D(2008, 12, 31)),
                     rule(S4, D(2009, 1, 1), 0)});
  // The Stage 3 date moves the first stage-3 rule only. The second keeps its start of 2008-01-01,
  // and its end follows the Stage 4 date to 2009-05-31.
  ApplyNpiStageDates(two, D(2007, 2, 1), D(2009, 6, 1), today);
  EXPECT_EQ(two.at(0).StartDate, D(2007, 2, 1));
  EXPECT_EQ(two.at(0).EndDate, D(2007, 12, 31));
  EXPECT_EQ(two.at(1).StartDate, D(2008, 1, 1));
  EXPECT_EQ(two.at(1).EndDate, D(2009, 5, 31));
  EXPECT_EQ(two.at(2).StartDate, D(2009, 6, 1));

  // A pre-stage rule that starts after today starts today.
  auto future = listOf({rule(Pre, D(2024, 4, 1), D(2024, 12, 31)), rule(S3, D(2025, 1, 1), D(2025, 12, 31)),
                        rule(S4, D(2026, 1, 1), 0)});
  // The stage dates match those already in the rules, so only the pre-stage start can move, from
  // 2024-04-01 to 2024-03-15.
  ApplyNpiStageDates(future, D(2025, 1, 1), D(2026, 1, 1), today);
  EXPECT_EQ(future.at(0).StartDate, today);
  EXPECT_EQ(future.at(0).EndDate, D(2024, 12, 31));
}

// Every shape the page edits: applying the dates it shows changes nothing,
// and moved dates give rules the rule list checks accept.
TEST(ShellConfigurationNpiStageDates, AppliedDatesKeepEveryShapeAClosedChain) {
  struct Case {
    const char* name;
    std::vector<TMandatedNPIControlInfo> rules;
  };
  const std::vector<Case> cases = {
      {"stage 3, stage 4", {rule(S3, D(2007, 5, 23), D(2008, 5, 22)), rule(S4, D(2008, 5, 23), 0)}},
      {"pre, stage 3, stage 4", simpleRules()},
      {"two stage-3 rules with secondary",
       {rule(S3S, D(2007, 5, 23), D(2007, 12, 31)), rule(S3S, D(2008, 1, 1), D(2008, 5, 22)),
        rule(S4All, D(2008, 5, 23), 0)}},
      {"pre, stage 3, stage 3 with secondary, stage 4",
       {rule(Pre, D(2006, 1, 1), D(2007, 5, 22)), rule(S3, D(2007, 5, 23), D(2007, 12, 31)),
        rule(S3S, D(2008, 1, 1), D(2008, 5, 22)), rule(S4All, D(2008, 5, 23), 0)}},
      {"pre, a rule of no stage class, stage 3, stage 4",
       {rule(Pre, D(2006, 1, 1), D(2006, 12, 31)), rule(Odd, D(2007, 1, 1), D(2007, 5, 22)),
        rule(S3S, D(2007, 5, 23), D(2008, 5, 22)), rule(S4All, D(2008, 5, 23), 0)}},
  };
  const TDateTime today = D(2024, 3, 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto original = listOf(c.rules);
    // Passing the same list twice meets the condition that both lists are equal, so only the shape
    // of the list is tested.
    const auto dates = DetectNpiStageDates(original, original);
    ASSERT_TRUE(dates.simpleForm);

    auto same = original;
    // Writing back the detected dates must be an identity. Otherwise pressing OK without an edit
    // would alter the rules.
    ApplyNpiStageDates(same, dates.stage3, dates.stage4, today);
    ASSERT_EQ(same.size(), original.size());
    for (std::size_t i = 0; i < same.size(); ++i) {
      EXPECT_EQ(same.at(i).StartDate, original.at(i).StartDate) << "rule " << i;
      EXPECT_EQ(same.at(i).EndDate, original.at(i).EndDate) << "rule " << i;
    }
    EXPECT_EQ(CheckNpiRuleList(original), std::nullopt);
    EXPECT_EQ(CheckAppliedNpiStageDates(original, original, dates.stage3, dates.stage4, today).has_value(), false);

    auto moved = original;
    // Every shape here has 2007-05-23 and 2008-05-23 as its stage dates, so they move to
    // 2007-06-01 and 2008-07-02. Both stay clear of the fixed middle start of 2008-01-01.
    const TDateTime stage3 = dates.stage3 + 9, stage4 = dates.stage4 + 40;
    ApplyNpiStageDates(moved, stage3, stage4, today);
    EXPECT_EQ(CheckNpiRuleList(moved), std::nullopt);
    // Detection must read the new dates back from the rewritten rules, which proves that the chain
    // is still contiguous and open at its end.
    const auto again = DetectNpiStageDates(moved, moved);
    EXPECT_TRUE(again.simpleForm);
    EXPECT_EQ(again.stage3, stage3);
    EXPECT_EQ(again.stage4, stage4);
  }
}

TEST(ShellConfigurationNpiStageDates, DatesThatWouldBreakTheChainAreRefused) {
  // The pre-stage rule starts 2007-01-01: a Stage 3 date before it would
  // end the rule before it starts.
  const auto list = listOf({rule(Pre, D(2007, 1, 1), D(2007, 5, 22)), rule(S3, D(2007, 5, 23), D(2008, 5, 22)),
                            rule(S4, D(2008, 5, 23), 0)});
  // Stage 3 on 2006-06-01 would end the pre-stage rule on 2006-05-31, seven months before its
  // start of 2007-01-01. With 2007-02-01, tested last, it ends on 2007-01-31 and passes.
  const auto p = CheckAppliedNpiStageDates(list, list, D(2006, 6, 1), D(2008, 5, 23), D(2024, 3, 15));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "The rule's End Date must not precede the Start Date when specified.");
  EXPECT_FALSE(p->focusStage4);
  EXPECT_FALSE(CheckAppliedNpiStageDates(list, list, D(2007, 2, 1), D(2008, 5, 23), D(2024, 3, 15)));
}

class ShellConfigurationNpiStageAccess : public test_support::RecordedInstallation {};

TEST_F(ShellConfigurationNpiStageAccess, ChangedDatesNeedExclusiveAccess) {
  // This session makes the changes. It is registered first and stays registered through the
  // refusal and the later success.
  core::UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  auto inst = listOf(simpleRules());
  auto prof = listOf(simpleRules());

  // Unchanged dates: nothing to lock.
  {
    // The second session lives only in this block. Its destruction at the closing brace comes
    // before the same change is tried again and expected to succeed.
    core::UserAccessControl other(*c);
    ASSERT_TRUE(other.RegisterUserSession());
    // These are the dates already in the rules, so the call succeeds without a message although
    // another session is registered.
    EXPECT_TRUE(ApplyNpiStageDatesExclusively(self, inst, prof, D(2007, 5, 23), D(2008, 5, 23), D(2024, 1, 1)));
    EXPECT_TRUE(ui.calls().empty());
    // Another workstation is in: the change is refused and the lists stay.
    EXPECT_FALSE(ApplyNpiStageDatesExclusively(self, inst, prof, D(2007, 7, 1), D(2008, 9, 1), D(2024, 1, 1)));
    // Exactly one message may appear, because the unchanged call before it had to stay silent.
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0], ExclusiveAccessRefusedText(RuleFamily::Npi));
    EXPECT_EQ(inst.at(1).StartDate, D(2007, 5, 23));
  }
  EXPECT_TRUE(ApplyNpiStageDatesExclusively(self, inst, prof, D(2007, 7, 1), D(2008, 9, 1), D(2024, 1, 1)));
  // One rule from each list is checked, since the accepted change must reach the institutional and
  // the professional rules alike.
  EXPECT_EQ(inst.at(1).StartDate, D(2007, 7, 1));
  EXPECT_EQ(prof.at(2).StartDate, D(2008, 9, 1));
  // The access was given back: another instance can register again.
  core::UserAccessControl later(*c);
  EXPECT_TRUE(later.RegisterUserSession());
}

}  // namespace
}  // namespace shell::configuration
