// The prepare process table of a run (BCPREPPR / BSPREPPR in the data
// folder): one row per claim, and on the institutional side per standalone
// medical attachment, that the run may send, with its record lock taken on
// the shared claim or attachment table. The table is created from the
// structure dictionary's entry, filled without index upkeep and indexed once
// at the end, so a run killed at any point leaves no index naming a row that
// is not on disk.
#pragma once

#include <string>

#include "prepare/run/claim_ansi_version.h"
#include "prepare/run/restricted_prepare.h"

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;
class PrepareMessageSink;

// The program-side options of a run, filled by the set-up dialog.
struct TLocalPrepareClaimsInfo {
  std::string AnsiVersion;  // overwritten by the build with the run's version text
  bool SplitByPayer = false;
  std::string UserIDFilter;
};
// The professional twin has the same fields.
using TLocalPrepareClaimsInfo1500 = TLocalPrepareClaimsInfo;

// What the build found out for the run's checks.
struct PrepareProcessTableResult {
  bool MultipleMedicarePayers = false;
  TSeparateFilePrepareAnsiVersionInfo VersionSplit;
  TRestrictedPrepareViolationInfo Restricted;
  int EligibleAttachments = 0;
  int ClaimsAdded = 0;
  bool MedicareAttachmentsExcluded = false;
};

// The shared claim and attachment tables as they were before the build:
// their tags, and whether the build had to open them.
struct PrepareSharedTablesState {
  bool saved = false;
  std::string claimTag, attachmentTag;
  bool openedClaims = false, openedAttachments = false;
};

// Opens the shared tables when closed and remembers their tags, once per run.
void SavePrepareSharedTables(const core::Core& core, const PrepareFamily& family, PrepareSharedTablesState& shared);

// False after an unexpected error, which it has reported (database-error
// flag set); the record locks it took are released then, the half-built
// table stays for the next run to delete.
bool BuildPrepareProcessTable(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                              common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info,
                              PrepareSharedTablesState& shared, PrepareProcessTableResult& result);

// Unlocks the shared tables (every record lock of the run goes), restores
// their tags and deletes the table unless the site keeps it.
bool RemovePrepareProcessTable(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                               common::TPrepareClaimsRequest& request, PrepareSharedTablesState& shared);

}  // namespace prepare::run
