// The default submitter record of each claim type (SUBMIT row with neither
// line of business nor payer), the check of its required fields before claim
// work, and the submitter and type-of-bill lists that menus and forms ask
// for. Lists are empty or "|" + entry + "|" + entry + ... + "|". All tables
// are reached through the main database.
#pragma once

#include <string>

namespace platform {
class UserInteraction;
}

namespace core {

class Core;

// "U" + twelve blanks or "1" + twelve blanks: the default record's key on
// BY_TYLOBPY.
std::string DefaultSubmitterKey(bool institutional);

// Appends the claim type's default record when it is missing.
void EnsureDefaultSubmitterRecord(const Core& core, bool institutional);
void EnsureDefaultSubmitterRecord(bool institutional);  // core()

// True when claim work may go on: the default record exists and has a
// submitter ID or EIN, a name and an intermediary. Users with the right to
// update reference files are offered the submitter form until the fields are
// filled or they cancel; others are told and get False.
bool CheckRequiredSubmitterInfo(Core& core, platform::UserInteraction& interaction, bool institutional);
bool CheckRequiredSubmitterInfo(bool institutional);  // core(), current interaction

// The lines of business whose claims are prepared in ANSI form.
void BuildAnsiLobList(bool institutional, std::string& list);

// Per submitter record of the claim type that forces a separate prepare run
// and has a line of business or a payer: trimmed LOB, trimmed payer, output.
void BuildSeparatePrepareSubmitterList(bool institutional, std::string& list);

// The types of bill of one line of business used inpatient ("IP") and
// outpatient ("OP"); both empty for a blank LOB.
void GetLobTobLists(const std::string& lob, std::string& inpatientTobs, std::string& outpatientTobs);

// Every inpatient type of bill as LOB + "-" + type of bill; read once and
// kept for the run when not empty (ResetGlobalLists forgets it).
void GetInpatientTobList(std::string& list);

}  // namespace core
