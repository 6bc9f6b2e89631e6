// The hidden support pages of the Preferences dialog ("System", "System (2)",
// "System (3)"): the gestures that reveal them and who may reveal them, the
// table of their switches (site settings and the eighteen control-file
// options), their working values with copy-in and copy-back, the enabling
// rules between the boxes, and the rule configuration buttons, which run
// under exclusive system access.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dated_rules.h"
#include "core/control_file_options.h"

namespace core {
class Core;
class UserAccessControl;
struct GlobalLists;
struct Settings;
}  // namespace core

namespace shell::configuration {

// ---- Revealing ----

// The right that guards the support pages: they change site-wide switches
// and the rule lists, and their buttons take exclusive system access, as the
// System Utilities do.
int SystemPagesRight();
// Somebody is signed on with that right.
bool SystemPagesMayBeRevealed(const core::Core& core);

// The function a refusal names.
inline constexpr const char* kSystemPagesFunctionName = "System Settings";

enum class RevealKey { F9, Digit7, Other };
// Ctrl+Alt+F9 on any page (also when already shown); Shift+7 while the
// active page is not "Data Comm" and the pages are still hidden.
bool IsSystemPagesRevealGesture(RevealKey key, bool shift, bool ctrl, bool alt, bool dataCommPageActive,
                                bool pagesRevealed);

// ---- Switches ----

inline constexpr int kSystemSiteSwitchCount = 18;

struct SystemSwitch {
  const char* control;  // the check box's name
  const char* caption;
  int page;              // 7 "System", 8 "System (2)", 9 "System (3)"
  int controlFileIndex;  // 0..17, or -1 for a site setting
  int siteIndex;         // 0..17 into SystemPageValues::site, or -1
};
// Every box of the three pages in page order.
const std::vector<SystemSwitch>& SystemSwitches();
// The site setting behind site switch i.
bool& SiteSwitchSetting(core::Settings& settings, int siteIndex);
bool SiteSwitchSetting(const core::Settings& settings, int siteIndex);

// Site switch indexes the enabling rules and the kept-forms rule refer to.
enum SiteSwitch : int {
  kEnableUB92Divide37ByLobPayerFeature = 0,
  kEnable1500Divide37ByLobPayerFeature,
  kAllowSubmitterForceSeparatePrepare,
  kEnableUB92NonZipPostalCodes,
  kEnable1500NonZipPostalCodes,
  kEnableMedicareHETSSupport,
  kEnableUB92NcciEdits,
  kReportUB92NcciEditsAsInformational,
  kEnable1500NcciEdits,
  kReport1500NcciEditsAsInformational,
  kAllowUB92Ansi5010Production,
  kAllow1500Ansi5010Production,
  kHideClaimActivitySchedulingButton,
  kAnsi5010PrepareSeparateFileInst,
  kAnsi5010PrepareSeparateFileAddendaInst,
  kAnsi5010PrepareSeparateFileProf,
  kAnsi5010PrepareSeparateFileAddendaProf,
  kEnableIcd10CodeSupport,
};

// ---- Working values ----

struct RuleTexts {
  std::string npi[2];  // [0] institutional, [1] professional
  std::string prepare5010[2];
  std::string icd[2];
};

struct SystemPageValues {
  std::array<bool, kSystemSiteSwitchCount> site{};
  core::ControlFileFlags controlFlags{};
  common::TMandatedNPIControlList npi[2];
  common::TPrepare5010ControlList prepare5010[2];
  common::TIcdVersionControlList icd[2];
  RuleTexts originalTexts;  // as the dialog found them
  bool npiRulesPresent = false;
};

RuleTexts CurrentRuleTexts(const core::Settings& settings);
// The rule texts the working lists build.
RuleTexts BuiltRuleTexts(const SystemPageValues& values);

void LoadSystemPageValues(const core::Settings& settings, const core::ControlFileFlags& controlFlags,
                          SystemPageValues& values);

// Copy-back on OK (only when the pages were revealed): the site switches,
// the rule texts into the settings and, parsed again, into the program's
// rule lists. The control-file flags are written by SaveSystemControlFlags.
void ApplySystemPageValues(const SystemPageValues& values, core::Settings& settings, core::GlobalLists& lists);
// False when a control file could not be written.
bool SaveSystemControlFlags(const std::string& dataDir, const SystemPageValues& values);

// ---- Enabling ----

// An informational box follows its NCCI enable box (enabled and checked).
bool NcciInformationalEnabled(bool enableBoxEnabled, bool enableBoxChecked);
// An addenda box: its group shown and its separate-file box enabled and checked.
bool AddendaBoxEnabled(bool groupShown, bool separateFileEnabled, bool separateFileChecked);
// The split boxes need the site's Allow837PayerSplitFeature.
bool PayerSplitBoxEnabled(const core::Settings& settings);

// ---- Rule configuration buttons ----

enum class RuleFamily { Npi, Prepare5010, IcdVersion };

std::string_view ExclusiveAccessRefusedText(RuleFamily family);

// Takes exclusive system access (warning when monitoring is bypassed), runs
// `edit`, and releases the access whatever `edit` does (it may throw). When
// access is refused the family's message is shown, `edit` does not run and
// the result is False.
bool RunUnderExclusiveSystemAccess(core::UserAccessControl& access, RuleFamily family,
                                   const std::function<void()>& edit);

// What a rule list form is handed and hands back.
struct RuleListFormRequest {
  RuleFamily family = RuleFamily::Npi;
  std::string texts[2];              // built from the dialog's lists
  bool professional = false;         // 5010 and ICD: the kind of the form
  bool defaultSeparateFile = false;  // 5010: new rules start with these
  bool defaultSeparateAddendaFiles = false;
};

// One click of a rule configuration button: under exclusive access, shows
// the list form through `showForm` (True = OK, with the texts handed back in
// the request) and parses the returned texts into the family's two working
// lists. The 5010 defaults for new rules are the separate-file and addenda
// boxes of the clicked kind as values.site holds them (the dialog keeps
// values.site in step with the boxes). For NPI the caller runs the
// stage-date detection again (RefreshNpiStageFields) when the result is True.
// False when access was refused or the form was cancelled.
bool ConfigureRules(core::UserAccessControl& access, RuleFamily family, bool professionalButton,
                    SystemPageValues& values, const std::function<bool(RuleListFormRequest&)>& showForm);

}  // namespace shell::configuration
