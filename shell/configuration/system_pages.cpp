/*
 * Holds the logic behind the system pages: who may reveal them, which switches they show, and how
 * settings travel to a working copy and back. LoadSystemPageValues fills a SystemPageValues from
 * the settings, the pages and ConfigureRules change only that copy, and ApplySystemPageValues
 * writes it to the settings and the parsed global lists. The control file flags take a separate
 * way out through SaveSystemControlFlags. Rules exist both as texts and as parsed lists, and in
 * each pair index 0 is the UB92 side and index 1 the 1500 side. Rule editing runs under exclusive
 * system access, which is given back when the edit ends.
 */
#include "shell/configuration/system_pages.h"

#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "platform/interaction/interaction.h"

namespace shell::configuration {

// The single place that names the right, so the reveal check and any other user of it ask for the
// same one.
int SystemPagesRight() { return core::kRightAccessSystemUtilities; }

// Without a session user the answer is no before any right is looked up.
bool SystemPagesMayBeRevealed(const core::Core& core) {
  return !core.SessionUserID.empty() && core::HasSessionRight(core, SystemPagesRight());
}

// Ctrl+Alt+F9 is accepted whatever page is active and even when the pages are already revealed.
// Shift+7 is an ordinary typing key, so it counts only off the data communication page and while
// the pages are still hidden. The modifiers must match exactly: Ctrl+Alt+Shift+F9 is refused.
bool IsSystemPagesRevealGesture(RevealKey key, bool shift, bool ctrl, bool alt, bool dataCommPageActive,
                                bool pagesRevealed) {
  if (key == RevealKey::F9) return ctrl && alt && !shift;
  if (key == RevealKey::Digit7) return shift && !ctrl && !alt && !dataCommPageActive && !pagesRevealed;
  return false;
}

// ---- Switches ----

namespace {

using SiteMember = bool core::Settings::*;

// In SiteSwitch order.
constexpr std::array<SiteMember, kSystemSiteSwitchCount> kSiteMembers = {
    &core::Settings::EnableUB92Divide37ByLobPayerFeature,
    &core::Settings::Enable1500Divide37ByLobPayerFeature,
    &core::Settings::AllowSubmitterForceSeparatePrepare,
    &core::Settings::EnableUB92NonZipPostalCodes,
    &core::Settings::Enable1500NonZipPostalCodes,
    &core::Settings::EnableMedicareHETSSupport,
    &core::Settings::EnableUB92NcciEdits,
    &core::Settings::ReportUB92NcciEditsAsInformational,
    &core::Settings::Enable1500NcciEdits,
    &core::Settings::Report1500NcciEditsAsInformational,
    &core::Settings::AllowUB92Ansi5010Production,
    &core::Settings::Allow1500Ansi5010Production,
    &core::Settings::HideClaimActivitySchedulingButton,
    &core::Settings::Ansi5010PrepareSeparateFileInst,
    &core::Settings::Ansi5010PrepareSeparateFileAddendaInst,
    &core::Settings::Ansi5010PrepareSeparateFileProf,
    &core::Settings::Ansi5010PrepareSeparateFileAddendaProf,
    &core::Settings::EnableIcd10CodeSupport,
};

}  // namespace

// Each row gives the control name, the caption, a page number (7, 8 or 9) and two indexes, of
// which exactly one is -1. The last is a site switch index for SiteSwitchSetting; rows without one
// carry a number from 0 to 17 in the place before it, each used once. A new row must keep to this
// either-or rule. The table is built on the first call and lives until the program ends, so the
// returned reference may be kept.
const std::vector<SystemSwitch>& SystemSwitches() {
  static const std::vector<SystemSwitch> table = {
      {"chkSkip0001ServiceLineForAnsiOutput",
       "Skip totals service line (Revenue Code = '0001') for Institutional ANSI-837 output", 7, 0, -1},
      {"chkExpectUB92AnsiPatientRelationship",
       "Expect ANSI patient relationship codes in Institutional Printmorph import files", 7, 1, -1},
      {"chkExpectUB92EmcAnsiPatientRelationship",
       "Expect ANSI patient relationship codes in Institutional NSF EMC import files", 7, 2, -1},
      {"chkExpect1500AnsiPatientRelationship",
       "Expect ANSI patient relationship codes in Professional Printmorph import files", 7, 3, -1},
      {"chkExpect1500EmcAnsiPatientRelationship",
       "Expect ANSI patient relationship codes in Professional NSF EMC import files", 7, 4, -1},
      {"chkEnableUB92PrintAnsiPatientRelationship",
       "Use ANSI patient relationship codes when printing Institutional claims", 7, 5, -1},
      {"chkEnableUB92Ansi837Import", "Enable Institutional ANSI-837 claim import function", 7, 6, -1},
      {"chkEnable1500Ansi837Import", "Enable Professional ANSI-837 claim import function", 7, 7, -1},
      {"chkStripIcd9ProcCodesOnAnsiOutpatient",
       "Strip ICD-9/10 procedure codes on Institutional ANSI outpatient claims during import", 7, 8, -1},
      {"chkEnableUB92Divide37ByLobPayerFeature",
       "Enable payer-level split feature for Institutional ANSI-837 transmission files", 7, -1,
       kEnableUB92Divide37ByLobPayerFeature},
      {"chkEnable1500Divide37ByLobPayerFeature",
       "Enable payer-level split feature for Professional ANSI-837 transmission files", 7, -1,
       kEnable1500Divide37ByLobPayerFeature},
      {"chkAllowSubmitterForceSeparatePrepare",
       "Enable force separate prepare option on Submitter reference file records", 7, -1,
       kAllowSubmitterForceSeparatePrepare},
      {"chkRequireUB92ExactProviderMatch",
       "Require exact provider match on Institutional claim imports (use 'Provider Name Match')", 7, 9, -1},
      {"chkRequire1500ExactProviderMatch",
       "Require exact provider match on Professional claim imports (use 'Provider Name Match')", 7, 10, -1},
      {"chkEnableUB92NonZipPostalCodes", "Enable non-ZIP postal codes on Institutional patient/insured addresses", 7,
       -1, kEnableUB92NonZipPostalCodes},
      {"chkEnable1500NonZipPostalCodes", "Enable non-ZIP postal codes on Professional patient/insured addresses", 7, -1,
       kEnable1500NonZipPostalCodes},
      {"chkReportPresentOnAdmissionInFileInfoSegmentK3",
       "Report Present on Admission (POA) info in File Info (K3/2300) segment", 7, 11, -1},
      {"chkEnableMedicareHETSSupport", "Enable real-time Medicare eligibility data function (HETS 270/271)", 7, -1,
       kEnableMedicareHETSSupport},

      {"chkEnableUB92NcciEdits", "Enable external edit processing on Institutional claims (internal use only)", 8, -1,
       kEnableUB92NcciEdits},
      {"chkReportUB92NcciEditsAsInformational",
       "Report any external edit violations on Institutional claims as informational only", 8, -1,
       kReportUB92NcciEditsAsInformational},
      {"chkEnable1500NcciEdits", "Enable external edit processing on Professional claims (internal use only)", 8, -1,
       kEnable1500NcciEdits},
      {"chkReport1500NcciEditsAsInformational",
       "Report any external edit violations on Professional claims as informational only", 8, -1,
       kReport1500NcciEditsAsInformational},
      {"chkSuppressTaxonomyWithServiceFacility",
       "Suppress Institutional Billing Provider Taxonomy code when Service Facility is present", 8, 12, -1},
      {"chkForceUnsupportedAnsiRelationshipCodesToOther",
       "Force unsupported ANSI patient relationship codes to \"other\" on institutional imports", 8, 13, -1},
      {"chkForce1500UnsupportedAnsiRelationshipCodesToOther",
       "Force unsupported ANSI patient relationship codes to \"other\" on professional imports", 8, 14, -1},
      {"chkForceUnsupportedReleaseOfInfoCodes",
       "Force unsupported ANSI Release of Information codes to \"Y\" on institutional imports", 8, 15, -1},
      {"chkForce1500UnsupportedReleaseOfInfoCodes",
       "Force unsupported ANSI Release of Information codes to \"Y\" on professional imports", 8, 16, -1},
      {"chkAutoGenerateLineControlNumbers",
       "Auto-generate unspecified Line Control Numbers on institutional claims (5010 only)", 8, 17, -1},
      {"chkAllowUB92Ansi5010Production", "Allow production of institutional ANSI Version 5010 transmission files", 8,
       -1, kAllowUB92Ansi5010Production},
      {"chkAllow1500Ansi5010Production", "Allow production of professional ANSI Version 5010 transmission files", 8, -1,
       kAllow1500Ansi5010Production},
      {"chkHideClaimActivitySchedulingButton", "Hide the Claim Activity Scheduling button on the main toolbar", 8, -1,
       kHideClaimActivitySchedulingButton},

      {"chkAnsi5010PrepareSeparateFileInst",
       "Prepare institutional 4010A1 and 5010 transactions in separate physical files", 9, -1,
       kAnsi5010PrepareSeparateFileInst},
      {"chkAnsi5010PrepareSeparateFileAddendaInst", " Prepare different inst 5010 addenda in separate physical files",
       9, -1, kAnsi5010PrepareSeparateFileAddendaInst},
      {"chkAnsi5010PrepareSeparateFileProf",
       "Prepare prof/dental 4010A1 and 5010 transactions in separate physical files", 9, -1,
       kAnsi5010PrepareSeparateFileProf},
      {"chkAnsi5010PrepareSeparateFileAddendaProf",
       " Prepare different prof/dental 5010 addenda in separate physical files", 9, -1,
       kAnsi5010PrepareSeparateFileAddendaProf},
      {"chkEnableIcd10CodeSupport", "Enable support for ICD-10 diagnosis and procedure codes", 9, -1,
       kEnableIcd10CodeSupport},
  };
  return table;
}

// The index is the position in kSiteMembers, so 3 gives EnableUB92NonZipPostalCodes. That array
// must follow the SiteSwitch order exactly, because ConfigureRules reads values.site by the enum
// names while loading and applying go by position; two swapped members would exchange their
// settings without any error. The -1 of a row without a site switch turns into a huge unsigned
// number, and at() then throws std::out_of_range.
bool& SiteSwitchSetting(core::Settings& settings, int siteIndex) {
  return settings.*kSiteMembers.at(static_cast<std::size_t>(siteIndex));
}

// Returns a copy of the value, which lets LoadSystemPageValues read from settings it may not
// change.
bool SiteSwitchSetting(const core::Settings& settings, int siteIndex) {
  return settings.*kSiteMembers.at(static_cast<std::size_t>(siteIndex));
}

// ---- Working values ----

RuleTexts CurrentRuleTexts(const core::Settings& s) {
  // The order of each pair, UB92 first and 1500 second, is relied on by every loop over k below
  // and by the assignments in ApplySystemPageValues.
  RuleTexts t;
  t.npi[0] = s.MasterUB92MandateNPIControlSettings;
  t.npi[1] = s.Master1500MandateNPIControlSettings;
  t.prepare5010[0] = s.MasterUB92Prepare5010ControlSettings;
  t.prepare5010[1] = s.Master1500Prepare5010ControlSettings;
  t.icd[0] = s.MasterUB92IcdVersionControlSettings;
  t.icd[1] = s.Master1500IcdVersionControlSettings;
  return t;
}

// Builds from the working lists and not from originalTexts, so rules accepted in ConfigureRules
// are included.
RuleTexts BuiltRuleTexts(const SystemPageValues& v) {
  RuleTexts t;
  for (int k = 0; k < 2; ++k) {
    t.npi[k] = common::BuildMandatedNPIControlSettings(v.npi[k]);
    t.prepare5010[k] = common::BuildPrepare5010ControlSettings(v.prepare5010[k]);
    t.icd[k] = common::BuildIcdVersionControlSettings(v.icd[k]);
  }
  return t;
}

// Takes the snapshot the pages work on. The rule texts are stored first, because the parsing loop
// reads them from values.originalTexts and not from the settings.
void LoadSystemPageValues(const core::Settings& settings, const core::ControlFileFlags& controlFlags,
                          SystemPageValues& values) {
  for (int i = 0; i < kSystemSiteSwitchCount; ++i)
    values.site[static_cast<std::size_t>(i)] = SiteSwitchSetting(settings, i);
  values.controlFlags = controlFlags;
  values.originalTexts = CurrentRuleTexts(settings);
  for (int k = 0; k < 2; ++k) {
    common::ParseMandatedNPIControlSettings(values.originalTexts.npi[k], values.npi[k]);
    common::ParsePrepare5010ControlSettings(values.originalTexts.prepare5010[k], values.prepare5010[k]);
    common::ParseIcdVersionControlSettings(values.originalTexts.icd[k], values.icd[k]);
  }
  // Worked out once from the freshly parsed lists: one rule on either side is enough.
  // ConfigureRules does not update it, so it tells the state at load time, not after an edit.
  values.npiRulesPresent = !values.npi[0].empty() || !values.npi[1].empty();
}

// Copies the whole working copy over the settings, including values the user never touched, so a
// setting changed elsewhere since the load is overwritten. The control file flags are not handled
// here; the caller has to save them with SaveSystemControlFlags.
void ApplySystemPageValues(const SystemPageValues& values, core::Settings& settings, core::GlobalLists& lists) {
  for (int i = 0; i < kSystemSiteSwitchCount; ++i)
    SiteSwitchSetting(settings, i) = values.site[static_cast<std::size_t>(i)];
  // Built once and used for both the settings and the lists below, so the two cannot differ.
  const RuleTexts t = BuiltRuleTexts(values);
  settings.MasterUB92MandateNPIControlSettings = t.npi[0];
  settings.Master1500MandateNPIControlSettings = t.npi[1];
  settings.MasterUB92Prepare5010ControlSettings = t.prepare5010[0];
  settings.Master1500Prepare5010ControlSettings = t.prepare5010[1];
  settings.MasterUB92IcdVersionControlSettings = t.icd[0];
  settings.Master1500IcdVersionControlSettings = t.icd[1];
  // The global lists are parsed from the new texts, not copied from the working lists, so they
  // hold what the same parser makes of the stored settings. Leaving out one of these calls would
  // keep the old rules in use for that list although its setting has changed.
  common::ParseMandatedNPIControlSettings(t.npi[0], lists.MasterUB92MandateNPIControlList);
  common::ParseMandatedNPIControlSettings(t.npi[1], lists.Master1500MandateNPIControlList);
  common::ParsePrepare5010ControlSettings(t.prepare5010[0], lists.MasterUB92Prepare5010ControlList);
  common::ParsePrepare5010ControlSettings(t.prepare5010[1], lists.Master1500Prepare5010ControlList);
  common::ParseIcdVersionControlSettings(t.icd[0], lists.MasterUB92IcdVersionControlList);
  common::ParseIcdVersionControlSettings(t.icd[1], lists.Master1500IcdVersionControlList);
}

// Uses only the controlFlags of the working copy and passes on the result of the save, so the
// caller must look at it to learn of a failure.
bool SaveSystemControlFlags(const std::string& dataDir, const SystemPageValues& values) {
  return core::SaveControlFileFlags(dataDir, values.controlFlags);
}

// ---- Enabling ----

bool NcciInformationalEnabled(bool enableBoxEnabled, bool enableBoxChecked) {
  // A box that is checked but itself disabled does not enable its dependent box, so both states
  // are needed.
  return enableBoxEnabled && enableBoxChecked;
}

// The addenda box depends on the separate file box in the same way, and also on its group being
// shown. A shown group with an enabled but unchecked separate file box gives false.
bool AddendaBoxEnabled(bool groupShown, bool separateFileEnabled, bool separateFileChecked) {
  return groupShown && separateFileEnabled && separateFileChecked;
}

// Reads the settings and not the working copy. Allow837PayerSplitFeature is not among the site
// switches, so nothing the user checks on these pages alters the answer.
bool PayerSplitBoxEnabled(const core::Settings& settings) { return settings.Allow837PayerSplitFeature; }

// ---- Rule configuration buttons ----

std::string_view ExclusiveAccessRefusedText(RuleFamily family) {
  // The ICD family leaves the switch and takes the text after it, which also gives the function a
  // result for a value outside the enum. With no default label, a compiler that warns about
  // unhandled enum values can point here when a family is added.
  switch (family) {
    case RuleFamily::Npi:
      return "Configuring the NPI mandate control settings requires exclusive system access. Instruct all "
             "other users to exit this program before performing this operation.";
    case RuleFamily::Prepare5010:
      return "Configuring the 5010 prepare control settings requires exclusive system access. Instruct all "
             "other users to exit this program before performing this operation.";
    case RuleFamily::IcdVersion:
      break;
  }
  return "Configuring the ICD-10 rules requires exclusive system access. Instruct all other users to exit this "
         "program before performing this operation.";
}

// Returns true when the edit was run, not when the user accepted it; ConfigureRules keeps track of
// that by itself. On a refusal the user is told why and edit is never called.
bool RunUnderExclusiveSystemAccess(core::UserAccessControl& access, RuleFamily family,
                                   const std::function<void()>& edit) {
  // Only a negative result is a refusal; 0 counts as access granted.
  if (access.AcquireExclusiveSystemAccess(true) < 0) {
    platform::currentInteraction().message(ExclusiveAccessRefusedText(family), platform::MessageKind::error);
    return false;
  }
  // The destructor gives the access back on a normal return and also when edit throws and the
  // stack is unwound. It is set up after the refusal check, so access that was never obtained is
  // not released.
  struct Release {
    core::UserAccessControl& a;
    ~Release() { a.ReleaseExclusiveSystemAccess(); }
  } release{access};
  edit();
  return true;
}

// Returns true only when access was granted and the form was accepted; in every other case the
// rules in values stay as they were. An accepted edit changes the working copy alone and reaches
// the settings with ApplySystemPageValues.
bool ConfigureRules(core::UserAccessControl& access, RuleFamily family, bool professionalButton,
                    SystemPageValues& values, const std::function<bool(RuleListFormRequest&)>& showForm) {
  // Set from inside the edit callback, which has no return value of its own. Capturing by
  // reference works because the callback runs before RunUnderExclusiveSystemAccess returns.
  bool accepted = false;
  const bool ran = RunUnderExclusiveSystemAccess(access, family, [&] {
    RuleListFormRequest request;
    request.family = family;
    request.professional = professionalButton;
    // The pointer chosen next points into this object, so it has to be a named local that lives
    // until the texts are copied.
    const RuleTexts built = BuiltRuleTexts(values);
    const std::string* texts = family == RuleFamily::Npi           ? built.npi
                               : family == RuleFamily::Prepare5010 ? built.prepare5010
                                                                   : built.icd;
    // Both texts go to the form whichever button was pressed; professionalButton only sets the
    // side in the request.
    request.texts[0] = texts[0];
    request.texts[1] = texts[1];
    // The defaults come from the boxes as they stand in the working copy, so a box checked but not
    // yet applied already counts. Only the 5010 family fills them; for the others they keep the
    // values the request was created with.
    if (family == RuleFamily::Prepare5010) {
      request.defaultSeparateFile =
          values.site[professionalButton ? kAnsi5010PrepareSeparateFileProf : kAnsi5010PrepareSeparateFileInst];
      request.defaultSeparateAddendaFiles = values.site[professionalButton ? kAnsi5010PrepareSeparateFileAddendaProf
                                                                           : kAnsi5010PrepareSeparateFileAddendaInst];
    }
    // Leaves only the callback, with accepted still false; the access is released as usual.
    if (!showForm(request)) return;
    // The form returns its result in request.texts, and both sides are parsed back, not just the
    // one whose button was pressed. The parsed lists replace the family's working rules, so the
    // next ConfigureRules call starts from them.
    for (int k = 0; k < 2; ++k) {
      switch (family) {
        case RuleFamily::Npi:
          common::ParseMandatedNPIControlSettings(request.texts[k], values.npi[k]);
          break;
        case RuleFamily::Prepare5010:
          common::ParsePrepare5010ControlSettings(request.texts[k], values.prepare5010[k]);
          break;
        case RuleFamily::IcdVersion:
          common::ParseIcdVersionControlSettings(request.texts[k], values.icd[k]);
          break;
      }
    }
    accepted = true;
  });
  return ran && accepted;
}

}  // namespace shell::configuration
