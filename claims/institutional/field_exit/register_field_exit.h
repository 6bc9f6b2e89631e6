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
  // Without a list or references of the form's, the handlers keep their own.
  InstitutionalFieldExitHandlers(form::InstitutionalFormContext& form, const framework::ControlTable& table,
                                 edits::TEditValidationList* list, framework::ControlRefs* refs,
                                 platform::UserInteraction* interaction);
  ~InstitutionalFieldExitHandlers();
  InstitutionalFieldExitHandlers(const InstitutionalFieldExitHandlers&) = delete;
  InstitutionalFieldExitHandlers& operator=(const InstitutionalFieldExitHandlers&) = delete;

  std::unique_ptr<edits::TEditValidationList> ownList;
  std::unique_ptr<framework::ControlRefs> ownRefs;
  InstitutionalFieldExit exit;
  LineGrid lines;
};

// The form's states the exit asks about (each may be empty: never).
struct InstitutionalExitStates {
  std::function<bool()> suspended;              // not yet activated, closing, force-closed
  std::function<bool()> commandMovesFocus;      // a keyboard command is moving the focus
  std::function<bool()> beforeFirstActivation;  // no field-exit edits yet
};

// The form's registration: its control table and error list from the
// context, the presenter's control references, the process's interaction;
// the handlers live as long as the program (as the form does) or until the
// form registers again.
InstitutionalFieldExitHandlers& RegisterInstitutionalFieldExit(form::InstitutionalFormContext& form,
                                                               InstitutionalExitStates states = {});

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
