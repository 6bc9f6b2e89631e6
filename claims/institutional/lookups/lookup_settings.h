// The settings the institutional lookups and code-field handlers read, as
// plain values (read once from the settings store at start), and the
// claim's ICD version rule.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/delphi/date_time.h"

namespace core {
struct Settings;
}

namespace claims::institutional::lookups {

struct LookupSettings {
  bool icd10Support = true;                       // EnableIcd10CodeSupport
  bool gemSelections = false;                     // EnableIcd10GEMSelections
  bool autoFillUniqueProvider = true;             // AutoFillUB92UniqueProviderID
  bool onlyRevCodesWithAmount = false;            // IncludeOnlyRevCodesWithAmountInLookups
  bool lobFromPatientPrimary = false;             // GetUB92ClaimLobFromPatientPrimary
  bool autoJumpRelatedFields = true;              // ClaimUB92AutoJumpRelatedFields
  std::string nameChangePayerIds;                 // AllowUB92NameChangePayerIDs
  std::string impliedDecimalValueCodes = "|D4|";  // ImpliedDecimalValueCodeList
};

LookupSettings LookupSettingsFrom(const core::Settings& settings);

// The ICD version rules asked for a LOB, payer and date: true ICD-9,
// false ICD-10, nullopt when no rule applies.
using IcdVersionRule = std::function<std::optional<bool>(const std::string& lob, const std::string& payerId,
                                                         platform::delphi::TDateTime date)>;

// The institutional rules of the shared lists.
IcdVersionRule InstitutionalIcdVersionRule();

}  // namespace claims::institutional::lookups
