// The lookups and code-field handlers of the institutional claim form,
// attached to the form through its context: the field lookup and the
// unique-provider fill as the context's hooks, the code row, value amount
// and diagnosis handlers on their controls.
#pragma once

#include <memory>

#include "claims/institutional/lookups/code_rows.h"
#include "claims/institutional/lookups/diagnosis_handlers.h"
#include "claims/institutional/lookups/field_lookup.h"
#include "claims/institutional/lookups/lookup_host.h"

namespace claims::institutional::lookups {

class InstitutionalLookupHandlers {
 public:
  InstitutionalLookupHandlers(form::InstitutionalFormContext& context, const framework::ControlTable& table,
                              platform::UserInteraction& interaction, LookupDialogs& dialogs)
      : host(context, table, interaction, dialogs), lookup(host), codeRows(host), diagnoses(host, lookup) {}
  InstitutionalLookupHandlers(const InstitutionalLookupHandlers&) = delete;
  InstitutionalLookupHandlers& operator=(const InstitutionalLookupHandlers&) = delete;

  LookupHost host;
  FieldLookup lookup;
  CodeRowHandlers codeRows;
  DiagnosisHandlers diagnoses;
};

// Fills the context's lookup hooks and attaches the handlers. The handlers
// must outlive the context's use of them.
void RegisterInstitutionalLookups(InstitutionalLookupHandlers& handlers);

// The form's entry: handlers over the context's control table, the
// program's dialogs and interaction and the settings of its core, kept
// alive by the hooks and handlers they attach (so they live as long as the
// context). The form passes its own fills.
std::shared_ptr<InstitutionalLookupHandlers> RegisterInstitutionalLookups(form::InstitutionalFormContext& context,
                                                                          LookupHooks hooks = {});

// The handlers the form's entry registered for a context (nullptr when
// none are alive): the save reads the chooser count, the keyboard commands
// the return place, the Qt form hands them the amount keys.
std::shared_ptr<InstitutionalLookupHandlers> LookupHandlersOf(const form::InstitutionalFormContext& context);

// A transmitted claim opened for change keeps its patient: the patient name
// fields have no lookup then (the PCN stays locked).
bool LookupSwitchedOff(const form::InstitutionalFormContext& context, std::string_view control);

// The dialogs the program's lookups open. Until the Qt program installs
// its own, every dialog is cancelled at once.
void SetProgramLookupDialogs(std::shared_ptr<LookupDialogs> dialogs);
LookupDialogs& ProgramLookupDialogs();

}  // namespace claims::institutional::lookups
