#include "claims/operations/list/actions/claim_action_tables.h"

#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

ClaimHeaderTable ClaimHeaderTable::Live(bool professional) {
    return ClaimHeaderTable{core::kMainDataBaseName, professional ? "BSCLAIM" : "BCCLAIM"};
}

const char* ClaimResponseAlias(bool professional) { return professional ? "BSRSPNS" : "BCRSPNS"; }

void OpenClaimTable(dbaccess::TCBTable& t, const std::string& database, const std::string& alias, const char* tag) {
    t.DataBaseName = database;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag(tag);
    t.GoTop();
}

ClaimRowState ClaimStateOf(dbaccess::TCBTable& t) {
    return ClaimRowState{t.FieldAsString("LOCATION"), t.FieldAsString("STATUS"), t.FieldAsString("STATUS2"),
                         t.FieldAsString("C_LOB")};
}

core::recordsets::RecordSetContext RecordSetContextOf(const core::Core& core, const dbaccess::TCBTable& header) {
    return core::recordsets::RecordSetContext{header.EngineHandle(), core.folders.DataDir, core.SessionUserID, &core};
}

}  // namespace claims::operations::list
