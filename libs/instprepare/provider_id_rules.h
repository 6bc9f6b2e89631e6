// The provider ID rules of the UB-92 writers: the default qualifier of a
// line of business, the legacy qualifiers, the ANSI loops of the provider
// records with their marker groups, the tax-ID-as-legacy decision, the
// supplemental names and the line item control number.
#pragma once

#include <string>
#include <string_view>

#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/rec_id_list.h"
#include "libs/prepcore/supplemental_tables.h"
#include "platform/delphi/date_time.h"

namespace instprepare {

std::string DefaultProviderIdQualifier(std::string_view lob, std::string_view intermediaryCode);

// Only with ANSI output at a 5010 version (index above 1).
bool IsLegacyIdQualifier(std::string_view qualifier, bool ansiOutput, int ansiVersionIndex);

enum class LoopGroup { None, AtSign, NumberSign };
std::string AnsiLoopId(int loop);
LoopGroup AnsiLoopGroup(int loop);

struct TaxIdLegacyArgs {
  std::string_view IdType, Lob, Payer;
  int Loop = 0;
  std::string_view HandlingList;
  bool TreatAsLegacy = false;
  std::string_view IntermediaryCode;
  const prepcore::PrepareOptions* Options = nullptr;
};
bool IsTaxIdLegacy(const TaxIdLegacyArgs& args);

// The first live name row with the recurring type and sequence of the claim
// the tables are set to.
bool FindSupplementalName(const prepcore::SupplementalTables& tables, std::string_view type, int sequence,
                          prepcore::TRecNameInfoLiteRecord& name);

std::string BuildLineItemControlNumber(int line, double claim, platform::delphi::TDateTime runDate);

}  // namespace instprepare
