// The claim status request process table of a 276 run (BCSTATPR / BSSTATPR
// in the workstation's private folder): one row per queued claim that may be
// requested, with the record lock of its claim header taken for the run,
// and the checks the run makes before it calls the request library (several
// Medicare payers, a restricted LOB and payer, the split by ANSI version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prepare/run/claim_ansi_version.h"
#include "prepare/run/restricted_prepare.h"

namespace core {
class Core;
struct Settings;
struct GlobalLists;
}  // namespace core
namespace prepare::run {
struct PrepareFamily;
struct ProcessFieldSource;
class PrepareMessageSink;
}  // namespace prepare::run

namespace responses::status_request {

struct TClaimStatusPrepareRequest;

using TPrepareRequestAnsiInfoRecord = prepare::run::TPrepareClaimAnsiInfoRecord;
using TRestrictedPrepareViolationInfo = prepare::run::TRestrictedPrepareViolationInfo;
using TSeparateFilePrepareAnsiVersionInfo = prepare::run::TSeparateFilePrepareAnsiVersionInfo;

// The database of the private folder, where the process tables live.
inline constexpr const char* kPrivateDataBaseName = "cdbPrivate";

// What tells the institutional request run from the professional one.
struct StatusRequestFamily {
  bool institutional;
  const char* kindWord;        // "Institutional" / "Professional"
  const char* processTable;    // BCSTATPR / BSSTATPR
  std::uint8_t claimSlot;      // shared table slot of the claim header table
  const char* medicareLob;     // MCA / MCB
  char traceLetter;            // 'U' / 'H'
  const prepare::run::ProcessFieldSource* claimFields;  // process field <- claim field
  int claimFieldCount;
  bool core::Settings::*ignorePayerExtension;
  std::vector<std::string> core::GlobalLists::*queue;  // "claim|C_PROCDATE" entries
  prepare::run::ClaimVersionSource versions;           // the 276 rules, S_ANSIV276
  const prepare::run::PrepareFamily& prepare;          // restricted list, activity log

  // The run.
  const char* responseTable;   // BCRSPNS / BSRSPNS, the request/response history
  const char* savedRequestFile;  // SAVE276U.DAT / SAVE276H.DAT in the server folder
  bool core::Settings::*disallowMultipleMedicarePayers;
  bool core::Settings::*forceSingleLob;
  std::string core::Settings::*defaultRequestFile;
  std::string core::Settings::*translatorOutput;
  std::string core::Settings::*translatorCommand;
  bool core::Settings::*saveRequestFile;

  const char* libraryName;     // as the program names it
  const char* libraryFolder;   // fallback below the program folder
  const char* prepareExport;
  const char* cancelExport;
  const char* messageExport;
};

const StatusRequestFamily& InstitutionalStatusRequest();
const StatusRequestFamily& ProfessionalStatusRequest();

// Creates and fills the kind's table and sets the request's RowCount and
// ProcessTableName. False after an unexpected failure, which it has
// reported through the sink (database-error flag set); the record locks it
// took stay for the run's removal step to release.
bool BuildClaimStatusProcessTable(core::Core& core, const StatusRequestFamily& family,
                                  prepare::run::PrepareMessageSink& messages, TClaimStatusPrepareRequest& request,
                                  bool& multipleMedicarePayers, int& rowsWritten,
                                  TRestrictedPrepareViolationInfo& violation,
                                  TSeparateFilePrepareAnsiVersionInfo& split);

bool BuildUB92ClaimStatusProcessTable(core::Core& core, prepare::run::PrepareMessageSink& messages,
                                      TClaimStatusPrepareRequest& request, bool& multipleMedicarePayers,
                                      int& rowsWritten, TRestrictedPrepareViolationInfo& violation,
                                      TSeparateFilePrepareAnsiVersionInfo& split);
bool Build1500ClaimStatusProcessTable(core::Core& core, prepare::run::PrepareMessageSink& messages,
                                      TClaimStatusPrepareRequest& request, bool& multipleMedicarePayers,
                                      int& rowsWritten, TRestrictedPrepareViolationInfo& violation,
                                      TSeparateFilePrepareAnsiVersionInfo& split);

// The ANSI version of one claim's 276: the kind's 276 rules for the date of
// the request's RunStart, else S_ANSIV276 of the first of six SUBMIT keys,
// else "004010A1".
void FindUB92ClaimStatusAnsiVersion(core::Core& core, const TClaimStatusPrepareRequest& request,
                                    const std::string& lob, const std::string& payerId,
                                    TPrepareRequestAnsiInfoRecord& info);
void Find1500ClaimStatusAnsiVersion(core::Core& core, const TClaimStatusPrepareRequest& request,
                                    const std::string& lob, const std::string& payerId, bool dental,
                                    TPrepareRequestAnsiInfoRecord& info);

// A restricted combination (format "A") that the request's LOB and payer
// filter do not choose.
void CheckUB92ClaimStatusRestriction(const core::Core& core, const TClaimStatusPrepareRequest& request,
                                     const std::string& lob, const std::string& payerId,
                                     TRestrictedPrepareViolationInfo& violation);
void Check1500ClaimStatusRestriction(const core::Core& core, const TClaimStatusPrepareRequest& request,
                                     const std::string& lob, const std::string& payerId,
                                     TRestrictedPrepareViolationInfo& violation);

}  // namespace responses::status_request
