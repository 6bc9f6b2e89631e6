/*
 * Supplies the request grid's fixed column table, the list of fields its model reads, and the
 * functions that turn stored values into cell text. A column's EligColumnText value names the kind
 * of text its cell needs; the information source cell draws on name fields that have no column of
 * their own.
 */
#include "eligibility/list/elig_list_columns.h"

namespace eligibility::list {

namespace {
std::string Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return std::string(s);
}
}  // namespace

std::span<const EligColumn> EligListColumns() {
  // Static, so the returned span stays valid after the call. The reply column must remain second,
  // because kReplyColumn is 1.
  static const EligColumn columns[] = {
      {"E_REQNUM", "", 2, EligColumnText::Check},
      {"E_RESPRPT", "Reply?", 7, EligColumnText::Reply},
      {"E_LOCATION", "Loc", 4, EligColumnText::Plain},
      {"E_STATUS", "Status", 6, EligColumnText::Plain},
      {"E_LOB", "LOB", 5, EligColumnText::Plain},
      {"E_PCN", "Patient PCN", 14, EligColumnText::Plain},
      {"E_PTLNAME", "Patient Last", 16, EligColumnText::Plain},
      {"E_PTFNAME", "Pat. First", 10, EligColumnText::Plain},
      {"E_PTDOB", "Pat. DOB", 11, EligColumnText::Date},
      {"E_SBID01", "Subscriber ID", 15, EligColumnText::Plain},
      {"E_ISID01", "Information Source", 24, EligColumnText::InfoSource},
      {"E_DTADD", "Entered", 11, EligColumnText::Date},
      {"E_PROCDATE", "Submitted", 11, EligColumnText::Date},
      {"E_TRACENO", "Request Trace No", 0, EligColumnText::Plain},
      {"E_TRAEINO", "Trace Company ID", 15, EligColumnText::Plain},
      {"E_TRAEAID", "Trace Alt. ID", 15, EligColumnText::Plain},
  };
  return columns;
}

std::span<const char* const> EligListGridFields() {
  // The first 16 names repeat the column order; a column added or moved above needs the same
  // change here.
  static const char* const fields[] = {"E_REQNUM", "E_RESPRPT", "E_LOCATION", "E_STATUS",  "E_LOB",
                                       "E_PCN",    "E_PTLNAME", "E_PTFNAME",  "E_PTDOB",   "E_SBID01",
                                       "E_ISID01", "E_DTADD",   "E_PROCDATE", "E_TRACENO", "E_TRAEINO",
                                       "E_TRAEAID", "E_ISORGNM", "E_ISLNAME", "E_ISFNAME"};
  return fields;
}

// Shows only whether a response name is stored, not the name; a field of blanks counts as none.
std::string ReplyText(std::string_view responseName) { return Trim(responseName).empty() ? "" : "Yes"; }

std::string InfoSourceText(std::string_view id, std::string_view org, std::string_view last, std::string_view first) {
  // The organisation wins over a person's name. ID 12345 without an organisation, with DOE and
  // JANE, gives "12345 - DOE, JANE"; with no names the ID stands alone.
  std::string text = Trim(id);
  if (!Trim(org).empty()) return text + " - " + Trim(org);
  if (!Trim(last).empty()) return text + " - " + Trim(last) + ", " + Trim(first);
  return text;
}

std::string DateCellText(std::string_view raw) {
  const std::string d = Trim(raw);
  // Anything but eight digits gives an empty cell. "20240315" becomes "03/15/2024"; whether the
  // month and day exist is not checked.
  if (d.size() != 8) return "";
  for (char c : d)
    if (c < '0' || c > '9') return "";
  return d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(0, 4);
}

}  // namespace eligibility::list
