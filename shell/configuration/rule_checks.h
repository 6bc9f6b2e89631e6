// The checks of the rule configuration forms (NPI mandate, ANSI 5010
// prepare and ICD version rules): the whole-list overlap checks of the list
// forms, the OK checks of the update forms, the normalisation of the special
// legacy ID handling text, and the small display and enabling rules the
// forms share. No widgets here: the forms hand in what was typed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dated_rules.h"

namespace shell::configuration {

using common::TDateTime;

// The end that an open-ended rule reaches, for the overlap checks: 2099-12-06.
TDateTime RuleFarFutureDate();

// ---- Whole-list checks (list forms, OK) ----

// The first overlap or stage problem of one NPI list, as the message to show.
std::optional<std::string> CheckNpiRuleList(const common::TMandatedNPIControlList& list);

struct NpiListsProblem {
  bool professional = false;  // the list whose claim type the form selects
  std::string message;
};
// The institutional list first, then the professional one.
std::optional<NpiListsProblem> CheckNpiRuleLists(const common::TMandatedNPIControlList& institutional,
                                                 const common::TMandatedNPIControlList& professional);

// professionalForm: the form edits professional/dental rules (the message
// then names the claim type of the group).
std::optional<std::string> Check5010RuleList(const common::TPrepare5010ControlList& list, bool professionalForm);
std::optional<std::string> CheckIcdRuleList(const common::TIcdVersionControlList& list, bool professionalForm);

// ---- Update forms, OK ----

// A date as the "!99/99/9999;0;_" mask edit gives it: "MM/DD/YYYY", or the
// bare digits "MMDDYYYY". Blanks, '_' and '/' alone are no date.
bool IsBlankMaskedDate(std::string_view text);
std::optional<TDateTime> ParseMaskedDate(std::string_view text);
// "MM/DD/YYYY"; "" for no date (0).
std::string FormatMaskedDate(TDateTime date);

enum class RuleFormControl { LOB, StartDate, EndDate, LegacyIdHandling, ClaimType, AnsiVersion, IcdVersion };

struct RuleFormProblem {
  RuleFormControl focus;
  std::string message;
};

// What the common edits of an update form hold.
struct RuleFormFields {
  std::string LOB;      // upper case; empty = every LOB
  std::string PayerID;  // upper case; empty = every payer
  std::string StartDate;
  std::string EndDate;  // empty = open-ended
};

// The LOB codes an update form accepts: the claim kind's codes, without
// Medigap (read from the LOB control files).
std::vector<std::string> RuleFormLobCodes(bool institutional);

// The four checks every update form makes (LOB, payer without LOB, start,
// end). On success `start` and `end` hold the dates (end 0 when open).
std::optional<RuleFormProblem> CheckRuleFormDates(const RuleFormFields& fields,
                                                  const std::vector<std::string>& lobCodes, TDateTime& start,
                                                  TDateTime& end);

// NPI: the common checks, then the special legacy ID handling text, whose
// normalised form is returned in `normalizedHandling`.
std::optional<RuleFormProblem> CheckNpiRuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                std::string_view legacyIdHandling, std::string& normalizedHandling);

// 5010: dental is empty while a professional form has neither claim type
// chosen; version is the chosen list entry ("" = none).
std::optional<RuleFormProblem> Check5010RuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                 bool professionalForm, std::optional<bool> dental,
                                                 std::string_view version);

// ICD: useIcd9 is empty while neither version button is chosen.
std::optional<RuleFormProblem> CheckIcdRuleForm(const RuleFormFields& fields, const std::vector<std::string>& lobCodes,
                                                bool professionalForm, std::optional<bool> dental,
                                                std::optional<bool> useIcd9);

// The stored form of a typed special legacy ID handling text; "" when the
// text is empty or invalid. Empty items (",," or a leading comma) are
// dropped, so every stored item passes the rule-string reader.
std::string NormalizeLegacyIdHandling(std::string_view typed);

// The error shown for an invalid handling text, and the "?" button's text.
const std::string& InvalidLegacyIdHandlingMessage();
const std::string& LegacyIdHandlingHelpText();

// ---- Display and enabling ----

// "0x%8.8x" of a flag word.
std::string RuleFlagsText(int flags);
// "INST" on the institutional form, else "DENT" or "PROF".
std::string_view RuleClaimTypeText(bool professionalForm, bool dental);
// The confirmation of "&Delete".
std::string_view DeleteRuleQuestion(bool npi, bool prepare5010);

// The columns of one list line ("<< ALL >>" for an empty LOB or payer; no
// end date for an open-ended rule). kind: "INST", "PROF" or "DENT" on the
// 5010 and ICD forms, "" on the NPI form; version: the ANSI version or
// "ICD-9" / "ICD-10", "" on the NPI form.
struct RuleListLine {
  std::string lob, payer, start, end, flags, kind, version;
};
RuleListLine RuleListLineOf(const common::TMandatedNPIControlInfo& rule);
RuleListLine RuleListLineOf(const common::TPrepare5010ControlInfo& rule, bool professionalForm);
RuleListLine RuleListLineOf(const common::TIcdVersionControlInfo& rule, bool professionalForm);

// The list form's buttons: "&Vew/Update" and "&Delete" need a selected line;
// on the NPI form every button but Cancel also needs a chosen claim type.
struct RuleListButtons {
  bool newRule = false, modify = false, remove = false, ok = false;
};
RuleListButtons RuleListButtonStates(bool npiForm, bool claimTypeChosen, bool lineSelected);
// The update form's LOB and payer edits: never for a change; for a new NPI
// rule not while the list is empty (the first rule applies to everything).
bool RuleLobPayerEditable(bool npiForm, bool newRule, bool listEmpty);

enum class Ansi5010ClaimKind { Institutional, Professional, Dental };
// The versions the 5010 update form offers for a claim kind.
const std::vector<std::string>& Ansi5010VersionChoices(Ansi5010ClaimKind kind);

// The four stage boxes of the NPI update form, in the order Stage 3
// primary, Stage 3 secondary, Stage 4 primary, Stage 4 secondary.
struct NpiStageBoxes {
  std::array<bool, 4> checked{};
  std::array<bool, 4> enabled{};
};
// A checked box forces the ones it implies checked and disabled; unchecking
// it re-enables them and leaves them checked.
NpiStageBoxes ApplyNpiStageForcing(const std::array<bool, 4>& checked);

// ---- Editing a sorted rule list ----

// The list with the rule at `index` replaced; the rule moves to the place
// its (maybe new) key gives it.
template <class Info>
void ReplaceRuleAt(common::DatedRuleList<Info>& list, std::size_t index, Info info) {
  std::vector<Info> infos;
  infos.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) infos.push_back(i == index ? info : list.at(i));
  list.Clear();
  list.AddAll(std::move(infos));
}

template <class Info>
void RemoveRuleAt(common::DatedRuleList<Info>& list, std::size_t index) {
  std::vector<Info> infos;
  infos.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != index) infos.push_back(list.at(i));
  }
  list.Clear();
  list.AddAll(std::move(infos));
}

}  // namespace shell::configuration
