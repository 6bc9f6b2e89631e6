// TfrmEligReqEntry as data: its tabs, scroll boxes and groups, every control
// with its binding, class, length, case, mask and tag, in tab order. One
// table serves both kinds; only the prefix table names the kind's tables.
#pragma once

#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "eligibility/document/request_document.h"
#include "dbaccess/mask_text.h"

namespace eligibility::entry {

inline constexpr std::string_view kFormName = "frmEligReqEntry";
inline constexpr int kEligReqEntryHelpContext = 35;

// The table codes of the two prefixes.
inline constexpr int kHeaderTableCode = 1;  // "E"
inline constexpr int kLinesTableCode = 2;   // "EL"

inline constexpr std::string_view kPageControl = "PageControl1";
inline constexpr std::string_view kPatientSubGeneralPage = "tabPatientSubGeneral";
inline constexpr std::string_view kInquiryPage = "tabEBILines";
inline constexpr std::string_view kSourceReceiverPage = "tabSourceReceiver";
inline constexpr std::string_view kPatientSubExtPage = "tabPatientSubExt";
inline constexpr std::string_view kReceiverExtPage = "tabReceiverExt";
inline constexpr std::string_view kButtonPanel = "PanelButton";
inline constexpr std::string_view kLineDetailGroup = "grpEBILinesDetail";

// The four visible line rows, as a row group.
inline constexpr std::string_view kLineRows = "EBILines";
inline constexpr int kVisibleLineRows = 4;
// The group code of visible row 1 (rows 2-4 follow) and of the receiver.
inline constexpr int kFirstLineRowGroup = 200;
inline constexpr int kInfoReceiverGroup = 35;

inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;

const claims::framework::ControlTable& EligReqEntryControls();

// "E" names the kind's header table, "EL" its lines table.
claims::framework::LinkedPrefixTable EligibilityPrefixes(const document::RequestKind& kind);

// The labels and edits the non-ZIP postal code setting changes (the
// receiver's ZIP keeps its mask).
inline constexpr std::string_view kZipLabels[] = {"lblPatientZip", "lblSubZip"};
inline constexpr std::string_view kUnmaskedZips[] = {"PatZip", "SubZip"};
inline constexpr std::string_view kNonZipCaption = "City/St/Cd.";

}  // namespace eligibility::entry
