// The record of the most recent import run of a kind, in section "Claim" of
// the server's KESTR32.INI: start date and first and last claim number, which
// the import reversal offers. -1 marks a run that is not valid.
#pragma once

#include "common/claim_import_records.h"

namespace claims::operations::import {

struct ImportEnvironment;

inline constexpr int kRecordWriteFailed = 11;

// 0, or 11 when the file could not be written (reported).
int RecordMostRecentImportRun(const ImportEnvironment& env, const common::TClaimImportRequest& request);
// Sets the request's first and last claim to -1 and records that.
int InvalidateMostRecentImportRun(const ImportEnvironment& env, common::TClaimImportRequest& request);

}  // namespace claims::operations::import
