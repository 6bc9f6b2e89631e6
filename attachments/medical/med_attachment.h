// The institutional medical attachment as a document kind: its four types
// with their type index, the statuses and locations, and the containers of
// each type's entry pages that hold its fields.
#pragma once

#include <string_view>
#include <vector>

namespace attachments::medical {

inline constexpr int kMedicalAttachmentCounter = 12;  // ID_13 of UTILMAST

// The type index of EnterMedicalAttachment and of the entry form.
enum class AttachType : int { Therapy700 = 0, Therapy701 = 1, Ambulance = 2, Esrd = 3 };

// "700", "701", "AMB", "ESR".
std::string_view AttachTypeCode(AttachType type);
// Any stored code but the first three opens as ESRD, a blank one included.
AttachType AttachTypeOfCode(std::string_view code);
inline bool IsTherapy(AttachType type) { return type == AttachType::Therapy700 || type == AttachType::Therapy701; }

// M_STATUS: "UNP" is set by creation, a copy with reset, release and
// reactivate; the save sets "CLN", "ERR" or "ERF"; the list toggles "HLD".
inline constexpr std::string_view kStatusUnprocessed = "UNP";
inline constexpr std::string_view kStatusErrors = "ERR";
inline constexpr std::string_view kStatusFatal = "ERF";
inline constexpr std::string_view kStatusClean = "CLN";
inline constexpr std::string_view kStatusHeld = "HLD";
// M_LOCATION: "CL" from creation and reactivation, "TR" from the prepare run.
inline constexpr std::string_view kLocationClaimList = "CL";
inline constexpr std::string_view kLocationTransmitted = "TR";
inline constexpr std::string_view kNewPcnSequence = "00000";

// Line types of BCMEDATL.
inline constexpr std::string_view kLabTestLine = "LT";
inline constexpr std::string_view kMedDocLine = "MD";

// One container of an entry page and the header fields its edits hold
// (grids hold line fields and name none).
struct AttachmentGroup {
  std::string_view container;
  std::vector<std::string_view> fields;
};

// The containers whose data controls a save checks for the type, in the
// order the save collects them: each type's own copies of the patient and
// claim groups first.
const std::vector<AttachmentGroup>& AttachmentTypeGroups(AttachType type);

}  // namespace attachments::medical
