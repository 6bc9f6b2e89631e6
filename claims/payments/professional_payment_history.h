// The professional claim's payment history without its windows: payment rows
// (CY_LINE 0) of one claim in BSCPYMNT through BY_CLMDT, the line rows under
// each payment through BY_LINE, the summary, the buttons, the details
// dialog's line work table and checks, and the writes of OK and Delete.
//
// OK and Delete lock every row they change before they change any; when a
// lock is refused nothing is written, so a payment row never disagrees with
// the sums of its line rows and a payment is never half deleted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "claims/payments/payment_history_common.h"
#include "claims/payments/payment_line_work_table.h"

namespace claims::payments {

struct TClaimPaymentHistory1500Info {
  long ClaimNumber = 0;
  bool ReadOnly = false;
  double TotalCharges = 0;
  TDateTime ServiceThru = 0;
  std::string SubmissionPayerDesc;
  std::string Payer1Desc, Payer2Desc, Payer3Desc;
  // out
  bool HasPayments = false;
  TDateTime LastPaidDate = 0;
  double TotalPaid = 0;
};

struct ProfessionalPayment {
  long Record = 0;      // 0: new
  std::string PayDate;  // "YYYYMMDD"
  int Seq = 0;
  Currency PayAmt, Deduct, Coins, DisAmt, DisUnit;
  std::string PayDesc;
  std::string Comment;
};

struct ProfessionalSummary {
  std::string PaidDate;  // the latest, "" when there are no rows
  Currency Paid, Deduct, Coins, DisAmt;
};

inline constexpr const char* kLineSumTooHigh =
    "The sum of the Amount Paid, Deductible, Coinsurance, and Disallowed values cannot be greater that the Charges "
    "value for the line item.";
inline constexpr const char* kNoLinePayment =
    "Please enter payment data for at least one line item or cancel the operation.";

// The editable columns of the line grid.
enum class LineColumn { PayAmt, Deduct, Coins, DisAmt, DisUnit };

class ProfessionalPaymentDetails {
 public:
  ProfessionalPaymentDetails(CODE4 code, const std::string& privateDir) : work_(code, privateDir) {}

  bool IsNew() const { return payment_.Record == 0; }
  bool ReadOnly() const { return readOnly_; }
  ProfessionalPayment& Payment() { return payment_; }
  const ProfessionalPayment& Payment() const { return payment_; }
  const std::vector<PaymentLine>& Lines() const { return lines_; }
  const PaymentLineWorkTable& WorkTable() const { return work_; }

  // A grid value of one row changed: the work table row rewritten and the
  // paid amount summed again. False when read-only or out of range.
  bool SetLineValue(std::size_t row, LineColumn column, Currency value);
  // The sum of the lines' paid amounts, exact to 1/10,000.
  Currency PaidAmount() const { return payment_.PayAmt; }

  struct Refusal {
    std::string Message;
    std::size_t Row = 0;  // the row to focus on "Amount Paid"
  };
  // The checks of OK; nullopt when it may close.
  std::optional<Refusal> Check() const;

  // Ends the dialog's life: the work table is deleted.
  void Close() { work_.Remove(); }

 private:
  friend class ProfessionalPaymentHistory;
  ProfessionalPayment payment_;
  std::vector<PaymentLine> lines_;
  bool readOnly_ = false;
  PaymentLineWorkTable work_;
};

class ProfessionalPaymentHistory {
 public:
  ProfessionalPaymentHistory(const core::recordsets::RecordSetContext& ctx, std::string privateDir,
                             const TClaimPaymentHistory1500Info& info);

  bool Refresh();
  const std::vector<ProfessionalPayment>& Rows() const { return rows_; }
  const ProfessionalSummary& Summary() const { return summary_; }
  HistoryButtons Buttons() const { return ComputeHistoryButtons(info_.ReadOnly, !rows_.empty()); }
  // Total charges, paid, deductibles, coinsurance, disallowed.
  std::vector<std::string> SummaryTexts() const;
  std::vector<std::string> PayerChoices() const;

  // The details of a new payment (existing nullptr) or of a stored one, with
  // its line work table built; nullptr with error set when it could not be.
  std::unique_ptr<ProfessionalPaymentDetails> OpenDetails(const ProfessionalPayment* existing, std::string& error);
  // OK: the checks, then the line rows and the payment row written together.
  // False with error set (the dialog stays open) when a check refuses or a
  // row could not be locked or written.
  bool Commit(ProfessionalPaymentDetails& details, std::string& error);
  // Every row of the payment deleted, or none.
  bool Delete(const ProfessionalPayment& payment, std::string& error);

  // 1 + the highest sequence of the claim's payments on that date.
  int NextSequence(const std::string& payDate) const;

  bool ReadOnly() const { return info_.ReadOnly; }
  HistoryResult Result() const;
  void FillResult(TClaimPaymentHistory1500Info& info) const;

 private:
  core::recordsets::RecordSetContext ctx_;
  std::string privateDir_;
  TClaimPaymentHistory1500Info info_;
  std::vector<ProfessionalPayment> rows_;
  ProfessionalSummary summary_;
};

}  // namespace claims::payments
