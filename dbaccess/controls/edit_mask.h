// Delphi edit masks ("(999) 999-9999;1;_") as Qt input masks.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

// The mask characters mean what they mean to the original edits: 0 a digit,
// 9 an optional digit, # an optional digit or sign, L/l a letter, A/a a
// letter or digit, C/c any character, > and < case, \ the next literal.
// An empty mask gives an empty one (no mask).
std::string QtInputMask(std::string_view delphiMask);

}  // namespace dbaccess
