// Attaches the payer area and the header field events to a professional
// claim form and fills the form hooks they serve (the LOB line limit, the
// PIN fields). The attached handlers keep their state alive for as long as
// the form's binder holds them.
#pragma once

#include <functional>
#include <memory>

#include "claims/professional/header/header_field_events.h"
#include "claims/professional/header/payer_area.h"

namespace claims::professional::header {

struct HeaderHandlers {
  HeaderHandlers(form::ProfessionalFormContext& context, const framework::ControlTable& controls, HeaderSeams seams)
      : access(context, controls, std::move(seams)) {}
  HeaderHandlers(const HeaderHandlers&) = delete;
  HeaderHandlers& operator=(const HeaderHandlers&) = delete;

  HeaderAccess access;
  PayerArea payers{access};
  HeaderFieldEvents fields{access};
};

// The controls whose later changes the insured of a self-insured payer follows.
inline constexpr std::string_view kPatientControls[] = {
    "PatLName", "PatFName", "PatMI",   "PatGen",   "PatDOB",     "PatSex",   "PatSig",  "PatEmplStatus",
    "PatAddr1", "PatAddr2", "PatCity", "PatState", "PatZip",     "PatCountry", "PatPhone"};
// The phone edits whose fields take only their digits.
inline constexpr std::string_view kGatheredPhones[] = {"PatPhone", "LegalPhone", "FacilityPhone"};

std::shared_ptr<HeaderHandlers> RegisterProfessionalHeaderHandlers(form::ProfessionalFormContext& context,
                                                                  const framework::ControlTable& controls,
                                                                  HeaderSeams seams);

// The windows of the program the handlers open (the Qt form installs them;
// empty headless).
struct HeaderWindows {
  std::function<void(const core::recordsets::RecordSetContext& claimTables, PaymentHistoryInfo& info)> paymentHistory;
  std::function<void(const std::string& user, double added, double changed)> audit;
};
HeaderWindows& ProgramHeaderWindows();

}  // namespace claims::professional::header
