/*
 * Validates dated claim rules and prepares them for display. A single rule typed into a form goes
 * through CheckRuleFormDates first and then the checks of its own rule kind, and the first problem
 * comes back with the control it belongs to. A whole list goes through walkGroups, which looks for
 * overlapping dates between neighbouring rules of a group and therefore depends on the list's key
 * order. In both paths an empty optional means no problem, and an end date of 0 means the rule is
 * open-ended. The remaining functions turn rules into list texts and work out button, edit and
 * checkbox states.
 */
#include "shell/configuration/rule_checks.h"

#include <cmath>
#include <cstdio>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "platform/delphi/date_time.h"

namespace shell::configuration {

namespace pd = platform::delphi;

TDateTime RuleFarFutureDate() { return pd::EncodeDate(2099, 12, 6); }

namespace {

// Rules are compared by whole days.
double day(TDateTime d) { return std::floor(d); }

// Empty for institutional rules, so their messages carry no claim type.
std::string groupPart(bool professionalForm, bool dental) {
  if (!professionalForm) return {};
  return dental ? " (Claim Type = DENT)" : " (Claim Type = PROF)";
}

// Walks the list in key order; groupLength characters of the key make the
// group. `onRule` is called with (info, firstOfGroup) after the date check
// and may report a problem of its own.
template <class Info, class OverlapText, class OnRule>
std::optional<std::string> walkGroups(const common::DatedRuleList<Info>& list, std::size_t groupLength,
                                      OverlapText overlapText, OnRule onRule) {
  // Earliest day on which the next rule of the current group may start.
  TDateTime nextAllowed = 0;
  // A view into the key of a list entry, as groupFirst is a pointer into one, so onRule must not
  // change the list during the walk.
  std::string_view groupKey;
  const Info* groupFirst = nullptr;
  for (const auto& entry : list) {
    const std::string_view key = std::string_view(entry.key).substr(0, groupLength);
    // The null test makes the first entry open a group even when its key is empty and so equals
    // the initial groupKey.
    const bool newGroup = groupFirst == nullptr || common::CompareTextAscii(key, groupKey) != 0;
    if (newGroup) {
      groupKey = key;
      groupFirst = &entry.info;
      // Without this reset the first rule of a group would be measured against the last end date
      // of the group before it.
      nextAllowed = 0;
    }
    const Info& info = entry.info;
    // Gaps between rules are accepted; only a start before nextAllowed is a problem. Since this
    // returns first, an overlap hides whatever onRule would have said about the same rule.
    if (day(info.StartDate) < day(nextAllowed)) return overlapText(*groupFirst);
    // End dates are inclusive: a rule ending March 31 lets the next one start on April 1, while a
    // start on March 31 overlaps. An open-ended rule pushes the limit to the far future date, so a
    // following rule of the group that starts before that date is reported.
    nextAllowed = info.EndDate == 0 ? RuleFarFutureDate() : day(info.EndDate) + 1;
    if (auto problem = onRule(info, *groupFirst, newGroup)) return problem;
  }
  return std::nullopt;
}

std::string lobPayerText(const std::string& lob, const std::string& payer) {
  return "The rules for LOB = '" + lob + "' and Payer ID = '" + payer + "'";
}

}  // namespace

// Besides overlaps, this finds requirements that are switched off again. If the first rule of a
// group sets Stage 3 primary and the second does not, the second is a problem; the reverse order
// is fine.
std::optional<std::string> CheckNpiRuleList(const common::TMandatedNPIControlList& list) {
  // Requirements seen so far in the current group. It lives outside the lambda because it must
  // survive from one rule to the next.
  std::array<bool, 4> marks{};
  auto overlap = [](const common::TMandatedNPIControlInfo& g) {
    return lobPayerText(g.LOB, g.PayerID) +
           " have overlapping date ranges. Please correct the dates or cancel the changes.";
  };
  auto stages = [&marks](const common::TMandatedNPIControlInfo& info, const common::TMandatedNPIControlInfo& g,
                         bool newGroup) -> std::optional<std::string> {
    if (newGroup) marks = {};
    // The order here must match kStage and kProviders below, which supply the wording for the same
    // index.
    const std::array<bool, 4> has = {info.RequiredStage3Primary, info.RequiredStage3Secondary,
                                     info.RequiredStage4Primary, info.RequiredStage4Secondary};
    static constexpr const char* kStage[4] = {"3", "3", "4", "4"};
    static constexpr const char* kProviders[4] = {"primary", "secondary", "primary", "secondary"};
    for (std::size_t i = 0; i < 4; ++i) {
      if (marks[i] && !has[i]) {
        return "A problem exists with the rules for LOB = '" + g.LOB + "' and Payer ID = '" + g.PayerID +
               "'. Once the Stage " + kStage[i] + " NPI requirement is activated for " + kProviders[i] +
               " providers, it must remain active for all remaining rules. Please correct this problem or "
               "cancel the changes.";
      }
    }
    // Merged only after the comparison, so a rule is judged against its predecessors and may
    // itself switch on a new requirement.
    for (std::size_t i = 0; i < 4; ++i) marks[i] = marks[i] || has[i];
    return std::nullopt;
  };
  return walkGroups(list, 12, overlap, stages);
}

// The flag in the result tells which list failed: false for institutional, true for professional.
// The professional list is not looked at while the institutional one has a problem.
std::optional<NpiListsProblem> CheckNpiRuleLists(const common::TMandatedNPIControlList& institutional,
                                                 const common::TMandatedNPIControlList& professional) {
  if (auto m = CheckNpiRuleList(institutional)) return NpiListsProblem{false, *m};
  if (auto m = CheckNpiRuleList(professional)) return NpiListsProblem{true, *m};
  return std::nullopt;
}

namespace {

// Groups on one key character more than the NPI check does, and adds no test beyond the overlap.
template <class Info>
std::optional<std::string> checkDentalKindList(const common::DatedRuleList<Info>& list, bool professionalForm) {
  auto overlap = [professionalForm](const Info& g) {
    return lobPayerText(g.LOB, g.PayerID) + groupPart(professionalForm, g.Dental) +
           " have overlapping date ranges. Please correct the dates or cancel the changes.";
  };
  auto none = [](const Info&, const Info&, bool) -> std::optional<std::string> { return std::nullopt; };
  return walkGroups(list, 13, overlap, none);
}

}  // namespace

std::optional<std::string> Check5010RuleList(const common::TPrepare5010ControlList& list, bool professionalForm) {
  return checkDentalKindList(list, professionalForm);
}

std::optional<std::string> CheckIcdRuleList(const common::TIcdVersionControlList& list, bool professionalForm) {
  return checkDentalKindList(list, professionalForm);
}

// ---- Dates of the mask edits ----

bool IsBlankMaskedDate(std::string_view text) {
  // Accepts what an untouched mask leaves behind, such as "__/__/____", and also empty text. A
  // half-filled mask such as "03/__/____" is not blank, so CheckRuleFormDates goes on to parse and
  // reject it.
  for (char c : text) {
    if (c != ' ' && c != '_' && c != '/') return false;
  }
  return true;
}

// Reads month, day, year, with or without slashes: "03/15/2024" and "03152024" both give month 3,
// day 15, year 2024. Any other length or shape gives no date.
std::optional<TDateTime> ParseMaskedDate(std::string_view text) {
  const std::string_view t = common::TrimView(text);
  std::string digits;
  if (t.size() == 10 && t[2] == '/' && t[5] == '/') {
    digits = std::string(t.substr(0, 2)) + std::string(t.substr(3, 2)) + std::string(t.substr(6, 4));
  } else if (t.size() == 8) {
    digits = std::string(t);
  } else {
    return std::nullopt;
  }
  // Must come before the conversions below, because std::stoi throws on text that does not start
  // with a number.
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int month = std::stoi(digits.substr(0, 2));
  const int dayOfMonth = std::stoi(digits.substr(2, 2));
  const int year = std::stoi(digits.substr(4, 4));
  auto date = pd::TryEncodeDate(year, month, dayOfMonth);
  // A date whose value is 0 is refused because 0 already stands for "no date" in the rules.
  if (!date || *date == 0) return std::nullopt;
  return date;
}

std::string FormatMaskedDate(TDateTime date) {
  if (date == 0) return {};
  const auto parts = pd::TryDecodeDate(date);
  if (!parts) return {};
  char buf[16];
  // The remainders limit the width of each part so that the text fits buf.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", parts->month % 100, parts->day % 100, parts->year % 10000);
  return buf;
}

// ---- Update forms ----

std::vector<std::string> RuleFormLobCodes(bool institutional) {
  std::vector<std::string> codes;
  if (institutional) {
    common::GetInstitutionalLobCodes(codes);
  } else {
    common::GetProfessionalLobCodes(codes, false);
  }
  return codes;
}

// Tests LOB, payer, start and end in that order and stops at the first problem. Callers may use
// start only on success, as it is written last; end may already have been set to 0 when a problem
// is returned.
std::optional<RuleFormProblem> CheckRuleFormDates(const RuleFormFields& fields,
                                                  const std::vector<std::string>& lobCodes, TDateTime& start,
                                                  TDateTime& end) {
  const std::string_view lob = common::TrimView(fields.LOB);
  // An empty LOB is allowed and skips the lookup, but then the payer must be empty too.
  if (!lob.empty()) {
    bool known = false;
    for (const auto& code : lobCodes) known = known || common::CompareTextAscii(common::TrimView(code), lob) == 0;
    if (!known) return RuleFormProblem{RuleFormControl::LOB, "The specified LOB is invalid."};
  }
  if (lob.empty() && !common::TrimView(fields.PayerID).empty()) {
    return RuleFormProblem{RuleFormControl::LOB, "Must specify an LOB when the Payer ID is specified."};
  }
  const auto startDate = ParseMaskedDate(fields.StartDate);
  if (!startDate) return RuleFormProblem{RuleFormControl::StartDate, "The rule must have a valid Start Date."};
  end = 0;
  if (!IsBlankMaskedDate(fields.EndDate)) {
    const auto endDate = ParseMaskedDate(fields.EndDate);
    // Compared by day, so a rule that starts and ends on the same day passes.
    if (!endDate || day(*endDate) < day(*startDate)) {
      return RuleFormProblem{RuleFormControl::EndDate,
                             "The rule's End Date must not precede the Start Date when specified."};
    }
    end = *endDate;
  }
  start = *startDate;
  return std::nullopt;
}

std::optional<RuleFormProblem> CheckNpiRuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                std::string_view legacyIdHandling, std::string& normalizedHandling) {
  TDateTime start = 0, end = 0;
  if (auto p = CheckRuleFormDates(fields, lobCodes, start, end)) return p;
  normalizedHandling = NormalizeLegacyIdHandling(legacyIdHandling);
  // Normalizing gives empty text both for no input and for bad input, so the typed text decides
  // which it was. Input such as "-" or "," also ends up empty and is rejected here.
  if (!common::TrimView(legacyIdHandling).empty() && normalizedHandling.empty()) {
    return RuleFormProblem{RuleFormControl::LegacyIdHandling, InvalidLegacyIdHandlingMessage()};
  }
  return std::nullopt;
}

