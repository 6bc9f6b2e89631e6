// What the payment history windows of both claim kinds share: the money
// texts, the buttons, the comment memo, the window's result and what the
// callers write into the claim header with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/currency.h"
#include "platform/delphi/date_time.h"

namespace claims::payments {

using platform::delphi::Currency;
using platform::delphi::TDateTime;

inline constexpr const char* kHistoryCaption = "Claim Payment History";
inline constexpr const char* kDetailsCaption = "Claim Payment Details";
inline constexpr const char* kDeleteQuestion = "Ready to delete the selected claim payment record?";
inline constexpr const char* kRowsInUse =
    "The claim payment record is in use at another workstation. Nothing has been changed; please try again.";

// The summary labels: "$" + "#,##0.00;(#,##0.00)", so -12.50 is "$(12.50)".
std::string SummaryMoneyText(Currency value);
// The grid columns: "$#,##0.00;($#,##0.00)".
std::string GridMoneyText(Currency value);
// "mm/dd/yyyy" of a stored "YYYYMMDD" ("" for a blank date).
std::string GridDateText(std::string_view yyyymmdd);

// The memo's lines joined without any separator.
std::string JoinCommentLines(const std::vector<std::string>& lines);

struct HistoryButtons {
  bool NewEnabled = false;
  bool UpdateEnabled = false;
  bool DeleteEnabled = false;
  std::string UpdateCaption;
};
HistoryButtons ComputeHistoryButtons(bool readOnly, bool hasRows);

// Dates between the tables and the windows: "YYYYMMDD" and whole days (0 is blank).
std::string StoredDate(TDateTime date);
TDateTime DateOfStored(std::string_view yyyymmdd);

// Money fields as exact amounts.
Currency ReadMoney(DATA4 d, const char* field);
bool WriteMoney(DATA4 d, const char* field, Currency value);
// The same where a blank field stays blank (nullopt).
using Amount = std::optional<Currency>;
Amount ReadAmount(DATA4 d, const char* field);
bool WriteAmount(DATA4 d, const char* field, const Amount& value);

// What a window hands back on close.
struct HistoryResult {
  bool HasPayments = false;
  TDateTime PaidDate = 0;  // the latest payment date; today when there is none
  Currency TotalPaid;
};

// The payer field's choices: the non-empty payer texts in order.
std::vector<std::string> PayerChoicesOf(const std::string& payer1, const std::string& payer2,
                                        const std::string& payer3);
// The window's result from its rows: the latest date and the total, or today and 0.
HistoryResult HistoryResultOf(bool hasRows, const std::string& latestDate, Currency totalPaid);
// A field's text (memo text for a memo) without trailing blanks.
std::string FieldText(DATA4 d, const char* field);

// The caller's part: "PD" with the paid date and amount, or "TR" with an
// empty date and 0, written at once into the header row `number` of the
// kind's header table. The header handle is the caller's (a claim form's
// locked row or a list's table); it stays open and keeps its locks.
bool WritePaidFields(const core::recordsets::RecordSetContext& ctx, bool institutional, long number,
                     const HistoryResult& result, DATA4 callerHeader = 0);

// After the window of an open claim form: the paid fields written, then the
// claim's backup copy (if any) given the same payments and paid fields, so a
// later Cancel of the form keeps them.
bool RecordPaymentHistoryOnOpenClaim(const core::recordsets::RecordSetContext& ctx, bool institutional,
                                     long number, const HistoryResult& result, DATA4 callerHeader = 0);

}  // namespace claims::payments
