// The prepare run of one claim kind: from the default submitter's serial to
// the final message, through the process table, the library, the
// transmission log check, the translation and the commit. A run that stops
// leaves what its recovery marker describes; a failing commit halts the
// program with the marker and the process table in place for the recovery
// at the next start.
#pragma once

#include <functional>
#include <string>

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;
struct TLocalPrepareClaimsInfo;
class PrepareMessageSink;
class PrepareProgress;

struct PrepareRunServices {
  PrepareMessageSink& messages;
  PrepareProgress& progress;
  std::string programFolder;   // where the library is looked for; empty: the running program's
  std::function<void()> halt;  // the fatal end; empty: the process ends at once
  // The automatic printing after the status update, when the user's setting
  // asks for it; empty: nothing is printed.
  std::function<void()> autoPrintReports;
};

// True when the run reached its normal end (also with nothing eligible or
// rows skipped); false when it was refused, aborted, cancelled or failed.
bool PerformClaimPrepare(core::Core& core, const PrepareFamily& family, PrepareRunServices& services,
                         common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info);
bool PerformUB92ClaimPrepare(core::Core& core, PrepareRunServices& services, common::TPrepareClaimsRequest& request,
                             TLocalPrepareClaimsInfo& info);
bool Perform1500ClaimPrepare(core::Core& core, PrepareRunServices& services, common::TPrepareClaimsRequest& request,
                             TLocalPrepareClaimsInfo& info);

// The run of the program, its messages through the current interaction,
// inside the progress window that the GUI installs; until it has, the run
// goes without a window.
using PrepareRunWindow =
    std::function<bool(const PrepareFamily&, common::TPrepareClaimsRequest&, TLocalPrepareClaimsInfo&)>;
void InstallPrepareRunWindow(PrepareRunWindow window);
bool ExecuteUB92ClaimPrepare(common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info);
bool Execute1500ClaimPrepare(common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info);

}  // namespace prepare::run
