// Attaches the field exit to the professional form: the common exit on
// every data control the form gives the common exit, the context's field
// exit, value store and change hooks, and the bottom buttons' clicks when
// the form has none of its own. The form keeps the returned handlers for
// its life.
#pragma once

#include <memory>

#include "claims/professional/field_exit/bottom_buttons.h"
#include "claims/professional/field_exit/professional_field_exit.h"

namespace claims::professional::field_exit {

struct ProfessionalFieldExitHandlers {
  ProfessionalFieldExitHandlers(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                                edits::TEditValidationList& list, framework::ControlRefs& refs,
                                platform::UserInteraction* interaction)
      : exit(form, table, list, refs, interaction), buttons(form, interaction) {}
  ProfessionalFieldExitHandlers(const ProfessionalFieldExitHandlers&) = delete;
  ProfessionalFieldExitHandlers& operator=(const ProfessionalFieldExitHandlers&) = delete;

  ProfessionalFieldExit exit;
  BottomButtons buttons;
};

// Settings are read from the process's settings.
std::unique_ptr<ProfessionalFieldExitHandlers> RegisterProfessionalFieldExit(
    form::ProfessionalFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
    framework::ControlRefs& refs, platform::UserInteraction* interaction);

// The memos whose change handler is the attachment narrative's.
inline constexpr std::string_view kAttachmentNarratives[] = {"AttAmbPurposeRoundTrip", "AttAmbPurposeStretcher",
                                                             "AttChiSymptomDesc"};

}  // namespace claims::professional::field_exit
