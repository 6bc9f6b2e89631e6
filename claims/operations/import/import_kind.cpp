/*
 * Fills one constant descriptor for institutional and one for professional claims, so the shared
 * import code can work from a ClaimImportKind instead of branching on the claim type. Callers get
 * a reference through the two accessors, or through ImportKindOf when they hold a flag. Besides
 * plain names and keys, a descriptor carries three function pointers that read the kind's
 * settings, store the last file used and delete a claim. The two blocks run in parallel: a field
 * set in one needs its counterpart in the other, or that kind falls back to the empty default of
 * the struct.
 */
#include "claims/operations/import/import_kind.h"

#include "common/system_counters.h"
#include "core/activity_log.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"

namespace claims::operations::import {

const ClaimImportKind& InstitutionalImportKind() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The initialising lambda lets the object be const although its fields are assigned one by one.
  static const ClaimImportKind kind = [] {
    ClaimImportKind k;
    k.Institutional = true;
    k.Word = "Institutional";
    k.DialogClass = "TfrmClaimImport";
    k.DialogCaption = "Institutional Claim Import";
    k.FolderName = "IMPUB92";
    k.ActivityLog = core::kInstitutionalActivityLog;
    k.SharedSlot = core::kSharedBCClaim;
    k.HeaderTable = "BCCLAIM";
    k.ProcessTable = "BCIMPPR";
    k.LibraryName = "RWTBCIMP";
    k.LibrarySubfolder = "dll/import/";
    k.ImportExport = "ImportUB92Claims";
    k.CancelExport = "CancelImportUB92Claims";
    k.StartDateKey = "ClaimImportMostRecentStartDate";
    k.FirstClaimKey = "ClaimImportMostRecentFirstClaim";
    k.LastClaimKey = "ClaimImportMostRecentLastClaim";
    k.ClaimCounter = common::idBCClaim;
    k.ImportRight = core::kRightImportInstitutionalClaims;
    k.JournalName = "BCIMPRUN.JNL";
    // The values are matched to ImportSettings by position alone: the fourth, ClaimImportUB92File,
    // becomes IntermediateFile. Two neighbouring strings exchanged here would still compile, so a
    // member added to or moved in the struct must be followed here and in the professional block.
    k.ReadSettings = [](const core::Settings& s) {
      return ImportSettings{s.ClaimImportUB92Method,
                            s.ClaimImportUB92EmcVersion,
                            s.ClaimImportUB92Preprocessor,
                            s.ClaimImportUB92File,
                            s.ClaimImportUB92MapFile,
                            s.ClaimImportUB92EmcFile,
                            s.ClaimImportUB92PreprocessorTimeout,
                            s.ClaimImportUB92PreprocessorErrorFile,
                            s.ClaimImportUB92PmxlaterCommand,
                            s.ClaimImportUB92PmxlaterStatusFile,
                            s.AutoPrintImportReport,
                            s.PrintImportErrorReport};
    };
    // Changes only the Settings object passed in. Method 1 matches neither test, so an
    // intermediate run leaves both remembered names as they were.
    k.RememberFile = [](core::Settings& s, int method, const std::string& file) {
      if (method == kMethodPrintImage) s.ClaimImportUB92MapFile = file;
      if (method == kMethodEmc) s.ClaimImportUB92EmcFile = file;
    };
    k.DeleteClaim = core::recordsets::DeleteClaimUB92;
    return k;
  }();
  return kind;
}

const ClaimImportKind& ProfessionalImportKind() {
  static const ClaimImportKind kind = [] {
    ClaimImportKind k;
    k.Institutional = false;
    k.Word = "Professional";
    k.DialogClass = "TfrmClaimImport1500";
    k.DialogCaption = "Professional Claim Import";
    k.FolderName = "IMP1500";
    k.ActivityLog = core::kProfessionalActivityLog;
    k.SharedSlot = core::kSharedBSClaim;
    k.HeaderTable = "BSCLAIM";
    k.ProcessTable = "BSIMPPR";
    k.LibraryName = "RWTBSIMP";
    k.LibrarySubfolder = "dll/imp1500/";
    k.ImportExport = "Import1500Claims";
    k.CancelExport = "CancelImport1500Claims";
    k.StartDateKey = "ClaimImport1500MostRecentStartDate";
    k.FirstClaimKey = "ClaimImport1500MostRecentFirstClaim";
    k.LastClaimKey = "ClaimImport1500MostRecentLastClaim";
    k.ClaimCounter = common::idBSClaim;
    k.ImportRight = core::kRightImportProfessionalClaims;
    k.JournalName = "BSIMPRUN.JNL";
    // Same positional order as the institutional reader, taken from the 1500 settings; the two
    // report switches come last, automatic printing before the error report.
    k.ReadSettings = [](const core::Settings& s) {
      return ImportSettings{s.ClaimImport1500Method,
                            s.ClaimImport1500EmcVersion,
                            s.ClaimImport1500Preprocessor,
                            s.ClaimImport1500File,
                            s.ClaimImport1500MapFile,
                            s.ClaimImport1500EmcFile,
                            s.ClaimImport1500PreprocessorTimeout,
                            s.ClaimImport1500PreprocessorErrorFile,
                            s.ClaimImport1500PmxlaterCommand,
                            s.ClaimImport1500PmxlaterStatusFile,
                            s.AutoPrintImportReport1500,
                            s.PrintImportErrorReport1500};
    };
    // The lambdas here capture nothing, which is what allows them to be stored as plain function
    // pointers.
    k.RememberFile = [](core::Settings& s, int method, const std::string& file) {
      if (method == kMethodPrintImage) s.ClaimImport1500MapFile = file;
      if (method == kMethodEmc) s.ClaimImport1500EmcFile = file;
    };
    k.DeleteClaim = core::recordsets::DeleteClaim1500;
    return k;
  }();
  return kind;
}

}  // namespace claims::operations::import
