/*
 * Tracks edits in the diagnosis and procedure fields and acts when they are left. Entering a field
 * clears state.diagnosisChanged and a change sets it; on exit icdCheck searches the ICD tables for
 * a changed code, writes the version indicator through FieldLookup, clears the mark and hands the
 * exit to the host. The exits that can lead to the second page do this first and test for the jump
 * afterwards, because the test reads where the focus has gone.
 */
#include "claims/institutional/lookups/diagnosis_handlers.h"

#include "claims/institutional/lookups/code_text.h"
#include "common/text_util.h"

namespace claims::institutional::lookups {

void DiagnosisHandlers::DiagProcEnter(const std::string&) { host_.state.diagnosisChanged = false; }

// Changes made while the form loads or the document is scattered leave the mark alone, so they
// cause no ICD search on exit.
void DiagnosisHandlers::DiagProcChange(const std::string& control) {
  if (host_.context.loading() || host_.context.document.scattering) return;
  host_.state.diagnosisChanged = true;
  host_.changed(control);
}

void DiagnosisHandlers::icdCheck(const std::string& control, bool rewritten) {
  if (host_.state.diagnosisChanged) {
    const framework::ControlSpec* spec = host_.spec(control);
    const std::string field = spec ? (spec->fieldName.empty() ? spec->linkedField : spec->fieldName) : std::string();
    std::string indicator;
    int version = 0;
    if (host_.settings.icd10Support) {
      const bool procedure = field.size() >= 7 && field.substr(3, 4) == "PROC";
      const std::string text = host_.text(control);
      const std::string code = common::Trim(std::string_view(text).substr(0, std::min<std::size_t>(7, text.size())));
      if (!code.empty()) {
        // Read before lastIcdVersion is overwritten below, since the default can fall back on it.
        const int byDefault = lookup_.GetDefaultIcdVersion();
        const std::string now = lookup_.GetIcdVersionIndicator(field);
        const int current = now == "0" ? 2 : now == "9" ? 1 : 0;
        // The default version is tried first. With no default (0) the present indicator decides:
        // "0" puts ICD-10 first, "9" or none puts ICD-9 first. The other version is still tried
        // when the first finds nothing.
        const bool icd9First = byDefault == 1 || (byDefault != 2 && current != 2);
        const int order[2] = {icd9First ? 1 : 2, icd9First ? 2 : 1};
        for (int v : order) {
          codes::TICDSelectionOptions options;
          options.Version = static_cast<std::uint8_t>(v);
          options.CodeType = procedure ? 1 : 0;
          if (host_.dialogs.FindICDCode(options, code)) {
            indicator = v == 2 ? "0" : "9";
            version = v;
            break;
          }
        }
      }
    }
    // A code found in neither table, an empty field or ICD-10 support switched off arrives here
    // with "" and 0, which blanks the old indicator and forgets the last version.
    lookup_.SetIcdVersionIndicator(field, indicator);
    host_.state.lastIcdVersion = version;
    host_.state.diagnosisChanged = false;
  }
  host_.fieldExit(control, rewritten);
}

void DiagnosisHandlers::DiagProcIcdCheckExit(const std::string& control) { icdCheck(control); }

void DiagnosisHandlers::CleanupDiagnosisExit(const std::string& control) {
  // "4019 Y" has six characters with a blank before the last, so it is split into "4019 " and 'Y';
  // "4019" has no such blank and stays as typed.
  const std::string text = host_.trimmed(control);
  // A code, a blank and the letter: the letter goes to its place.
  const bool rewrite = text.size() >= 3 && text.size() <= 7 && text[text.size() - 2] == ' ';
  if (rewrite) {
    host_.fill(control, CodeWithLetter(std::string_view(text).substr(0, text.size() - 1), text.back()));
    host_.store(control);
  }
  icdCheck(control, rewrite);
}

bool DiagnosisHandlers::anyFilled(const char* stem, int from, int to) const {
  for (int i = from; i <= to; ++i)
    if (!host_.trimmed(stem + std::to_string(i)).empty()) return true;
  return false;
}

void DiagnosisHandlers::jumpToSecondPage(const std::string& exited, const std::string& tested, bool continuation,
                                         const std::string& returnControl, const std::string& target) {
  const std::string now = host_.view().activeControl();
  // Jump only when the focus went to the next tab stop; a click elsewhere or a step back is left
  // alone.
  if (now.empty() || now != host_.nextTabStop(exited)) return;
  // A filled second page (continuation) leads on even when the setting is off or the tested field
  // is empty.
  const bool byField = host_.settings.autoJumpRelatedFields && !host_.errorFlashing() && !host_.trimmed(tested).empty();
  if (!byField && !continuation) return;
  host_.state.returnPlace = LookupState::ReturnPlace{"tabDiagnosis", "", returnControl};
  host_.showPageAndFocus("tabDiagnosis2", target);
}

void DiagnosisHandlers::ODiag17Exit(const std::string& control) {
  CleanupDiagnosisExit(control);
  // The way back leads on to the field after the first page's diagnoses.
  jumpToSecondPage(control, "ODiag17", anyFilled("ODiag", 18, 24), host_.tabNeighbour("ODiag17", 1), "ODiag18");
}

void DiagnosisHandlers::ECode3Exit(const std::string& control) {
  CleanupDiagnosisExit(control);
  jumpToSecondPage(control, "ECode3", anyFilled("ECode", 4, 12), host_.tabNeighbour("ECode3", 1), "ECode4");
}

void DiagnosisHandlers::OProcDate5Exit(const std::string& control) {
  host_.fieldExit(control);
  // The exited field is a date, so no ICD check runs; the jump looks at OProc5, the code beside
  // it.
  const bool continuation = anyFilled("OProc", 6, 24) || anyFilled("OProcDate", 6, 24);
  jumpToSecondPage(control, "OProc5", continuation, "AttPhysLastOrgName", "OProc6");
}

// Closes at most one list per call, the first visible one in the given order; a hideList hook
// replaces the plain hiding.
void DiagnosisHandlers::hideFirstVisible(std::initializer_list<const char*> lists) {
  for (const char* list : lists) {
    if (!host_.view().hasControl(list) || !host_.view().visible(list)) continue;
    if (host_.hooks.hideList) {
      host_.hooks.hideList(list);
    } else {
      host_.view().setVisible(list, false);
    }
    return;
  }
}

void DiagnosisHandlers::ScrollBoxDiagnosisClick() {
  hideFirstVisible({"AttPhysIDList", "OperPhysIDList", "OtherPhysIDList"});
}

void DiagnosisHandlers::ScrollBoxDiagnosis2Click() {
  hideFirstVisible({"OtherOperPhysIDList", "RenderPhysIDList", "ReferPhysIDList"});
}

}  // namespace claims::institutional::lookups
