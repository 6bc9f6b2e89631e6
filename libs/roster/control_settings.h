// The roster control settings of a data folder's BSRSTER.CTL.
#pragma once

#include <string>
#include <string_view>

namespace roster {

struct TRosterControlSettings {
  // Code lists replacing the built-in vaccine lists, by roster type.
  std::string InfluenzaHcpcsOverride, PneumoniaHcpcsOverride, HepatitisHcpcsOverride, TdapHcpcsOverride,
      MeningococcalHcpcsOverride;
  // Default diagnoses, ICD-9 and ICD-10, by roster type.
  std::string InfluenzaDiagnosisOverride, InfluenzaDiagnosisIcd10Override;
  std::string PneumoniaDiagnosisOverride, PneumoniaDiagnosisIcd10Override;
  std::string HepatitisDiagnosisOverride, HepatitisDiagnosisIcd10Override;
  std::string TdapDiagnosisOverride, TdapDiagnosisIcd10Override;
  std::string MeningococcalDiagnosisOverride, MeningococcalDiagnosisIcd10Override;
  int MaxLinesPerRoster = 99;
  bool AutoGeneratePatientControlNumbers = true;
  bool SaveClaimsWithCleanStatus = false;
  bool AllowNonMedicareRosterBilling = false;
  bool SkipZeroAmountVaccineServiceLines = false;
  bool SkipZeroAmountAdminServiceLines = false;
  bool CentralFluBillerDefault = false;
  bool NeedsCentralFluBillerPrompt = false;
};

inline constexpr std::string_view kRosterControlFileName = "BSRSTER.CTL";

// The settings of the file as text (lines "key=value").
TRosterControlSettings ParseRosterControlText(std::string_view text);
// The settings of dataDir + BSRSTER.CTL; the defaults when it is missing or unreadable.
TRosterControlSettings ReadRosterControlFile(const std::string& dataDir);

}  // namespace roster
