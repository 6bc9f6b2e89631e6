// The reference tables the edit language reads during a save, built empty
// from the structure dictionary.
#pragma once

#include <initializer_list>

namespace claims::save::testing_support {

inline constexpr std::initializer_list<const char*> kEditReferenceTables = {
    "Edit Rules", "Types of Bill", "Patients", "Payers", "Institutional Providers", "Professional Providers",
    "Physicians", "Submitters", "Revenue Codes", "Revenue Code Assignments", "CPT/HCPCS Codes",
    "Local CPT/HCPCS Codes", "HCPCS Modifiers", "HCPCS Modifier Assignments", "ICD-9 Codes", "ICD-10 Codes",
    "Home Health Treatment Codes", "Place of Service Codes", "Place of Service Assignments",
    "Provider Taxonomy Codes", "Provider Specialties", "Eligibility Service Types", "Claim Adjustment Reason Codes",
    "Remittance Remark Codes", "Code Assignments by Type of Bill", "Condition/Occurrence/Span/Value Codes"};

}  // namespace claims::save::testing_support
