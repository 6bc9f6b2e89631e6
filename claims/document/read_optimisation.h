// The engine's read buffering of a claim's tables while a claim form edits
// it: on unless the site switches it off, and then still on for a run that
// holds the system alone without user monitoring bypassed.
#pragma once

#include <span>

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace claims::document {

bool ClaimTablesBuffered(const core::Core& core);
// Sets the buffering of the header and the child tables and starts the
// engine's optimisation.
void OptimiseClaimTables(const core::Core& core, dbaccess::TCBTable& header,
                         std::span<dbaccess::TCBTable* const> tables);

}  // namespace claims::document
