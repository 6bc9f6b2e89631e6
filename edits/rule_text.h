// Preparing a rule's SELECT and EDIT texts before the database engine sees
// them (admission date, edit-language calls, claim literals), the message
// placeholders of a failed rule, and the edit context of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edits/edit_rule_cache.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace edits {

// Document kinds of the edit context.
enum EditContextKind : std::uint8_t {
  kContextInstitutionalClaim = 0,
  kContextProfessionalClaim = 1,
  kContextPatient = 2,
  kContextPayer = 3,
  kContextInstitutionalProvider = 4,
  kContextProfessionalProvider = 5,
  kContextInstitutionalRoster = 6,
  kContextProfessionalRoster = 7,
  kContextOther = 8,
  kContextPlanOfCare = 9,
  kContextMedicalAttachment = 10,
  kContextInstitutionalEligibility = 11,
  kContextProfessionalEligibility = 12,
  kContextInstitutionalEligibilityLite = 13,
  kContextProfessionalEligibilityLite = 14,
};

inline constexpr const char* kEligibilityLiteFormName = "frmEligReqEntryLite";

void SetEditContextFromFile(std::string_view fileName);
// The context SetEditContextFromFile gives a file, for every file but the
// eligibility ones (whose context follows the form stack): none for those.
std::optional<std::uint8_t> FixedEditContextOfFile(std::string_view fileName);
std::uint8_t EditContext();

// The inpatient bill types of the admission-date rule.
bool IsAdmissionRuleInpatientTob(std::string_view tob);
// The bypass list names the line of business and payer (or all its payers).
bool AdmissionRuleBypassed(std::string_view lob, std::string_view payerId);
// The whole admission-date rule: the service-from date becomes the
// admission date.
bool AdmissionDateRuleApplies(std::string_view lob, std::string_view payerId, std::string_view tob,
                              platform::delphi::TDateTime serviceFrom, platform::delphi::TDateTime serviceThru,
                              platform::delphi::TDateTime admission);

void SubstituteAdmissionDate(DATA4 record, DATA4 header, std::string& text);
// False when a call could not be expanded (text then unchanged).
bool ExpandEditFunctionCalls(DATA4 record, DATA4 header, std::string& text);
// Cuts a text at its calls once; false (nothing cut) when a call holds
// another call or does not close: such a text takes the expansion above.
bool CutEditFunctionCalls(std::string_view text, TEditCallPieces& pieces);
// The expansion of a text that was cut: the same calls in the same order,
// the same result. False when a call could not be expanded (text unchanged).
bool ExpandEditFunctionCalls(DATA4 record, DATA4 header, const TEditCallPieces& pieces, std::string& text);
// True when anything was replaced.
bool SubstituteClaimLiterals(std::string& text);
std::string SubstituteMessagePlaceholders(DATA4 record, DATA4 header, std::string_view message);
// The placeholders of a message ("FILE->FIELD", upper case), longest first
// among those sharing a start: what a message's substitution replaces.
std::vector<std::string> MessagePlaceholderTokens(std::string_view message);
// The substitution with the message's tokens found before.
std::string SubstituteMessagePlaceholders(DATA4 record, DATA4 header, std::string_view message,
                                          const std::vector<std::string>& tokens);

}  // namespace edits
