// The institutional claim form's field lookups: F2, the right button or the
// context-menu key on a field with a lookup kind opens the reference dialog
// of that kind, and the choice is written back into the field and the
// fields around it. Also the ICD version indicators of the code fields, the
// default ICD version, the combination fill over the code groups, the
// facility fill, the payer-name lock and the unique-provider fill.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "claims/institutional/lookups/lookup_host.h"

namespace claims::institutional::lookups {

// A field of a code group and the procedure date beside it ("" for the
// groups without dates).
struct CodeGroupField {
  std::string field, date;
};

// The field after the given one in its code group (diagnoses, reasons for
// visit, external causes, procedures); nullopt after the last field or for
// a field in no group.
std::optional<CodeGroupField> NextCodeGroupField(std::string_view field);

// The line payer filter: the payers already on the claim, by payer ID and
// LOB ("" when no slot knows a payer ID).
std::string LinePayerFilter(const form::InstitutionalFormContext& context);
// The provider filter of a payer row: providers of its LOB, for its payer or
// for any payer, and not hidden.
std::string ProviderFilter(std::string_view payerId, std::string_view lob);

class FieldLookup {
 public:
  explicit FieldLookup(LookupHost& host) : host_(host) {}

  void RunFieldLookup(const std::string& control);

  // The indicator character of a code field (by its field name), trimmed;
  // "" when the field has none or the indicator is shorter.
  std::string GetIcdVersionIndicator(std::string_view fieldName) const;
  void SetIcdVersionIndicator(std::string_view fieldName, std::string_view value);
  // 1 ICD-9 or 2 ICD-10; 0 when only the last lookup could say and there
  // was none.
  int GetDefaultIcdVersion() const;

  void FillFacilityFields(const codes::TFacilitySelection& facility);
  // Payer rows are 1-based.
  void ApplyPayerNameLock(int row);
  bool AutoFillUniqueProvider(int row);

 private:
  void patientLookup(const std::string& control, int kind);
  void payerLookup(int row, int kind);
  void linePayerLookup(const std::string& control);
  void providerLookup(const std::string& control, int row);
  void codeLookup(const std::string& control);
  void hcpcsLookup(const std::string& control, bool clearIndicator);
  void revenueLookup(const std::string& control);
  void icdLookup(const std::string& control, bool procedure);
  void physicianLookup(const std::string& control, int kind);
  void facilityLookup(int kind);
  void remarkOrReasonLookup(const std::string& control, bool remark);
  void fillProvider(int row, const parties::TProviderSelection& provider);
  void combinationFill(const std::string& control, const codes::TICDGEMSelectionResults& gem, char poaLetter);
  void writeCode(const std::string& control, const std::string& code, char poaLetter, bool keepLetter);
  std::string fieldOf(std::string_view control) const;

  LookupHost& host_;
};

}  // namespace claims::institutional::lookups
