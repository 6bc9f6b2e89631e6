#include "libs/prepcore/npi_control.h"

#include "common/text_util.h"

namespace prepcore {

NpiReportingSwitches DefaultNpiSwitches(bool maskBilling, bool maskPayTo, bool maskRendering, bool maskAlternate) {
  NpiReportingSwitches s;
  s.MaskBillingLegacy = maskBilling;
  s.MaskPayToLegacy = maskPayTo;
  s.MaskRenderingLegacy = maskRendering;
  s.PrimaryMaskWithNpi = maskBilling;
  s.MaskAlternateIds = maskAlternate;
  return s;
}

bool MandatedNpiControl::ApplyMandatedNpiControl(std::string_view lob, std::string_view payer) {
  const common::TMandatedNPIControlInfo* rule =
      rules_ == nullptr ? nullptr
                        : common::FindMandatedNPIControlRule(*rules_, common::Trim(lob), common::Trim(payer), runDate_);
  bool changed = false;
  if (rule == nullptr) {
    changed = defaults_.MaskBillingLegacy != current_.PrimaryMaskWithNpi ||
              defaults_.PrimaryMaskWithoutNpi != current_.PrimaryMaskWithoutNpi ||
              defaults_.MaskAlternateIds != current_.MaskAlternateIds || current_.TaxIdsAreLegacy ||
              !current_.LegacyIdHandling.empty();
    current_ = defaults_;
    current_.TaxIdsAreLegacy = false;
    current_.LegacyIdHandling.clear();
    return changed;
  }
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
