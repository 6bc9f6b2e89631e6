#include "prepare/prepare_recovery.h"

#include <string>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_recovery_file.h"

namespace prepare {
namespace {

bool markerExists(const char* name) {
  const bool institutional = std::string(name) == kUB92PrepareRecoveryMarker;
  return run::InterruptedPrepareRunMarkerExists(core::core(), run::PrepareFamilyOf(institutional));
}

// The repair of an interrupted run is not part of this version, so it is
// only reported; the marker stays, and refuses new runs of the kind, until
// the run is repaired.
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
