// Which identifier and qualifier of a professional claim's providers go
// out: default qualifiers by line of business and receiver, the legacy and
// tax-ID reporting rules next to an NPI, the payer fixes, the loop IDs of
// the provider roles and the hyphen of tax IDs.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/rec_id_list.h"

namespace profprepare {

// What the identifier rules of one claim look at.
struct IdRuleContext {
  std::string Lob, Payer, IntermediaryCode, ClaimFormatCode;
  bool AnsiOutput = false;
  int Level = 0;  // ANSI version level: 1 for 004010A1, 2 to 4 for 005010
  const prepcore::PrepareOptions* Options = nullptr;
  const prepcore::NpiReportingSwitches* Switches = nullptr;
  std::array<std::string, 3> PayerSlotLobs;  // slots 1 to 3
  int SubmissionSlot = 0;
  bool ClaimHasCmn = false;  // some line has a certificate of medical necessity

  bool On(std::string_view option) const { return Options != nullptr && Options->On(option); }
  template <prepcore::FieldLiteral K>
  bool On() const {
    return Options != nullptr && Options->template On<K>();
  }
};

std::string GetDefaultIdQualifier(std::string_view lob, std::string_view intermediaryCode);
void FillDefaultIdQualifiers(prepcore::TRecNameInfoRecord& entry, const IdRuleContext& ctx);
bool IsLegacyIdQualifier(std::string_view qualifier, const IdRuleContext& ctx);
std::string FormatTaxIdSeparator(std::string_view id, std::string_view qualifier,
                                 const prepcore::PrepareOptions& options);
std::string GetAnsiLoopId(int role, int level, std::string_view claimFormatCode = {});
// The role of a name type ("REFC" 4 ... "ASTL" 16), 0 for another.
int RoleOfNameType(std::string_view type);
bool IsPrimaryRole(int role, const IdRuleContext& ctx);
bool IsTaxIdLegacyForPayer(std::string_view qualifier, std::string_view lob, std::string_view payer,
                           std::string_view intermediaryCode, bool taxIdsAreLegacy, std::string_view handlingList,
                           int role, int level, const IdRuleContext& ctx);
void ApplyLegacyIdRules(std::string_view owner, bool primary, prepcore::RecIdList& ids, const IdRuleContext& ctx);
void ApplyProviderIdRules(prepcore::RecIdList& ids, const IdRuleContext& ctx);

}  // namespace profprepare
