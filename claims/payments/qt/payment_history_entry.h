// Where the claim forms and the claim lists open the payment history: the
// modal window for one claim, and, for an open claim form, the paid fields
// written into its header through its write gate with the payments then
// copied to the claim's backup, so a Cancel of the form keeps them.
#pragma once

#include <string>

#include "claims/payments/institutional_payment_history.h"
#include "claims/payments/professional_payment_history.h"

namespace claims::framework {
class ClaimWriteGate;
}

class QWidget;

namespace claims::payments {

// The window shown modally; the info's outputs filled when it closes (also
// when an exception leaves the modal run).
void ShowClaimPaymentHistory(TClaimPaymentHistoryInfo& info);  // the running program
void ShowClaimPaymentHistory(const core::recordsets::RecordSetContext& ctx, TClaimPaymentHistoryInfo& info,
                             QWidget* parent = nullptr);
void ShowClaimPaymentHistory1500(TClaimPaymentHistory1500Info& info);
void ShowClaimPaymentHistory1500(const core::recordsets::RecordSetContext& ctx, const std::string& privateDir,
                                 TClaimPaymentHistory1500Info& info, QWidget* parent = nullptr);

// The claim list's part after the window: "PD" with the paid date and amount
// or "TR" with neither, written at once.
bool RecordClaimPaymentHistory(const core::recordsets::RecordSetContext& ctx, const TClaimPaymentHistoryInfo& info,
                               DATA4 listTable = 0);
bool RecordClaimPaymentHistory1500(const core::recordsets::RecordSetContext& ctx,
                                   const TClaimPaymentHistory1500Info& info, DATA4 listTable = 0);

// The claim form's "Show &Payment History": the window, then the header's paid
// fields through the gate (the one write a read-only claim takes) and the
// backup brought up to them. False when the header could not be written.
bool ShowPaymentHistoryFromClaimForm(framework::ClaimWriteGate& gate, const core::recordsets::RecordSetContext& ctx,
                                     TClaimPaymentHistoryInfo& info, DATA4 headerTable, QWidget* parent = nullptr);
bool ShowPaymentHistory1500FromClaimForm(framework::ClaimWriteGate& gate,
                                         const core::recordsets::RecordSetContext& ctx, const std::string& privateDir,
                                         TClaimPaymentHistory1500Info& info, DATA4 headerTable,
                                         QWidget* parent = nullptr);

}  // namespace claims::payments
