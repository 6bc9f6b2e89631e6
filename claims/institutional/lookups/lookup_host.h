// What the institutional lookups and code-field handlers work on: the form's
// context, its control table, the person at the screen, the dialogs and
// the settings, and the form's own state these handlers keep (selection
// records of the revenue code, the last looked-up IDs, the ICD state). The
// steps owned by other parts of the form are hooks; an empty hook is
// skipped.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/institutional/form/institutional_form_context.h"
#include "claims/institutional/lookups/lookup_dialogs.h"
#include "claims/institutional/lookups/lookup_settings.h"

namespace platform {
class UserInteraction;
}

namespace claims::institutional::lookups {

// The state the lookups own and the neighbouring handlers read.
struct LookupState {
  codes::TRevCodeSelection revCodeSelection;
  std::string lastPhysicianId, lastFacilityId;
  int lastIcdVersion = 0;  // 0 none, 1 ICD-9, 2 ICD-10; 0 again when the form is activated
  bool diagnosisChanged = false;
  int gemChooserCount = 0;    // added to the usage statistic by the save
  bool forcedUpdate = false;  // Ctrl+Alt+F7 unlocked a read-only claim
  // Where a jump to the additional rows returns: a page, for the extended
  // payer page also its sub-page, and a control. Empty: none pending.
  struct ReturnPlace {
    std::string page, subPage, control;
  };
  std::optional<ReturnPlace> returnPlace;
  std::string valueAmtLeadingZeros;  // typed while the amount was still 0
};

struct LookupHooks {
  // The claim's patient, insured and payer-row fields from the context's
  // patient selection.
  std::function<void()> fillPatient{};
  // The physician group (ID, ID type, names, the matching reference-ID and
  // name rows) of the control the lookup ran on, from the context's
  // physician selection.
  std::function<void(const std::string& control)> fillPhysician{};
  // The control's value into its field or row. Empty: child-row controls
  // through the document; header controls are gathered by the master
  // panel, so they only put the claim into edit mode.
  std::function<void(const std::string& control)> store{};
  // The claim into edit mode. Empty: the document's master edit.
  std::function<void()> editMode{};
  // The claim's submission payer (C_PAYER_I). Empty: read from the header.
  std::function<std::string()> submissionPayerId{};
  // The field-exit edit run of a control (after the handler's own work).
  // Empty: the control is stored as it is, as the form does for a control
  // without an exit of its own.
  std::function<void(const std::string& control)> fieldExit{};
  // The form runs its field exit on every data control before these
  // handlers: they run it again only after they changed the control.
  bool fieldExitRunsFirst = false;
  // The controls whose exit already had a handler when these were attached
  // (the form's field exit): the same as above for those controls.
  std::set<std::string, std::less<>> exitsRunBefore{};
  // The common change handling of a data control. Empty: the claim goes
  // into edit mode unless loading, scattering or read-only.
  std::function<void(const std::string& control)> changed{};
  // Whether the error flash runs. Empty: the context's error presenter.
  std::function<bool()> errorFlashing{};
  // The reference-ID list controls hidden by the scroll-box clicks.
  std::function<void(const std::string& list)> hideList{};
};

struct LookupHost {
  LookupHost(form::InstitutionalFormContext& context, const framework::ControlTable& table,
             platform::UserInteraction& interaction, LookupDialogs& dialogs)
      : context(context), table(table), interaction(interaction), dialogs(dialogs) {}

  form::InstitutionalFormContext& context;
  const framework::ControlTable& table;
  platform::UserInteraction& interaction;
  LookupDialogs& dialogs;
  LookupSettings settings;
  IcdVersionRule icdVersionRule;  // empty: no rule applies
  LookupState state;
  LookupHooks hooks;

  framework::FormView& view() const { return context.view; }
  std::string text(std::string_view control) const;
  std::string trimmed(std::string_view control) const;
  // Writes under the load counter.
  void fill(std::string_view control, std::string_view text);
  // A number, whole at its field's decimals.
  void fillNumber(std::string_view control, double value);
  void store(const std::string& control);
  void editMode();
  // The field-exit run of a handler's step; changedHere: the handler
  // rewrote the control after the form's own run.
  void fieldExit(const std::string& control, bool changedHere = false);
  void changed(const std::string& control);
  void warn(std::string_view message);
  void letMessagesRun();
  bool errorFlashing() const;
  // The page switch flag for the life of a jump.
  void showPageAndFocus(const std::string& page, const std::string& control, const std::string& subPage = {});

  // The COB frames' own control tables: their controls' lookups run here
  // too.
  std::vector<const framework::ControlTable*> frameTables;

  // The control's row of the form's table or of a frame's.
  const framework::ControlSpec* spec(std::string_view control) const;
  int group(std::string_view control) const;
  int lookupKind(std::string_view control) const;
  // The control that takes the focus after (offset > 0) or before the
  // given one in tab order; "" for none. Only controls that can take the
  // focus now count when focusable is set.
  std::string tabNeighbour(std::string_view control, int offset, bool focusable = true) const;
  // Where Tab from control lands: the next tab stop of any kind (fields,
  // buttons) that can take the focus now; "" when none.
  std::string nextTabStop(std::string_view control) const;
  // Visible, enabled and on the pages in front.
  bool canTakeFocus(std::string_view control) const;
  // The control bound to a header field; "" for none.
  std::string controlOfField(std::string_view field) const;
};

}  // namespace claims::institutional::lookups
