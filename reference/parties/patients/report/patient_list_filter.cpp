/*
 * Turns the values of the filter dialog into a dBASE filter, the matching readable criteria and a
 * sort tag. Both texts grow side by side, one part for each value given, so a new condition needs
 * its criteria part too. The heading line and the payer column are built from the results.
 */
#include "reference/parties/patients/report/patient_list_filter.h"

#include "common/text_util.h"
#include "dbaccess/expr_quote.h"

namespace reference::parties::patients {

namespace {

void Join(std::string& to, const std::string& part, const char* separator) {
  if (!to.empty()) to += separator;
  to += part;
}

// Compares only as many leading characters as were typed, so an upper bound keeps the names that
// begin with it. "SM" as upper bound gives SUBSTR(PT_L_NAME,1,2)<='SM', which keeps SMITH and
// drops SNOW.
std::string LeadingName(const std::string& name, const char* op) {
  return "SUBSTR(PT_L_NAME,1," + std::to_string(name.size()) + ")" + op + dbaccess::QuoteExprText(name);
}

}  // namespace

PatientListQuery BuildPatientListQuery(const PatientListRequest& r) {
  PatientListQuery q;
  const auto filter = [&](const std::string& part) { Join(q.Filter, part, ".and."); };
  const auto criteria = [&](const std::string& part) { Join(q.Criteria, part, " ; "); };
  if (!r.PCN.empty()) {
    filter("PT_PCN=" + dbaccess::QuoteExprText(r.PCN));
    criteria("PCN: " + r.PCN);
  }
  if (!r.FromLName.empty()) filter(LeadingName(r.FromLName, ">="));
  if (!r.ThruLName.empty()) filter(LeadingName(r.ThruLName, "<="));
  if (!r.FromLName.empty() && !r.ThruLName.empty())
    criteria("NAME: \"" + r.FromLName + "\" TO \"" + r.ThruLName + "\"");
  else if (!r.FromLName.empty())
    criteria("NAME: \"" + r.FromLName + "\" TO END");
  else if (!r.ThruLName.empty())
    criteria("NAME: START TO \"" + r.ThruLName + "\"");
  if (!r.PrimaryPayerID.empty()) {
    const std::string id = dbaccess::QuoteExprText(r.PrimaryPayerID);
    // The parentheses hold the two payer fields together. Without them a following .and. would
    // bind to the alternate ID alone.
    filter("(PT_PRI_PYI=" + id + ".OR.PT_PRA_PYI=" + id + ")");
    criteria("PAYER: " + r.PrimaryPayerID);
    q.PayerID = common::Trim(r.PrimaryPayerID);
  }
  if (r.Active == ActiveStatus::Active) {
    filter("PT_FLAG='Y'");
    criteria("ACTIVE: YES");
  } else if (r.Active == ActiveStatus::Inactive) {
    filter("PT_FLAG='N'");
    criteria("ACTIVE: NO");
  }
  q.Tag = r.SortByPCN ? "BY_PCN" : "BY_NAME";
  return q;
}

std::string FilterCriteriaLine(const std::string& criteria) {
  return "Filter Criteria: [" + (criteria.empty() ? std::string("Include All Patients") : criteria) + "]";
}

std::string PayerColumnText(const std::string& filterPayerID, const std::string& primaryPayerID,
                            const std::string& altPrimaryPayerID) {
  // Under a payer filter a row may have matched on either ID, so the column shows the one searched
  // for.
  if (!filterPayerID.empty()) return filterPayerID;
  if (!common::Trim(primaryPayerID).empty()) return primaryPayerID;
  return altPrimaryPayerID;
}

}  // namespace reference::parties::patients
