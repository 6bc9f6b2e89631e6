// The program-wide professional attachment trigger list: filled from
// BSPRCCTL.CTL by the shell at start and freed at its end, read by the
// professional claim form and the edit engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::size_t kAttachmentTriggerKeyLength = 18;

struct TAttachmentTriggerInfo {
  std::string Flag1;     // column 20, trimmed
  std::string Flag2;     // column 22, trimmed
  std::string Modifier;  // columns 24-25, trimmed
  bool Exclude = false;  // column 26 is '-'
};

struct AttachmentTrigger {
  std::string Key;  // columns 1-18, padded with blanks to 18
  TAttachmentTriggerInfo Info;
};

// Sorted by key without regard to case; equal keys keep their file order.
using AttachmentTriggerList = std::vector<AttachmentTrigger>;

// The program-wide list (empty until loaded).
AttachmentTriggerList& AttachmentTriggers();

// A key cut or padded with blanks to 18 characters.
std::string PadAttachmentTriggerKey(std::string_view key);

// The entries of the list whose key equals `key` (padded to 18 before the
// search) without regard to case, in file order.
std::vector<const AttachmentTrigger*> FindAttachmentTriggers(const AttachmentTriggerList& list, std::string_view key);
std::vector<const AttachmentTrigger*> FindAttachmentTriggers(std::string_view key);

}  // namespace core
