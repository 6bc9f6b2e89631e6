/*
 * Passes the claim list's transmission requests to routines installed at run time, so the list
 * does not depend on the log window directly. All calls share one set of routines, which must be
 * installed before a choice or copy can succeed.
 */
#include "claims/operations/list/transmission_log_services.h"

#include <utility>

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::list {

namespace {
// The set is created on the first call, so installing works even during start-up of other static
// objects.
TransmissionLogServices& Installed() {
    static TransmissionLogServices services;
    return services;
}

bool Select(bool institutional, std::string& fileName) {
    // An uninstalled routine and a cancelled choice both return false; only the former shows a
    // message here.
    if (Installed().selectTransmission) return Installed().selectTransmission(institutional, fileName);
    platform::currentInteraction().message(
        core::NotAvailableText(institutional ? "Institutional Transmission Log" : "Professional Transmission Log"),
        platform::MessageKind::information);
    return false;
}
}  // namespace

void SetTransmissionLogServices(TransmissionLogServices services) { Installed() = std::move(services); }

bool SelectUB92Transmission(std::string& fileName) { return Select(true, fileName); }
bool Select1500Transmission(std::string& fileName) { return Select(false, fileName); }

bool CopyTransmitLogDetailToTemp(bool isUB92, bool showError, const std::string& logName, std::string& tempName) {
    // Clearing first keeps an old table name from surviving when no copy routine is installed.
    tempName.clear();
    if (!Installed().copyDetailToTemp) return false;
    return Installed().copyDetailToTemp(isUB92, showError, logName, tempName);
}

}  // namespace claims::operations::list
