/*
 * Answers questions about provider ID qualifiers and ANSI loops by look-ups that keep no state
 * between calls. A loop number selects a table row holding the loop's id and marker group. The tax
 * ID decision joins both with the caller's arguments and two option lists, then leaves the verdict
 * to prepcore.
 */
#include "libs/instprepare/provider_id_rules.h"

#include "common/text_util.h"
#include "libs/prepcore/legacy_id_rules.h"
#include "libs/prepcore/line_item_control.h"

namespace instprepare {

// The rules for single codes come first and fall through when the LOB is not theirs: "00320" with
// "WCP" gives "0B", but with "BC" it reaches the general rules and gives "1A". Only the LOB is
// trimmed, the code must match exactly. An unlisted LOB gives an empty string.
std::string DefaultProviderIdQualifier(std::string_view lobText, std::string_view code) {
  const std::string_view lob = common::TrimView(lobText);
  if (code == "00320") {
    if (lob == "DSC" || lob == "VSI") return "G2";
    if (lob == "WCP") return "0B";
  }
  // "VA" has no general rule below, so with another code it ends up empty.
  if (code == "00451" && lob == "VA") return "1H";
  if (lob == "BC" || lob == "HMO") return "1A";
  if (lob == "MCA" || lob == "MEA") return "1C";
  if (lob == "MCD") return "1D";
  if (lob == "CHA" || lob == "TRI") return "1H";
  if (lob == "COM") return "G2";
  return {};
}

bool IsLegacyIdQualifier(std::string_view qualifier, bool ansiOutput, int ansiVersionIndex) {
  return prepcore::IsLegacyIdQualifier(qualifier, ansiOutput && ansiVersionIndex > 1,
                                       prepcore::kInstitutionalLegacyQualifiers);
}

namespace {

struct Loop {
  const char* id;
  LoopGroup group;
};
// A row's position is its loop number less one, so rows can't be removed or reordered: "2310C"
// fills numbers 6 and 7, and dropping one would move "2310D" from 8 to 7.
constexpr Loop kLoops[] = {
    {"2010AA", LoopGroup::AtSign},     {"2010AB", LoopGroup::AtSign},     {"2010BB", LoopGroup::None},
    {"2310A", LoopGroup::NumberSign},  {"2310B", LoopGroup::NumberSign},  {"2310C", LoopGroup::NumberSign},
    {"2310C", LoopGroup::NumberSign},  {"2310D", LoopGroup::AtSign},      {"2310E", LoopGroup::NumberSign},
    {"2310F", LoopGroup::NumberSign},  {"2420A", LoopGroup::NumberSign},  {"2420B", LoopGroup::NumberSign},
    {"2420C", LoopGroup::AtSign},      {"2420D", LoopGroup::NumberSign},
};

const Loop* loopOf(int loop) {
  // Numbers count from 1. 0, the default of TaxIdLegacyArgs, and 15 both give null, which the
  // callers turn into an empty id and LoopGroup::None.
  return loop >= 1 && loop <= static_cast<int>(std::size(kLoops)) ? &kLoops[loop - 1] : nullptr;
}

}  // namespace

std::string AnsiLoopId(int loop) {
  const Loop* l = loopOf(loop);
  return l ? l->id : "";
}

LoopGroup AnsiLoopGroup(int loop) {
  const Loop* l = loopOf(loop);
  return l ? l->group : LoopGroup::None;
}

bool IsTaxIdLegacy(const TaxIdLegacyArgs& args) {
  const std::string loopId = AnsiLoopId(args.Loop);
  const LoopGroup group = AnsiLoopGroup(args.Loop);
  prepcore::TaxIdLegacyQuery q;
  q.Qualifier = args.IdType;
  q.Lob = args.Lob;
  q.Payer = args.Payer;
  q.IntermediaryCode = args.IntermediaryCode;
  q.TaxIdsAreLegacy = args.TreatAsLegacy;
  q.HandlingList = args.HandlingList;
  q.LoopId = loopId;
  // A loop without a group, such as number 3, leaves both flags false.
  q.Primary = group == LoopGroup::AtSign;
  q.Secondary = group == LoopGroup::NumberSign;
  // Declared outside the if so that both lists stay empty without options and live until the query
  // has been answered.
  std::string legacy, notLegacy;
  if (args.Options != nullptr) {
    legacy = args.Options->Text("Ansi_Tax_Id_Is_Legacy_List");
    notLegacy = args.Options->Text("Ansi_Tax_Id_Is_Not_Legacy_List");
  }
  q.LegacyList = legacy;
  q.NotLegacyList = notLegacy;
  return prepcore::IsTaxIdLegacyForPayer(q);
}

bool FindSupplementalName(const prepcore::SupplementalTables& tables, std::string_view type, int sequence,
                          prepcore::TRecNameInfoLiteRecord& name) {
  return tables.HasNames() && tables.ReadClaimRecName(type, sequence, name);
}

std::string BuildLineItemControlNumber(int line, double claim, platform::delphi::TDateTime runDate) {
  return prepcore::BuildLineItemControlNumber(line, 'U', claim, runDate);
}

}  // namespace instprepare
