/*
 * Checks the rule list and rule form functions by feeding them small tables of input and comparing
 * the exact result or message text. The builders npi() and listOf() make rules and put them into a
 * DatedRuleList, which keeps its own order, so the list checks see sorted rules as the forms would
 * hold them. An end date of 0 stands for an open-ended rule throughout. The form tests start from
 * fields that pass the common checks and then break one thing at a time, which also pins down
 * which problem is reported first when several are present.
 */
#include "shell/configuration/rule_checks.h"

#include <gtest/gtest.h>

#include "platform/delphi/date_time.h"

namespace shell::configuration {
namespace {

using common::TIcdVersionControlInfo;
using common::TMandatedNPIControlInfo;
using common::TPrepare5010ControlInfo;
using platform::delphi::EncodeDate;

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The stages follow the order of NpiStageBoxes: Stage 3 primary, Stage 3 secondary, Stage 4
// primary, Stage 4 secondary. Leaving them out gives a rule that requires none of the four.
TMandatedNPIControlInfo npi(std::string lob, std::string payer, TDateTime start, TDateTime end,
                            std::array<bool, 4> stages = {}) {
  TMandatedNPIControlInfo r;
  r.LOB = std::move(lob);
  r.PayerID = std::move(payer);
  r.StartDate = start;
  r.EndDate = end;
  r.RequiredStage3Primary = stages[0];
  r.RequiredStage3Secondary = stages[1];
  r.RequiredStage4Primary = stages[2];
  r.RequiredStage4Secondary = stages[3];
  return r;
}

// The rules go in through AddAll, so their place depends on their key and not on the order written
// in a test. Calls with a braced list must name Info, because the compiler cannot deduce it from
// braces.
template <class Info>
common::DatedRuleList<Info> listOf(std::vector<Info> infos) {
  common::DatedRuleList<Info> list;
  list.AddAll(std::move(infos));
  return list;
}

// An empty payer is shown in the message as '' and not as the "<< ALL >>" of the list lines.
const std::string kOverlapNpi =
    "The rules for LOB = 'MCR' and Payer ID = '' have overlapping date ranges. Please correct the dates or cancel "
    "the changes.";

TEST(ShellConfigurationRuleLists, NpiOverlapAndStageChecks) {
  // Each array is a step in the stage order that npi() expects; s4p, for example, has Stage 3 and
  // Stage 4 primary on and both secondary marks off.
  const std::array<bool, 4> all = {true, true, true, true};
  const std::array<bool, 4> s3p = {true, false, false, false};
  const std::array<bool, 4> s3ps = {true, true, false, false};
  const std::array<bool, 4> s4p = {true, false, true, false};
  struct Case {
    const char* name;
    std::vector<TMandatedNPIControlInfo> rules;
    std::optional<std::string> expected;
  };
  // A start must lie after the previous dated end: 2010-06-01 may follow 2010-05-31, but a second
  // 2010-05-31 clashes. An open end behaves differently at its limit, as a start on 2099-12-05
  // clashes while 2099-12-06 passes. Where a rule with all four stages is followed by one with
  // none, only the Stage 3 primary message comes back, since the check stops at the first problem.
  const std::vector<Case> cases = {
      {"contiguous dates do not overlap",
       {npi("MCR", "", D(2010, 1, 1), D(2010, 5, 31)), npi("MCR", "", D(2010, 6, 1), 0)},
       std::nullopt},
      {"start on the previous end overlaps",
       {npi("MCR", "", D(2010, 1, 1), D(2010, 5, 31)), npi("MCR", "", D(2010, 5, 31), 0)},
       kOverlapNpi},
      {"an open-ended rule blocks every later start before the far date",
       {npi("MCR", "", D(2010, 1, 1), 0), npi("MCR", "", D(2099, 12, 5), 0)},
       kOverlapNpi},
      {"the far date itself is allowed",
       {npi("MCR", "", D(2010, 1, 1), 0), npi("MCR", "", D(2099, 12, 6), 0)},
       std::nullopt},
      {"groups are apart: same dates for two payers",
       {npi("MCR", "A", D(2010, 1, 1), 0), npi("MCR", "B", D(2010, 1, 1), 0)},
       std::nullopt},
      {"stage 3 primary must stay on (reported before stage 4)",
       {npi("MCR", "", D(2010, 1, 1), D(2010, 12, 31), all), npi("MCR", "", D(2011, 1, 1), 0)},
       "A problem exists with the rules for LOB = 'MCR' and Payer ID = ''. Once the Stage 3 NPI requirement is "
       "activated for primary providers, it must remain active for all remaining rules. Please correct this problem "
       "or cancel the changes."},
      {"stage 3 secondary must stay on",
       {npi("MCR", "", D(2010, 1, 1), D(2010, 12, 31), s3ps), npi("MCR", "", D(2011, 1, 1), 0, s3p)},
       "A problem exists with the rules for LOB = 'MCR' and Payer ID = ''. Once the Stage 3 NPI requirement is "
       "activated for secondary providers, it must remain active for all remaining rules. Please correct this "
       "problem or cancel the changes."},
      {"stage 4 primary must stay on",
       {npi("MCR", "", D(2010, 1, 1), D(2010, 12, 31), s4p), npi("MCR", "", D(2011, 1, 1), 0, s3p)},
       "A problem exists with the rules for LOB = 'MCR' and Payer ID = ''. Once the Stage 4 NPI requirement is "
       "activated for primary providers, it must remain active for all remaining rules. Please correct this problem "
       "or cancel the changes."},
      {"stage marks start again in a new group",
       {npi("MCR", "A", D(2010, 1, 1), 0, all), npi("MCR", "B", D(2011, 1, 1), 0)},
       std::nullopt},
      {"rising stages are fine",
       {npi("", "", D(2006, 1, 1), D(2007, 5, 22)), npi("", "", D(2007, 5, 23), D(2008, 5, 22), s3p),
        npi("", "", D(2008, 5, 23), 0, s4p)},
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckNpiRuleList(listOf(c.rules)), c.expected) << c.name;
  }
}

TEST(ShellConfigurationRuleLists, NpiListsReportTheFailingClaimType) {
  const auto good = listOf<TMandatedNPIControlInfo>({npi("MCR", "", D(2010, 1, 1), 0)});
  // Both rules are open-ended and in the same LOB and payer group, so the 2011 start falls inside
  // the 2010 rule.
  const auto bad =
      listOf<TMandatedNPIControlInfo>({npi("MCR", "", D(2010, 1, 1), 0), npi("MCR", "", D(2011, 1, 1), 0)});
  EXPECT_FALSE(CheckNpiRuleLists(good, good));
  auto p = CheckNpiRuleLists(good, bad);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->professional);
  // With both lists failing, the institutional one is reported, hence professional is false.
  p = CheckNpiRuleLists(bad, bad);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->professional);
}

