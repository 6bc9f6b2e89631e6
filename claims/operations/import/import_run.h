// The claim import run of either kind, headless: input checks, the optional
// preprocessor and the translator, the process table, the library call, the
// recorded run, the backup rename, automatic printing and the totals. The
// dialog and the scheduled runs both call it.
#pragma once

#include <string>

#include "common/claim_import_records.h"

namespace claims::operations::import {

struct ImportEnvironment;
struct ClaimImportKind;

// FileName: the map file (method 0) or the EMC file (method 2), without
// folder; empty for method 1. True when the library imported without error
// and the run was recorded.
bool ImportClaimFile(const ImportEnvironment& env, const std::string& fileName, common::TClaimImportRequest& request);

// The input file of the kind's last run (the report's source line).
const std::string& LastImportSource(const ClaimImportKind& kind);

}  // namespace claims::operations::import
