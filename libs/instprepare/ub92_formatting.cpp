#include "libs/instprepare/ub92_formatting.h"

#include "common/flatfile/numeric_fields.h"
#include "common/text_util.h"

namespace instprepare {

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
