// The institutional form's surrogate controls: hidden one-character fields
// through which the rule base reports an error on a recurring group as a
// whole (its first row, its first empty row, a role's name). Before such an
// entry enters the error list it moves to the group's visible control, the
// row the user should be taken to and that control's linked name.
#pragma once

#include "claims/error_display/error_entries.h"
#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::recurring {

// A surrogate's target replaced as its group says; false, untouched, for
// any other control. key gives the moved entry its screen position.
bool MapSurrogateErrorTarget(form::InstitutionalFormContext& context, claims::error_display::ErrorTarget& target,
                             const claims::error_display::PositionKey& key);

}  // namespace claims::institutional::recurring
