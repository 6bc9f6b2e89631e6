/*
 * Chooses the identifier switches for each claim and reports whether they moved. The rule comes
 * from the last lookup when LOB and payer are the same text, otherwise from a dated search at the
 * run date. A rule rewrites the current switches; no rule puts the run's defaults back.
 */
#include "libs/prepcore/npi_control.h"

#include "common/text_util.h"

namespace prepcore {

NpiReportingSwitches DefaultNpiSwitches(bool maskBilling, bool maskPayTo, bool maskRendering, bool maskAlternate) {
  NpiReportingSwitches s;
  s.MaskBillingLegacy = maskBilling;
  s.MaskPayToLegacy = maskPayTo;
  s.MaskRenderingLegacy = maskRendering;
  // Kept equal to the billing mask, since the no-rule comparison below sets the default billing
  // mask against the current PrimaryMaskWithNpi.
  s.PrimaryMaskWithNpi = maskBilling;
  s.MaskAlternateIds = maskAlternate;
  return s;
}

bool MandatedNpiControl::ApplyMandatedNpiControl(std::string_view lob, std::string_view payer) {
  const common::TMandatedNPIControlInfo* rule = kept_.rule;
  if (!kept_.Holds(lob, payer)) {
    rule = rules_ == nullptr ? nullptr
                             : common::FindMandatedNPIControlRule(*rules_, common::Trim(lob), common::Trim(payer),
                                                                  runDate_);
    // Too long a LOB or payer also clears the flag, so an older pair cannot answer for it. A null
    // rule is kept like a found one and spares the next search.
    kept_.kept = lob.size() <= sizeof kept_.lob && payer.size() <= sizeof kept_.payer;
    if (kept_.kept) {
      kept_.lobSize = static_cast<std::uint8_t>(lob.size());
      kept_.payerSize = static_cast<std::uint8_t>(payer.size());
      std::memcpy(kept_.lob, lob.data(), lob.size());
      std::memcpy(kept_.payer, payer.data(), payer.size());
      kept_.rule = rule;
    }
  }
  bool changed = false;
  if (rule == nullptr) {
    // Compared before the assignment below, which would otherwise hide the difference.
    changed = defaults_.MaskBillingLegacy != current_.PrimaryMaskWithNpi ||
              defaults_.PrimaryMaskWithoutNpi != current_.PrimaryMaskWithoutNpi ||
              defaults_.MaskAlternateIds != current_.MaskAlternateIds || current_.TaxIdsAreLegacy ||
              !current_.LegacyIdHandling.empty();
    current_ = defaults_;
    current_.TaxIdsAreLegacy = false;
    current_.LegacyIdHandling.clear();
    return changed;
  }
  // Rules say what to report and switches what to mask, hence the negations: reporting false means
  // masking true.
  changed = !(!rule->PrimaryReportLegacyIDsWithNPI == current_.PrimaryMaskWithNpi &&
              !rule->PrimaryReportLegacyIDsMissingNPI == current_.PrimaryMaskWithoutNpi &&
              !rule->ReportAlternateIDs == current_.MaskAlternateIds &&
              rule->TreatTaxIDsAsLegacyIDs == current_.TaxIdsAreLegacy &&
              rule->LegacyIdHandling == current_.LegacyIdHandling);
  const bool mask = !rule->PrimaryReportLegacyIDsWithNPI;
  current_.MaskBillingLegacy = current_.MaskPayToLegacy = current_.MaskRenderingLegacy = mask;
  current_.PrimaryMaskWithNpi = mask;
  current_.PrimaryMaskWithoutNpi = !rule->PrimaryReportLegacyIDsMissingNPI;
  current_.SecondaryMaskWithNpi = !rule->SecondaryReportLegacyIDsWithNPI;
  current_.SecondaryMaskWithoutNpi = !rule->SecondaryReportLegacyIDsMissingNPI;
  current_.MaskAlternateIds = !rule->ReportAlternateIDs;
  current_.TaxIdsAreLegacy = rule->TreatTaxIDsAsLegacyIDs;
  current_.LegacyIdHandling = rule->LegacyIdHandling;
  return changed;
}

}  // namespace prepcore
