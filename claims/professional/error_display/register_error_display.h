// The professional form's error display attached to the form: the
// presenter set up over the form's table, the claim's rows for the
// surrogates, the COB and DME frames. The form keeps the display through
// its presenter; the returned pointer is for the units that record entries
// (AddEditErrorEntry), ask for keys (GetControlScreenPosition), go to an
// entry (ShowErrorEntryControl, the error list button) or run Tab-to-error
// (TabHooks), and for the form's paging hooks. Null without a presenter.
#pragma once

#include <memory>

#include "claims/framework/control_table.h"
#include "claims/professional/error_display/professional_error_display.h"
#include "claims/professional/form/professional_form_context.h"
#include "edits/validation_list.h"

namespace claims::professional::error_display {

std::shared_ptr<ProfessionalErrorDisplay> RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                                          const framework::ControlTable& table,
                                                                          edits::TEditValidationList& list);

}  // namespace claims::professional::error_display
