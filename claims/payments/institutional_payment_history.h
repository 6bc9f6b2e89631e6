// The institutional claim's payment history without its window: the payment
// rows of one claim in BCCPYMNT through BY_CLMDT, their summary, the buttons,
// and the writes of the details dialog.
#pragma once

#include <string>
#include <vector>

#include "claims/payments/payment_history_common.h"

namespace claims::payments {

struct TClaimPaymentHistoryInfo {
  long ClaimNumber = 0;
  bool ReadOnly = false;
  double TotalCharges = 0;
  TDateTime ThroughDate = 0;
  std::string SubmissionPayerDesc;
  std::string Payer1Desc, Payer2Desc, Payer3Desc;
  // out
  bool HasPayments = false;
  TDateTime PaidDate = 0;
  double PaidAmount = 0;
};

struct InstitutionalPayment {
  long Record = 0;  // 0: not stored yet
  std::string PayDate;  // "YYYYMMDD"
  Amount PayAmt, Deduct, Coins, Contr, NonCov, Disallow;  // blank stays blank
  std::string PayDesc;
  std::string IcnDcn;
  std::string Comment;
};

struct InstitutionalSummary {
  std::string PaidDate;  // the latest, "" when there are no rows
  Currency Paid, Deduct, Coins, Contr, NonCov, Disallow;
};

class InstitutionalPaymentHistory {
 public:
  InstitutionalPaymentHistory(const core::recordsets::RecordSetContext& ctx, const TClaimPaymentHistoryInfo& info);

  // Reads the claim's rows again, in date order. False when the table could
  // not be read.
  bool Refresh();
  const std::vector<InstitutionalPayment>& Rows() const { return rows_; }
  const InstitutionalSummary& Summary() const { return summary_; }
  HistoryButtons Buttons() const { return ComputeHistoryButtons(info_.ReadOnly, !rows_.empty()); }
  // The seven summary labels in their order.
  std::vector<std::string> SummaryTexts() const;

  // The details of a new payment: today, the submission payer.
  InstitutionalPayment NewPayment() const;
  // The payer field's choices: the claim's non-empty payer texts in order.
  std::vector<std::string> PayerChoices() const;

  // Appends (Record 0) or rewrites the payment and reads the rows again.
  // False with error set when the row could not be written.
  bool Save(const InstitutionalPayment& payment, std::string& error);
  bool Delete(long record, std::string& error);

  bool ReadOnly() const { return info_.ReadOnly; }
  HistoryResult Result() const;
  // Fills the info's outputs.
  void FillResult(TClaimPaymentHistoryInfo& info) const;

 private:
  core::recordsets::RecordSetContext ctx_;
  TClaimPaymentHistoryInfo info_;
  std::vector<InstitutionalPayment> rows_;
  InstitutionalSummary summary_;
};

}  // namespace claims::payments
