/*
 * Keeps the program's one trigger list and finds entries by binary search on keys padded to 18
 * characters. The list must already be sorted by the same comparison without regard to case.
 */
#include "core/attachment_triggers.h"

#include <algorithm>
#include <type_traits>

#include "common/text_util.h"

namespace core {

namespace {
bool LessText(std::string_view a, std::string_view b) { return common::CompareTextAscii(a, b) < 0; }
}  // namespace

AttachmentTriggerList& AttachmentTriggers() {
  static AttachmentTriggerList list;
  return list;
}

std::string PadAttachmentTriggerKey(std::string_view key) {
  std::string padded(key.substr(0, kAttachmentTriggerKeyLength));
  padded.resize(kAttachmentTriggerKeyLength, ' ');
  return padded;
}

std::vector<const AttachmentTrigger*> FindAttachmentTriggers(const AttachmentTriggerList& list, std::string_view key) {
  const std::string padded = PadAttachmentTriggerKey(key);
  // equal_range compares entry with key and key with entry, so the type of the first argument
  // decides which side has the Key.
  auto [first, last] = std::equal_range(list.begin(), list.end(), padded, [](const auto& a, const auto& b) {
    if constexpr (std::is_same_v<std::decay_t<decltype(a)>, AttachmentTrigger>)
      return LessText(a.Key, b);
    else
      return LessText(a, b.Key);
  });
  std::vector<const AttachmentTrigger*> found;
  // These point into the list and become invalid once it is changed.
  for (auto it = first; it != last; ++it) found.push_back(&*it);
  return found;
}

std::vector<const AttachmentTrigger*> FindAttachmentTriggers(std::string_view key) {
  return FindAttachmentTriggers(AttachmentTriggers(), key);
}

}  // namespace core
