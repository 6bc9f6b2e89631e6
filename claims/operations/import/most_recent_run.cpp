/*
 * Writes a run's start date and claim range into the "Claim" section of the site settings file,
 * where the reversal reads them back. Invalidating a run is the same write with both numbers set
 * to -1.
 */
#include "claims/operations/import/most_recent_run.h"

#include <cmath>
#include <string>

#include "claims/operations/import/import_environment.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/format_date_time.h"
#include "platform/profile/profile.h"

namespace claims::operations::import {

int RecordMostRecentImportRun(const ImportEnvironment& env, const common::TClaimImportRequest& request) {
  env.Log(std::string("Updating ") + env.kind.Word + " claim import registry info");
  const std::string path = env.core.folders.ServerDir + core::kSiteSettingsFileName;
  bool written = false;
  try {
    platform::IniDocument ini;
    if (ini.load(path).ok()) {
      const double start = request.RunDateTime;
      // Cuts off the time of day, so a run started at 18:00 is stored under its plain date.
      const std::string date = platform::delphi::FormatDateTime("MM/dd/yyyy", std::floor(start));
      // The chain stops at the first refusal and save comes last, so the file is not saved with
      // part of the values.
      written = ini.setValue("Claim", env.kind.StartDateKey, date).ok() &&
                ini.setValue("Claim", env.kind.FirstClaimKey, std::to_string(request.FirstClaimNumber)).ok() &&
                ini.setValue("Claim", env.kind.LastClaimKey, std::to_string(request.LastClaimNumber)).ok() &&
                core::recordsets::FileStepAllowed() && ini.save(path).ok();
    }
  } catch (...) {
    written = false;
  }
  if (written) return 0;
  env.Report("An unexpected exception has occurred updating the registry with claim import results. " +
                 env.SupportContactText(),
             platform::MessageKind::error);
  return kRecordWriteFailed;
}

int InvalidateMostRecentImportRun(const ImportEnvironment& env, common::TClaimImportRequest& request) {
  env.Log(std::string("Invalidating ") + env.kind.Word + " claim import registry info");
  // Set before recording, because the record is written from the request; the caller sees the -1
  // values as well.
  request.FirstClaimNumber = -1;
  request.LastClaimNumber = -1;
  return RecordMostRecentImportRun(env, request);
}

}  // namespace claims::operations::import
