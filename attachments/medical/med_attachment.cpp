/*
 * Maps the attachment types to their stored codes and back, and lists for each type the entry page
 * containers with the header fields they hold. The patient and claim field lists are written once
 * and copied into each type's groups under that type's own container names. A new field of either
 * list therefore reaches all types at once.
 */
#include "attachments/medical/med_attachment.h"

namespace attachments::medical {

namespace {

// This list and the next must be filled before the first call of AttachmentTypeGroups, which
// copies them.
const std::vector<std::string_view> kPatientFields = {"M_PTLNAME", "M_PTFNAME", "M_PTMI",  "M_PCN",
                                                      "M_HIC",     "M_MEDREC",  "M_PTDOB", "M_PTSEX"};
const std::vector<std::string_view> kClaimFields = {"M_PROVID", "M_PAYID", "M_TOB",    "M_SRVFRDT", "M_SRVTODT",
                                                    "M_ADMITDT", "M_PDIAG", "M_ICNDCN", "M_PROVRSQ", "M_PAYLOB"};

}  // namespace

std::string_view AttachTypeCode(AttachType type) {
  switch (type) {
    case AttachType::Therapy700: return "700";
    case AttachType::Therapy701: return "701";
    case AttachType::Ambulance: return "AMB";
    case AttachType::Esrd: return "ESR";
  }
  // Reached only by a value outside the enumeration; it gives the same default as the way back
  // from a code.
  return "ESR";
}

// Trailing blanks are dropped first, so a padded "AMB " still matches. The comparison is
// case-sensitive: "amb" would open as ESRD.
AttachType AttachTypeOfCode(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  if (code == "700") return AttachType::Therapy700;
  if (code == "701") return AttachType::Therapy701;
  if (code == "AMB") return AttachType::Ambulance;
  return AttachType::Esrd;
}

// Each table is built once, on the first call, and lives until the program ends, so callers may
// keep the reference. Group order matters to the save.
const std::vector<AttachmentGroup>& AttachmentTypeGroups(AttachType type) {
  static const std::vector<AttachmentGroup> therapy = {
      {"grpTherapyClaim", kClaimFields},
      {"grpTherapyPatient", kPatientFields},
      {"ScrollBoxTherapyGeneral", {"M_DISCPLN"}},
      {"grpTherapyTherapist", {"M_THLNAME", "M_THFNAME", "M_THMI", "M_THUPIN", "M_THDESIG", "M_THSIGDT"}},
      {"grpTherapyPhysician", {"M_PYLNAME", "M_PYFNAME", "M_PYMI", "M_PYUPIN", "M_PYSIGDT", "M_PYREFDT"}},
      {"grpTherapyTreatment",
       {"M_ONSETDT", "M_SOCDT", "M_TRDIAG", "M_TRNARR", "M_VISITS", "M_FREQDUR", "M_SERVSTAT", "M_CERTSTAT",
        "M_PROGNOS", "M_POTESTDT", "M_POTFRDT", "M_POTTODT", "M_LSTCRTDT", "M_EVENTDT", "M_PRHFRDT", "M_PRHTODT",
        "M_ESTCOMP", "M_RTEADIM", "M_RTEADIV", "M_RTEADPO"}},
      {"tabMedicalHistory", {"M_MHNARR"}},
      {"tabInitialAssessment", {"M_IANARR"}},
      {"tabFunctionalGoals", {"M_FGNARR"}},
      {"tabPlanOfTreatment", {"M_PTNARR"}},
      {"tabProgressReport", {"M_PRNARR"}},
      {"tabContinuedTreatment", {"M_CTNARR"}},
      {"tabJustification", {"M_JSNARR"}},
      {"tabSymptoms", {"M_SBNARR"}},
      {"tabDrugsAdministered", {"M_DRGNARR"}},
  };
  static const std::vector<AttachmentGroup> ambulance = {
      {"grpAmbulanceClaim", kClaimFields},
      {"grpAmbulancePatient", kPatientFields},
      {"grpAmbulanceGeneral",
       {"M_AMBRSN1", "M_AMBRSN2", "M_AMBRSN3", "M_TRIPS", "M_BASECHG", "M_COSTPM", "M_MILES", "M_COSTMS", "M_COSTIV",
        "M_COSTOX", "M_COSTID", "M_TFRRSN", "M_BYPSRSN", "M_AIRJUST", "M_OTHCHG"}},
      {"ScrollBoxAmbulancePickup", {"M_AMBNARR"}},
      {"grpAmbulancePickup", {"M_PUADDR", "M_PUCITY", "M_PUST", "M_PUZIP", "M_PICKUP"}},
      {"grpAmbulanceDestination", {"M_DSTNM", "M_DSTADDR", "M_DSTCITY", "M_DSTST", "M_DSTZIP", "M_DESTIN"}},
  };
  static const std::vector<AttachmentGroup> esrd = {
      {"grpEsrdClaim", kClaimFields},
      {"grpEsrdPatient", kPatientFields},
      {"grpEsrdLabTests", {"M_ESRDLCNT"}},
      {"ScrollBoxEsrdMedicalDocs", {"M_PTWEIGHT", "M_ESRDMCNT"}},
  };
  // Forms 700 and 701 share one table. Any value that is neither therapy nor ambulance gets the
  // ESRD groups.
  if (IsTherapy(type)) return therapy;
  return type == AttachType::Ambulance ? ambulance : esrd;
}

}  // namespace attachments::medical
