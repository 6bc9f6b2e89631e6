/*
 * Gives the payer and header handlers their view of the form: texts and groups by control name,
 * with stores, field exits and change notices passed on to hooks that are skipped when unset.
 * Whether a payer is present is answered from two sides, the controls on screen and the row number
 * in the document copy.
 */
#include "claims/professional/header/header_access.h"

#include "claims/field_exit/field_exit.h"
#include "claims/framework/error_presenter.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"

namespace claims::professional::header {

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

HeaderAccess::HeaderAccess(form::ProfessionalFormContext& context, const framework::ControlTable& controls,
                           HeaderSeams seams)
    : context(context), controls(controls), seams(std::move(seams)), groups_(controls) {}

const core::Settings& HeaderAccess::settings() const { return document().core().settings; }

std::string HeaderAccess::trimmed(std::string_view control) const { return common::Trim(view().value(control)); }

// A name missing from the control table counts as empty; otherwise the control's class decides
// what empty means.
bool HeaderAccess::isEmpty(std::string_view control) const {
  const framework::ControlSpec* s = controls.find(control);
  return !s || claims::field_exit::IsControlEmpty(s->cls, text(control));
}

void HeaderAccess::store(std::string_view control, bool append) {
  if (context.hooks.storeControlValue) context.hooks.storeControlValue(control, append);
}

void HeaderAccess::fieldExit(std::string_view control) {
  if (context.hooks.fieldExit) context.hooks.fieldExit(control);
}

void HeaderAccess::put(std::string_view control, std::string_view text) {
  if (!view().hasControl(control)) return;
  // The value goes in first because the store hook receives just the name and the append flag.
  view().setValue(control, text);
  store(control, true);
}

void HeaderAccess::commonChange(std::string_view control) {
  if (context.hooks.controlChanged) context.hooks.controlChanged(control);
}

int HeaderAccess::payerOf(std::string_view control) const { return claims::header::PayerOfRowGroup(group(control)); }

bool HeaderAccess::payerHasData(int payer) const {
  // Payer 2, for example, is judged by group 22.
  for (const std::string& c : groupControls(20 + payer))
    if (!isEmpty(c)) return true;
  return false;
}

bool HeaderAccess::payerHasRow(int payer) const {
  // Payers count from 1 and the array from 0, so payer must be 1 to 3.
  return document().copy.payers[static_cast<std::size_t>(payer - 1)].recNo > 0;
}

bool HeaderAccess::focusToFormButton() const { return claims::field_exit::IsFormButton(view().activeControl()); }

bool HeaderAccess::errorFlashRunning() const { return context.errors && context.errors->ErrorFlashRunning(); }

}  // namespace claims::professional::header