TEST(ShellConfigurationRuleLists, DentalKindIsItsOwnGroupAndNamedInTheMessage) {
  // LOB and payer are fixed, so the dental mark and the dates alone decide whether two rules
  // collide.
  auto rule = [](bool dental, TDateTime start, TDateTime end) {
    TPrepare5010ControlInfo r;
    r.LOB = "BCB";
    r.PayerID = "P1";
    r.Dental = dental;
    r.StartDate = start;
    r.EndDate = end;
    return r;
  };
  // Equal start dates pass here because professional and dental rules of one payer are compared
  // separately.
  const auto apart = listOf<TPrepare5010ControlInfo>({rule(false, D(2011, 1, 1), 0), rule(true, D(2011, 1, 1), 0)});
  EXPECT_FALSE(Check5010RuleList(apart, true));
  const auto clash = listOf<TPrepare5010ControlInfo>({rule(true, D(2011, 1, 1), 0), rule(true, D(2012, 1, 1), 0)});
  EXPECT_EQ(Check5010RuleList(clash, true),
            "The rules for LOB = 'BCB' and Payer ID = 'P1' (Claim Type = DENT) have overlapping date ranges. Please "
            "correct the dates or cancel the changes.");
  // The same clash is found whatever the form; professionalForm only decides whether the claim
  // type is named in the message.
  EXPECT_EQ(Check5010RuleList(clash, false),
            "The rules for LOB = 'BCB' and Payer ID = 'P1' have overlapping date ranges. Please correct the dates or "
            "cancel the changes.");

  // The second rule starts on 2015-12-31, the very day the first one ends, and one shared day is
  // enough for an overlap. Dental is left unset, which the message shows as PROF.
  TIcdVersionControlInfo icd;
  icd.LOB = "BCB";
  icd.StartDate = D(2015, 10, 1);
  icd.EndDate = D(2015, 12, 31);
  TIcdVersionControlInfo later = icd;
  later.StartDate = D(2015, 12, 31);
  later.EndDate = 0;
  EXPECT_EQ(CheckIcdRuleList(listOf<TIcdVersionControlInfo>({icd, later}), true),
            "The rules for LOB = 'BCB' and Payer ID = '' (Claim Type = PROF) have overlapping date ranges. Please "
            "correct the dates or cancel the changes.");
}

