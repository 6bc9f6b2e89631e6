// The UB-92 field routines with the run's switches: the sign rules of the
// output, the tax ID hyphens and the mileage lists of the claim's LOB and
// payer.
#pragma once

#include <string>
#include <string_view>

#include "common/flatfile/ub92_fields.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

common::flatfile::NumericSignRules SignRulesOf(const prepcore::PrepareOptions& options, bool ansiOutput);
// FormatOverpunchedAmount and FormatImpliedDecimalValue. Most of a claim's
// optional amounts (taxes, non-covered charges, drug costs, empty value
// codes) are zero: the text of a zero is made once for each width. Another
// exact amount has its digits written at once.
common::flatfile::FieldText OverpunchedAmount(int width, double value, const common::flatfile::NumericSignRules& rules);
common::flatfile::FieldText ImpliedDecimalValue(int digits, int decimals, double value);
// FormatOverpunchedInteger; a count that fits (units, days) has its digits
// written straight away.
common::flatfile::FieldText OverpunchedInteger(long long value, int width,
                                               const common::flatfile::NumericSignRules& rules);
std::string FormatTaxIdWithSeparator(std::string_view id, std::string_view type,
                                     const prepcore::PrepareOptions& options);
std::string FormatAmbulanceMileage(double miles, std::string_view lob, std::string_view payer,
                                   const prepcore::PrepareOptions& options);
// A record sequence or line number at its width: the last digits, zero-filled,
// as the file's counters keep them.
std::string CounterDigits(long long count, int width);

}  // namespace instprepare
