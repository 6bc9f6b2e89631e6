/*
 * Builds one description per claim kind, which the edit cycle reads to work on either kind through
 * the same code. Each is a function-local static, filled by a lambda on the first call and then
 * returned by const reference, so callers may keep the address.
 */
#include "claims/framework/cycle/claim_kind.h"

#include "common/system_counters.h"
#include "core/activity_log.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/sharedtables/shared_tables.h"

namespace claims::framework {

namespace rs = core::recordsets;

const ClaimKindDescription& InstitutionalClaimKind() {
  static const ClaimKindDescription kind = [] {
    ClaimKindDescription k;
    k.Institutional = true;
    k.HeaderTable = "BCCLAIM";
    k.SharedSlot = core::kSharedBCClaim;
    k.ClaimTag = "C_CLAIM";
    k.ClaimCounter = common::idBCClaim;
    k.ActivityLog = core::kInstitutionalActivityLog;
    k.TraceName = "Inst";
    k.Preserve = rs::PreserveClaimUB92;
    k.Discard = rs::DiscardPreservedClaimUB92;
    k.Cleanup = rs::CleanupPreservedClaimUB92;
    k.Restore = rs::RestorePreservedClaimUB92;
    k.Remove = rs::DeleteClaimUB92;
    // A captureless lambda converts to the plain function pointer the field holds; the setting is
    // read at each call, not stored here.
    k.AllowProcessSaveWithERR = [](const core::Settings& s) -> bool { return s.AllowClaimUB92ProcessSaveWithERR; };
    k.ListTableSlot = &core::Core::ClaimListTableUB92;
    return k;
  }();
  return kind;
}

const ClaimKindDescription& ProfessionalClaimKind() {
  static const ClaimKindDescription kind = [] {
    ClaimKindDescription k;
    // The field defaults to true, so it must be cleared here.
    k.Institutional = false;
    k.HeaderTable = "BSCLAIM";
    k.SharedSlot = core::kSharedBSClaim;
    k.ClaimTag = "C_CLAIM";
    k.ClaimCounter = common::idBSClaim;
    k.ActivityLog = core::kProfessionalActivityLog;
    // TraceName stays nullptr, so the cycle's trace() returns early for this kind, while logLine()
    // still writes to ActivityLog.
    k.Preserve = rs::PreserveClaim1500;
    k.Discard = rs::DiscardPreservedClaim1500;
    k.Cleanup = rs::CleanupPreservedClaim1500;
    k.Restore = rs::RestorePreservedClaim1500;
    k.Remove = rs::DeleteClaim1500;
    k.AllowProcessSaveWithERR = [](const core::Settings& s) -> bool { return s.AllowClaim1500ProcessSaveWithERR; };
    k.ListTableSlot = &core::Core::ClaimListTable1500;
    return k;
  }();
  return kind;
}

}  // namespace claims::framework
