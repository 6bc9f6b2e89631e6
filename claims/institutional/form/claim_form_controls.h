// The institutional claim form as data: its pages, the header controls bound
// to the claim header, the child controls bound through their linked fields,
// the row groups with their anchors, and the button panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "dbaccess/mask_text.h"

namespace claims::institutional::form {

inline constexpr std::string_view kFormName = "TfrmClaimEntryUB92";
inline constexpr std::string_view kFormCaption = "Institutional Claim Form";
inline constexpr std::string_view kReadOnlyMessage = "Claim cannot be modified.";
// The name the lookup lists know the form by.
inline constexpr std::string_view kLookupFormName = "frmClaimEntryUB92";
// The ZIP controls' mask while the site keeps to US ZIP codes.
inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;

// The page controls and pages.
namespace pages {
inline constexpr std::string_view kMain = "PageControl1";
inline constexpr std::string_view kLines = "PageControlLines";
inline constexpr std::string_view kExtPayer = "PageControlExtPayer";
inline constexpr std::string_view kPatient = "tabPatient";
inline constexpr std::string_view kLinesPage = "tabLines";
inline constexpr std::string_view kLineDetail = "tabLineDetail";
inline constexpr std::string_view kLineCob = "tabLineCOB";
inline constexpr std::string_view kPayerExt = "tabPayerExt";
inline constexpr std::string_view kPrimaryCob = "tabExtPayerPrimaryMedicare";
inline constexpr std::string_view kSecondaryCob = "tabExtPayerSecondaryMedicare";
}  // namespace pages

inline constexpr std::string_view kButtonPanel = "PanelButton";

const framework::ControlTable& InstitutionalClaimControls();

// The page control a page belongs to, "" for none.
std::string_view PageControlOf(std::string_view page);
// Every page of the form, main pages first, each followed by its sub-pages.
const std::vector<std::string>& AllPages();

}  // namespace claims::institutional::form
