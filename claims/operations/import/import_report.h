// The import reports over the process table of the last run: the detail
// report of the imported claims and the reject report. Until the report form
// is built this stands in for it and says so in the activity log.
#pragma once

namespace core {
class Core;
}

namespace claims::operations::import {

struct ClaimImportKind;

// Prints one report (rejects: the reject report) of the kind's last run.
void PrintImportReport(const core::Core& core, const ClaimImportKind& kind, bool rejects);

// Previews one report from the dialog's result buttons.
void PreviewImportReport(const ClaimImportKind& kind, bool rejects);

}  // namespace claims::operations::import
