// Claim record sets: copy a whole claim (header and every child table) under
// another number, delete it, keep a shadow copy at the negated number around
// an edit and drop or restore it, and purge many claims in one session.
//
// Every routine returns true or false and shows nothing; failures are written
// to the claim activity log of the kind. Numbers must be real claim numbers
// (1..999,999,999). An interrupted duplicate or restore is completed by running
// the same call again (see the journal in record_set_helpers.h). The caller's
// table handle is never unlocked or closed.
#pragma once

#include "core/recordsets/record_set_helpers.h"

namespace core::recordsets {

// Working on an explicit context (tests, other engines).
bool DuplicateClaimUB92(const RecordSetContext& ctx, long source, long target, bool resetHeader,
                        bool clearSubmissionFields, bool copyPayments, bool copyResponses);
bool DeleteClaimUB92(const RecordSetContext& ctx, long number, DATA4 callerTable, bool checkExists);
bool PreserveClaimUB92(const RecordSetContext& ctx, long number);
bool DiscardPreservedClaimUB92(const RecordSetContext& ctx, long number);
bool CleanupPreservedClaimUB92(const RecordSetContext& ctx, long number);
bool RestorePreservedClaimUB92(const RecordSetContext& ctx, long number, DATA4 callerTable);
bool BatchDeleteClaimsUB92(const RecordSetContext& ctx, long number, DATA4 callerTable, TClaimBatchInfo& batch);

bool DuplicateClaim1500(const RecordSetContext& ctx, long source, long target, bool resetHeader,
                        bool clearSubmissionFields, bool copyPayments, bool copyResponses);
bool DeleteClaim1500(const RecordSetContext& ctx, long number, DATA4 callerTable, bool checkExists);
bool PreserveClaim1500(const RecordSetContext& ctx, long number);
bool DiscardPreservedClaim1500(const RecordSetContext& ctx, long number);
bool CleanupPreservedClaim1500(const RecordSetContext& ctx, long number);
bool RestorePreservedClaim1500(const RecordSetContext& ctx, long number, DATA4 callerTable);
bool BatchDeleteClaims1500(const RecordSetContext& ctx, long number, DATA4 callerTable, TClaimBatchInfo& batch);

// Resets the copied header at target (header table BCCLAIM or BSCLAIM): the
// submission, payment, prepare and status fields, clerk and dates.
bool ResetCopiedClaimHeader(const RecordSetContext& ctx, std::string_view tableName, long target,
                            bool clearSubmissionFields, std::string_view clerk);

}  // namespace core::recordsets

namespace core {

// The same on the running program (CodeBaseSession, DataDir, SessionUserID).
bool DuplicateClaimUB92(long source, long target, bool resetHeader, bool clearSubmissionFields, bool copyPayments,
                        bool copyResponses);
bool DeleteClaimUB92(long number, DATA4 callerTable, bool checkExists);
bool PreserveClaimUB92(long number);
bool DiscardPreservedClaimUB92(long number);
bool CleanupPreservedClaimUB92(long number);
bool RestorePreservedClaimUB92(long number, DATA4 callerTable);
bool BatchDeleteClaimsUB92(long number, DATA4 callerTable, recordsets::TClaimBatchInfo& batch);

bool DuplicateClaim1500(long source, long target, bool resetHeader, bool clearSubmissionFields, bool copyPayments,
                        bool copyResponses);
bool DeleteClaim1500(long number, DATA4 callerTable, bool checkExists);
bool PreserveClaim1500(long number);
bool DiscardPreservedClaim1500(long number);
bool CleanupPreservedClaim1500(long number);
bool RestorePreservedClaim1500(long number, DATA4 callerTable);
bool BatchDeleteClaims1500(long number, DATA4 callerTable, recordsets::TClaimBatchInfo& batch);

}  // namespace core
