// The legacy-ID option lists of the NPI rules: items separated by "," (not
// trimmed, compared ignoring case), each a code Q with an optional marker:
// "+" or "-" alone or followed by an extension X, or one of "+@", "-@",
// "@", "+#", "-#", "#".
#pragma once

#include <string_view>

namespace prepcore {

// Is Q reported (in the at-sign or number-sign context)?
bool MatchOptionList(std::string_view list, std::string_view q, std::string_view x, bool atContext,
                     bool hashContext);
// Is Q dropped?
bool MatchOptionListAlt(std::string_view list, std::string_view q, std::string_view x, bool atContext,
                        bool hashContext);

}  // namespace prepcore
