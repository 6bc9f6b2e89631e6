/*
 * Turns the "key=value" lines of the roster control file into a TRosterControlSettings. Text and
 * file input differ only in how they load the NameValueFile; both then go through settingsOf,
 * which starts from the defaults in the struct and overwrites a field only when its key has a
 * value. Two tables tie key names to struct members, so a new text or switch setting needs a
 * member and a table row, not new code.
 */
#include "libs/roster/control_settings.h"

#include <charconv>
#include <optional>

#include "common/control_file.h"
#include "platform/paths/paths.h"

namespace roster {

namespace {

struct TextKey {
  std::string_view key;
  std::string TRosterControlSettings::*field;
};

struct SwitchKey {
  std::string_view key;
  bool TRosterControlSettings::*field;
};

using S = TRosterControlSettings;

constexpr TextKey kTextKeys[] = {
    {"Influenza_Hcpcs_Override", &S::InfluenzaHcpcsOverride},
    {"Pneumonia_Hcpcs_Override", &S::PneumoniaHcpcsOverride},
    {"Hepatitis_Hcpcs_Override", &S::HepatitisHcpcsOverride},
    {"Tdap_Hcpcs_Override", &S::TdapHcpcsOverride},
    {"Meningococcal_Hcpcs_Override", &S::MeningococcalHcpcsOverride},
    {"Influenza_Diagnosis_Override", &S::InfluenzaDiagnosisOverride},
    {"Influenza_Diagnosis_ICD10_Override", &S::InfluenzaDiagnosisIcd10Override},
    {"Pneumonia_Diagnosis_Override", &S::PneumoniaDiagnosisOverride},
    {"Pneumonia_Diagnosis_ICD10_Override", &S::PneumoniaDiagnosisIcd10Override},
    {"Hepatitis_Diagnosis_Override", &S::HepatitisDiagnosisOverride},
    {"Hepatitis_Diagnosis_ICD10_Override", &S::HepatitisDiagnosisIcd10Override},
    {"Tdap_Diagnosis_Override", &S::TdapDiagnosisOverride},
    {"Tdap_Diagnosis_ICD10_Override", &S::TdapDiagnosisIcd10Override},
    {"Meningococcal_Diagnosis_Override", &S::MeningococcalDiagnosisOverride},
    {"Meningococcal_Diagnosis_ICD10_Override", &S::MeningococcalDiagnosisIcd10Override},
};

constexpr SwitchKey kSwitchKeys[] = {
    {"Auto_Generate_Patient_Control_Numbers", &S::AutoGeneratePatientControlNumbers},
    {"Save_Claims_With_Clean_Status", &S::SaveClaimsWithCleanStatus},
    {"Allow_Non_Medicare_Roster_Billing", &S::AllowNonMedicareRosterBilling},
    {"Skip_Zero_Amount_Vaccine_Service_Lines", &S::SkipZeroAmountVaccineServiceLines},
    {"Skip_Zero_Amount_Admin_Service_Lines", &S::SkipZeroAmountAdminServiceLines},
    {"Central_Flu_Biller_Default", &S::CentralFluBillerDefault},
    {"Needs_Central_Flu_Biller_Prompt", &S::NeedsCentralFluBillerPrompt},
};

// The value as written, upper-cased; nullopt for a missing key or an empty value.
std::optional<std::string> valueOf(const common::NameValueFile& file, std::string_view key) {
  // Upper-casing here is what lets "yes" match "YES" below; it also means that override texts
  // reach the settings in upper case.
  auto value = file.UpperValueOfExactName(key);
  if (value && value->empty()) return std::nullopt;
  return value;
}

TRosterControlSettings settingsOf(const common::NameValueFile& file) {
  TRosterControlSettings s;
  for (const TextKey& k : kTextKeys)
    if (auto v = valueOf(file, k.key)) s.*k.field = *v;
  if (auto v = valueOf(file, "Max_Lines_Per_Roster_Billing")) {
    int n = 0;
    const char* end = v->data() + v->size();
    // from_chars takes no leading plus, so one is stepped over: "+25" gives 25. The whole value
    // must be a number of at least 1; "0", "25 lines" or a number too big for an int gives 99.
    // There is no upper limit, so "500" stays 500.
    const auto [ptr, ec] = std::from_chars(v->data() + (!v->empty() && (*v)[0] == '+'), end, n);
    s.MaxLinesPerRoster = (ec == std::errc() && ptr == end && n >= 1) ? n : 99;
  }
  // A value other than YES switches off, even where the default is on: "Y" for
  // Auto_Generate_Patient_Control_Numbers turns it off, while an empty value leaves it on.
  for (const SwitchKey& k : kSwitchKeys)
    if (auto v = valueOf(file, k.key)) s.*k.field = *v == "YES";
  return s;
}

}  // namespace

TRosterControlSettings ParseRosterControlText(std::string_view text) {
  common::NameValueFile file;
  file.LoadText(text);
  return settingsOf(file);
}

// The file name is appended to dataDir as it stands, so the folder must come with its trailing
// separator.
TRosterControlSettings ReadRosterControlFile(const std::string& dataDir) {
  common::NameValueFile file;
  // Found whatever the case of its name, as the table files are.
  if (!file.Load(platform::resolvePath(dataDir + std::string(kRosterControlFileName)))) return {};
  return settingsOf(file);
}

}  // namespace roster
