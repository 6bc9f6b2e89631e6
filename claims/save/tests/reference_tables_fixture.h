// What the save tests of both claim kinds share: the reference tables the
// edit language reads during a save (built empty from the structure
// dictionary), rules added to the edit rule table, and the process's edit
// engine state set up and put back.
#pragma once

#include <initializer_list>
#include <string>

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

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

// The process's folders and settings those of the test's core, the engine fresh.
inline void BeginEditEnvironment(core::Core& c) {
  core::core().folders = c.folders;
  core::core().settings = core::Settings();
  c.settings = core::Settings();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
}

inline void EndEditEnvironment(bool engineOpen) {
  if (engineOpen) edits::CloseEditEngine();
  edits::ResetEditEngine();
  core::core().settings = core::Settings();
  core::core().folders = core::Folders();
}

}  // namespace claims::save::testing_support
