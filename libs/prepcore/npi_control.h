// The identifier reporting switches of a prepare run and their selection by
// the dated NPI rules of the LOB and payer: each claim takes the switches of
// the rule in force, or the run's defaults when no rule covers it.
#pragma once

#include <cstdint>
#include <cstring>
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
  // The rules stay as they were given.
  bool ApplyMandatedNpiControl(std::string_view lob, std::string_view payer);
  const NpiReportingSwitches& Current() const { return current_; }

 private:
  const common::TMandatedNPIControlList* rules_ = nullptr;
  NpiReportingSwitches defaults_, current_;
  double runDate_ = 0;
  // The rule found for the last LOB and payer: a run's claims mostly share
  // them. Held in place, as the row state that copies the control each
  // claim copies it; a longer LOB or payer is not kept.
  struct KeptRule {
    bool kept = false;
    std::uint8_t lobSize = 0, payerSize = 0;
    char lob[8] = {}, payer[40] = {};
    const common::TMandatedNPIControlInfo* rule = nullptr;
    bool Holds(std::string_view l, std::string_view p) const {
      return kept && l.size() == lobSize && p.size() == payerSize && std::memcmp(l.data(), lob, l.size()) == 0 &&
             std::memcmp(p.data(), payer, p.size()) == 0;
    }
  };
  KeptRule kept_;
};

}  // namespace prepcore
