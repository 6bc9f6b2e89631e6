// The claim archive: a second claims database in a folder of its own (the
// same header and child tables under the same file names). Archiving moves a
// claim out of the current database into the archive under the archive's
// next number; unarchiving moves an archived claim back under a new claim
// number. Institutional and professional claims have twin routines.
//
// Every routine returns true or false and shows nothing; failures are written
// to the claim activity log of the kind. Claim numbers must lie in
// 1..999,999,999. The caller's table handles are never unlocked or closed.
//
// Running an operation again completes one that stopped half way. A journal
// file in the archive folder records what a single archive or unarchive has
// reached:
//   <HEADER>_ARCHIVE_<n>.JNL    archive of live claim n: its archive number
//                               and whether the copy is complete;
//   <HEADER>_UNARCHIVE_<a>.JNL  unarchive of archived claim a: its live
//                               number and whether the copy is complete;
//   <HEADER>_ARCHIVE_BATCH.JNL  batch archive: "claim archive-number" lines
//                               of the claims since the last flush that are
//                               not known to be complete.
// A second archive of a claim whose copy was incomplete removes the partial
// copy at the recorded archive number and copies again; when the copy was
// complete it only finishes deleting the live rows. A second unarchive of the
// same archived claim always completes the first one's live number (the
// NewNumber of the second call is not used; liveNumber reports the number
// the claim received). A rerun of the same claims in a new batch completes
// the claims of an interrupted batch at their recorded archive numbers. A
// claim left half archived by a batch is refused by the single archive, and
// one left by a single archive is refused by a batch, so that no claim gets
// a second archive copy.
//
// A batch keeps its journal state beside the caller's TClaimBatchInfo (by
// its address): the same record has to be passed from step 0 to step 3.
#pragma once

#include <string>

#include "core/recordsets/record_set_helpers.h"

namespace core::archive {

using recordsets::RecordSetContext;
using recordsets::TClaimBatchInfo;

bool ArchiveClaimUB92(const RecordSetContext& ctx, long number, const std::string& archiveDir, DATA4 callerTable);
bool ArchiveClaim1500(const RecordSetContext& ctx, long number, const std::string& archiveDir, DATA4 callerTable);

// One step of a multi-claim archive run, chosen by batch.Step (0 open, 1 one
// claim, 2 flush, 3 close). archiveDir and callerTable are taken at step 0,
// number at step 1.
bool BatchArchiveClaimsUB92(const RecordSetContext& ctx, long number, const std::string& archiveDir,
                            DATA4 callerTable, TClaimBatchInfo& batch);
bool BatchArchiveClaims1500(const RecordSetContext& ctx, long number, const std::string& archiveDir,
                            DATA4 callerTable, TClaimBatchInfo& batch);

// liveNumber, when given, receives the live number the claim was given
// (newNumber, or the number of an interrupted earlier unarchive it completed).
bool UnarchiveClaimUB92(const RecordSetContext& ctx, long newNumber, long archivedNumber,
                        const std::string& archiveDir, DATA4 archiveCallerTable, long* liveNumber = nullptr);
bool UnarchiveClaim1500(const RecordSetContext& ctx, long newNumber, long archivedNumber,
                        const std::string& archiveDir, DATA4 archiveCallerTable, long* liveNumber = nullptr);

// The archive folder as the routines use it: trimmed, '\' as '/', ending in
// '/' unless empty.
std::string NormalizeArchiveDir(const std::string& archiveDir);

}  // namespace core::archive

namespace core {

// The same on the running program (CodeBaseSession, DataDir, SessionUserID).
bool ArchiveClaimUB92(long number, const std::string& archiveDir, DATA4 callerTable);
bool ArchiveClaim1500(long number, const std::string& archiveDir, DATA4 callerTable);
bool BatchArchiveClaimsUB92(long number, const std::string& archiveDir, DATA4 callerTable,
                            recordsets::TClaimBatchInfo& batch);
bool BatchArchiveClaims1500(long number, const std::string& archiveDir, DATA4 callerTable,
                            recordsets::TClaimBatchInfo& batch);
bool UnarchiveClaimUB92(long newNumber, long archivedNumber, const std::string& archiveDir,
                        DATA4 archiveCallerTable, long* liveNumber = nullptr);
bool UnarchiveClaim1500(long newNumber, long archivedNumber, const std::string& archiveDir,
                        DATA4 archiveCallerTable, long* liveNumber = nullptr);

}  // namespace core
