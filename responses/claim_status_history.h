// What the claim list hands to the claim status history window of a claim,
// and what the window gives back.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace responses {

using platform::delphi::TDateTime;

struct TClaimStatusHistoryInfo {
    long claimNumber = 0;
    std::string traceNumber;
    bool readOnly = false;
    std::string lob;
    std::string typeOfBill;  // institutional only
    std::string payerId;
    std::string billingProvider;
    long providerSequence = 0;
    TDateTime serviceFrom = 0;
    TDateTime serviceThru = 0;
    double totalCharges = 0;
    std::string patientLastName;
    std::string patientFirstName;
    std::string patientMiddleInitial;
    std::string patientControlNumber;
    TDateTime patientBirthDate = 0;
    std::string patientSex;
    std::string certificateOrInsuredId;
    // Returned by the window.
    std::string statusRequestIndicator;
    TDateTime statusRequestDate = 0;
};

// Shows the history window modally; false when no window could be shown, in
// which case the returned fields mean nothing and nothing is written back.
bool ShowUB92ClaimStatusHistory(TClaimStatusHistoryInfo& info);
bool Show1500ClaimStatusHistory(TClaimStatusHistoryInfo& info);

}  // namespace responses
