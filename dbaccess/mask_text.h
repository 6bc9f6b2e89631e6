// The grammar of the Delphi edit masks ("99999-9999;0;_", "(999) 999-9999;0;_"):
// the pattern, whether the literals are kept with the value (the second
// field, 1 when absent) and the blank character (the third, '_' when absent).
// Every control, store and writer reads a masked text through here.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

struct EditMaskParts {
    std::string_view pattern;
    bool keepsLiterals = true;
    char blank = '_';
};

EditMaskParts SplitEditMask(std::string_view delphiMask);

// A character of the pattern that takes input (0 9 # L l A a C c); any other
// is a literal, and so is the character after a backslash. > < ! are no place.
bool IsMaskPlace(char c);

// The value of a text shown through the mask: the places take the shown
// characters in turn and a literal passes over its own character only, so a
// value already without its literals reads the same. Without kept literals
// only the places count; the blank character counts as a blank, trailing
// blanks go, and a text of nothing but literals and blanks is "".
std::string MaskedValue(std::string_view delphiMask, std::string_view shown);

// The mask of the phone edits: the digits are the value.
inline constexpr std::string_view kPhoneEditMask = "(999) 999-9999;0;_";
// The mask of the zip edits: "12345-6789" shown, "123456789" the value.
inline constexpr std::string_view kZipEditMask = "99999-9999;0;_";

}  // namespace dbaccess
