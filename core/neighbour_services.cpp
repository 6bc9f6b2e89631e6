#include "core/neighbour_services.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace core {
namespace {

NeighbourServices standIns() {
  NeighbourServices s;
  s.FreeParsedEditExpressions = [] {};
  s.ExecuteUB92ClaimImport = [](const std::string&, TClaimImportRequest*, bool) {
    WriteActivityLog(kInstitutionalActivityLog, NotAvailableText("Institutional claim import"));
    return false;
  };
  s.Execute1500ClaimImport = [](const std::string&, TClaimImportRequest*, bool) {
    WriteActivityLog(kProfessionalActivityLog, NotAvailableText("Professional claim import"));
    return false;
  };
  s.ExecuteUB92ClaimProcessing = [](const std::string&, bool, bool, bool, bool) {
    WriteActivityLog(kInstitutionalActivityLog, NotAvailableText("Institutional claim processing"));
    return false;
  };
  s.Execute1500ClaimProcessing = [](const std::string&, bool, bool, bool, bool) {
    WriteActivityLog(kProfessionalActivityLog, NotAvailableText("Professional claim processing"));
    return false;
  };
  s.ShowSubmitter = [](long, bool, bool) {
    platform::currentInteraction().message(NotAvailableText("Submitter maintenance"),
                                           platform::MessageKind::information);
  };
  return s;
}

NeighbourServices& instance() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static NeighbourServices services = standIns();
  return services;
}

}  // namespace

NeighbourServices& neighbourServices() { return instance(); }
// Assigns into the same object, so references obtained from neighbourServices() stay valid.
void ResetNeighbourServices() { instance() = standIns(); }

std::string NotAvailableText(const std::string& what) { return what + " is not available in this version."; }

void FreeParsedEditExpressions() {
  // An empty entry is tolerated only here. The other forwarders call theirs directly, and an empty
  // std::function throws std::bad_function_call, so replace those entries and do not clear them.
  if (instance().FreeParsedEditExpressions) instance().FreeParsedEditExpressions();
}
bool ExecuteUB92ClaimImport(const std::string& f, TClaimImportRequest* r, bool i) {
  return instance().ExecuteUB92ClaimImport(f, r, i);
}
bool Execute1500ClaimImport(const std::string& f, TClaimImportRequest* r, bool i) {
  return instance().Execute1500ClaimImport(f, r, i);
}
bool ExecuteUB92ClaimProcessing(const std::string& lob, bool interactive, bool includeErrorDetails, bool showDialog,
                                bool reprocessErrorClaims) {
  return instance().ExecuteUB92ClaimProcessing(lob, interactive, includeErrorDetails, showDialog,
                                               reprocessErrorClaims);
}
bool Execute1500ClaimProcessing(const std::string& lob, bool interactive, bool includeErrorDetails, bool showDialog,
                                bool reprocessErrorClaims) {
  return instance().Execute1500ClaimProcessing(lob, interactive, includeErrorDetails, showDialog,
                                               reprocessErrorClaims);
}
void ShowSubmitter(long recNo, bool institutional, bool canUpdate) {
  instance().ShowSubmitter(recNo, institutional, canUpdate);
}

}  // namespace core
