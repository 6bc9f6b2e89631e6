#include "claims/operations/import/import_report.h"

#include <string>

#include "claims/operations/import/import_kind.h"
#include "core/activity_log.h"
#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::import {
namespace {
std::string reportName(const ClaimImportKind& kind, bool rejects) {
  return std::string(kind.Word) + (rejects ? " claim import reject report" : " claim import report");
}
}  // namespace

void PrintImportReport(const core::Core& core, const ClaimImportKind& kind, bool rejects) {
  core::WriteActivityLog(core, kind.ActivityLog, core::NotAvailableText(reportName(kind, rejects)));
}

void PreviewImportReport(const ClaimImportKind& kind, bool rejects) {
  platform::currentInteraction().message(core::NotAvailableText(reportName(kind, rejects)),
                                         platform::MessageKind::information);
}

}  // namespace claims::operations::import
