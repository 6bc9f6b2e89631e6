// What the patient list report lists: the filter expression and the
// readable criteria built from the filter dialog's values, the sort tag, the
// heading's criteria line and the payer column.
#pragma once

#include <string>

namespace reference::parties::patients {

enum class ActiveStatus { Active, Inactive, Disregard };

struct PatientListRequest {
  std::string FromLName, ThruLName, PCN, PrimaryPayerID;  // as typed
  ActiveStatus Active = ActiveStatus::Disregard;
  bool SortByPCN = false;
};

struct PatientListQuery {
  std::string Filter;    // PatientListFilter: dBASE conditions joined with ".and."; empty: none
  std::string Criteria;  // PatientListCriteria: readable parts joined with " ; "
  std::string Tag;       // "BY_PCN" or "BY_NAME"
  std::string PayerID;   // the filter's payer ID, trimmed
};

// Typed values enter the filter only as literals.
PatientListQuery BuildPatientListQuery(const PatientListRequest& request);

// The heading's line: "Filter Criteria: [" + criteria + "]", or
// "[Include All Patients]" without criteria.
std::string FilterCriteriaLine(const std::string& criteria);
// Longer criteria print smaller.
inline int FilterCriteriaFontSize(const std::string& criteria) { return criteria.size() > 60 ? 8 : 10; }

// The payer column: the filter's payer, else the primary payer ID when not
// blank, else the alternate primary one.
std::string PayerColumnText(const std::string& filterPayerID, const std::string& primaryPayerID,
                            const std::string& altPrimaryPayerID);

}  // namespace reference::parties::patients
