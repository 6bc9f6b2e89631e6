#include "edits/edit_engine_services.h"

#include "core/activity_log.h"
#include "core/neighbour_services.h"

namespace edits {
namespace {
int openCount = 0;

bool notAvailable(const std::string& what, const std::string& fileName) {
  core::WriteClaimActivityLog(core::NotAvailableText(what) + " [" + fileName + "]");
  return false;
}
}  // namespace

// No rule base is loaded yet, so opening always succeeds and there is
// nothing to check claims against.
bool OpenEditEngine(const std::string&) {
  ++openCount;
  return true;
}

void CloseEditEngine() {
  if (openCount > 0) --openCount;
}

int EditEngineOpenCount() { return openCount; }

bool ImportDistributionEdits(const std::string& fileName) {
  return notAvailable("Importing distributed edit files", fileName);
}
bool ApplyEditKillFile(const std::string& fileName) { return notAvailable("Applying edit kill files", fileName); }
bool ImportNpiRuleUpdateFile(const std::string& fileName) {
  return notAvailable("Importing NPI rule update files", fileName);
}

}  // namespace edits
