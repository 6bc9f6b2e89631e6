#include "prepare/prepare_recovery.h"

#include <string>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "platform/paths/paths.h"

namespace prepare {
namespace {

bool markerExists(const char* name) {
  const std::string& dataDir = core::folders().DataDir;
  return !dataDir.empty() && platform::fileExists(platform::resolvePath(dataDir + name));
}

// The prepare runs are not part of this version, so an interrupted run can
// only be reported; the marker stays for the version that can repair it.
bool recover(const char* marker, const char* log, const char* kind) {
  if (markerExists(marker)) {
    core::WriteActivityLog(log, std::string("An interrupted ") + kind + " prepare run was detected.");
    core::WriteActivityLog(log, core::NotAvailableText("Prepare run recovery"));
  }
  return true;
}

}  // namespace

bool IsUB92PrepareRecoveryPending() { return markerExists(kUB92PrepareRecoveryMarker); }
bool Is1500PrepareRecoveryPending() { return markerExists(k1500PrepareRecoveryMarker); }

bool RecoverUB92PrepareRun(bool) {
  return recover(kUB92PrepareRecoveryMarker, core::kInstitutionalActivityLog, "Institutional");
}
bool Recover1500PrepareRun(bool) {
  return recover(k1500PrepareRecoveryMarker, core::kProfessionalActivityLog, "Professional");
}

}  // namespace prepare
