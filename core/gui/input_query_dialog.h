// Small run-time dialogs and measures of the core services' GUI side.
#pragma once

#include <QSize>
#include <QString>

#include <string>

class QFont;

namespace core {

// Width of the 52 letters "A".."Z" and "a".."z" in this font divided by 52,
// and their height: the base of dialog units.
QSize GetAverageCharSize(const QFont& font);

// Options bit 0: input is converted to upper case.
inline constexpr int kInputQueryUpperCase = 1;
// Options bit 1: the edit shows masks instead of what is typed (passwords).
inline constexpr int kInputQueryPassword = 2;

// A modal one-line input dialog built at run time: true, and Value replaced,
// when the user confirms with OK. Value is Windows-1252 text.
bool InputQueryDialog(const QString& Caption, const QString& Prompt, std::string& Value, int Options);

// Window ghosting does not exist on this platform: nothing to turn off.
inline void DisableWindowGhosting() {}

}  // namespace core
