// "Show Selected Claim Payments" from the claim list: the payment history
// window over the claim's header lock, and its outcome recorded on the claim
// ("PD" with the last paid date and amount, or back to "TR").
#pragma once

#include <functional>
#include <string>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::list {

struct ClaimPaymentHistoryRequest {
    long claim = 0;
    bool readOnly = false;
    double totalCharges = 0;
    platform::delphi::TDateTime serviceThru = 0;
    std::string claimPayer;  // payer ID " - " description, at most 40 characters
    std::string primaryPayer, secondaryPayer, tertiaryPayer;
};

struct ClaimPaymentHistoryOutcome {
    bool hasPayments = false;
    platform::delphi::TDateTime lastPaidDate = 0;
    double paidAmount = 0;
};

using ClaimPaymentHistoryWindow = std::function<ClaimPaymentHistoryOutcome(const ClaimPaymentHistoryRequest&)>;

// Reads the request from the header the table is on and the claim's payer
// rows (the last row of a sequence wins).
ClaimPaymentHistoryRequest ReadClaimPaymentHistoryRequest(dbaccess::TCBTable& header, const std::string& database,
                                                          bool professional, bool readOnly);

class ClaimPaymentsCommand {
public:
    ClaimPaymentsCommand(const ClaimActionRules& rules, ClaimActionPrompts& prompts, ClaimHeaderTable header, ClaimTableSwitchCalls tableSwitch = {});

    // refresh InPlace: in place when the claim still passes the filter.
    ClaimActionResult Show(long claim, const ClaimPaymentHistoryWindow& window);

private:
    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimHeaderTable header_;
    ClaimTableSwitchCalls switch_;
};

}  // namespace claims::operations::list
