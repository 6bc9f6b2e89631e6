// Calls the core services make into subsystems that sit above them (the
// edit engine, the claim runs, the submitter form). Those subsystems install
// their implementation at start; until one does, a stand-in answers: it
// does nothing where nothing is loaded and otherwise says that the function
// is not available in this version.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/claim_import_records.h"

namespace core {

// The import request handed to the claim import runs: the library's own
// record, since the run writes its outputs into it.
using TClaimImportRequest = common::TClaimImportRequest;

struct NeighbourServices {
  // Edit engine: frees the parsed expressions of the cached rules (bound to
  // table handles that are being closed). Stand-in: the rules are never
  // loaded, so there is nothing to free.
  std::function<void()> FreeParsedEditExpressions;

  // Claim import runs; Interactive false runs them without a window. The
  // run writes its counts and claim numbers into the request.
  std::function<bool(const std::string& fileName, TClaimImportRequest* request, bool interactive)>
      ExecuteUB92ClaimImport, Execute1500ClaimImport;

  // Claim processing runs for one line of business (empty: all).
  std::function<bool(const std::string& lob, bool interactive, bool includeErrorDetails, bool showDialog,
                     bool reprocessErrorClaims)>
      ExecuteUB92ClaimProcessing, Execute1500ClaimProcessing;

  // The submitter update form on row recNo of SUBMIT.
  std::function<void(long recNo, bool institutional, bool canUpdate)> ShowSubmitter;
};

// The process's services; the stand-ins are in place until replaced. Stays:
// the core's scheduler and shared tables start these, which sit above it.
NeighbourServices& neighbourServices();
// Puts every stand-in back (tests).
void ResetNeighbourServices();

// The text a stand-in shows or logs: what + " is not available in this version."
std::string NotAvailableText(const std::string& what);

void FreeParsedEditExpressions();
bool ExecuteUB92ClaimImport(const std::string& fileName, TClaimImportRequest* request, bool interactive);
bool Execute1500ClaimImport(const std::string& fileName, TClaimImportRequest* request, bool interactive);
bool ExecuteUB92ClaimProcessing(const std::string& lob, bool interactive, bool includeErrorDetails, bool showDialog,
                                bool reprocessErrorClaims);
bool Execute1500ClaimProcessing(const std::string& lob, bool interactive, bool includeErrorDetails, bool showDialog,
                                bool reprocessErrorClaims);
void ShowSubmitter(long recNo, bool institutional, bool canUpdate);

}  // namespace core
