/*
 * Tracks whether a diagnosis code was typed, finds out on exit which code set knows it, and keeps
 * the answer per diagnosis in one indicator text. Entering a field clears the changed flag and
 * typing sets it; leaving a changed field does the lookup, writes the indicator and remembers the
 * version before the normal field exit runs. The flag and the last found version sit in the shared
 * entry state, one for all diagnoses. Leaving diagnosis 8 or 12 runs the same check first and may
 * then change the page.
 */
#include "claims/professional/lines/diagnosis_checks.h"

#include <cstdlib>

#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::lines {

namespace {
// One character per diagnosis, number n at index n - 1: "9" when found as ICD-9, "0" as ICD-10,
// blank for neither.
const char* const kVersionControl = "DiagVS";

// 0 means no date and sends the caller on to its next source. Text that is not eight digits gives
// it, and so does an impossible day such as 20240230.
platform::delphi::TDateTime StoredDate(std::string_view stored) {
  const std::string t = Trim(stored);
  if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string::npos) return 0;
  const auto d = platform::delphi::TryEncodeDate(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(4, 2).c_str()),
                                                 std::atoi(t.substr(6, 2).c_str()));
  return d ? *d : 0;
}

std::string DiagControl(int n) { return "DiagCode" + std::to_string(n); }

// The page a control sits on ("" when it sits on none).
std::string PageOf(const framework::ControlTable& table, std::string_view control) {
  const framework::ControlSpec* c = table.find(control);
  // The depth limit ends the climb even if the parents form a loop.
  for (int depth = 0; c && depth < 16; ++depth) {
    c = table.find(c->parent);
    if (c && c->cls == framework::ControlClass::Page) return c->name;
  }
  return {};
}
}  // namespace

// C_DIAG10 gives 10; C_DIAGVS gives 0 because its tail is not digits.
int DiagnosisNumber(std::string_view linkedField) {
  if (linkedField.size() < 7 || linkedField.substr(0, 6) != "C_DIAG") return 0;
  const std::string rest(linkedField.substr(6));
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(rest.c_str());
}

void DiagnosisChecks::DiagEnter() { p_.state.diagChanged = false; }

void DiagnosisChecks::DiagChange(std::string_view control) {
  if (!p_.form.loading()) p_.state.diagChanged = true;
  if (p_.controlChanged) p_.controlChanged(control);
}

std::uint8_t DiagnosisChecks::DecideClaimIcdVersion() const {
  if (!p_.settings.EnableIcd10CodeSupport) return kIcd9;
  const std::string lob = p_.Lob();
  std::string payer = p_.Header("C_PAYER_I");
  if (payer.empty()) {
    for (int slot = 0; slot < 3; ++slot) {
      const std::string n = std::to_string(slot + 1);
      // The payer comes from the first filled slot whose LOB equals the claim's; if none does, the
      // rules are asked with an empty payer.
      const bool hasData = p_.doc.copy.payers[static_cast<std::size_t>(slot)].recNo != 0 &&
                           (p_.payerHasData ? p_.payerHasData(slot) : p_.doc.PayerHasData(slot));
      if (hasData && p_.text("PayerLOB" + n) == lob) {
        payer = p_.text("PayerID" + n);
        break;
      }
    }
  }
  // The claim's own date comes first, then the first line's from date, then today, so the rules
  // are asked with a real day.
  platform::delphi::TDateTime date = StoredDate(p_.Header("C_SERVFROM"));
  if (date == 0 && !p_.doc.copy.lines.empty()) {
    const document::LineRecord& first = p_.doc.copy.lines.front();
    if (first.recNo != 0 && document::LineHasData(first)) date = StoredDate(first.values.Get("L_FROM"));
  }
  if (date == 0) date = platform::delphi::Date();
  date = platform::delphi::DateOf(date);
  static const common::TIcdVersionControlList kNoRules;
  bool useIcd9 = false;
  if (common::FindIcdVersionControl(p_.icdRules ? *p_.icdRules : kNoRules, lob, payer, false, date, useIcd9))
    return useIcd9 ? kIcd9 : kIcd10;
  // This can be 0 when no rule matches and the last lookup found nothing, so a caller must not
  // expect only the two constants.
  return static_cast<std::uint8_t>(p_.state.lastFoundIcdVersion);
}

std::string DiagnosisChecks::GetDiagVersionIndicator(std::string_view linkedField) const {
  const int n = DiagnosisNumber(linkedField);
  const std::string vs = p_.form.view.hasControl(kVersionControl) ? p_.form.view.value(kVersionControl) : "";
  if (n < 1 || static_cast<int>(vs.size()) < n) return {};
  return Trim(vs.substr(static_cast<std::size_t>(n - 1), 1));
}

