#include "claims/professional/error_display/register_error_display.h"

#include "claims/professional/error_display/shown_rows.h"
#include "claims/professional/error_display/surrogate_targets.h"

namespace claims::professional::error_display {

std::shared_ptr<ProfessionalErrorDisplay> RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                                          const framework::ControlTable& table,
                                                                          edits::TEditValidationList& list) {
  if (!context.errors) return nullptr;
  auto display =
      std::make_shared<ProfessionalErrorDisplay>(context.view, table, list, *context.errors, context.guards);
  form::ProfessionalFormContext* c = &context;
  display->copy = &context.copy();
  display->hooks.cobActive = [c] { return c->cobActive; };
  display->hooks.cobSeen = [c] { return c->cobEverActive; };
  // Until the form answers for its paged groups: the document's current
  // line, and the first row of every other group on show.
  display->hooks.rows.current = [c](std::string_view group) -> int {
    return group == kLines ? c->document.currentLine : group == kSvd ? c->document.currentSvd : 0;
  };
  display->Attach();
  // Whoever records an entry by control alone still lands a surrogate's on
  // its group's control.
  context.hooks.errorTarget = [](std::string_view control) {
    const SurrogateSpec* s = FindProfessionalSurrogate(control);
    return std::string(s ? s->target : control);
  };
  framework::ErrorPresenter& presenter = *context.errors;
  // The presenter's hooks keep the display for the form's life.
  presenter.ShowingControl = [display](const edits::TEditValidationRecord& entry, std::string_view control) {
    return display->ShowingControl(entry, control);
  };
  presenter.InUse = [display, inUse = presenter.InUse](const framework::ControlSpec& s) { return inUse(s); };
  return display;
}

}  // namespace claims::professional::error_display
