// The one place where the GUI turns the system's Windows-1252 byte strings
// into QString and back.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes → QString (the five undefined bytes give U+0081 etc.).
QString fromAnsi(std::string_view ansi);

// QString → Windows-1252 bytes; a character 1252 lacks becomes one '?'.
std::string toAnsi(const QString& text);

}  // namespace platform
