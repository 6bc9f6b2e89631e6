// The tables the claim list actions open: the header table the list works
// on (the archive's in archive view), read again through its claim tag.
#pragma once

#include <string>

#include "claims/operations/list/actions/claim_action_rules.h"
#include "core/recordsets/record_set_helpers.h"

namespace core {
struct Core;
}
namespace dbaccess {
class TCBTable;
}

namespace claims::operations::list {

// Where ProcessClaimTable points: the main database's header table, or the
// open archive's header while the list shows the archive.
struct ClaimHeaderTable {
    std::string database;  // "cdbOrb", or the archive's database
    std::string alias;     // "BCCLAIM" / "BSCLAIM", or "BXCLAIM"
    static ClaimHeaderTable Live(bool professional);
};

const char* ClaimResponseAlias(bool professional);

// Opens a table of the list's database on a tag, at the top.
void OpenClaimTable(dbaccess::TCBTable& t, const std::string& database, const std::string& alias, const char* tag);
// The header record's fields the rules test.
ClaimRowState ClaimStateOf(dbaccess::TCBTable& header);
// The record sets work in the session of the caller's header table.
core::recordsets::RecordSetContext RecordSetContextOf(const core::Core& core, const dbaccess::TCBTable& header);

}  // namespace claims::operations::list
