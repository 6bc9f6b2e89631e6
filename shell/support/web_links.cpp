/*
 * Turns the settings into the Help menu's links, item visibility and failure texts, computing
 * everything from the arguments and keeping no state. Web help links are addressed by a number
 * from 1 to 5: WebHelpLinks lists the complete ones with that number, and WebHelpLinkTarget takes
 * it back to build what is opened. HasUrlScheme decides there whether the target is treated as an
 * address or as a local path.
 */
#include "shell/support/web_links.h"

#include <algorithm>

#include "core/program_command.h"
#include "platform/paths/paths.h"

namespace shell {

namespace {

const std::string* captionOf(const core::Settings& s, int index) {
  switch (index) {
    case 1: return &s.WebHelpCaption1;
    case 2: return &s.WebHelpCaption2;
    case 3: return &s.WebHelpCaption3;
    case 4: return &s.WebHelpCaption4;
    case 5: return &s.WebHelpCaption5;
    default: return nullptr;
  }
}

const std::string* urlOf(const core::Settings& s, int index) {
  switch (index) {
    case 1: return &s.WebHelpURL1;
    case 2: return &s.WebHelpURL2;
    case 3: return &s.WebHelpURL3;
    case 4: return &s.WebHelpURL4;
    case 5: return &s.WebHelpURL5;
    default: return nullptr;
  }
}

// A folder value without its final '/', so that the '\' after the macro
// (now a '/') separates as it did.
std::string folderText(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

}  // namespace

std::vector<WebHelpLink> WebHelpLinks(const core::Settings& settings) {
  std::vector<WebHelpLink> links;
  for (int n = 1; n <= kWebHelpLinkCount; ++n) {
    // The pointers are used without a null check, which holds as long as kWebHelpLinkCount does
    // not exceed the numbers handled in captionOf and urlOf. Raise the count and both switches
    // together.
    const std::string& caption = *captionOf(settings, n);
    const std::string& url = *urlOf(settings, n);
    if (!caption.empty() && !url.empty()) links.push_back({n, caption, url});
  }
  return links;
}

HelpMenuVisibility ComputeHelpMenuVisibility(const core::Settings& s) {
  HelpMenuVisibility v;
  v.onlineSoftwareUpdate = s.EnableSoftwareUpdates;
  v.medicareNSVInformation = s.EnableMedicareNSVInfoWebLink;
  v.hipaaCertificationInformation = s.EnableHIPAACertInfoWebLink;
  v.privacyPolicy = s.EnablePrivacyPolicyWebLink;
  v.onlineSoftwareUpdateDivider = v.onlineSoftwareUpdate || v.medicareNSVInformation || v.hipaaCertificationInformation;
  return v;
}

const char* WebHelpLinkFailureText(const std::string& target) {
  const auto begins = [&target](std::string_view prefix) {
    // substr shortens to what is there, so a target shorter than the prefix, even an empty one,
    // simply compares unequal.
    return platform::equalsIgnoringAsciiCase(std::string_view(target).substr(0, prefix.size()), prefix);
  };
  return begins("HTTP") || begins("WWW") ? kWebHelpLinkFailedText : kDocumentNotOpenedText;
}

bool HasUrlScheme(const std::string& target) {
  // A scheme is a letter followed by letters, digits, '+', '-' or '.', then
  // ':'; one letter before ':' is a drive, not a scheme.
  const std::size_t colon = target.find(':');
  // For "C:\x" the colon is at position 1, so the result is false. A colon further on is not
  // enough either: in "docs/a:b" the loop stops at '/'.
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return false;
  }
  return true;
}

std::string PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be negative for bytes above 127, and its shifted value would then index
    // before the digit table. As unsigned, byte 0xE9 gives digits 14 and 9, so "%E9".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string WebHelpLinkTarget(const core::Core& core, int index) {
  const std::string* url = urlOf(core.settings, index);
  if (url == nullptr || url->empty()) return {};
  std::string target = *url;
  // Judged before the macros are replaced, so a target that starts with "%SERVER_DIR%" counts as a
  // local path whatever the folder contains.
  const bool isUrl = HasUrlScheme(target);
  // The macro is matched together with its backslash. With the folder "/srv/", "%SERVER_DIR%\docs"
  // becomes "/srv\docs" here and "/srv/docs" after the slash conversion below, without a doubled
  // separator.
  core::ReplaceMacro(target, "%SERVER_DIR%\\", folderText(core.folders.ServerDir) + "\\");
  core::ReplaceMacro(target, "%INSTALL_DIR%\\", folderText(core.folders.InstallDir) + "\\");
  core::ReplaceMacro(target, "%USER_EMAIL%", isUrl ? PercentEncode(core.SessionUserEmail) : core.SessionUserEmail);
  // Addresses starting with "file:" name local files too, so their backslashes are converted;
  // other addresses keep theirs.
  if (!isUrl || (target.size() >= 5 && platform::equalsIgnoringAsciiCase(target.substr(0, 5), "file:")))
    target = platform::toSlashes(target);
  return target;
}

std::string InformationLinkURL(const core::Settings& settings, int pendingAction) {
  // kPendingWebHelpLink falls to the default, because its address also depends on a link number
  // and comes from WebHelpLinkTarget. The addresses here are returned as set, with no macros
  // replaced.
  switch (pendingAction) {
    case kPendingMedicareNSVInfo: return settings.MedicareNSVInfoWebLinkURL;
    case kPendingHIPAACertInfo: return settings.HIPAACertInfoWebLinkURL;
    case kPendingPrivacyPolicy: return settings.PrivacyPolicyWebLinkURL;
    case kPendingUpdateReminder: return settings.UpdateReminderURL;
    default: return {};
  }
}

}  // namespace shell
