// The patient group that opens every claim: CA0 (the patient, the claim's
// other-insurance, type and contract data) and CB0 (the responsible
// person), both built from the claim header row and the loaded claim.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/literal_text.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/receiver_value_rules.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/row_fields.h"
#include "libs/profprepare/scope_answers.h"

namespace profprepare {

inline constexpr auto kPatientHeaderFieldNames = std::to_array<std::string_view>({
    "C_COBIND", "C_DENTAL", "C_FREQTYPE", "C_LEGREP", "C_LOCAL1", "C_PATADDR1", "C_PATADDR2", "C_PATCITY",
    "C_PATCNTRY", "C_PATDEATH", "C_PATDOB", "C_PATDOD", "C_PATESTAT", "C_PATFNAME", "C_PATGEN", "C_PATINIT",
    "C_PATLNAME", "C_PATMSTAT", "C_PATOINS", "C_PATPHONE", "C_PATSEX", "C_PATSSTAT", "C_PATSTATE", "C_PATTRES",
    "C_PATWGHT", "C_PATZIP", "C_PREGIND", "C_RPADD1", "C_RPADD2", "C_RPCITY", "C_RPCNTRY", "C_RPFNAME",
    "C_RPLNAME", "C_RPMI", "C_RPPHONE", "C_RPST", "C_RPZIP", "C_RSUBNO", "C_SPECPRGI"
});

// A field of a set read in the writer's own code: the bound field's bytes
// without a call; a row read by name the set's way. The claim groups read
// a hundred fields a claim, mostly blank.
template <prepcore::FieldLiteral F, const auto& Names>
[[gnu::always_inline]] inline std::string_view InlineTextView(const RowFieldSet<Names>& set) {
  constexpr std::size_t slot = [] {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == F.view()) return i;
    return Names.size();
  }();
  static_assert(slot < Names.size(), "the field is not in the set's list");
  if (const prepcore::BoundField* bound = set.BoundAt(slot)) return bound->TextView();
  return set.template TextView<F>();
}

// The fields the group reads of the claim header.
struct PatientGroupFields {
  RowFieldSet<kPatientHeaderFieldNames> Header;
};

struct PatientGroupInput {
  const RowFields* Header = nullptr;  // the claim's BSCLAIM row
  // The run's, kept from claim to claim; none: bound for the group alone.
  PatientGroupFields* Fields = nullptr;
  const PreparedClaim* Claim = nullptr;
  const prepcore::PrepareOptions* Options = nullptr;
  prepcore::ReceiverValueCache* ReceiverValues = nullptr;  // the run's picks; none: picked each time
  // The run's kept answers: the option lists' for Lob and ClaimPayerId (in
  // use for them) and the code lists'; none: each list is read.
  ScopeAnswers* Answers = nullptr;
  prepcore::LiteralText Code, DefaultCode, Lob;
  std::string ClaimPayerId, Pcn;
  bool AnsiOutput = false;
  int Ordinal = 0;  // the claim's ANSI version ordinal
  // The batch's EMC provider identifier and qualifier.
  std::string EmcId, EmcQualifier;
  // The rendering provider's BSPROV row, for the receivers that report it.
  bool RenderingProviderFound = false;
  std::string RenderingIdQualifier;
  // Does some line carry a dental or a vision attachment?
  bool DentalAttachment = false, VisionAttachment = false;
  int* RunClaimCount = nullptr;  // raised for every claim sequence written
};

// CA0, then CB0 when the receiver and the claim ask for it.
std::vector<prepcore::FlatRecord> BuildPatientGroup(const PatientGroupInput& input);
// The same, each record handed to `out` as it is built (a file takes it in
// place); how many.
int BuildPatientGroup(const PatientGroupInput& input, prepcore::FlatRecordSink out);

// "Y" or "N" for the LOB and payer in each option's list, a position each:
// the run's kept answers (in use for that LOB and payer), or without them
// each list read. The lists are a constant array.
void WriteLobPayerFlags(prepcore::FlatRecord& record, ScopeAnswers* answers, std::string_view lob,
                        std::string_view payer, const prepcore::PrepareOptions& options,
                        std::span<const std::string_view> lists);

struct OrderingProviderValues {
  std::string Id, State;
};
// The ordering provider the line records report for the receivers that take
// it from the claim: the ambulance attachment's EKG physician (with the
// physician table's state) or the referring provider. The run's kept
// answers, when given, tell the code's lists.
OrderingProviderValues PickOrderingProvider(std::string_view code, std::string_view ambulanceUpin,
                                            const TUPINSelection& ambulancePhysician, const ReferringTexts& referring,
                                            ScopeAnswers* answers = nullptr);

}  // namespace profprepare
