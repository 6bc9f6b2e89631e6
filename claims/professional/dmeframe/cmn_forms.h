// The certificate of medical necessity forms: code, menu text, question
// pages and the certificate form stored in D_CERTFORM.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace claims::professional::dmeframe {

struct CmnForm {
  std::string_view code;       // "04.04B"
  std::string_view menuText;   // "04.04B - Pneumatic Compression Devices"
  std::vector<std::string_view> pages;  // the question pages of PageControlCMN
  std::string_view certForm;   // "0404"
};

// The 22 forms in menu order.
std::span<const CmnForm> CmnForms();
// The form of a code compared exactly (no trimming, no case folding);
// nullptr for any other text.
const CmnForm* FindCmnForm(std::string_view code);
// The menu texts offered: those whose code ("|code|") the deactivation list
// does not hold.
std::vector<std::string> CmnFormMenu(std::string_view deactivated);

// The general page and the frame's page control.
inline constexpr std::string_view kGeneralPage = "tabCmnGeneral";
inline constexpr std::string_view kCmnPageControl = "PageControlCMN";

}  // namespace claims::professional::dmeframe
