// The results file of a processing run (BCPRCESS.DAT, BSPRCESS.DAT in the
// private folder): the run, each claim handed to validation and its edit
// errors, "|"-separated, one record a line. Nothing reads it back.
#pragma once

#include <string>

#include "claims/operations/processing/process_run_info.h"

namespace claims::operations::processing {

// The file's bytes: a kind 1 line, then per claim its kind 2 line and one
// kind 3 line per entry that is not informational. A message keeps its CR LF
// inside a kind 3 record.
std::string ProcessResultsText(const TProcessClaimsInfo& info, bool institutional);

// Writes the file through a temporary file of a fresh name renamed over
// the old one, so a run broken off leaves the earlier file or the new one
// whole. Throws "Unable to write the processing results file ..." when it
// cannot be written.
void DumpProcessResults(const TProcessClaimsInfo& info, const ProcessingKind& kind, const std::string& privateDir);

}  // namespace claims::operations::processing
