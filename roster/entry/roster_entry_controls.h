// The roster entry form as data: the header edits of the general page with
// their hidden resolution fields, the extended page's three groups, and the
// bottom panel. The line grid sits on the general page (its own table).
#pragma once

#include <string>
#include <string_view>

#include "claims/framework/control_table.h"

namespace rosterbilling {

inline constexpr const char* kRosterFormName = "frmRosterBilling1500";
inline constexpr const char* kRosterFormCaption = "Professional Roster Billing Form";
inline constexpr int kRosterHelpContext = 37;
inline constexpr const char* kMainPages = "PageControl1";
inline constexpr const char* kGeneralPage = "tabGeneral";
inline constexpr const char* kExtendedPage = "tabExtended";
inline constexpr const char* kButtonPanel = "PanelButtons";
inline constexpr const char* kBtnSave = "BtnSave";
inline constexpr const char* kBtnClose = "BtnClose";
inline constexpr const char* kBtnSaveWithErrors = "BtnSaveWithErrors";
inline constexpr const char* kBtnErrorList = "BtnErrorList";
inline constexpr const char* kBtnAudit = "BtnAudit";
inline constexpr const char* kErrorLabel = "lblErrorMessage";

const claims::framework::ControlTable& RosterEntryControls();

// The page a header control sits on: kGeneralPage or kExtendedPage.
const char* RosterPageOf(std::string_view control);

// Up / Down between the edits of one page: the edit above or below on screen
// (same column, else the row's last edit before it); "" past the page's
// first or last row. From the general page's last row Down leaves the
// header for the line grid.
std::string RosterHeaderNeighbour(std::string_view control, bool down);
// The header edit Up from the grid's first row goes to.
std::string RosterControlAboveGrid();

}  // namespace rosterbilling
