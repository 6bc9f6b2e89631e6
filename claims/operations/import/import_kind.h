// What tells the institutional and the professional claim import apart:
// names, folders, tables, the library and its exports, the settings and the
// keys of the recorded run. Everything else of the import is shared.
#pragma once

#include <cstdint>
#include <string>

#include "core/recordsets/record_set_helpers.h"
#include "core/settings.h"

namespace claims::operations::import {

enum ImportMethod : int { kMethodPrintImage = 0, kMethodIntermediate = 1, kMethodEmc = 2 };

// The settings of one kind as the run reads them.
struct ImportSettings {
  int Method = 0;
  std::string EmcVersion, Preprocessor, IntermediateFile, MapFile, EmcFile;
  int PreprocessorTimeout = 120;
  std::string PreprocessorErrorFile, PmxlaterCommand, StatusFile;
  bool AutoPrintReport = false, PrintErrorReport = false;
};

struct ClaimImportKind {
  bool Institutional = true;
  const char* Word = "";             // "Institutional" / "Professional"
  const char* DialogClass = "";      // TfrmClaimImport / TfrmClaimImport1500
  const char* DialogCaption = "";
  const char* FolderName = "";       // below the server folder
  const char* ActivityLog = "";
  std::uint8_t SharedSlot = 0;       // the claim header table
  const char* HeaderTable = "";
  const char* ProcessTable = "";
  const char* LibraryName = "";
  const char* LibrarySubfolder = "";  // below the program folder
  const char* ImportExport = "";
  const char* CancelExport = "";
  const char* StartDateKey = "";
  const char* FirstClaimKey = "";
  const char* LastClaimKey = "";
  int ClaimCounter = 0;
  int ImportRight = 0;
  const char* JournalName = "";  // the interrupted-run journal in the data folder

  ImportSettings (*ReadSettings)(const core::Settings&) = nullptr;
  // Remembers the last file used (method 0: the map, method 2: the EMC file).
  void (*RememberFile)(core::Settings&, int method, const std::string& file) = nullptr;
  bool (*DeleteClaim)(const core::recordsets::RecordSetContext&, long number, DATA4 callerTable,
                      bool checkExists) = nullptr;
};

const ClaimImportKind& InstitutionalImportKind();
const ClaimImportKind& ProfessionalImportKind();
inline const ClaimImportKind& ImportKindOf(bool institutional) {
  return institutional ? InstitutionalImportKind() : ProfessionalImportKind();
}

}  // namespace claims::operations::import
