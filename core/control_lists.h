// The two control files of the data folder that the main window reads into
// the program-wide lists of attachment_triggers.h and noc_codes.h at start: the professional claim attachment triggers
// (BSPRCCTL.CTL) and the Not Otherwise Classified procedure codes
// (NOCCODES.CTL).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/attachment_triggers.h"
#include "core/noc_codes.h"

namespace core {

inline constexpr const char* kAttachmentTriggerFileName = "BSPRCCTL.CTL";
inline constexpr const char* kNocCodeFileName = "NOCCODES.CTL";
// One line of BSPRCCTL.CTL (without its line end).
AttachmentTrigger ParseAttachmentTriggerLine(std::string_view line);

// From a file: False when the file is missing or cannot be read (the list is
// then empty).
bool LoadAttachmentTriggerFile(const std::string& path, AttachmentTriggerList& list);
// False when the file is missing, empty or unreadable (the list is then empty).
bool LoadNocCodeFile(const std::string& path, NocCodeList& list);

// DataDir + BSPRCCTL.CTL / NOCCODES.CTL into the program-wide lists.
bool LoadAttachmentTriggers();
void FreeAttachmentTriggers();
bool LoadNocCodes();
void FreeNocCodes();

}  // namespace core
