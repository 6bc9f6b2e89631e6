// The import process table of a kind (BCIMPPR / BSIMPPR): created empty from
// its entry of the structure dictionary before the library call, removed
// when a run fails, and read for the claims a run created.
#pragma once

#include <string>
#include <vector>

#include "common/claim_import_records.h"

namespace claims::operations::import {

struct ImportEnvironment;
struct ClaimImportKind;

// Creates the table on the main database and names it in the request.
bool CreateImportProcessTable(const ImportEnvironment& env, common::TClaimImportRequest& request);
// Deletes its files; the outcome is reported, not returned.
void RemoveImportProcessTable(const ImportEnvironment& env);

// The claim numbers of the table's rows from firstClaim on (a row is written
// before its claim, so these are every claim the run began), newest first.
// Empty when the table is missing.
std::vector<long> ClaimsOfProcessTable(std::uint32_t engine, const std::string& dataDir,
                                       const ClaimImportKind& kind, long firstClaim);

}  // namespace claims::operations::import
