/*
 * Turns the list's filter boxes and advanced values into one dBASE filter expression, and the
 * chosen sort into an index expression. Box entries are first reduced to their codes, then the
 * basic and the advanced conditions are built separately and joined at the end. Values that were
 * not given add no condition, and typed text goes through QuoteExprText before it enters an
 * expression.
 */
#include "eligibility/list/elig_list_filter.h"

#include "dbaccess/expr_quote.h"
#include "platform/delphi/format_date_time.h"

namespace eligibility::list {

namespace {

using dbaccess::QuoteExprText;

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

void Add(const std::string& condition, std::string& expr) {
  // The operator goes only between conditions, so the first one added to an empty expression
  // stands alone.
  if (!expr.empty()) expr += ".AND.";
  expr += condition;
}

// One side of the name range: a last name, or last name "," first name.
void AddNameBound(const std::string& name, const char* op, std::string& expr) {
  if (name.empty()) return;
  const std::size_t comma = name.find(',');
  if (comma == std::string::npos) {
    Add(std::string("E_PTLNAME") + op + QuoteExprText(name), expr);
    return;
  }
  // "DOE, JANE" is split at the first comma into DOE and JANE; trimming removes the blank after
  // the comma.
  const std::string_view all(name);
  Add(std::string("E_PTLNAME") + op + QuoteExprText(Trimmed(all.substr(0, comma))), expr);
  Add(std::string("E_PTFNAME") + op + QuoteExprText(Trimmed(all.substr(comma + 1))), expr);
}

void AddDateBound(const char* field, const char* op, TDateTime d, std::string& expr) {
  // DTOS gives yyyymmdd, where text order equals date order. The time of day is dropped, so an
  // upper bound includes its whole day.
  if (d > 0)
    Add(std::string("DTOS(") + field + ")" + op + "'" + platform::delphi::FormatDateTime("yyyymmdd", d) + "'", expr);
}

void AddText(const char* field, const std::string& value, std::string& expr) {
  if (!value.empty()) Add(std::string(field) + "=" + QuoteExprText(value), expr);
}

}  // namespace

std::vector<std::string> LocationItems() { return {kLocationEL, kLocationTR}; }

std::vector<std::string> StatusItems(std::string_view location) {
  if (EntryCode(location, 2) == "TR") return {kAllItem, "CLN -- clean/ready", "ERR -- has errors"};
  return {kAllItem, "CLN -- clean/ready", "ERF -- has fatal errors", "ERR -- has errors", "HLD -- held",
          "UNP -- unprocessed"};
}

std::string EntryCode(std::string_view entry, std::size_t width) {
  if (entry == kAllItem) return "";
  // "CLN -- clean/ready" with width 3 gives "CLN". An entry without the separator is cut at width
  // instead.
  const std::size_t dash = entry.find(" -- ");
  return std::string(Trimmed(entry.substr(0, dash == std::string_view::npos ? width : std::min(dash, width))));
}

std::string BasicFilterExpression(const EligListFilterInput& in) {
  std::string expr = "E_LOCATION=" + QuoteExprText(in.location.substr(0, 2));
  Add("E_REQNUM>0", expr);
  // A LOB code has no fixed length here, so the wide limit leaves the cut to the separator.
  const std::string status = EntryCode(in.status, 3), lob = EntryCode(in.lob, 100);
  if (!status.empty()) Add("E_STATUS=" + QuoteExprText(status), expr);
  if (!lob.empty()) Add("E_LOB=" + QuoteExprText(lob), expr);
  return expr;
}

std::string AdvancedFilterExpression(const EligListFilterInput& in) {
  const EligListAdvancedValues& a = in.advanced;
  if (!a.Active()) return "";
  std::string expr;
  if (!a.patientPcn.empty()) {
    std::string upper = a.patientPcn;
    // Makes the PCN act as a prefix: "123" is padded with 17 Z to 20 characters, and the range
    // then takes in values that begin with 123 and go on with digits or capitals. A value of 20 or
    // more characters is its own upper bound.
    if (upper.size() < 20) upper.append(20 - upper.size(), 'Z');
    Add("E_PCN>=" + QuoteExprText(a.patientPcn) + ".AND.E_PCN<=" + QuoteExprText(upper), expr);
  }
  AddNameBound(a.fromName, ">=", expr);
  AddNameBound(a.thruName, "<=", expr);
  AddText("E_ISID01", a.payerId, expr);
  AddDateBound("E_DTADD", ">=", a.entryFrom, expr);
  AddDateBound("E_DTADD", "<=", a.entryThru, expr);
  AddDateBound("E_PROCDATE", ">=", a.submitFrom, expr);
  AddDateBound("E_PROCDATE", "<=", a.submitThru, expr);
  AddText("E_CLERK", a.userId, expr);
  return expr;
}

std::string EligListFilterExpression(const EligListFilterInput& in) {
  const std::string basic = BasicFilterExpression(in), advanced = AdvancedFilterExpression(in);
  if (advanced.empty()) return basic;
  // The inversion covers only the advanced part, so location, status and LOB still hold. The
  // parentheses make .NOT. apply to that whole part instead of its first condition.
  if (in.advanced.invert) return "(" + basic + ").AND.(.NOT.(" + advanced + "))";
  return basic + ".AND." + advanced;
}

std::string EligListSortExpression(EligListSort sort, std::string_view locationCode) {
  // Needs the bare code; the full box entry "TR -- submitted" would not match. Submitted requests
  // use the submission date as the last sort part, others the entry date.
  const bool tr = locationCode == "TR";
  switch (sort) {
    case EligListSort::PatientName:
      return tr ? "E_PTLNAME+E_PTFNAME+DTOS(E_PROCDATE)" : "E_PTLNAME+E_PTFNAME+DTOS(E_DTADD)";
    case EligListSort::Pcn: return tr ? "E_PCN+DTOS(E_PROCDATE)" : "E_PCN+DTOS(E_DTADD)";
    case EligListSort::EntryDate: return "DTOS(E_DTADD)+E_PTLNAME+E_PTFNAME";
    case EligListSort::SubmitDate: return "DTOS(E_PROCDATE)+E_PTLNAME+E_PTFNAME";
    case EligListSort::None: break;
  }
  // Without a chosen sort the list runs by request number.
  return "E_REQNUM";
}

}  // namespace eligibility::list
