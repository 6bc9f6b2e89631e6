// Matching one line against the attachment trigger list: the 18-character
// key of a kind and level, the walk over the entries of that key with their
// modifiers and exclusions, and the first hit's two trigger flags.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/attachment_triggers.h"

namespace claims::professional::attachments {

// The line's four modifiers (L_MOD1..L_MOD4), possibly empty.
using LineModifiers = std::array<std::string, 4>;

struct TriggerMatch {
  bool matched = false;
  std::string flag1, flag2;  // the first hit's
};

// LOB "%-3s" + " " + HCPCS "%-5s" + " " + code + " " + level + "   ".
std::string AttachmentTriggerKey(std::string_view lob, std::string_view hcpcs, std::string_view code, char level);

// Whether any entry's key starts with this LOB and HCPCS, ignoring case as
// the lookup does: without one, no kind matches at either level.
bool AnyAttachmentTriggerFor(const core::AttachmentTriggerList& list, std::string_view lob, std::string_view hcpcs);

// An entry whose modifier equals one of the line's (an empty one equals an
// empty one) and that excludes ends the walk without a match; otherwise the
// first entry without a modifier, or with one of the line's, is the hit.
TriggerMatch MatchAttachmentTrigger(const core::AttachmentTriggerList& list, std::string_view key,
                                    const LineModifiers& modifiers);

}  // namespace claims::professional::attachments