TEST(ShellConfigurationRuleLists, ChangingAStartDateMovesTheRule) {
  // These open-ended rules overlap one another, which does not matter here: replacing and removing
  // only reorder the list, and the overlap checks are a separate step.
  auto list = listOf<TMandatedNPIControlInfo>(
      {npi("MCR", "", D(2010, 1, 1), 0), npi("MCR", "", D(2011, 1, 1), 0), npi("MCR", "", D(2012, 1, 1), 0)});
  // Index 0 held the 2010 rule. With its start changed to 2013 it sorts last, giving 2011, 2012,
  // 2013, so an index kept from before the call may now point to another rule.
  ReplaceRuleAt(list, 0, npi("MCR", "", D(2013, 1, 1), 0));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0).StartDate, D(2011, 1, 1));
  EXPECT_EQ(list.at(2).StartDate, D(2013, 1, 1));
  // Index 1 is now the 2012 rule; 2011 and 2013 remain.
  RemoveRuleAt(list, 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at(1).StartDate, D(2013, 1, 1));
}

TEST(ShellConfigurationRuleForms, OkChecksInOrder) {
  const std::vector<std::string> lobs = {"MCR", "BCB"};
  // An empty focus marks input that must pass; its message is then unused.
  struct Case {
    RuleFormFields fields;
    std::optional<RuleFormControl> focus;
    const char* message;
  };
  // An impossible end such as 13/01/2010 gets the same message as an end before the start. The
  // passing rows show that lower-case "mcr" matches "MCR", that bare digits are read as a date,
  // and that a rule may end on the day it starts.
  const std::vector<Case> cases = {
      {{"XYZ", "", "01/01/2010", ""}, RuleFormControl::LOB, "The specified LOB is invalid."},
      {{"", "P1", "01/01/2010", ""}, RuleFormControl::LOB, "Must specify an LOB when the Payer ID is specified."},
      {{"MCR", "", "__/__/____", ""}, RuleFormControl::StartDate, "The rule must have a valid Start Date."},
      {{"MCR", "", "02/30/2010", ""}, RuleFormControl::StartDate, "The rule must have a valid Start Date."},
      {{"MCR", "", "01/01/2010", "12/31/2009"},
       RuleFormControl::EndDate,
       "The rule's End Date must not precede the Start Date when specified."},
      {{"MCR", "", "01/01/2010", "13/01/2010"},
       RuleFormControl::EndDate,
       "The rule's End Date must not precede the Start Date when specified."},
      {{"mcr", "P1", "01012010", "01/01/2010"}, std::nullopt, ""},
      {{"", "", "01/01/2010", "__/__/____"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    TDateTime start = 0, end = 0;
    const auto p = CheckRuleFormDates(c.fields, lobs, start, end);
    if (!c.focus) {
      EXPECT_FALSE(p) << c.fields.StartDate << " " << (p ? p->message : "");
      EXPECT_EQ(start, D(2010, 1, 1));
      // A passing case has no focus and no problem, so the comparisons below, which read both,
      // must be skipped.
      continue;
    }
    // ASSERT and not EXPECT, because the next lines read through p.
    ASSERT_TRUE(p) << c.message;
    EXPECT_EQ(p->focus, *c.focus);
    EXPECT_EQ(p->message, c.message);
  }

  // These fields pass the four common checks, so any problem below comes from the form's own
  // check.
  const RuleFormFields ok = {"MCR", "", "01/01/2010", ""};
  std::string normalized;
  auto p = CheckNpiRuleForm(ok, lobs, "1G+-", normalized);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->focus, RuleFormControl::LegacyIdHandling);
  EXPECT_EQ(p->message, InvalidLegacyIdHandlingMessage());
  // Blanks are dropped, letters raised to upper case and the marks put in a fixed order, so "1g@+"
  // becomes "1G+@".
  EXPECT_FALSE(CheckNpiRuleForm(ok, lobs, "n5 , 1g@+", normalized));
  EXPECT_EQ(normalized, "N5,1G+@");

  // Claim type and version are both missing; the claim type is asked for first.
  p = Check5010RuleForm(ok, lobs, true, std::nullopt, "");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "The claim type must be specified.");
  // On the institutional form an empty claim type is no problem, so the missing version is what
  // gets reported.
  p = Check5010RuleForm(ok, lobs, false, std::nullopt, "");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "Must select an ANSI version.");
  EXPECT_FALSE(Check5010RuleForm(ok, lobs, true, true, "005010"));

  p = CheckIcdRuleForm(ok, lobs, true, std::nullopt, true);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->focus, RuleFormControl::ClaimType);
  p = CheckIcdRuleForm(ok, lobs, false, std::nullopt, std::nullopt);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "The ICD version must be specified.");
  // A useIcd9 of false is a choice, namely ICD-10, and must not be confused with the empty value
  // two checks above.
  EXPECT_FALSE(CheckIcdRuleForm(ok, lobs, false, std::nullopt, false));
}

