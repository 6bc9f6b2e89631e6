/*
 * Prepares what the lookups need from the program's configuration: a plain copy of their settings
 * and a function that answers which ICD version applies. The copy does not follow later changes in
 * the store, whereas the rule consults the shared list on each call.
 */
#include "claims/institutional/lookups/lookup_settings.h"

#include "common/dated_rules.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"

namespace claims::institutional::lookups {

LookupSettings LookupSettingsFrom(const core::Settings& s) {
  LookupSettings out;
  out.icd10Support = s.EnableIcd10CodeSupport;
  out.gemSelections = s.EnableIcd10GEMSelections;
  out.autoFillUniqueProvider = s.AutoFillUB92UniqueProviderID;
  out.onlyRevCodesWithAmount = s.IncludeOnlyRevCodesWithAmountInLookups;
  out.lobFromPatientPrimary = s.GetUB92ClaimLobFromPatientPrimary;
  out.autoJumpRelatedFields = s.ClaimUB92AutoJumpRelatedFields;
  out.nameChangePayerIds = s.AllowUB92NameChangePayerIDs;
  out.impliedDecimalValueCodes = s.ImpliedDecimalValueCodeList;
  return out;
}

IcdVersionRule InstitutionalIcdVersionRule() {
  return
      [](const std::string& lob, const std::string& payerId, platform::delphi::TDateTime date) -> std::optional<bool> {
        bool useIcd9 = false;
        // No matching rule must stay distinct from false, which means ICD-10. useIcd9 starts as
        // false, so it counts only when the search succeeds.
        if (!common::FindIcdVersionControl(core::globalLists().MasterUB92IcdVersionControlList, lob, payerId, false,
                                           date, useIcd9))
          return std::nullopt;
        return useIcd9;
      };
}

}  // namespace claims::institutional::lookups
