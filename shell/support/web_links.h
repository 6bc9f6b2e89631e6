// The web help links and the information links of the Help menu, as the
// settings give them, and the addresses the one-shot timer opens for them.
#pragma once

#include <string>
#include <vector>

#include "core/core_state.h"

namespace shell {

inline constexpr int kWebHelpLinkCount = 5;
inline constexpr const char* kWebHelpLinkItemPrefix = "WebHelpLinkItem";

// Pending actions of the main window's one-shot timer that this menu asks for.
inline constexpr int kPendingWebHelpLink = 1;
inline constexpr int kPendingMedicareNSVInfo = 2;
inline constexpr int kPendingHIPAACertInfo = 3;
inline constexpr int kPendingPrivacyPolicy = 4;
inline constexpr int kPendingUpdateReminder = 5;

struct WebHelpLink {
  int Index = 0;  // 1 to 5: the item's tag
  std::string Caption;
  std::string URL;
};

// The links with both caption and address set, in index order.
std::vector<WebHelpLink> WebHelpLinks(const core::Settings& settings);

// What the Help menu shows when it opens.
struct HelpMenuVisibility {
  bool onlineSoftwareUpdate = false;
  bool medicareNSVInformation = false;
  bool hipaaCertificationInformation = false;
  bool privacyPolicy = false;
  bool onlineSoftwareUpdateDivider = false;  // update, NSV or HIPAA shown
};
HelpMenuVisibility ComputeHelpMenuVisibility(const core::Settings& settings);

// The address of web help link `index` with "%SERVER_DIR%\", "%INSTALL_DIR%\"
// and "%USER_EMAIL%" replaced (the e-mail address percent-encoded). A target
// without a scheme is a local path: its '\' become '/'. Empty when the link
// is not set.
std::string WebHelpLinkTarget(const core::Core& core, int index);

// The address of pending action 2 to 5, or "" for any other.
std::string InformationLinkURL(const core::Settings& settings, int pendingAction);

// Whether a target is an address with a scheme ("https:", "mailto:") rather
// than a local path.
bool HasUrlScheme(const std::string& target);

// The failure boxes of the links: with the Internet sentence for web
// addresses, without it for a local document.
inline constexpr const char* kOpenDocumentFailedText =
    "Unable to open the specified document. You must have a functional Internet connection to access these "
    "web-based resources.";
inline constexpr const char* kDocumentNotOpenedText = "Unable to open the specified document.";
// The web help links' own wording.
inline constexpr const char* kWebHelpLinkFailedText =
    "Unable to open the specified document. You must have a functional  Internet connection to access these "
    "web-based resources.";

// The failure box of a web help link: the Internet sentence only for a
// target that begins with HTTP or WWW, in any case.
const char* WebHelpLinkFailureText(const std::string& target);

// Percent-encodes every byte but the unreserved characters of RFC 3986.
std::string PercentEncode(const std::string& text);

}  // namespace shell
