// The institutional form's error display attached to the form: the
// presenter set up over the form's table, the working copy's rows and the
// COB panels. The form keeps the display through its presenter; the
// returned pointer is for the units that record entries or ask for keys
// (the save: GetScreenPositionKey, SetSurrogateEditValidationEntry) and for
// the recurring groups' surrogate table (mapSurrogate). Null when the form
// has not set its presenter, table and error list yet. A second call for
// the same form gives the display made by the first.
#pragma once

#include <memory>

#include "claims/institutional/error_display/institutional_error_display.h"
#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::error_display {

std::shared_ptr<InstitutionalErrorDisplay> RegisterInstitutionalErrorDisplay(form::InstitutionalFormContext& context);

}  // namespace claims::institutional::error_display
