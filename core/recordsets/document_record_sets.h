// Document record sets: the roster, the plan of care, the medical attachment
// and the eligibility requests of both claim kinds, each one header row with
// child rows keyed by the document number. The same six routines as a claim:
// duplicate, delete, preserve, discard, restore, cleanup; same rules (see
// claim_record_sets.h).
#pragma once

#include "core/recordsets/record_set_helpers.h"

namespace core::recordsets {

enum class DocumentKind { Roster1500, PlanOfCareUB92, MedicalAttachUB92, EligRequestUB92, EligRequest1500 };

// Generic forms of the six routines. seqNo and dropForm486 apply to the kinds
// whose routines take them.
bool DuplicateDocument(const RecordSetContext& ctx, DocumentKind kind, long source, long target, int seqNo,
                       bool reset, bool dropForm486 = false);
bool DeleteDocument(const RecordSetContext& ctx, DocumentKind kind, long number, DATA4 callerTable, bool checkExists);
bool PreserveDocument(const RecordSetContext& ctx, DocumentKind kind, long number);
bool DiscardPreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number);
bool CleanupPreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number);
bool RestorePreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number, DATA4 callerTable);

}  // namespace core::recordsets

namespace core {

// On the running program (CodeBaseSession, DataDir, SessionUserID).
bool DuplicateRoster1500(long source, long target, int seqNo, bool reset);
bool DeleteRoster1500(long number, DATA4 callerTable, bool checkExists);
bool PreserveRoster1500(long number);
bool DiscardPreservedRoster1500(long number);
bool RestorePreservedRoster1500(long number, DATA4 callerTable);
bool CleanupPreservedRoster1500(long number);

bool DuplicatePlanOfCareUB92(long source, long target, int seqNo, bool reset, bool dropForm486);
bool DeletePlanOfCareUB92(long number, DATA4 callerTable, bool checkExists);
bool PreservePlanOfCareUB92(long number);
bool DiscardPreservedPlanOfCareUB92(long number);
bool RestorePreservedPlanOfCareUB92(long number, DATA4 callerTable);
bool CleanupPreservedPlanOfCareUB92(long number);

bool DuplicateMedicalAttachUB92(long source, long target, int seqNo, bool reset);
bool DeleteMedicalAttachUB92(long number, DATA4 callerTable, bool checkExists);
bool PreserveMedicalAttachUB92(long number);
bool DiscardPreservedMedicalAttachUB92(long number);
bool RestorePreservedMedicalAttachUB92(long number, DATA4 callerTable);
bool CleanupPreservedMedicalAttachUB92(long number);

bool DuplicateEligRequestUB92(long source, long target, bool reset);
bool DeleteEligRequestUB92(long number, DATA4 callerTable, bool checkExists);
bool PreserveEligRequestUB92(long number);
bool DiscardPreservedEligRequestUB92(long number);
bool RestorePreservedEligRequestUB92(long number, DATA4 callerTable);
bool CleanupPreservedEligRequestUB92(long number);

bool DuplicateEligRequest1500(long source, long target, bool reset);
bool DeleteEligRequest1500(long number, DATA4 callerTable, bool checkExists);
bool PreserveEligRequest1500(long number);
bool DiscardPreservedEligRequest1500(long number);
bool RestorePreservedEligRequest1500(long number, DATA4 callerTable);
bool CleanupPreservedEligRequest1500(long number);

}  // namespace core
