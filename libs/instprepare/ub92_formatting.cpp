#include "libs/instprepare/ub92_formatting.h"

#include <array>
#include <cmath>

#include "common/flatfile/numeric_fields.h"
#include "common/text_util.h"

namespace instprepare {

namespace {

namespace ff = common::flatfile;

// The widths whose zero is kept; a zero is an exact value, whose text does
// not depend on the locale.
constexpr int kZeroWidths = 20;
constexpr int kZeroDecimals = 4;

bool keptZero(double value, int width) {
  return value == 0 && !std::signbit(value) && width >= 0 && width < kZeroWidths;
}

}  // namespace

ff::FieldText OverpunchedAmount(int width, double value, const ff::NumericSignRules& rules) {
  if (!keptZero(value, width)) return ff::FormatOverpunchedAmount(width, value, rules);
  // By rules: the three switches as bits.
  static const auto zeros = [] {
    std::array<std::array<ff::FieldText, kZeroWidths>, 8> table;
    for (std::size_t k = 0; k < table.size(); ++k)
      for (int w = 0; w < kZeroWidths; ++w)
        table[k][static_cast<std::size_t>(w)] =
            ff::FormatOverpunchedAmount(w, 0.0, {(k & 1) != 0, (k & 2) != 0, (k & 4) != 0});
    return table;
  }();
  const std::size_t k = (rules.AnsiOutput ? 1u : 0u) | (rules.SignAnsiNegative ? 2u : 0u) |
                        (rules.SignNumericFields ? 4u : 0u);
  return zeros[k][static_cast<std::size_t>(width)];
}

ff::FieldText ImpliedDecimalValue(int digits, int decimals, double value) {
  if (!keptZero(value, digits) || decimals < 0 || decimals > kZeroDecimals)
    return ff::FormatImpliedDecimalValue(digits, decimals, value);
  static const auto zeros = [] {
    std::array<std::array<ff::FieldText, kZeroWidths>, kZeroDecimals + 1> table;
    for (int d = 0; d <= kZeroDecimals; ++d)
      for (int w = 0; w < kZeroWidths; ++w)
        table[static_cast<std::size_t>(d)][static_cast<std::size_t>(w)] = ff::FormatImpliedDecimalValue(w, d, 0.0);
    return table;
  }();
  return zeros[static_cast<std::size_t>(decimals)][static_cast<std::size_t>(digits)];
}

ff::FieldText OverpunchedInteger(long long value, int width, const ff::NumericSignRules& rules) {
  // Zero or more, in fewer digits than the width: no sign rule touches it,
  // and its text is its digits zero-filled.
  long long limit = 1;
  for (int n = 0; n < width && n < 18; ++n) limit *= 10;
  if (value >= 0 && width > 0 && width <= 18 && value < limit) return {CounterDigits(value, width), true};
  return ff::FormatOverpunchedInteger(value, width, rules);
}

common::flatfile::NumericSignRules SignRulesOf(const prepcore::PrepareOptions& options, bool ansiOutput) {
  return {ansiOutput, options.On("Sign_Ansi_Negative_Numbers"), options.On("Sign_Numeric_Fields")};
}

std::string FormatTaxIdWithSeparator(std::string_view id, std::string_view type,
                                     const prepcore::PrepareOptions& options) {
  return common::flatfile::FormatTaxIdWithSeparator(id, type, options.On("Ansi_Force_Separator_Fed_Tax_EIN"),
                                                    options.On("Ansi_Force_Separator_Fed_Tax_SSN"));
}

std::string FormatAmbulanceMileage(double miles, std::string_view lob, std::string_view payer,
                                   const prepcore::PrepareOptions& options) {
  const std::string& tenths = options.Text("Ansi_Force_Amb_Mileage_Zero_Tenths_List");
  const bool zeroTenths =
      tenths.empty() ? common::Trim(lob) == "BC" : prepcore::IsLobPayerInList(lob, payer, tenths) == "Y";
  const bool leadingZero =
      prepcore::IsLobPayerInList(lob, payer, options.Text("Ansi_Force_Amb_Mileage_Leading_Zero_List")) == "Y";
  return common::flatfile::FormatAmbulanceMileage(miles, zeroTenths, leadingZero);
}

std::string CounterDigits(long long count, int width) {
  if (count < 0 || width <= 0) return common::flatfile::ZeroFillNumericText(std::to_string(count), width).text;
  std::string text(static_cast<std::size_t>(width), '0');
  for (auto at = text.rbegin(); at != text.rend() && count > 0; ++at, count /= 10)
    *at = static_cast<char>('0' + count % 10);
  return text;
}

}  // namespace instprepare