std::optional<RuleFormProblem> Check5010RuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                 bool professionalForm, std::optional<bool> dental,
                                                 std::string_view version) {
  TDateTime start = 0, end = 0;
  if (auto p = CheckRuleFormDates(fields, lobCodes, start, end)) return p;
  // An unset optional means that no choice was made. It matters only on the professional form,
  // since institutional rules have no claim type.
  if (professionalForm && !dental)
    return RuleFormProblem{RuleFormControl::ClaimType, "The claim type must be specified."};
  if (version.empty()) return RuleFormProblem{RuleFormControl::AnsiVersion, "Must select an ANSI version."};
  return std::nullopt;
}

std::optional<RuleFormProblem> CheckIcdRuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                bool professionalForm, std::optional<bool> dental,
                                                std::optional<bool> useIcd9) {
  TDateTime start = 0, end = 0;
  if (auto p = CheckRuleFormDates(fields, lobCodes, start, end)) return p;
  if (professionalForm && !dental)
    return RuleFormProblem{RuleFormControl::ClaimType, "The claim type must be specified."};
  if (!useIcd9) return RuleFormProblem{RuleFormControl::IcdVersion, "The ICD version must be specified."};
  return std::nullopt;
}

// ---- Special legacy ID handling ----

namespace {

bool digitOrUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Continues after the inserted text, so a replacement is never searched again. The searched text
// must not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

// Brings typed text into one standard form, or returns empty text if a single item is invalid. For
// example, "n5-, 1g-2310a,lu@+" becomes "N5,1G-2310A,LU+@", provided that
// IsValidLegacyIdHandlingItem accepts each of the three items.
std::string NormalizeLegacyIdHandling(std::string_view typed) {
  std::string text = common::Trim(common::UpperCase(typed));
  if (text.empty()) return {};
  // Only one operation is allowed per item, and this must be tested before the loop below removes
  // dashes and with them the evidence.
  if (text.find("+-") != std::string::npos || text.find("-+") != std::string::npos) return {};
  // A dash stays only in front of a digit or letter, where it introduces a loop; elsewhere
  // suppression is assumed and the dash is redundant. Going backwards keeps the indexes still to
  // be visited valid after an erase, and lets a run of trailing dashes disappear completely.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] != '-') continue;
    if (i + 1 == text.size() || !digitOrUpper(text[i + 1])) text.erase(i, 1);
  }
  std::erase(text, ' ');
  // Primary only and secondary only together restrict nothing, so the pair is dropped in either
  // order.
  replaceAll(text, "@#", "");
  replaceAll(text, "#@", "");
  // Puts the operation before the scope, so "LU@+" and "LU+@" give the same result.
  replaceAll(text, "@+", "+@");
  replaceAll(text, "#+", "+#");
  std::string result;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t comma = text.find(',', begin);
    if (comma == std::string::npos) comma = text.size();
    const std::string_view item = std::string_view(text).substr(begin, comma - begin);
    // Empty items are skipped, so "N5,,LU" becomes "N5,LU".
    if (!item.empty()) {
      if (!common::IsValidLegacyIdHandlingItem(item)) return {};
      if (!result.empty()) result += ',';
      result += item;
    }
    // After the last item comma equals the text size, so begin moves past it and the loop ends.
    begin = comma + 1;
  }
  return result;
}

