/*
 * Formats numbers, dates, keys, tax IDs, mileage and free text as field texts. A number comes from
 * the shared numeric formatters as a text with a fits flag; a cut or sign step may then change the
 * text, and the flag goes back to the caller with it. The sign rules choose between a leading
 * minus and a sign merged into the last digit by overpunchLast. Nothing is kept between calls but
 * the constant mileage format.
 */
#include "common/flatfile/ub92_fields.h"

#include <cmath>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "platform/delphi/format_settings.h"
#include "platform/delphi/number_text.h"

namespace common::flatfile {

namespace {

// The digit is the index into the table, which must therefore hold ten characters; an empty text
// or one ending in something else is left alone.
void overpunchLast(std::string& text, const char* table) {
  if (text.empty()) return;
  char& last = text.back();
  if (last >= '0' && last <= '9') last = table[last - '0'];
}

constexpr char kNegativeOverpunch[] = "}JKLMNOPQR";
constexpr char kPositiveOverpunch[] = "{ABCDEFGHI";

bool printable(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 32 && u <= 126;
}

}  // namespace

FieldText FormatSignedNumber(long long value, int width) {
  FieldText out = FormatSignedInteger(value, width);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (out.text.size() > w) {
    out.fits = false;
    // Cuts from the left to keep the low digits: 123456 at width 4 becomes "3456", and fits tells
    // the caller that this is not the value.
    out.text.erase(0, out.text.size() - w);
  }
  return out;
}

FieldText FormatOverpunchedInteger(long long value, int width, const NumericSignRules& rules) {
  if (!rules.AnsiOutput || !rules.SignAnsiNegative) return FormatSignedNumber(value, width);
  // The magnitude is formatted, so the sign takes no column: -5 at width 4 goes from "0005" to
  // "000N".
  const long long magnitude = value < 0 ? -value : value;
  FieldText out = FormatSignedNumber(magnitude, width);
  if (value < 0) overpunchLast(out.text, kNegativeOverpunch);
  return out;
}

FieldText FormatOverpunchedAmount(int width, double amount, const NumericSignRules& rules) {
  if (rules.AnsiOutput) return FormatAnsiSignedAmount(width, amount, rules.SignAnsiNegative);
  FieldText out = FormatImpliedDecimalAmount(width, amount);
  // Applies to both signs, and a negative keeps its minus too: -123.41 at width 7 gives
  // "-0001234A".
  if (rules.SignNumericFields) overpunchLast(out.text, kPositiveOverpunch);
  return out;
}

std::string FormatDateField(std::string_view date, int width) {
  std::string text = common::Trim(date);
  if (width >= 0 && text.size() == static_cast<std::size_t>(width)) return text;
  if (text.size() != 8) text = "00000000";
  if (width == 6) return text.substr(2, 6);
  return text;
}

std::string ZeroFillToTen(std::string_view text) {
  std::string out(text);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() < 10) out.append(10 - out.size(), '0');
  return out;
}

std::string BuildThreePartKey(std::string_view a, std::string_view b, std::string_view c) {
  return PadOrCutText(a, 16) + PadOrCutText(b, 8) + PadOrCutText(c, 1);
}

std::string ReplaceNonPrintable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (!printable(c)) c = ' ';
  return out;
}

std::vector<std::string> SplitIntoFixedLines(std::string_view text, std::initializer_list<int> widths) {
  std::vector<std::string> lines(widths.size());
  std::size_t at = 0;
  for (int width : widths) {
    if (at >= 5 || width <= 0) break;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t crlf = text.find("\r\n");
    if (crlf != std::string_view::npos) {
      lines[at] = ReplaceNonPrintable(text.substr(0, std::min(crlf, w)));
      // Goes past the whole line, so what exceeds the width is dropped and not carried into the
      // next line. Without a CR LF the text is dealt out by width, each line starting where the
      // last one stopped.
      text.remove_prefix(crlf + 2);
    } else {
      const std::size_t n = std::min(w, text.size());
      lines[at] = ReplaceNonPrintable(text.substr(0, n));
      text.remove_prefix(n);
    }
    ++at;
  }
  return lines;
}

std::string JoinLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return common::Trim(out);
}

TaxIdKind TaxIdKindOf(std::string_view type) {
  if (type == "E" || type == "24" || type == "EI") return TaxIdKind::Employer;
  if (type == "S" || type == "34" || type == "SY") return TaxIdKind::SocialSecurity;
  return TaxIdKind::Other;
}

std::string InsertTaxIdSeparator(std::string_view id, TaxIdKind kind) {
  const auto part = [&](std::size_t from, std::size_t count) {
    // substr throws when it starts beyond the end, so a short ID is given empty parts instead:
    // "12" as a social security number becomes "12--".
    return from < id.size() ? std::string(id.substr(from, count)) : std::string();
  };
  if (kind == TaxIdKind::Employer) return part(0, 2) + "-" + part(2, std::string::npos);
  if (kind == TaxIdKind::SocialSecurity) return part(0, 3) + "-" + part(3, 2) + "-" + part(5, std::string::npos);
  return std::string(id);
}

std::string FormatTaxIdWithSeparator(std::string_view id, std::string_view type, bool forceEinSeparator,
                                     bool forceSsnSeparator) {
  std::string result(id);
  if (common::Trim(id).empty()) return result;
  const TaxIdKind kind = TaxIdKindOf(type);
  if (kind == TaxIdKind::Other) return result;
  // Comes before the hyphens, whose places count from the front: "0123456789" becomes "123456789"
  // and then "12-3456789".
  if (result.size() == 10 && result.front() == '0') result.erase(0, 1);
  const bool force = kind == TaxIdKind::Employer ? forceEinSeparator : forceSsnSeparator;
  if (force && id.find('-') == std::string_view::npos) result = InsertTaxIdSeparator(result, kind);
  return result;
}

std::string FormatAmbulanceMileage(double miles, bool zeroTenths, bool leadingZero) {
  static const platform::delphi::FormatSettings format = [] {
    platform::delphi::FormatSettings s;
    s.DecimalSeparator = '.';
    return s;
  }();
  std::string text = platform::delphi::FloatToStr(miles, format);
  if (zeroTenths && miles < 100 && text.find('.') == std::string::npos) text += ".0";
  // Zero itself takes the stripping branch even with leadingZero. The loop there leaves the last
  // character, so 0 without zeroTenths gives "0X", while 0.5 without leadingZero gives ".5X".
  if (((miles > 0 && miles < 1) || miles < 0) && leadingZero) {
    if (!text.empty() && text.front() == '.') text.insert(0, 1, '0');
  } else {
    while (text.size() >= 2 && text.front() == '0') text.erase(0, 1);
  }
  return text + "X";
}

}  // namespace common::flatfile
