/*
 * Gives provider IDs without a qualifier a default one, then masks, drops or requalifies legacy
 * IDs one owner role at a time. The caller's list is edited in place, against the claim, its
 * intermediary code and the current NPI switches in the run state. Defaults belong before the
 * filters, as the line ID writer calls them, because the filters select entries by qualifier. The
 * line and claim entry points share one routine and differ in loop table and one claim-only rule.
 */
#include "libs/instprepare/legacy_id_filter.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/prepcore/legacy_id_rules.h"

namespace instprepare {

namespace {

struct RoleLoop {
  std::string_view role;
  int loop;
};
constexpr RoleLoop kLineLoops[] = {{"OPRL", 11}, {"OOPL", 12}, {"RNDL", 13}, {"REFL", 14}};
constexpr RoleLoop kClaimLoops[] = {{"ATTC", 4}, {"OPRC", 5}, {"OTHC", 6}, {"OOPC", 7}, {"RNDC", 8}, {"REFC", 10}};

// A role not in the table gives loop 0; the filter still runs with it.
template <std::size_t N>
int loopOf(const RoleLoop (&loops)[N], std::string_view role) {
  for (const RoleLoop& l : loops)
    if (l.role == role) return l.loop;
  return 0;
}

// The order of the qualifiers outranks the order of the list: with {"24", "EI"}, a "24" standing
// after an "EI" is still the one returned.
prepcore::TRecIDInfoRecord* firstOf(prepcore::RecIdList& ids, std::string_view role,
                                    std::initializer_list<std::string_view> qualifiers) {
  for (std::string_view q : qualifiers)
    for (prepcore::TRecIDInfoRecord& id : ids)
      if (id.OwnerType == role && id.Qualifier == q) return &id;
  return nullptr;
}

void filterRole(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role, int loop,
                bool claimLevel) {
  // Every rule below acts on the role's own identifiers alone.
  if (std::none_of(ids.begin(), ids.end(), [&](const prepcore::TRecIDInfoRecord& id) { return id.OwnerType == role; }))
    return;
  const prepcore::NpiReportingSwitches& s = run.m.Npi.Current();
  const std::string& code = run.m.ClaimIntermediary;
  const LoadedClaim& c = run.claim;
  const std::string_view lob = common::TrimView(c.Lob);
  if (s.SecondaryMaskWithNpi || s.SecondaryMaskWithoutNpi) {
    // A payer that is not the submission payer leaves its slot empty unless the option admits all
    // three.
    std::array<std::string, 3> payerQualifiers;
    const bool allPayers = run.options.On("Ansi_Suppress_Legacy_For_All_Claim_Payers");
    for (std::size_t n = 1; n <= 3; ++n)
      if (allPayers || c.PayerRecNo[n] == c.SubmissionPayerRecNo)
        payerQualifiers[n - 1] = DefaultProviderIdQualifier(c.PayerLobBySeq[n], code);
    // Taken before the masking edits the list, and used again for the tax IDs after it.
    const bool hasNpi = prepcore::FindRecIdIndex(ids, role, "XX") >= 0;
    if ((s.SecondaryMaskWithNpi && hasNpi) || (s.SecondaryMaskWithoutNpi && !hasNpi)) {
      const std::string loopId = AnsiLoopId(loop);
      prepcore::MaskLegacyIds(ids, {role, s.LegacyIdHandling, loopId, false,
                                    run.AnsiOutput && run.m.CurrentSubmitter.AnsiVersionOrdinal > 1, payerQualifiers,
                                    prepcore::kInstitutionalLegacyQualifiers});
      // Only the first "N5" of the role goes, and only at claim level; line roles keep theirs.
      if (claimLevel && code == "00370")
        if (auto* id = firstOf(ids, role, {"N5"})) prepcore::DropRecId(*id);
      if (s.SecondaryMaskWithNpi && hasNpi) {
        // A null entry is accepted, so a role without that tax ID needs no test of its own.
        const auto taxId = [&](std::string_view type, prepcore::TRecIDInfoRecord* id) {
          if (id != nullptr && IsTaxIdLegacy({type, c.Lob, c.Payer, loop, s.LegacyIdHandling, s.TaxIdsAreLegacy,
                                              code, &run.options}))
            prepcore::DropRecId(*id);
        };
        taxId("24", firstOf(ids, role, {"24", "EI"}));
        taxId("34", firstOf(ids, role, {"34", "SY"}));
      }
    }
  }
  // Runs whatever the switches say, and after the masking, which therefore still sees the "1A" and
  // not "G2". One entry changes at most: with both "1A" and "1B" under "AVAMN", only the "1A"
  // becomes "G2".
  if (code == "00220" && lob == "BC") {
    if (auto* id = firstOf(ids, role, {"1A"})) id->Qualifier = "G2";
  } else if (code == "AVAMN" || code == "AVCMN") {
    if (auto* id = firstOf(ids, role, {"1A", "1B", "1C", "1D", "1G", "1H"})) id->Qualifier = "G2";
  }
}

}  // namespace

// The first branch that matches the intermediary decides, and an unmet LOB or payer test inside it
// falls to "1G": "00200" gives "0B" for "BC" but "1G" for "COM". "20180" with "COM" gives "G2".
std::string DefaultReportedIdQualifier(std::string_view intermediary, std::string_view lobText,
                                       std::string_view payer) {
  const std::string_view lob = common::TrimView(lobText);
  std::string qualifier;
  if (InList(intermediary, kListL1)) {
    if (lob == "MCD" && common::TrimView(payer) == "SD48MED") qualifier = "1D";
  } else if (intermediary == "00200") {
    if (lob == "BC") qualifier = "0B";
  } else if (intermediary == "NCX14") {
    if (lob == "MCD") qualifier = "1D";
  } else if (intermediary == "00370") {
    if (lob == "BC") qualifier = "N5";
  } else if (InList(intermediary, kListL4) && lob == "COM") {
    qualifier = "G2";
  }
  return qualifier.empty() ? "1G" : qualifier;
}

void ApplyDefaultIdQualifiers(const InstitutionalRunState& run, prepcore::RecIdList& ids) {
  for (prepcore::TRecIDInfoRecord& id : ids)
    if (id.Qualifier.empty())
      id.Qualifier = DefaultReportedIdQualifier(run.m.ClaimIntermediary, run.claim.Lob, run.claim.Payer);
}

void FilterLineLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role) {
  filterRole(run, ids, role, loopOf(kLineLoops, role), false);
}

void FilterClaimLegacyIds(const InstitutionalRunState& run, prepcore::RecIdList& ids, std::string_view role) {
  filterRole(run, ids, role, loopOf(kClaimLoops, role), true);
}

}  // namespace instprepare
