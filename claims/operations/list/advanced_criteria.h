// The advanced filter criteria the claim list keeps between uses of the
// advanced filter dialog. The dialog edits and checks them; the list turns
// them into its filter expression.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace claims::operations::list {

using platform::delphi::TDateTime;

struct ClaimListAdvancedCriteria {
    std::string patientPcn;
    std::string fromName;  // a last name, or last name "," first name
    std::string thruName;
    std::string payerId;
    std::string provider;  // institutional provider ID, or professional billing provider ID
    int billingProviderRecordSequence = 0;  // professional only; 0 institutional
    TDateTime serviceFrom = 0;  // 0 = no date
    TDateTime serviceThru = 0;
    TDateTime entryFrom = 0;
    TDateTime entryThru = 0;
    TDateTime transmitFrom = 0;
    TDateTime transmitThru = 0;
    TDateTime paidFrom = 0;
    TDateTime paidThru = 0;
    std::string transmitSerialFrom;
    std::string transmitSerialThru;
    std::string transmitBatchFrom;
    std::string transmitBatchThru;
    std::string typeOfBill;  // institutional only
    std::string source;
    std::string media;
    std::string alternateStatus;
    int unpaidAgeDays = 0;  // 0 = none
    std::string userId;
    bool invert = false;

    // Empties every criterion; transmit from takes the transmit-date limit
    // (0 in archive view).
    void Reset(TDateTime transmitDateLimit) {
        *this = ClaimListAdvancedCriteria{};
        transmitFrom = transmitDateLimit;
    }

    // True when at least one criterion narrows the list. Invert alone does not,
    // nor does a transmit from at or before the transmit-date limit.
    bool Narrows(TDateTime transmitDateLimit) const {
        return !patientPcn.empty() || !fromName.empty() || !thruName.empty() || !payerId.empty() ||
               !provider.empty() || billingProviderRecordSequence != 0 || serviceFrom > 0 ||
               serviceThru > 0 || entryFrom > 0 || entryThru > 0 || transmitThru > 0 || paidFrom > 0 ||
               paidThru > 0 || (transmitFrom > 0 && transmitFrom > transmitDateLimit) ||
               !transmitSerialFrom.empty() || !transmitSerialThru.empty() || !transmitBatchFrom.empty() ||
               !transmitBatchThru.empty() || !typeOfBill.empty() || !source.empty() || !media.empty() ||
               !alternateStatus.empty() || !userId.empty() || unpaidAgeDays != 0;
    }
};

}  // namespace claims::operations::list
