// LOB and payer combinations that must go in a transmission of their own:
// the site's restricted list followed by the submitters that force a
// separate prepare, each entry |LOB|PAYER|FORMAT| (an empty payer: any).
#pragma once

#include <string>

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;

struct TRestrictedPrepareViolationInfo {
  bool Found = false;
  std::string Lob;
  std::string Payer;
};

// The setting, then the submitter list; when both are there the setting's
// closing "|" is dropped so that the two share their separator.
std::string JoinRestrictedPrepareLists(const std::string& setting, const std::string& submitterList);

// The kind's list from the settings and the submitters (those only when
// AllowSubmitterForceSeparatePrepare is on).
std::string RestrictedPrepareList(const core::Core& core, const PrepareFamily& family);

// One written row against the list. Attachment rows of the institutional
// kind count as NSF when DisallowUB92AttachmentAnsiPrepare is on.
void CheckRestrictedPrepare(const std::string& list, const core::Core& core, const PrepareFamily& family,
                            bool isAttachment, const std::string& lob, const std::string& payer,
                            const common::TPrepareClaimsRequest& request, TRestrictedPrepareViolationInfo& restricted);

}  // namespace prepare::run
