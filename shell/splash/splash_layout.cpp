/*
 * Decides what the splash shows without touching a widget. A client workstation first gets the
 * pictures it lacks from the server folder; then ComputeSplashLayout prefers a picture in the
 * install folder, next the built-in one with the name in it, and last the plain one with a name
 * label. CopySplashPictures must therefore run before ComputeSplashLayout.
 */
#include "shell/splash/splash_layout.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/text_util.h"
#include "platform/paths/paths.h"

namespace shell {

bool IsClientWorkstation(const core::Core& core) {
  // A folder that cannot be resolved is compared as it was written.
  const auto canonical = [](const std::string& folder) {
    return common::UpperCase(platform::canonicalPath(folder).value_or(folder));
  };
  return canonical(core.folders.ServerDir) != canonical(core.folders.InstallDir);
}

void CopySplashPictures(const core::Core& core) {
  if (!IsClientWorkstation(core)) return;
  for (const char* name : {kSplashPicture, kSplashSmallPicture}) {
    if (platform::fileExists(core.folders.InstallDir + name)) continue;
    const std::string from = platform::resolvePath(core.folders.ServerDir + name);
    if (!platform::fileExists(from)) continue;
    std::error_code ec;
    // A failed copy only sets ec; if no file is there, the layout falls back to a built-in
    // picture.
    std::filesystem::copy_file(from, core.folders.InstallDir + name, ec);
  }
}

std::optional<int> SplashTopValue(const std::string& text) {
  const std::string_view t = common::TrimView(text);
  int value = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be a number: " 12 " gives 12, while "12px", "-3" and a value too large for
  // int give nothing.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || value < 0) return std::nullopt;
  return value;
}

bool IsBuiltInProductName(const std::string& productName) {
  const auto beginsWith = [&](std::string_view prefix) {
    return productName.size() >= prefix.size() &&
           common::CompareTextAscii(std::string_view(productName).substr(0, prefix.size()), prefix) == 0;
  };
  return beginsWith("BRAVELL | KESTRA") || beginsWith("KESTRA Zenta");
}

SplashLayout ComputeSplashLayout(const core::Core& core) {
  const core::Settings& s = core.settings;
  SplashLayout layout;
  const bool productNameHidden = !s.SplashProductNameTop.empty() && s.SplashProductNameTop.front() == '-';
  // A text that is neither a number nor starts with '-' leaves the top empty, so the label keeps
  // its default position.
  if (!s.SplashProductNameTop.empty() && !productNameHidden) layout.productNameTop = SplashTopValue(s.SplashProductNameTop);
  if (!s.SplashCopyrightTop.empty() && s.SplashCopyrightTop.front() == '-')
    layout.showCopyright = false;
  else if (!s.SplashCopyrightTop.empty())
    layout.copyrightTop = SplashTopValue(s.SplashCopyrightTop);

  const std::string local = platform::resolvePath(core.folders.InstallDir + kSplashPicture);
  if (platform::fileExists(local)) {
    layout.picture = SplashPicture::localFile;
    layout.picturePath = local;
    return layout;
  }
  if (IsBuiltInProductName(s.ProductName)) {
    layout.picture = SplashPicture::builtInProduct;
    return layout;
  }
  layout.picture = SplashPicture::builtInNoProduct;
  layout.showProductName = !productNameHidden;
  return layout;
}

}  // namespace shell
