// The two control files of the data folder that the main window reads into
// program-wide lists at start: the professional claim attachment triggers
// (BSPRCCTL.CTL) and the Not Otherwise Classified procedure codes
// (NOCCODES.CTL).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/noc_codes.h"

namespace shell {

inline constexpr const char* kAttachmentTriggerFileName = "BSPRCCTL.CTL";
inline constexpr const char* kNocCodeFileName = "NOCCODES.CTL";
inline constexpr std::size_t kAttachmentTriggerKeyLength = 18;

struct TAttachmentTriggerInfo {
  std::string Code1;  // column 20, trimmed
  std::string Code2;  // column 22, trimmed
  std::string Code3;  // columns 24-25, trimmed
  bool Exclusion = false;  // column 26 is '-'
};

struct AttachmentTrigger {
  std::string Key;  // columns 1-18, padded with blanks to 18
  TAttachmentTriggerInfo Info;
};

// One line of BSPRCCTL.CTL (without its line end).
AttachmentTrigger ParseAttachmentTriggerLine(std::string_view line);

// Sorted by key without regard to case; equal keys keep their file order.
using AttachmentTriggerList = std::vector<AttachmentTrigger>;
// The NOC list lives in the core services; the shell fills and frees it.
using core::IsNocCode;
using core::NocCodeList;
using core::NocCodes;

// The program-wide lists (empty until loaded).
AttachmentTriggerList& AttachmentTriggers();

// The entries of the attachment trigger list whose key is `key` (padded to
// 18 before the search), in file order.
std::vector<const AttachmentTrigger*> FindAttachmentTriggers(std::string_view key);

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

}  // namespace shell
