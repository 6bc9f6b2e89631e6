/*
 * Builds fixed-column trigger keys and looks them up in a list that must be sorted by key without
 * regard to case. AnyAttachmentTriggerFor is a binary search on the LOB and HCPCS columns alone,
 * while MatchAttachmentTrigger walks the entries under one full key and weighs their modifiers.
 * Neither changes the list.
 */
#include "claims/professional/attachments/trigger_matching.h"

#include <algorithm>

#include "common/text_util.h"

namespace claims::professional::attachments {

namespace {
std::string PadRight(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.resize(width, ' ');
  return s;
}
}  // namespace

std::string AttachmentTriggerKey(std::string_view lob, std::string_view hcpcs, std::string_view code, char level) {
  return PadRight(lob, 3) + " " + PadRight(hcpcs, 5) + " " + std::string(code) + " " + level + "   ";
}

bool AnyAttachmentTriggerFor(const core::AttachmentTriggerList& list, std::string_view lob, std::string_view hcpcs) {
  // Padding keeps a shorter code from matching a longer one: "A042" becomes "A042 ", which differs
  // from "A0425" in its fifth column.
  const std::string prefix = PadRight(lob, 3) + " " + PadRight(hcpcs, 5) + " ";
  // A longer prefix runs past the stored key: leave the answer to the full match.
  if (prefix.size() > core::kAttachmentTriggerKeyLength) return true;
  const auto it = std::lower_bound(list.begin(), list.end(), prefix, [](const core::AttachmentTrigger& e, const std::string& p) {
    return common::CompareTextAscii(e.Key, p) < 0;
  });
  // In sorted order, an entry that starts with the prefix can only be first at this position, so
  // one comparison settles it.
  return it != list.end() && common::CompareTextAscii(std::string_view(it->Key).substr(0, prefix.size()), prefix) == 0;
}

TriggerMatch MatchAttachmentTrigger(const core::AttachmentTriggerList& list, std::string_view key,
                                    const LineModifiers& modifiers) {
  TriggerMatch match;
  const auto found = core::FindAttachmentTriggers(list, key);
  if (found.empty()) return match;
  const std::string exact = core::PadAttachmentTriggerKey(key);
  bool hit = false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The list's lookup ignores case; the walk after the first entry does not.
    if (i > 0 && found[i]->Key != exact) break;
    const core::TAttachmentTriggerInfo& e = found[i]->Info;
    const bool onLine = std::any_of(modifiers.begin(), modifiers.end(), [&](const std::string& m) {
      return common::Trim(m) == e.Modifier;
    });
    // An exclusion may follow the hit, so the walk continues and this return drops flags already
    // copied: with RR and NU on the line, an RR hit is undone by a later excluding NU entry.
    if (onLine && e.Exclude) return {};
    if (!hit && (e.Modifier.empty() || onLine)) {
      hit = true;
      match.flag1 = e.Flag1;
      match.flag2 = e.Flag2;
    }
  }
  match.matched = hit;
  return match;
}

}  // namespace claims::professional::attachments
