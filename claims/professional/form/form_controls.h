// The professional claim form as data: its pages, the header controls bound
// through the master panel, the payer and line controls bound by LinkedField,
// the line grid, the line sub-pages, both COB payer frames and the COB line
// frame on their pages, and the bottom panel.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "claims/framework/control_table.h"
#include "dbaccess/mask_text.h"

namespace claims::professional::form {

// The pages of the three page controls, in tab order.
inline constexpr std::string_view kPatientPage = "tabPatient";
inline constexpr std::string_view kPayerPage = "tabPayer";
inline constexpr std::string_view kExtPayerPage = "tabPayerExt";
inline constexpr std::string_view kLinesPage = "tabLines";
inline constexpr std::string_view kLineItemsPage = "tabLineDetail";

// The line attachment pages of the kinds AMB .. CMN, as PageControlLines
// holds them from index 6 on.
inline constexpr std::string_view kAttachmentPages[] = {
    "tabAttachAMB", "tabAttachCLI", "tabAttachPOD", "tabAttachCHI", "tabAttachMAM", "tabAttachEPO",
    "tabAttachLPT", "tabAttachHSP", "tabAttachCPO", "tabAttachDEN", "tabAttachCMN"};

const framework::ControlTable& ClaimForm1500Controls();

// The postal code edits take ZIP codes through this mask, unless the site
// enables non-ZIP postal codes: then the captions change, the masks go and
// some edits take nine characters. Controls the form lacks are skipped.
inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;
struct NonZipPostalCodeLayout {
  std::vector<std::pair<std::string, std::string>> captions;  // label, caption
  std::vector<std::string> unmasked, nineCharacters;
};
const NonZipPostalCodeLayout& NonZipPostalCodes();

// The form's help context.
inline constexpr int kClaimForm1500HelpContext = 47;

}  // namespace claims::professional::form
