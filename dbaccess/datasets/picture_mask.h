// Picture masks of the list grids: # digit, ? letter, & letter (upper),
// ~ letter (lower), @ any character, ! any character (upper), ;x the literal
// x, *n repeats the next item n times and * alone any number of times,
// [..] optional, {a,b} alternatives; anything else stands for itself.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

// Whether the whole of Text fits Mask. A malformed mask fits nothing.
bool MatchesPictureMask(std::string_view Mask, std::string_view Text);

}  // namespace dbaccess
