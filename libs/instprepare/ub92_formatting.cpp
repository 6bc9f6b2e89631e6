/*
 * Formats amounts, counts, tax IDs and mileage for the records, passing the run's switches to the
 * common field routines. The number functions try a shortcut first and hand over to the general
 * routine whatever it does not cover. A shortcut must give the same text and fit as that routine,
 * so a change to one side needs the other checked. The tables of zeros are filled by the general
 * routines on first use and only read afterwards.
 */
#include "libs/instprepare/ub92_formatting.h"

#include <array>
#include <cmath>

#include "common/flatfile/field_digits.h"
#include "common/flatfile/numeric_fields.h"
#include "common/text_util.h"

namespace instprepare {

namespace {

namespace ff = common::flatfile;

// The widths whose zero is kept; a zero is an exact value, whose text does
// not depend on the locale.
constexpr int kZeroWidths = 20;
constexpr int kZeroDecimals = 4;

// Minus zero also equals 0, so the sign bit is tested to leave it to the code that deals with
// signs. The width bounds keep the table index in range.
bool keptZero(double value, int width) {
  return value == 0 && !std::signbit(value) && width >= 0 && width < kZeroWidths;
}

}  // namespace

// The width counts whole digits and two decimals follow, so 12.34 at width 5 takes seven
// characters.
ff::FieldText OverpunchedAmount(int width, double value, const ff::NumericSignRules& rules) {
  if (keptZero(value, width)) {
    // By rules: the three switches as bits.
    static const auto zeros = [] {
      std::array<std::array<ff::FieldText, kZeroWidths>, 8> table;
      for (std::size_t k = 0; k < table.size(); ++k)
        for (int w = 0; w < kZeroWidths; ++w)
          table[k][static_cast<std::size_t>(w)] =
              ff::FormatOverpunchedAmount(w, 0.0, {(k & 1) != 0, (k & 2) != 0, (k & 4) != 0});
      return table;
    }();
    // The bits must match those the table was filled by: ANSI output with signed negatives and no
    // signed numeric fields is 1 + 2 = 3.
    const std::size_t k = (rules.AnsiOutput ? 1u : 0u) | (rules.SignAnsiNegative ? 2u : 0u) |
                          (rules.SignNumericFields ? 4u : 0u);
    return zeros[k][static_cast<std::size_t>(width)];
  }
  // Another exact amount that fits (nearly every one) has its digits
  // written straight into the field, signed as FormatOverpunchedAmount
  // signs them.
  const bool signLast = rules.AnsiOutput && rules.SignAnsiNegative;
  // When the last digit carries the sign, the units come from the absolute value, so no place is
  // lost to a minus.
  if (long long units = 0; ff::ExactDecimalUnits(signLast ? std::fabs(value) : value, 2, units)) {
    const std::uint64_t magnitude = ff::MagnitudeOf(units);
    // A leading minus costs one place: -99999.99 at width 5 has seven digits, which fit when the
    // last one is signed but not in the six left beside a minus.
    const int room = width + 2 - (units < 0 ? 1 : 0);
    if (room >= 3 && ff::DigitsFit(magnitude, room)) {
      ff::FieldText out = ff::FittingDigits(magnitude, width + 2, units < 0);
      char& last = out.text.back();
      // The digit indexes the sign letters: -12.34 at width 5 ends in 4 and becomes 000123M. Under
      // the other rule the minus stays in front as well, giving -00123D.
      if (signLast && value < 0)
        last = "}JKLMNOPQR"[last - '0'];
      else if (!rules.AnsiOutput && rules.SignNumericFields)
        last = "{ABCDEFGHI"[last - '0'];
      return out;
    }
  }
  // Reached by amounts that are not exact to two decimals, are not finite or do not fit.
  return ff::FormatOverpunchedAmount(width, value, rules);
}

ff::FieldText ImpliedDecimalValue(int digits, int decimals, double value) {
  if (!keptZero(value, digits) || decimals < 0 || decimals > kZeroDecimals)
    return ff::FormatImpliedDecimalValue(digits, decimals, value);
  static const auto zeros = [] {
    // Rows go by decimals and columns by width, the reverse of the routine's argument order.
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
  if (value >= 0 && width > 0 && width <= 18 && ff::DigitsFit(static_cast<std::uint64_t>(value), width))
    return ff::FittingDigits(static_cast<std::uint64_t>(value), width, false);
  // Negatives, widths outside 1 to 18 and values too long for the field end here; -5 at width 4
  // with signed ANSI negatives gives 000N.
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
  // A list that is not empty replaces the BC default altogether: with |MCA|P1| a BC claim of 7
  // miles gives 7X, not 7.0X.
  const bool zeroTenths =
      tenths.empty() ? common::Trim(lob) == "BC" : prepcore::IsLobPayerInList(lob, payer, tenths) == "Y";
  const bool leadingZero =
      prepcore::IsLobPayerInList(lob, payer, options.Text("Ansi_Force_Amb_Mileage_Leading_Zero_List")) == "Y";
  return common::flatfile::FormatAmbulanceMileage(miles, zeroTenths, leadingZero);
}

std::string CounterDigits(long long count, int width) {
  // Handled before the casts below, which would turn a negative width or count into a huge
  // unsigned one.
  if (count < 0 || width <= 0) return common::flatfile::ZeroFillNumericText(std::to_string(count), width).text;
  std::string text(static_cast<std::size_t>(width), '0');
  ff::PutZeroFilledDigits(text.data(), static_cast<std::uint64_t>(count), width);
  return text;
}

}  // namespace instprepare
