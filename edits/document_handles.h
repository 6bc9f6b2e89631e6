// The open tables of the documents the entry forms hold, published by table
// alias for the edit-language functions: a form publishes a handle when it
// opens the table and withdraws it before closing it; the functions read
// through their own read-only clones and abandon the rule when the handle
// they need is not there.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/include/engine4.h"

namespace edits {

void PublishDocumentTable(std::string_view alias, DATA4 handle);
void WithdrawDocumentTable(std::string_view alias);
// 0 when no form holds the table open.
DATA4 DocumentTableHandle(std::string_view alias);
void WithdrawAllDocumentTables();
// A reading copy of the published table, opened at its first use, refreshed
// at every later one and closed when the table is withdrawn; 0 when the
// table is not published. For the session's cache fill, which runs once per
// validation pass of every claim of a batch.
DATA4 DocumentTableReadingClone(std::string_view alias);

// The claim child tables the claim forms hold (the shared claim table handles).
inline constexpr std::array<std::string_view, 13> kSharedClaimTableAliases = {
    "BCCPAYER", "BCCCODES", "BCLINES", "BCLINESC", "BCCOB", "BCRECID", "BCRECNM",
    "BSCPAYER", "BSLINES",  "BSLINESC", "BSCOB",   "BSRECID", "BSRECNM"};
// The professional claim detail tables (the 1500 claim detail handles).
inline constexpr std::array<std::string_view, 10> kClaim1500DetailAliases = {
    "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH", "BSATTCHD", "BSCOB", "BSLINESC", "BSRECRN", "BSRECNM", "BSRECID"};
// The eligibility request line tables and the roster line table.
inline constexpr std::array<std::string_view, 2> kEligibilityLineAliases = {"BCELGRQL", "BSELGRQL"};
inline constexpr std::string_view kRosterLineAlias = "BSROSTLN";

}  // namespace edits
