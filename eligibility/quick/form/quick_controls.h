// TfrmEligReqEntryLite as data: the four choice boxes, the eligibility
// dates, the subscriber and patient groups, the hidden edits the choices
// fill, the message line and the buttons, in tab order.
#pragma once

#include <cstdint>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "eligibility/document/request_document.h"

namespace eligibility::quick {

inline constexpr std::string_view kLiteFormName = "frmEligReqEntryLite";
inline constexpr const char* kLiteCaption = "Service Type Eligibility Benefit Request Form";
inline constexpr int kLiteHelpContext = 77;
// The owner-drawn boxes' item height at 96 dpi; above, the text height + 4.
inline constexpr int kDrawnItemHeight = 14;

inline constexpr std::string_view kSubscriberGroup = "grpSubscriber";
inline constexpr std::string_view kPatientGroup = "grpPatient";

// The patient controls the relationship "18" clears and disables.
inline constexpr std::string_view kPatientControls[] = {"PatLastName", "PatFirstName", "PatMI",
                                                        "PatNameSuffix", "PatDOB", "PatGender"};

const claims::framework::ControlTable& EligReqEntryLiteControls();

// The form binds only the header table: "E".
claims::framework::LinkedPrefixTable LitePrefixes(const document::RequestKind& kind);

// The combo box an error of a hidden edit is listed under; the control
// itself for every other one.
std::string_view ShownControlOf(std::string_view control);

// Container base + tab order.
std::int64_t LiteScreenPosition(std::string_view control);

}  // namespace eligibility::quick
