/*
 * Answers each request to import or apply a distributed rule file with false, after writing a
 * not-available entry with the file name to the claim activity log; the file itself is not opened.
 */
#include "edits/edit_engine_services.h"

#include "core/activity_log.h"
#include "core/neighbour_services.h"

namespace edits {
namespace {
bool notAvailable(const std::string& what, const std::string& fileName) {
  core::WriteClaimActivityLog(core::NotAvailableText(what) + " [" + fileName + "]");
  return false;
}
}  // namespace

bool ImportDistributionEdits(const std::string& fileName) {
  return notAvailable("Importing distributed edit files", fileName);
}
bool ApplyEditKillFile(const std::string& fileName) { return notAvailable("Applying edit kill files", fileName); }
bool ImportNpiRuleUpdateFile(const std::string& fileName) {
  return notAvailable("Importing NPI rule update files", fileName);
}

}  // namespace edits