void DiagnosisChecks::SetDiagVersionIndicator(std::string_view linkedField, std::string_view value) {
  const int n = DiagnosisNumber(linkedField);
  if (n < 1) return;
  std::string vs = p_.form.view.value(kVersionControl);
  // Padding keeps each character at its diagnosis: setting number 3 to "0" in "9" gives "9 0", and
  // clearing it again trims back to "9".
  if (static_cast<int>(vs.size()) < n) vs.resize(static_cast<std::size_t>(n), ' ');
  vs[static_cast<std::size_t>(n - 1)] = value.empty() ? ' ' : value.front();
  vs.erase(vs.find_last_not_of(' ') + 1);
  {
    // Within this scope the new text counts as loaded, not typed; the scope ends before the store.
    framework::LoadScope loading(p_.form.load());
    p_.show(kVersionControl, vs);
  }
  p_.Store(kVersionControl, true);
}

bool DiagnosisChecks::AnyDiagCode9To12Filled() const {
  for (int n = 9; n <= 12; ++n)
    if (!p_.text(DiagControl(n)).empty()) return true;
  return false;
}

void DiagnosisChecks::DiagIcdCheckExit(std::string_view control) {
  if (p_.state.diagChanged) {
    const std::string linked = "C_DIAG" + std::string(control.substr(std::string_view("DiagCode").size()));
    std::string found;
    int version = 0;
    const std::string code = p_.text(control);
    if (p_.settings.EnableIcd10CodeSupport && !code.empty()) {
      const std::uint8_t claim = DecideClaimIcdVersion();
      const std::string current = GetDiagVersionIndicator(linked);
      // The claim's version decides which set is tried first, and a code known to both gets that
      // one. With version 0 the old indicator decides: "0" starts with ICD-10, anything else with
      // ICD-9.
      const bool icd9First = claim == kIcd9 || (claim != kIcd10 && current != "0");
      const std::uint8_t order[2] = {icd9First ? kIcd9 : kIcd10, icd9First ? kIcd10 : kIcd9};
      for (std::uint8_t v : order) {
        TICDSelectionOptions options;
        options.Version = v;
        options.CodeType = 0;
        if (p_.reads.findIcdCode && p_.reads.findIcdCode(options, code)) {
          found = v == kIcd9 ? "9" : "0";
          version = v;
          break;
        }
      }
    }
    // Also reached with nothing found, an empty code or ICD-10 support off; the indicator is then
    // blanked and the last version reset to 0.
    SetDiagVersionIndicator(linked, found);
    p_.state.lastFoundIcdVersion = version;
    p_.state.diagChanged = false;
  }
  p_.Exit(control);
}

void DiagnosisChecks::DiagCode8Exit() {
  DiagIcdCheckExit("DiagCode8");
  framework::FormView& view = p_.form.view;
  const std::string next = p_.NextControl("DiagCode8");
  // The jump is only for focus that went forward to the next control; a click elsewhere or a step
  // back is left alone.
  if (next.empty() || view.activeControl() != next) return;
  if (!p_.settings.Claim1500AutoJumpRelatedFields) return;
  if (p_.errorFlashRunning && p_.errorFlashRunning()) return;
  if (p_.text("DiagCode8").empty() && !AnyDiagCode9To12Filled()) return;
  // Diagnoses 9-12 on the same page as 8 follow it in the tab order: no jump.
  const std::string page = PageOf(p_.controls, "DiagCode9");
  if (page.empty() || page == PageOf(p_.controls, "DiagCode8")) return;
  // Saved before the page changes, so that leaving diagnosis 12 can go on at the first service
  // line.
  if (p_.saveReturnTabStop) p_.saveReturnTabStop("tabLines", "tabLineDetail", "ServDateFrom1");
  framework::PageSwitchScope switching(p_.form.guards.switchingPage);
  view.showPage(page);
  view.setFocus("DiagCode9");
}

void DiagnosisChecks::DiagCode12Exit() {
  DiagIcdCheckExit("DiagCode12");
  // If the field exit kept the focus on diagnosis 12, there is no return yet.
  if (p_.form.view.activeControl() != "DiagCode12" && p_.returnFromAutoJump) p_.returnFromAutoJump();
}

void DiagnosisChecks::Register(framework::HandlerBinder& binder) {
  using framework::ControlEvent;
  binder.AttachRow("DiagCode", ControlEvent::Enter, [this](std::string_view) { DiagEnter(); });
  binder.AttachRow("DiagCode", ControlEvent::Change, [this](std::string_view c) { DiagChange(c); });
  binder.AttachRow("DiagCode", ControlEvent::Exit, [this](std::string_view c) {
    if (c == "DiagCode8") {
      DiagCode8Exit();
    } else if (c == "DiagCode12") {
      DiagCode12Exit();
    } else {
      DiagIcdCheckExit(c);
    }
  });
}

}  // namespace claims::professional::lines
