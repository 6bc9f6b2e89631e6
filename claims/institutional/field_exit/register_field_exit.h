// Attaches the field exit to the institutional form's controls: the line
// grid's enter and exit, the extended line fields, the rows of the COB line
// frame, and the common exit on every data control the form gives the
// common exit. The form keeps the returned handlers for its life.
#pragma once

#include <memory>
#include <string_view>

#include "claims/institutional/field_exit/institutional_field_exit.h"
#include "claims/institutional/field_exit/line_grid.h"

namespace claims::institutional::field_exit {

struct InstitutionalFieldExitHandlers {
  InstitutionalFieldExitHandlers(form::InstitutionalFormContext& form, const framework::ControlTable& table,
                                 edits::TEditValidationList& list, framework::ControlRefs& refs,
                                 platform::UserInteraction* interaction);
  ~InstitutionalFieldExitHandlers();
  InstitutionalFieldExitHandlers(const InstitutionalFieldExitHandlers&) = delete;
  InstitutionalFieldExitHandlers& operator=(const InstitutionalFieldExitHandlers&) = delete;

  InstitutionalFieldExit exit;
  LineGrid lines;
};

// Settings are read from the process's settings.
std::unique_ptr<InstitutionalFieldExitHandlers> RegisterInstitutionalFieldExit(
    form::InstitutionalFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
    framework::ControlRefs& refs, platform::UserInteraction* interaction);

// The form's field exit, for the handlers of other units that end in it
// (nothing when none is registered for the form).
InstitutionalFieldExitHandlers* FieldExitOf(form::InstitutionalFormContext& form);
void StoreAndEditOnExit(form::InstitutionalFormContext& form, std::string_view control);

// The grid's columns by control stem, in the row's order.
inline constexpr std::string_view kLineGridStems[] = {"Revcd", "HCPCS",    "Mod1",         "Mod2",
                                                      "Mod3",  "Mod4",     "Rate",         "ServDate",
                                                      "ServDateThru", "Units", "TotChgs", "NonCovChgs"};
// The SVD detail controls of the COB line frame.
inline constexpr std::string_view kSvdDetailControls[] = {"LineSvdAdjDate", "LineSvdProcDesc",
                                                          "LineSvdAmountOwed"};

}  // namespace claims::institutional::field_exit