TEST(ShellConfigurationRuleForms, NormalizeLegacyIdHandling) {
  // A '-' with nothing usable after it is dropped ("1G-#" gives "1G#"), while "1G-2310A" keeps its
  // suffix. '+' is written before '#', and '@' together with '#' leaves neither. Combining '+' and
  // '-' in either order makes the text invalid, which returns "" just as empty input does, so a
  // caller cannot tell the two apart by the result alone.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"n5 , 1g@+", "N5,1G+@"},
      {"1G+-", ""},
      {"1G-+", ""},
      {"1G-", "1G"},
      {"1G-#", "1G#"},
      {"1G-2310A", "1G-2310A"},
      {"1G--", "1G"},
      {"1G#+", "1G+#"},
      {"1G@#", "1G"},
      {"1G,", "1G"},
      {"1G,,N5", "1G,N5"},
      {",1G", "1G"},
      {",", ""},
      {"   ", ""},
      {"1G*", ""},
      {"ABCD", ""},
      {"LU#,N5", "LU#,N5"},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(NormalizeLegacyIdHandling(typed), expected) << typed;
}

TEST(ShellConfigurationRuleForms, StageBoxesForceTheStagesTheyImply) {
  struct Case {
    std::array<bool, 4> checked, expectChecked, expectEnabled;
  };
  // Stage 4 secondary forces the other three but stays enabled itself, so the user can uncheck it
  // again. Stage 4 primary and Stage 3 secondary each force Stage 3 primary only. In the last row
  // Stage 3 primary remains disabled, because two checked boxes still imply it.
  const std::vector<Case> cases = {
      {{false, false, false, false}, {false, false, false, false}, {true, true, true, true}},
      {{false, false, false, true}, {true, true, true, true}, {false, false, false, true}},
      {{false, false, true, false}, {true, false, true, false}, {false, true, true, true}},
      {{false, true, false, false}, {true, true, false, false}, {false, true, true, true}},
      // Unchecking stage 4 secondary leaves the others checked but free again.
      {{true, true, true, false}, {true, true, true, false}, {false, true, true, true}},
  };
  for (const auto& c : cases) {
    const auto boxes = ApplyNpiStageForcing(c.checked);
    EXPECT_EQ(boxes.checked, c.expectChecked);
    EXPECT_EQ(boxes.enabled, c.expectEnabled);
  }
}