namespace {

// Shared by the error message and the help text below, so a change here shows in both.
constexpr const char* kHandlingExplanation =
    "Operation (only one allowed):\n"
    "    +   Always Report (overrides built-in suppression)\n"
    "    -   Always Suppress (assumed, can be omitted unless loop is specified)\n"
    "\n"
    "Scope (only one allowed):\n"
    "    @   Applies To Primary Providers Only\n"
    "    #   Applies To Secondary Provider Only\n"
    "    NNNNABC   Applies To ANSI loop NNNNABC Only (where 'NNNN' is\n"
    "          the 4-digit portion of the loop number and 'ABC' is the\n"
    "          alpha portion of zero, one or two characters)\n"
    "\n"
    "Example: N5,1G+,1G-2310A,LU#\n"
    "    Always suppress 'N5' identifiers, always report '1G' identifiers\n"
    "    except on the 2310A loop, and always suppress 'LU' identifiers for\n"
    "    secondary providers only.";

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::string& InvalidLegacyIdHandlingMessage() {
  static const std::string text =
      std::string(
          "Invalid Special Legacy ID Handling value. When used, this field must contain a "
          "comma-separated list of valid ANSI qualifiers. The following special characters may be "
          "used if appropriate:\n\n") +
      kHandlingExplanation;
  return text;
}

const std::string& LegacyIdHandlingHelpText() {
  static const std::string text =
      std::string(
          "This is the Special Legacy ID Handling value which is used to deviate from the standard "
          "Legacy ID suppression logic. By default, only LOB-specific identifiers (e.g., '1C' for "
          "Medicare claims) and UPINs (i.e., '1G') are considered Legacy IDs for suppression "
          "purposes. This field is usually left empty to accept the default behavior, and has meaning "
          "only when Legacy IDs are being suppressed (i.e., not being reported) as defined in this NPI "
          "rule.\n\nWhen used, this field must contain a comma-separated list of valid ANSI "
          "qualifiers. The following special characters may be used if appropriate:\n\n") +
      kHandlingExplanation;
  return text;
}

// ---- Display and enabling ----

std::string RuleFlagsText(int flags) {
  char buf[16];
  // Pads to eight digits, so 5 shows as "0x00000005". The cast is there because %x expects an
  // unsigned value.
  std::snprintf(buf, sizeof buf, "0x%8.8x", static_cast<unsigned>(flags));
  return buf;
}

std::string_view RuleClaimTypeText(bool professionalForm, bool dental) {
  if (!professionalForm) return "INST";
  return dental ? "DENT" : "PROF";
}

// The NPI flag wins if both are set; with neither set the question is about an ICD rule.
std::string_view DeleteRuleQuestion(bool npi, bool prepare5010) {
  if (npi) return "Ready to delete the selected NPI rule?";
  if (prepare5010) return "Ready to delete the selected 5010 prepare rule?";
  return "Ready to delete the selected ICD version rule?";
}

namespace {

template <class Info>
RuleListLine commonLine(const Info& rule) {
  RuleListLine line;
  // An empty LOB or payer means the rule is not limited to one, so the list says so instead of
  // showing a blank. An open end date, by contrast, shows as empty text.
  line.lob = rule.LOB.empty() ? "<< ALL >>" : rule.LOB;
  line.payer = rule.PayerID.empty() ? "<< ALL >>" : rule.PayerID;
  line.start = FormatMaskedDate(rule.StartDate);
  line.end = FormatMaskedDate(rule.EndDate);
  return line;
}

}  // namespace

RuleListLine RuleListLineOf(const common::TMandatedNPIControlInfo& rule) {
  RuleListLine line = commonLine(rule);
  line.flags = RuleFlagsText(common::GetMandatedNPIControlFlags(rule));
  return line;
}

RuleListLine RuleListLineOf(const common::TPrepare5010ControlInfo& rule, bool professionalForm) {
  RuleListLine line = commonLine(rule);
  line.flags = RuleFlagsText(common::GetPrepare5010ControlFlags(rule));
  line.kind = RuleClaimTypeText(professionalForm, rule.Dental);
  line.version = rule.AnsiVersion;
  return line;
}

RuleListLine RuleListLineOf(const common::TIcdVersionControlInfo& rule, bool professionalForm) {
  RuleListLine line = commonLine(rule);
  line.flags = RuleFlagsText(common::GetIcdVersionControlFlags(rule));
  line.kind = RuleClaimTypeText(professionalForm, rule.Dental);
  line.version = rule.UseIcd9 ? "ICD-9" : "ICD-10";
  return line;
}

RuleListButtons RuleListButtonStates(bool npiForm, bool claimTypeChosen, bool lineSelected) {
  const bool kindOk = !npiForm || claimTypeChosen;
  // The values fill RuleListButtons by position, so reordering its members would switch the wrong
  // buttons. The second and third also need a selected line.
  return RuleListButtons{kindOk, kindOk && lineSelected, kindOk && lineSelected, kindOk};
}

// Existing rules keep their LOB and payer. On the NPI form the first rule of an empty list is
// locked as well.
bool RuleLobPayerEditable(bool npiForm, bool newRule, bool listEmpty) {
  if (!newRule) return false;
  return !(npiForm && listEmpty);
}

const std::vector<std::string>& Ansi5010VersionChoices(Ansi5010ClaimKind kind) {
  static const std::vector<std::string> institutional = {"004010A1", "005010A1", "005010A2"};
  static const std::vector<std::string> professional = {"004010A1", "005010", "005010A1"};
  static const std::vector<std::string> dental = {"004010A1", "005010", "005010A1", "005010A2"};
  switch (kind) {
    case Ansi5010ClaimKind::Institutional:
      return institutional;
    case Ansi5010ClaimKind::Professional:
      return professional;
    // Leaves the switch so that the final return serves dental and also any value outside the
    // enumeration.
    case Ansi5010ClaimKind::Dental:
      break;
  }
  return dental;
}

// A later stage or secondary requirement implies the earlier ones, which are then checked and
// locked. With only Stage 3 secondary checked, Stage 3 primary becomes checked and disabled while
// the other three boxes stay enabled.
NpiStageBoxes ApplyNpiStageForcing(const std::array<bool, 4>& checked) {
  // Same order as the flags in CheckNpiRuleList; these are indexes into both arrays of boxes.
  enum { s3p, s3s, s4p, s4s };
  NpiStageBoxes boxes;
  boxes.checked = checked;
  boxes.enabled = {true, true, true, true};
  auto force = [&boxes](int i) {
    boxes.checked[i] = true;
    boxes.enabled[i] = false;
  };
  // Stage 4 secondary implies all three others. They are forced here directly, so the two tests
  // below only repeat a lock already made.
  if (boxes.checked[s4s]) {
    force(s4p);
    force(s3s);
    force(s3p);
  }
  if (boxes.checked[s4p]) force(s3p);
  if (boxes.checked[s3s]) force(s3p);
  return boxes;
}

}  // namespace shell::configuration
