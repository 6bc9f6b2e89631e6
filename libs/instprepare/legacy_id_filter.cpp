#include "libs/instprepare/legacy_id_filter.h"

#include <array>

#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/prepcore/legacy_id_rules.h"

namespace instprepare {

namespace {

using common::Trim;

struct RoleLoop {
  std::string_view role;
  int loop;  // as AnsiLoopId numbers them
};
constexpr RoleLoop kLineLoops[] = {{"OPRL", 11}, {"OOPL", 12}, {"RNDL", 13}, {"REFL", 14}};
constexpr RoleLoop kClaimLoops[] = {{"ATTC", 4}, {"OPRC", 5}, {"OTHC", 6}, {"OOPC", 7}, {"RNDC", 8}, {"REFC", 10}};

template <std::size_t N>
int loopOf(const RoleLoop (&loops)[N], std::string_view role) {
  for (const RoleLoop& l : loops)
    if (l.role == role) return l.loop;
  return 0;
}

prepcore::TRecIDInfoRecord* firstOf(prepcore::RecIdList& ids, std::string_view role,
                                    std::initializer_list<std::string_view> qualifiers) {
  for (std::string_view q : qualifiers)
    if (const int at = prepcore::FindRecIdIndex(ids, role, q); at >= 0) return &ids[static_cast<std::size_t>(at)];
  return nullptr;
}

void filter(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role, int loop,
            bool claimLevel) {
  const prepcore::NpiReportingSwitches& npi = run.m.Npi.Current();
  const LoadedClaim& c = run.claim;
  const std::string ic = Trim(run.m.ClaimIntermediary), payer = Trim(c.Payer);
  if (npi.SecondaryMaskWithNpi || npi.SecondaryMaskWithoutNpi) {
    std::array<std::string, 3> payerQualifiers;
    const bool allPayers = run.options.On("Ansi_Suppress_Legacy_For_All_Claim_Payers");
    for (std::size_t n = 1; n <= 3; ++n)
      if (allPayers || c.PayerRecNo[n] == c.SubmissionPayerRecNo)
        payerQualifiers[n - 1] = DefaultProviderIdQualifier(c.PayerLobBySeq[n], ic);
    const bool hasNpi = prepcore::FindRecIdIndex(ids, role, "XX") >= 0;
    if ((npi.SecondaryMaskWithNpi && hasNpi) || (npi.SecondaryMaskWithoutNpi && !hasNpi)) {
      const std::string loopId = AnsiLoopId(loop);
      prepcore::LegacyMaskQuery query{role, npi.LegacyIdHandling, loopId, false,
                                      run.AnsiOutput && run.m.CurrentSubmitter.AnsiVersionOrdinal > 1,
                                      payerQualifiers};
      query.LegacyQualifiers = prepcore::kInstitutionalLegacyQualifiers;
      prepcore::MaskLegacyIds(ids, query);
      if (claimLevel && ic == "00370")
        if (auto* id = firstOf(ids, role, {"N5"})) prepcore::DropRecId(*id);
    }
    if (npi.SecondaryMaskWithNpi && hasNpi) {
      const auto taxId = [&](std::string_view type, std::initializer_list<std::string_view> qualifiers) {
        auto* id = firstOf(ids, role, qualifiers);
        if (id == nullptr) return;
        TaxIdLegacyArgs args;
        args.IdType = type;
        args.Lob = c.Lob;
        args.Payer = payer;
        args.Loop = loop;
        args.HandlingList = npi.LegacyIdHandling;
        args.TreatAsLegacy = npi.TaxIdsAreLegacy;
        args.IntermediaryCode = ic;
        args.Options = &run.options;
        if (IsTaxIdLegacy(args)) prepcore::DropRecId(*id);
      };
      taxId("24", {"24", "EI"});
      taxId("34", {"34", "SY"});
    }
  }
  if (ic == "00220" && c.Lob == "BC") {
    if (auto* id = firstOf(ids, role, {"1A"})) id->Qualifier = "G2";
  } else if (ic == "AVAMN" || ic == "AVCMN") {
    if (auto* id = firstOf(ids, role, {"1A", "1B", "1C", "1D", "1G", "1H"})) id->Qualifier = "G2";
  }
}

}  // namespace

std::string DefaultSupplementalIdQualifier(const InstitutionalRunState& run) {
  const std::string ic = Trim(run.m.ClaimIntermediary);
  const std::string& lob = run.claim.Lob;
  std::string q;
  if (InList(ic, kListL1)) {
    if (lob == "MCD" && Trim(run.claim.Payer) == "SD48MED") q = "1D";
  } else if (ic == "00200") {
    if (lob == "BC") q = "0B";
  } else if (ic == "NCX14") {
    if (lob == "MCD") q = "1D";
  } else if (ic == "00370") {
    if (lob == "BC") q = "N5";
  } else if (InList(ic, kListL4) && lob == "COM") {
    q = "G2";
  }
  return q.empty() ? "1G" : q;
}

void FilterLineLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role) {
  filter(run, ids, role, loopOf(kLineLoops, role), false);
}

void FilterClaimLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role) {
  filter(run, ids, role, loopOf(kClaimLoops, role), true);
}

}  // namespace instprepare