TEST(ShellConfigurationRuleForms, ListLinesAndButtons) {
  // LOB, payer and end date keep their defaults, which is what produces the two "<< ALL >>"
  // columns and the empty end column.
  TPrepare5010ControlInfo r;
  r.StartDate = D(2011, 1, 1);
  r.Dental = true;
  r.AnsiVersion = "005010";
  r.SeparateFile = true;
  const auto line = RuleListLineOf(r, true);
  EXPECT_EQ(line.lob, "<< ALL >>");
  EXPECT_EQ(line.payer, "<< ALL >>");
  EXPECT_EQ(line.start, "01/01/2011");
  EXPECT_EQ(line.end, "");
  EXPECT_EQ(line.kind, "DENT");
  // Compared with the shared flag function, so the column must agree with it without this test
  // fixing the bits.
  EXPECT_EQ(line.flags, RuleFlagsText(common::GetPrepare5010ControlFlags(r)));
  TIcdVersionControlInfo icd;
  icd.LOB = "MCR";
  icd.UseIcd9 = true;
  EXPECT_EQ(RuleListLineOf(icd, false).version, "ICD-9");
  EXPECT_EQ(RuleListLineOf(icd, false).kind, "INST");

  // The NPI form waits for a claim type; Cancel is never held back.
  const auto none = RuleListButtonStates(true, false, true);
  EXPECT_FALSE(none.newRule || none.modify || none.remove || none.ok);
  const auto chosen = RuleListButtonStates(true, true, false);
  EXPECT_TRUE(chosen.newRule && chosen.ok);
  EXPECT_FALSE(chosen.modify || chosen.remove);
  // Outside the NPI form the missing claim type is ignored and the selected line is enough.
  EXPECT_TRUE(RuleListButtonStates(false, false, true).modify);
  // The arguments are npiForm, newRule and listEmpty. An empty list blocks the edits on the NPI
  // form only; a changed rule keeps them blocked on the other forms too.
  EXPECT_FALSE(RuleLobPayerEditable(true, true, true));
  EXPECT_TRUE(RuleLobPayerEditable(true, true, false));
  EXPECT_TRUE(RuleLobPayerEditable(false, true, true));
  EXPECT_FALSE(RuleLobPayerEditable(false, false, false));
}

TEST(ShellConfigurationRuleForms, DisplayTexts) {
  EXPECT_EQ(RuleFlagsText(0x5004), "0x00005004");
  // The dental argument has no effect on the institutional form.
  EXPECT_EQ(RuleClaimTypeText(false, true), "INST");
  EXPECT_EQ(RuleClaimTypeText(true, true), "DENT");
  EXPECT_EQ(RuleClaimTypeText(true, false), "PROF");
  EXPECT_EQ(Ansi5010VersionChoices(Ansi5010ClaimKind::Institutional),
            (std::vector<std::string>{"004010A1", "005010A1", "005010A2"}));
  EXPECT_EQ(Ansi5010VersionChoices(Ansi5010ClaimKind::Dental).size(), 4u);
  EXPECT_EQ(FormatMaskedDate(D(2010, 6, 1)), "06/01/2010");
  // Date 0 means no date and gives an empty text, not a formatted day zero.
  EXPECT_EQ(FormatMaskedDate(0), "");
  EXPECT_EQ(ParseMaskedDate("06/01/2010"), D(2010, 6, 1));
  EXPECT_TRUE(IsBlankMaskedDate("  /  /    "));
}

}  // namespace
}  // namespace shell::configuration
