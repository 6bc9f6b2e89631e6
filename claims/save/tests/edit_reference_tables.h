// The reference tables the edit language reads during a save, by their
// descriptions in the structure dictionary (tests and benchmarks build them
// empty), and rules added to the edit rule table.
#pragma once

#include <initializer_list>
#include <string>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::save::testing_support {

inline constexpr std::initializer_list<const char*> kEditReferenceTables = {
    "Edit Rules", "Types of Bill", "Patients", "Payers", "Institutional Providers", "Professional Providers",
    "Physicians", "Submitters", "Revenue Codes", "Revenue Code Assignments", "CPT/HCPCS Codes",
    "Local CPT/HCPCS Codes", "HCPCS Modifiers", "HCPCS Modifier Assignments", "ICD-9 Codes", "ICD-10 Codes",
    "Home Health Treatment Codes", "Place of Service Codes", "Place of Service Assignments",
    "Provider Taxonomy Codes", "Provider Specialties", "Eligibility Service Types", "Claim Adjustment Reason Codes",
    "Remittance Remark Codes", "Code Assignments by Type of Bill", "Condition/Occurrence/Span/Value Codes"};

struct Rule {
  std::string file, field;
  char level = 'F';  // 'F' field level, 'A' record level
  std::string edit, message;
  bool fatal = false;
  bool onceOnly = false;
};

// Appends a production rule to the edit rule table of the main database.
inline void AddRule(const Rule& r) {
  static int seq = 0;
  ++seq;
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("EDIT");
  t.Open();
  t.AppendStart();
  t.ReplaceString("FILE", r.file);
  t.ReplaceString("FIELD", r.field);
  t.ReplaceString("FF_LEVEL", std::string(1, r.level));
  t.ReplaceInteger("SEQ", seq);
  t.ReplaceString("NAME", "R" + std::to_string(seq));
  t.ReplaceString("LEVEL", "9");
  t.ReplaceString("STATUS", "P");
  t.ReplaceBoolean("FATAL", r.fatal);
  t.ReplaceBoolean("ONCEONLY", r.onceOnly);
  t.ReplaceMemo("EDIT", r.edit);
  t.ReplaceMemo("MESSAGE", r.message);
  t.AppendEnd();
  t.Close();
}

}  // namespace claims::save::testing_support
