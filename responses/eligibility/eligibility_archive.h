// The 271 member of the response archives: its load links every archived
// eligibility benefit response file to the requests whose trace numbers it
// holds (E_RESPRPT of BCELGRQ / BSELGRQ), its report can be limited to one
// request's response, and a second report serves the Medicare HETS reply.
#pragma once

#include <string>

#include "responses/archives/response_archive.h"

namespace core {
class Core;
}

namespace responses {

// On the given state; the named operations without them use the process's.
bool LoadEligibilityResponseArchive(core::Core& core, platform::UserInteraction& interaction,
                                    const ArchiveServices& services, bool isInstitutional);
bool PurgeEligibilityResponseArchive(core::Core& core, platform::UserInteraction& interaction,
                                     const ArchiveServices& services, bool isInstitutional);
bool ReportEligibilityResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                   const ArchiveServices& services, bool isInstitutional,
                                   const std::string& archiveName, const std::string& traceNumber, bool interactive,
                                   bool& responseGone);
bool ReportMedicareHETSResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                    const ArchiveServices& services, const std::string& fileName, bool showErrors);

bool ReportEligibilityResponseFile(bool isInstitutional, const std::string& archiveName,
                                   const std::string& traceNumber, bool interactive, bool& responseGone);
bool ReportMedicareHETSResponseFile(const std::string& fileName, bool showErrors);

// The work files of the private folder.
inline constexpr const char* kTraceListFile = "AT271TMP.TXT";
inline constexpr const char* kEligibilityReportFile = "AR271TMP.TXT";

}  // namespace responses
