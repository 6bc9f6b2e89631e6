// The mark of a roster edit under way: made once the copy of the roster as
// it was is taken, gone once the save has written the header or the edit has
// been put back or let go. A mark still there when the roster is next
// opened belongs to an edit or a save that died half-way: the roster is put
// back from that copy.
#pragma once

#include <string>

namespace rosterbilling {

std::string RosterEditMarkPath(long number);
// False when the mark cannot be written: the edit does not begin.
bool BeginRosterEdit(long number);
void EndRosterEdit(long number);
bool RosterEditInterrupted(long number);

}  // namespace rosterbilling
