// TfrmMedicalAttachUB92 as data: its seven pages, the three copies of the
// patient and claim groups, the narrative tabs, the ambulance and ESRD
// pages with the two line grids, and the button panel, in tab order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "attachments/medical/med_attachment.h"
#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/mask_text.h"

namespace attachments::medical {

inline constexpr std::string_view kMedFormName = "frmMedicalAttachUB92";
inline constexpr int kMedFormHelpContext = 88;
inline constexpr std::string_view kMedFormCaption = "Institutional Medical Attachment Form";

inline constexpr std::string_view kPageControl = "PageControl1";
inline constexpr std::string_view kNarrativePages = "PageControlTherapyNarratives";
inline constexpr std::string_view kButtonPanel = "PanelButton";
inline constexpr std::string_view kMasterPanel = "cbmMedAttUB92";

inline constexpr std::string_view kTherapyGeneralPage = "tabTherapyGeneral";
inline constexpr std::string_view kTherapyTreatmentPage = "tabTherapyTreatment";
inline constexpr std::string_view kTherapyNarrativesPage = "tabTherapyNarratives";
inline constexpr std::string_view kAmbulanceGeneralPage = "tabAmbulanceGeneral";
inline constexpr std::string_view kAmbulancePickupPage = "tabAmbulancePickup";
inline constexpr std::string_view kEsrdGeneralPage = "tabEsrdGeneral";
inline constexpr std::string_view kEsrdMedicalDocsPage = "tabEsrdMedicalDocs";
inline constexpr std::string_view kMedicalHistoryTab = "tabMedicalHistory";

inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;

// The prefixes of the three group copies and their group names' stems.
struct GroupCopy {
  std::string_view prefix;  // Therapy, Amb, Esrd
  std::string_view stem;    // grpTherapy, grpAmbulance, grpEsrd
};
inline constexpr GroupCopy kGroupCopies[] = {{"Therapy", "grpTherapy"}, {"Amb", "grpAmbulance"}, {"Esrd", "grpEsrd"}};
// The copy a type edits (0 rehabilitation, 1 ambulance, 2 ESRD).
int GroupCopyOf(AttachType type);

// The pages a type shows, its general page first.
const std::vector<std::string_view>& PagesOf(AttachType type);
// "Institutional Medical Attachment Form (700)" ...
std::string MedFormCaption(AttachType type);

const claims::framework::ControlTable& MedicalAttachmentControls();

// "M" names BCMEDAT, "ML" BCMEDATL.
claims::framework::LinkedPrefixTable MedicalAttachmentPrefixes();

}  // namespace attachments::medical
