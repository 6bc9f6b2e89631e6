// The diagnosis and procedure fields of the institutional claim form: the
// ICD version check when a changed code is left, the present-on-admission
// letter typed after a blank, the jumps to "Diag/Proc (2)" and the clicks
// that close the reference-ID lists.
#pragma once

#include <string>

#include "claims/institutional/lookups/field_lookup.h"
#include "claims/institutional/lookups/lookup_host.h"

namespace claims::institutional::lookups {

class DiagnosisHandlers {
 public:
  DiagnosisHandlers(LookupHost& host, FieldLookup& lookup) : host_(host), lookup_(lookup) {}

  void DiagProcEnter(const std::string& control);
  void DiagProcChange(const std::string& control);
  void DiagProcIcdCheckExit(const std::string& control);
  void CleanupDiagnosisExit(const std::string& control);
  void ODiag17Exit(const std::string& control);
  void ECode3Exit(const std::string& control);
  void OProcDate5Exit(const std::string& control);
  void ScrollBoxDiagnosisClick();
  void ScrollBoxDiagnosis2Click();

 private:
  // The indicator of a changed code from the ICD tables, then the field
  // exit.
  void icdCheck(const std::string& control, bool rewritten = false);
  void jumpToSecondPage(const std::string& exited, const std::string& tested, bool continuation,
                        const std::string& returnControl, const std::string& target);
  bool anyFilled(const char* stem, int from, int to) const;
  void hideFirstVisible(std::initializer_list<const char*> lists);

  LookupHost& host_;
  FieldLookup& lookup_;
};

}  // namespace claims::institutional::lookups
