// The line grid as data: the two line pages with their five rows of sixteen
// edits, the row labels, the paging buttons and the insured page.
#pragma once

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/mask_text.h"

namespace rosterbilling {

inline constexpr const char* kLinePages = "PageControlLines";
inline constexpr const char* kPatientPage = "tabLinePatient";
inline constexpr const char* kInsuredPage = "tabLineInsured";
inline constexpr const char* kInsuredPageCaption = "Insured & Misc Info";
inline constexpr const char* kBtnLinesUp = "BtnLinesUp";
inline constexpr const char* kBtnLinesPageUp = "BtnLinesPageUp";
inline constexpr const char* kBtnLinesPageDown = "BtnLinesPageDown";
inline constexpr const char* kBtnLinesDown = "BtnLinesDown";
inline constexpr int kFirstLineGroup = 200;
inline constexpr const char* kZipMask = dbaccess::kZipEditMask.data();

// "R" the header row, "RL" a line row.
claims::framework::LinkedPrefixTable RosterPrefixes();
inline constexpr int kRosterHeaderCode = 1;
inline constexpr int kRosterLineCode = 2;

const claims::framework::ControlTable& RosterLineGridControls();

}  // namespace rosterbilling
