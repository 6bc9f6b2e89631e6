// The identifier reporting switches of a prepare run and their selection by
// the dated NPI rules of the LOB and payer: each claim takes the switches of
// the rule in force, or the run's defaults when no rule covers it.
#pragma once

#include <string>
#include <string_view>

#include "common/dated_rules.h"

namespace prepcore {

struct NpiReportingSwitches {
  bool MaskBillingLegacy = false;
  bool MaskPayToLegacy = false;
  bool MaskRenderingLegacy = false;
  bool PrimaryMaskWithNpi = false;
  bool PrimaryMaskWithoutNpi = false;
  bool SecondaryMaskWithNpi = false;
  bool SecondaryMaskWithoutNpi = false;
  bool MaskAlternateIds = false;
  bool TaxIdsAreLegacy = false;
  std::string LegacyIdHandling;
  friend bool operator==(const NpiReportingSwitches&, const NpiReportingSwitches&) = default;
};

// The start values from the three main masking options and the alternate one.
NpiReportingSwitches DefaultNpiSwitches(bool maskBilling, bool maskPayTo, bool maskRendering, bool maskAlternate);

class MandatedNpiControl {
 public:
  MandatedNpiControl() = default;
  MandatedNpiControl(const common::TMandatedNPIControlList* rules, NpiReportingSwitches defaults, double runDate)
      : rules_(rules), defaults_(defaults), current_(defaults), runDate_(runDate) {}

  // Sets the switches for a claim of the LOB and payer; true when the
  // primary, alternate, tax-ID or handling switches differ from before.
  bool ApplyMandatedNpiControl(std::string_view lob, std::string_view payer);
  const NpiReportingSwitches& Current() const { return current_; }

 private:
  const common::TMandatedNPIControlList* rules_ = nullptr;
  NpiReportingSwitches defaults_, current_;
  double runDate_ = 0;
};

}  // namespace prepcore
