/*
 * Holds the constant descriptions of the two claim kinds and turns an outcome code into the text
 * for an unprocessed claim. Shared code takes a kind by reference and reads its names, codes and
 * settings through it, so one body of code serves both kinds. A new field must be filled in both
 * functions, since a settings pointer left null cannot be dereferenced.
 */
#include "claims/operations/processing/process_run_info.h"

#include "core/activity_log.h"
#include "core/sharedtables/shared_tables.h"

namespace claims::operations::processing {

// The static is built on the first call and lives until the program ends, so callers such as
// ProcessClaimsRun can keep the reference.
const ProcessingKind& InstitutionalProcessing() {
  static const ProcessingKind kind = [] {
    ProcessingKind k;
    k.Institutional = true;
    k.Word = "Institutional";
    k.SharedSlot = core::kSharedBCClaim;
    k.ActivityLog = core::kInstitutionalActivityLog;
    k.ResultsFile = "BCPRCESS.DAT";
    k.ReportCaption = "Institutional Claim Process Report";
    k.MedicareLob = "MCA";
    k.BluesLob = "BC";
    k.BluesRow = "BLUE CROSS CLAIMS";
    // These point to members, not values: settings.*kind.DumpResults reads the setting at that
    // moment, so a later change is seen.
    k.IncludeDetails = &core::Settings::IncludeProcessErrorReportDetails;
    k.DumpResults = &core::Settings::DumpUB92ProcessRunResults;
    k.AutoPrint = &core::Settings::AutoPrintProcessReport;
    k.PrintErrorReport = &core::Settings::PrintProcessErrorReport;
    k.ReportPrinter = &core::Settings::ProcessReportPrinter;
    k.MaxErrorsReported = &core::Settings::MaxProcessErrorsReported;
    return k;
  }();
  return kind;
}

const ProcessingKind& ProfessionalProcessing() {
  static const ProcessingKind kind = [] {
    ProcessingKind k;
    k.Institutional = false;
    k.Word = "Professional";
    k.SharedSlot = core::kSharedBSClaim;
    k.ActivityLog = core::kProfessionalActivityLog;
    k.ResultsFile = "BSPRCESS.DAT";
    k.ReportCaption = "Professional Claim Process Report";
    k.MedicareLob = "MCB";
    k.BluesLob = "BS";
    k.BluesRow = "BLUE SHIELD CLAIMS";
    k.IncludeDetails = &core::Settings::IncludeProcessErrorReportDetails1500;
    k.DumpResults = &core::Settings::Dump1500ProcessRunResults;
    k.AutoPrint = &core::Settings::AutoPrintProcessReport1500;
    k.PrintErrorReport = &core::Settings::PrintProcessErrorReport1500;
    k.ReportPrinter = &core::Settings::ProcessReportPrinter1500;
    k.MaxErrorsReported = &core::Settings::MaxProcessErrorsReported1500;
    return k;
  }();
  return kind;
}

std::string UnprocessedReasonText(std::uint8_t outcome, long claimNumber) {
  switch (outcome) {
    case 0:
    case 1:
    case 2:
      return {};
    // 3 is also what a TProcessClaimRecord starts with, so a claim whose validation never returned
    // reads as cancelled.
    case 3:
      return "Unable To Process Claim (Cancelled By User)";
    case 4:
      return "Unable To Process Claim (Lock Failed)";
    case 5:
      return "Unable To Process Claim (Claim Not Found = " + std::to_string(claimNumber) + ")";
    case 6:
      return "Unable To Process Claim (System Error)";
    case 7:
      return "Claim Not Processed (Already Clean)";
    case 8:
      return "Unable To Process Claim (Inappropriate Status)";
    default:
      return "Unable To Process Claim (Unknown Error)";
  }
}

}  // namespace claims::operations::processing
