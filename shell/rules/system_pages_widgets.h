// The hidden support pages of the Preferences dialog as widgets: "System",
// "System (2)", "System (3)" and "Superuser". They edit
// shell::configuration::PreferencesState (the system switches, the NPI
// stage-date fields and the six rule lists); the dialog that hosts them
// decides when they are shown and what happens on OK.
//
// Use by the hosting dialog:
//   auto pages = shell::CreateSystemPages(tabs, state);     // after LoadPreferencesState
//   tabs->insertTab(7, pages[0], "System"); ... pages[3] = "Superuser"
//   ...
//   shell::StoreSystemPages(pages, state);    // before ValidatePreferences and on close
//   shell::FocusNpiStageField(pages, stage4);  // after a stage-date validation problem
// The widgets keep a reference to `state`; it must outlive them. The four
// pages share one controller and are meant to live and die together (with
// the dialog that hosts them). A rule
// button writes the edited lists straight into state.system (under exclusive
// system access, then RefreshNpiStageFields for NPI) and refreshes the
// stage-date fields; everything else stays in the widgets until
// StoreSystemPages.
#pragma once

#include <array>

#include "shell/configuration/preferences.h"

class QWidget;

namespace core {
class UserAccessControl;
struct Settings;
}  // namespace core

namespace shell {

enum SystemPageIndex : int { kSystemPage = 0, kSystem2Page = 1, kSystem3Page = 2, kSuperUserPage = 3 };

// The four pages, parented to `parent` and filled from `state`. `settings`
// gives the site switches that show groups and enable boxes
// (AllowMandateNPIControlConfiguration, AllowPrepare5010ControlConfiguration,
// Allow837PayerSplitFeature); `access` takes exclusive system access for the
// rule buttons. Both default to the program's own (core::settings(),
// core::userAccess()).
std::array<QWidget*, 4> CreateSystemPages(QWidget* parent, configuration::PreferencesState& state,
                                          const core::Settings* settings = nullptr,
                                          core::UserAccessControl* access = nullptr);

// The boxes and stage-date texts back into `state` (state.system.site,
// state.system.controlFlags, state.stage3Text / stage4Text).
void StoreSystemPages(const std::array<QWidget*, 4>& pages, configuration::PreferencesState& state);

// The widgets again from `state` (e.g. after the dialog emptied a date field).
void ReloadSystemPages(const std::array<QWidget*, 4>& pages);

// Focuses the Stage 4 or Stage 3 date field of "System (2)".
void FocusNpiStageField(const std::array<QWidget*, 4>& pages, bool stage4);

// The rule list forms, suitable as the showForm callback of
// configuration::ConfigureRules: shows the family's list form modally over
// the active window; True on OK with the edited texts in the request.
// (Declared again in shell/rules/rule_list_forms.h.)
bool ShowRuleListForm(configuration::RuleListFormRequest& request);

}  // namespace shell
