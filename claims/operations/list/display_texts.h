// The texts the claim list's grid shows for dates, amounts, phone numbers,
// ZIP codes, the payer sequence and the professional billing type.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace claims::operations::list {

using platform::delphi::TDateTime;

enum class ClaimColumnText { Plain, Date, Currency, Phone, Zip, PayerSequence, BillingType };

// How a field of the list's dataset is shown.
ClaimColumnText ClaimColumnTextOf(std::string_view field, bool professional);

// "mm/dd/yyyy"; a zero date shows nothing.
std::string ClaimDateText(TDateTime date);
// "$" + "#,##0.00;(#,##0.00)": -12.5 is "$(12.50)".
std::string ClaimCurrencyText(double amount);
// Through FormatPhoneNumber; empty stays empty.
std::string ClaimPhoneText(std::string_view phone);
std::string ClaimZipText(std::string_view zip);
// "01" "PRI", "02" "SEC", "03" "TER", else "---".
std::string PayerSequenceText(std::string_view sequence);
// "G" "Group", "I" "Indiv", "S" "Solo", else nothing.
std::string BillingTypeText(std::string_view type);

}  // namespace claims::operations::list
