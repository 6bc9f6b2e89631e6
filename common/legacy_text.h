// The shift-and-reverse scramble that older installations used for sign-on
// user IDs and passwords and for data-communication credentials.
//
// It is no protection (anyone can undo it), so nothing new is stored in this
// form: new passwords are salted hashes and secrets a peer needs in clear go
// into owner-only files. What remains is reading what older installations
// wrote: decoding a stored value, comparing one with typed text, and the
// scrambled spelling of a typed ID for seeking old records by it.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The amount every character code was shifted by, within 8 bits.
inline constexpr int kLegacyTextShift = 3;

// The plain text of a value stored in the old scrambled form. The blanks a
// fixed-width field pads the stored value with are ignored; empty or blank
// input gives "".
std::string DecodeShiftAndReverseText(std::string_view stored);

// True when the stored old-form value is the scrambled form of `plain`
// (compared after trimming both, as the old form kept trimmed text).
bool MatchesShiftAndReverseText(std::string_view stored, std::string_view plain);

// The old-form spelling of `plain`, only for finding records keyed by
// values stored in that form (an index seek) - never for storing.
std::string LegacyShiftAndReverseSeekKey(std::string_view plain);

}  // namespace common
