// The professional form's error display attached to the form: the
// presenter set up over the form's table, the claim's rows for the
// surrogates, the COB and DME frames. The form keeps the display through
// its presenter; the returned pointer is for the units that record entries
// (AddEditErrorEntry), ask for keys (GetControlScreenPosition), go to an
// entry (ShowErrorEntryControl, the error list button) or run Tab-to-error
// (TabHooks), and for the form's paging hooks.
#pragma once

#include <memory>

#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/professional/error_display/professional_error_display.h"
#include "claims/professional/form/professional_form_context.h"
#include "edits/validation_list.h"

namespace claims::professional::error_display {

// The container of a control of the form's table: the panel of the page
// that holds it, or its own parent where that is a container already.
std::string ProfessionalContainerOf(const framework::ControlSpec& control);

// Over the form's presenter and error list; null without a presenter.
std::shared_ptr<ProfessionalErrorDisplay> RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                                          const framework::ControlTable& table,
                                                                          edits::TEditValidationList& list);

// For a form that has no error list yet: the list, its presenter (set as
// context.errors) and the display, kept by the context for its life. The
// display reaches the list (list()) and the presenter (presenter()). A
// second call for the same form gives the display made by the first.
ProfessionalErrorDisplay* RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                          const framework::ControlTable& table);
// The same over an error list and control references the form (or its
// save) keeps: the entries every unit records must name their controls
// through the presenter's references.
ProfessionalErrorDisplay* RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                          const framework::ControlTable& table,
                                                          edits::TEditValidationList& list,
                                                          framework::ControlRefs& refs);

}  // namespace claims::professional::error_display
