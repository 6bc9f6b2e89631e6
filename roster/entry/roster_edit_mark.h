// The mark of a roster edit under way: made once the copy of the roster as
// it was is taken, gone once the save has written the header or the edit has
// been put back or let go. A mark still there when the roster is next
// opened belongs to an edit or a save that died half-way: the roster is put
// back from that copy.
#pragma once

#include <string>

namespace dbaccess {
class TCBTable;
}

namespace rosterbilling {

std::string RosterEditMarkPath(long number);
// False when the mark cannot be written: the edit does not begin.
bool BeginRosterEdit(long number);
void EndRosterEdit(long number);
bool RosterEditInterrupted(long number);

// With the roster's header locked on table: finishes a put-back that
// stopped half-way, or puts back the roster of an edit that died, from its
// copy, and takes the mark away. True when nothing was to do or it is done
// (put is set when a put-back ran: the caller seeks and locks again); false
// when it cannot be done now (the error was shown).
bool PutBackInterruptedRosterEdit(long number, dbaccess::TCBTable& table, bool& put);

// At the program's start: every roster whose edit died is put back, unless
// another workstation holds its lock (its session then ends it).
void RecoverInterruptedRosterEdits();

}  // namespace rosterbilling
