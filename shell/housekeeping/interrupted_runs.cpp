/*
 * Puts back what unfinished runs left behind: roster claim runs, then roster edits, then
 * eligibility prepare runs and claim status requests, institutional before professional. For the
 * last two, a journal file decides whether there is anything to do, and no table is opened without
 * one. The repair itself happens in the called modules; this code opens the tables they need and
 * resets the shared CodeBase session's error code between them.
 */
#include "shell/housekeeping/interrupted_runs.h"

#include <string>
#include <string_view>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "eligibility/prepare/eligibility_prepare_run.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "responses/status_request/status_request_run.h"
#include "roster/entry/roster_edit_mark.h"
#include "roster/library/roster_library.h"

namespace shell {

namespace {

void recoverEligibilityPrepare(core::Core& core, bool institutional) {
  const eligibility::EligibilityPrepareKind& kind = eligibility::EligibilityPrepareKindOf(institutional);
  if (!platform::fileExists(eligibility::EligibilityPrepareJournalPath(kind, core.folders.DataDir))) return;
  const CODE4 session = core.CodeBaseSession;
  const std::string table = platform::resolvePath(core.folders.DataDir + kind.requestTable + ".DBF");
  // code4autoOpen returns the former setting, kept so that the shared session gets it back right
  // after the open. With 1, CodeBase opens the production index along with the table.
  const int autoOpen = code4autoOpen(session, 1);
  const DATA4 requests = d4open(session, table.c_str());
  code4autoOpen(session, autoOpen);
  if (requests == 0) {
    // A failed d4open leaves its error code in the session, and later CodeBase calls on that
    // session would fail until it is reset.
    code4errorCode(session, 0);
    return;  // the next run, or the next start, tries again
  }
  eligibility::RecoverInterruptedEligibilityPrepare(kind, session, requests, core.folders.DataDir,
                                                    core.folders.ServerDir,
                                                    [&](std::string_view text) {
                                                      core::WriteActivityLog(core, kind.activityLog, text);
                                                    });
  d4close(requests);
  code4errorCode(session, 0);
}

void recoverClaimStatusRequest(core::Core& core, const responses::status_request::StatusRequestFamily& family) {
  if (!platform::fileExists(responses::status_request::ClaimStatusRequestJournalPath(core, family))) return;
  // An exception ends only this family's recovery, so the other family still gets its turn and the
  // start goes on.
  try {
    // True when this call did the opening; a slot that was already open is left open for its other
    // users.
    const bool opened = core::OpenSharedTable(family.claimSlot);
    responses::status_request::RecoverInterruptedClaimStatusRequest(core, family);
    if (opened) core::CloseSharedTable(family.claimSlot);
  } catch (...) {
    // The next run, or the next start, tries again.
  }
}

}  // namespace

void RecoverInterruptedRuns(core::Core& core) {
  using rosterbilling::RecoverInterruptedRosterEdits;
  rosterbilling::RecoverRosterClaimRuns(core.programFolder(), core.folders.DataDir, core.folders.InstallDir,
                                        static_cast<std::int32_t>(core.CodeBaseSession));
  code4errorCode(core.CodeBaseSession, 0);
  RecoverInterruptedRosterEdits();
  for (const bool institutional : {true, false}) recoverEligibilityPrepare(core, institutional);
  recoverClaimStatusRequest(core, responses::status_request::InstitutionalStatusRequest());
  recoverClaimStatusRequest(core, responses::status_request::ProfessionalStatusRequest());
}

}  // namespace shell
