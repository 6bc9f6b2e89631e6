/*
 * Converts ESRD line values between the text of a control, the typed entry in memory and the
 * fields of a table row. Input passes through StoreLineValue into the entry, from where
 * WriteLineField copies one field to the current row; the row readers and LineValue serve the
 * opposite direction. The two kinds are told apart by overloads on the entry type, and fields by
 * name, so a new field needs a branch in each by-name function as well as a place in the row
 * reader and in HoldsData. Zero stands for "empty" in numbers and dates throughout.
 */
#include "attachments/medical/med_lines.h"

#include <cmath>
#include <optional>

#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"

namespace attachments::medical {

namespace {

bool filled(const std::string& text) { return !common::TrimView(text).empty(); }

// Trims before cutting, so leading blanks do not use up the width: "  ABCDEF" at width 5 gives
// "ABCDE".
std::string cut(std::string_view text, std::size_t width) {
  std::string t = common::Trim(text);
  if (t.size() > width) t.resize(width);
  return t;
}

// Blank text gives 0 and unreadable text gives no value, so callers can tell a cleared control
// from a bad entry.
std::optional<double> number(std::string_view text) {
  const std::string t = common::Trim(text);
  if (t.empty()) return 0.0;
  return platform::delphi::TryStrToFloat(t);
}

// A lab value of 8 places with 2 decimals: what does not fit is refused.
std::optional<double> labValue(std::string_view text) {
  // Only the size is checked: 100000 is refused, while 12.345 passes with its third decimal.
  const auto v = number(text);
  if (!v || std::fabs(*v) > 99999.99) return std::nullopt;
  return v;
}

// Blank gives 0, which dateText turns back into empty text.
std::optional<TDateTime> date(std::string_view text) {
  const std::string t = common::Trim(text);
  if (t.empty()) return 0.0;
  return platform::delphi::TryStrToDate(t);
}

// With decimals 7.5 becomes "7.50"; without them 12 stays "12". A typed 0 shows as blank, just
// like a value that was never entered.
std::string numberText(double value, bool decimals) {
  if (value == 0) return "";
  return platform::delphi::FormatFloat(decimals ? "0.00" : "0", value);
}

std::string dateText(TDateTime value) { return value == 0 ? "" : platform::delphi::DateToStr(value); }

std::string fieldText(dbaccess::TCBTable& t, const char* field, std::size_t width) {
  return cut(t.FieldAsString(field), width);
}

// Leaves the target alone when there is no value, which is how a refused text keeps the entry's
// old number or date.
template <class T>
bool assign(std::optional<T> value, T& to) {
  if (!value) return false;
  to = *value;
  return true;
}

}  // namespace

// RecNo is left out on purpose of the test: an entry with a row but no values counts as empty, and
// compaction deletes its row. A lab value of 0 is not data either.
bool TEsrdLabTestRecord::HoldsData() const {
  return filled(Hcpcs) || filled(Mod1) || filled(Mod2) || PrevValue != 0 || PrevDate != 0 || CurValue != 0 ||
         CurDate != 0;
}

bool TEsrdMedDocRecord::HoldsData() const {
  return filled(Ndc) || Units != 0 || filled(Place) || filled(Route) || filled(Freq) || DialysisDate != 0 ||
         filled(Justification) || filled(OtherHcpcs) || PrevTestDate != 0 || CurTestDate != 0;
}

// The widths match those in StoreLineValue, so loaded and typed texts obey the same limits. RecNo
// is set by the caller, readPass.
void ReadLabTestRow(dbaccess::TCBTable& t, TEsrdLabTestRecord& e) {
  e.Hcpcs = fieldText(t, "ML_HCPCS", 5);
  e.Mod1 = fieldText(t, "ML_MOD1", 2);
  e.Mod2 = fieldText(t, "ML_MOD2", 2);
  e.PrevValue = t.FieldAsFloat("ML_PRVLB");
  e.PrevDate = t.FieldAsDate("ML_PRVLBDT");
  e.CurValue = t.FieldAsFloat("ML_CURLB");
  e.CurDate = t.FieldAsDate("ML_CURLBDT");
}

void ReadMedDocRow(dbaccess::TCBTable& t, TEsrdMedDocRecord& e) {
  e.Ndc = fieldText(t, "ML_NDC", 11);
  e.Units = t.FieldAsInteger("ML_UNITS");
  e.Place = fieldText(t, "ML_PLACE", 1);
  e.Route = fieldText(t, "ML_ROUTE", 1);
  e.Freq = fieldText(t, "ML_FREQ", 6);
  e.DialysisDate = t.FieldAsDate("ML_EXTDATE");
  e.Justification = fieldText(t, "ML_EXTJUST", 1);
  e.OtherHcpcs = fieldText(t, "ML_OSHCPCS", 5);
  e.PrevTestDate = t.FieldAsDate("ML_OSPRVDT");
  e.CurTestDate = t.FieldAsDate("ML_OSCURDT");
}

// The table must already stand on the entry's row, which StoreLineField ensures through
// PositionLineRow. A name that matches no branch writes nothing and gives no signal.
void WriteLineField(dbaccess::TCBTable& t, const TEsrdLabTestRecord& e, std::string_view field) {
  const std::string f(field);
  if (field == "ML_HCPCS") t.ReplaceString(f, e.Hcpcs);
  else if (field == "ML_MOD1") t.ReplaceString(f, e.Mod1);
  else if (field == "ML_MOD2") t.ReplaceString(f, e.Mod2);
  else if (field == "ML_PRVLB") t.ReplaceFloat(f, e.PrevValue);
  else if (field == "ML_PRVLBDT") t.ReplaceDate(f, e.PrevDate);
  else if (field == "ML_CURLB") t.ReplaceFloat(f, e.CurValue);
  else if (field == "ML_CURLBDT") t.ReplaceDate(f, e.CurDate);
}

void WriteLineField(dbaccess::TCBTable& t, const TEsrdMedDocRecord& e, std::string_view field) {
  const std::string f(field);
  if (field == "ML_NDC") t.ReplaceString(f, e.Ndc);
  else if (field == "ML_UNITS") t.ReplaceInteger(f, e.Units);
  else if (field == "ML_PLACE") t.ReplaceString(f, e.Place);
  else if (field == "ML_ROUTE") t.ReplaceString(f, e.Route);
  else if (field == "ML_FREQ") t.ReplaceString(f, e.Freq);
  else if (field == "ML_EXTDATE") t.ReplaceDate(f, e.DialysisDate);
  else if (field == "ML_EXTJUST") t.ReplaceString(f, e.Justification);
  else if (field == "ML_OSHCPCS") t.ReplaceString(f, e.OtherHcpcs);
  else if (field == "ML_OSPRVDT") t.ReplaceDate(f, e.PrevTestDate);
  else if (field == "ML_OSCURDT") t.ReplaceDate(f, e.CurTestDate);
}

// In the text branches the comma operator assigns first and then returns true, so a text is cut to
// fit but never refused; numbers and dates can fail through assign.
bool StoreLineValue(TEsrdLabTestRecord& e, std::string_view field, std::string_view text) {
  if (field == "ML_HCPCS") return e.Hcpcs = cut(text, 5), true;
  if (field == "ML_MOD1") return e.Mod1 = cut(text, 2), true;
  if (field == "ML_MOD2") return e.Mod2 = cut(text, 2), true;
  if (field == "ML_PRVLB") return assign(labValue(text), e.PrevValue);
  if (field == "ML_PRVLBDT") return assign(date(text), e.PrevDate);
  if (field == "ML_CURLB") return assign(labValue(text), e.CurValue);
  if (field == "ML_CURLBDT") return assign(date(text), e.CurDate);
  return false;
}

bool StoreLineValue(TEsrdMedDocRecord& e, std::string_view field, std::string_view text) {
  if (field == "ML_NDC") return e.Ndc = cut(text, 11), true;
  if (field == "ML_UNITS") {
    const auto v = number(text);
    // 4 places: what does not fit is refused, never cut.
    if (!v || std::fabs(std::round(*v)) > 9999) return false;
    e.Units = static_cast<int>(std::lround(*v));
    return true;
  }
  if (field == "ML_PLACE") return e.Place = cut(text, 1), true;
  if (field == "ML_ROUTE") return e.Route = cut(text, 1), true;
  if (field == "ML_FREQ") return e.Freq = cut(text, 6), true;
  if (field == "ML_EXTDATE") return assign(date(text), e.DialysisDate);
  if (field == "ML_EXTJUST") return e.Justification = cut(text, 1), true;
  if (field == "ML_OSHCPCS") return e.OtherHcpcs = cut(text, 5), true;
  if (field == "ML_OSPRVDT") return assign(date(text), e.PrevTestDate);
  if (field == "ML_OSCURDT") return assign(date(text), e.CurTestDate);
  return false;
}

// Texts come back as stored, so a control refreshed from here shows the trimmed and cut form of
// what was typed. An unknown field gives empty text.
std::string LineValue(const TEsrdLabTestRecord& e, std::string_view field) {
  if (field == "ML_HCPCS") return e.Hcpcs;
  if (field == "ML_MOD1") return e.Mod1;
  if (field == "ML_MOD2") return e.Mod2;
  if (field == "ML_PRVLB") return numberText(e.PrevValue, true);
  if (field == "ML_PRVLBDT") return dateText(e.PrevDate);
  if (field == "ML_CURLB") return numberText(e.CurValue, true);
  if (field == "ML_CURLBDT") return dateText(e.CurDate);
  return "";
}

std::string LineValue(const TEsrdMedDocRecord& e, std::string_view field) {
  if (field == "ML_NDC") return e.Ndc;
  // Units are shown without decimals, and 0 units as blank.
  if (field == "ML_UNITS") return numberText(e.Units, false);
  if (field == "ML_PLACE") return e.Place;
  if (field == "ML_ROUTE") return e.Route;
  if (field == "ML_FREQ") return e.Freq;
  if (field == "ML_EXTDATE") return dateText(e.DialysisDate);
  if (field == "ML_EXTJUST") return e.Justification;
  if (field == "ML_OSHCPCS") return e.OtherHcpcs;
  if (field == "ML_OSPRVDT") return dateText(e.PrevTestDate);
  if (field == "ML_OSCURDT") return dateText(e.CurTestDate);
  return "";
}

}  // namespace attachments::medical
