// Attaches the field exit to the professional form: the context's field
// exit, value store and change hooks (the form runs them for every control
// without a handler of its own), and the bottom buttons' clicks when the
// form has none of its own. The form keeps the returned handlers for
// its life.
#pragma once

#include <functional>
#include <memory>

#include "claims/professional/field_exit/bottom_buttons.h"
#include "claims/professional/field_exit/professional_field_exit.h"

namespace claims::professional::field_exit {

struct ProfessionalFieldExitHandlers {
  // Without a list or references of the form's, the handlers keep their own.
  ProfessionalFieldExitHandlers(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                                edits::TEditValidationList* list, framework::ControlRefs* refs,
                                platform::UserInteraction* interaction)
      : ownList(list ? nullptr : std::make_unique<edits::TEditValidationList>()),
        ownRefs(refs ? nullptr : std::make_unique<framework::ControlRefs>()),
        exit(form, table, list ? *list : *ownList, refs ? *refs : *ownRefs, interaction),
        buttons(form, interaction) {}
  ProfessionalFieldExitHandlers(const ProfessionalFieldExitHandlers&) = delete;
  ProfessionalFieldExitHandlers& operator=(const ProfessionalFieldExitHandlers&) = delete;

  std::unique_ptr<edits::TEditValidationList> ownList;
  std::unique_ptr<framework::ControlRefs> ownRefs;
  ProfessionalFieldExit exit;
  BottomButtons buttons;
};

// The form's states the exit asks about (each may be empty: never).
struct ProfessionalExitStates {
  std::function<bool()> suspended;              // FFirstActivateExits, FClosing, FForceClose
  std::function<bool()> scattering;             // the claim master panel fills its controls
  std::function<bool()> beforeFirstActivation;  // FFirstActivateChecks
};

// The form's registration with its control table (and error list, when it
// has one); the presenter's control references and the process's
// interaction. The handlers live as long as the program (as the form does)
// or until the form registers again.
ProfessionalFieldExitHandlers& RegisterProfessionalFieldExit(form::ProfessionalFormContext& form,
                                                             const framework::ControlTable& table,
                                                             ProfessionalExitStates states = {},
                                                             edits::TEditValidationList* list = nullptr);

// Settings are read from the process's settings.
std::unique_ptr<ProfessionalFieldExitHandlers> RegisterProfessionalFieldExit(
    form::ProfessionalFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
    framework::ControlRefs& refs, platform::UserInteraction* interaction);

// The memos whose change handler is the attachment narrative's.
inline constexpr std::string_view kAttachmentNarratives[] = {"AttAmbPurposeRoundTrip", "AttAmbPurposeStretcher",
                                                             "AttChiSymptomDesc"};

}  // namespace claims::professional::field_exit
