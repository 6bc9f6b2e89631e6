// What the splash window shows, decided from the settings and the install
// folder before any widget exists.
#pragma once

#include <optional>
#include <string>

#include "core/core_state.h"

namespace shell {

inline constexpr const char* kSplashPicture = "SPLASH.BMP";
inline constexpr const char* kSplashSmallPicture = "SPLASHSM.BMP";

enum class SplashPicture { localFile, builtInProduct, builtInNoProduct };

struct SplashLayout {
  SplashPicture picture = SplashPicture::builtInNoProduct;
  std::string picturePath;          // for localFile
  bool showProductName = false;     // lblProductName visible
  std::optional<int> productNameTop;
  bool showCopyright = true;        // lblCopyright visible
  std::optional<int> copyrightTop;
};

// A client workstation: server and install folders differ (case ignored).
bool IsClientWorkstation(const core::Core& core);

// On a client workstation: SPLASH.BMP and SPLASHSM.BMP copied from the server
// folder when the install folder lacks them (errors ignored).
void CopySplashPictures(const core::Core& core);

// Steps 3 to 5 of the splash creation.
SplashLayout ComputeSplashLayout(const core::Core& core);

// Whether the product name begins with one of the built-in names.
bool IsBuiltInProductName(const std::string& productName);

// A top position text: a whole number of 0 or more, else nothing.
std::optional<int> SplashTopValue(const std::string& text);

}  // namespace shell
