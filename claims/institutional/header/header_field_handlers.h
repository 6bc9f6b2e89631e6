// The institutional claim form's header field handlers: the patient control
// number retrieves the patient, the type of bill may add value code 61, the
// LOB shortens Blue Cross codes and sets the line limit, the patient's own
// changes reach the insured of the payers where the patient is the insured,
// the home-health trigger shows or hides its tab; with the routines they
// share (totals, line limit, home-health trigger).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/header/over_limit_lines.h"
#include "claims/institutional/header/header_access.h"

namespace claims::institutional::header {

inline constexpr int kMaxLineLimit = 1000;

// The patient's CBSA code as a number; 0 for none or text that is not one.
int PatientCbsaCode(std::string_view text);
// The LOB's line limit from the institutional LOB list, clamped to 8..1000.
int LobLineLimit(std::string_view lob);

class HeaderFieldHandlers {
 public:
  explicit HeaderFieldHandlers(HeaderAccess& access) : a_(access) {}

  void PCNEnter(std::string_view sender);
  void PCNChange(std::string_view sender);
  void PCNExit(std::string_view sender);
  void TOBExit(std::string_view sender);
  void LOBExit(std::string_view sender);
  void Revcd1Enter(std::string_view sender);
  void Revcd1Change(std::string_view sender);
  void PatientInfoChange(std::string_view sender);
  void PatientInfoExit(std::string_view sender);
  // One family for payer rows 1, 2 and 3, told apart by the control's group.
  void ExtPayerOnExit(std::string_view sender);
  void ExtPayerPrimaryOnExit(std::string_view sender) { ExtPayerOnExit(sender); }
  void ExtPayerSecondaryOnExit(std::string_view sender) { ExtPayerOnExit(sender); }
  void ExtPayerTertiaryOnExit(std::string_view sender) { ExtPayerOnExit(sender); }
  void BtnRecalculateClick(std::string_view sender);
  void CobIndExit(std::string_view sender);
  void AnsiHHTrigEnter(std::string_view sender);
  void AnsiHHTrigExit(std::string_view sender);
  void OccDateExit(std::string_view sender);
  void ServiceFromDateExit(std::string_view sender);

  void RecalculateClaimTotals(bool includeCharges);
  void ApplyLobLineLimit(std::string_view lob);
  void ApplyHomeHealthTrigger();
  void ClearHomeHealthFields();

  // A new edit starts with no typed patient change pending.
  void ResetEditFlags() { patientInfoChanged_ = false; }
  bool pcnChanged() const { return a_.context.pcn.changed; }
  int lineLimit() const { return lineLimit_; }
  // The limit, or more while lines beyond it hold data.
  int lineCountInUse() const { return lineCountInUse_; }
  // Lines (0-based) beyond the LOB's limit that hold data.
  bool beyondLimit(int line) const;

 private:
  HeaderAccess& a_;
  bool patientInfoChanged_ = false;
  std::string rememberedTrigger_;
  int lineLimit_ = kMaxLineLimit;
  int lineCountInUse_ = kMaxLineLimit;
  claims::header::OverLimitLines beyondLimit_;
};

}  // namespace claims::institutional::header
