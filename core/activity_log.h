// The claim activity logs BCCLMACT.LOG and BSCLMACT.LOG of the install
// folder, and two small shared helpers.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace core {

inline constexpr const char* kInstitutionalActivityLog = "BCCLMACT.LOG";
inline constexpr const char* kProfessionalActivityLog = "BSCLMACT.LOG";
inline constexpr std::size_t kActivityLogWrapColumn = 50;

// The pieces a message is written as: a text of more than 50 characters is
// cut after the first blank at position 50 or later, each piece right-trimmed
// and the rest trimmed; a text with no such blank stays whole. Always at
// least one piece (an empty message is one empty piece).
std::vector<std::string> SplitActivityLogMessage(std::string_view msg);

// The lines one call appends: the time stamp, ": ", two more blanks on every
// line after the first, and the piece; each line ends in CR LF.
std::string FormatActivityLogLines(std::string_view stamp, std::string_view msg);

// The time stamp of a log line: short date, a blank and the long time.
std::string ActivityLogTimeStamp();

// Appends msg to the named log in the install folder. Never fails loudly: a
// log that cannot be created or written loses the line. All lines of one call
// go out in one write, so lines of workstations sharing the file never mix.
void WriteActivityLog(const Core& core, std::string_view logFileName, std::string_view msg);
// To BCCLMACT.LOG, then to BSCLMACT.LOG.
void WriteClaimActivityLog(const Core& core, std::string_view msg);
void WriteActivityLog(std::string_view logFileName, std::string_view msg);  // core()
void WriteClaimActivityLog(std::string_view msg);                          // core()

// Drops the lines at the head of one log that are older than
// PurgeClaimActivityLogDays (a line that does not start with a date counts as
// oldest). Always True; failures leave the file as it was.
bool PurgeClaimActivityLog(const Core& core, bool institutional);

using CharSet = std::bitset<256>;
CharSet MakeCharSet(std::string_view chars);
// The characters of text that belong to chars, in their order.
void FilterCharsBySet(const CharSet& chars, std::string_view text, std::string& result);

// Beep and the warning that the signed-on user lacks the function's right.
void ShowNotAuthorizedMessage(std::string_view functionName, platform::UserInteraction& interaction);
void ShowNotAuthorizedMessage(std::string_view functionName);  // current interaction

}  // namespace core
