/*
 * Checks rows against a text list of LOB and payer combinations that need a file of their own.
 * RestrictedPrepareList builds the list once, and CheckRestrictedPrepare then works out the format
 * of each row and leaves the search to CheckRestrictedCombination, which keeps one violation
 * across calls.
 */
#include "prepare/run/restricted_prepare.h"

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "prepare/run/prepare_family.h"

namespace prepare::run {

std::string JoinRestrictedPrepareLists(const std::string& setting, const std::string& submitterList) {
  if (setting.empty()) return submitterList;
  if (submitterList.empty()) return setting;
  // "|A||E|" and "|B|123|A|" become "|A||E|B|123|A|".
  return setting.substr(0, setting.size() - 1) + submitterList;
}

std::string RestrictedPrepareList(const core::Core& core, const PrepareFamily& family) {
  const std::string submitters =
      core.settings.AllowSubmitterForceSeparatePrepare ? core::globalLists().*family.separatePrepareSubmitters : "";
  return JoinRestrictedPrepareLists(core.settings.*family.restrictedLobsAndPayers, submitters);
}

void CheckRestrictedCombination(const std::string& list, const std::string& lob, const std::string& payer,
                                char format, const std::string& lobFilter, const std::string& payerFilter,
                                TRestrictedPrepareViolationInfo& restricted) {
  if (list.empty()) return;
  const std::string l = common::Trim(lob);
  std::string p = common::Trim(payer);
  const auto listed = [&](const std::string& payerPart) {
    return list.find("|" + l + "|" + payerPart + "|" + format + "|") != std::string::npos;
  };
  // Tries the payer as given, then its first five characters, then the entry for any payer. p is
  // cut to the form that matched, and its length ranks the violation below.
  if (!listed(p)) {
    if (p.size() > 5 && listed(p.substr(0, 5))) {
      p.resize(5);
    } else if (listed("")) {
      p.clear();
    } else {
      return;
    }
  }
  // A filter of "12345AB" also covers a match on "12345".
  if (lobFilter == l && (p.empty() || payerFilter.compare(0, p.size(), p) == 0)) return;
  // At equal length the earlier finding stays.
  if (restricted.Found && restricted.Payer.size() >= p.size()) return;
  restricted = {true, l, p};
}

void CheckRestrictedPrepare(const std::string& list, const core::Core& core, const PrepareFamily& family,
                            bool isAttachment, const std::string& lob, const std::string& payer,
                            const common::TPrepareClaimsRequest& request, TRestrictedPrepareViolationInfo& restricted) {
  char format = request.OutputFormat;
  if (isAttachment && family.institutional && core.settings.DisallowUB92AttachmentAnsiPrepare) format = 'E';
  CheckRestrictedCombination(list, lob, payer, format, common::Trim(request.Lob.Get()),
                             common::Trim(request.PayerID.Get()), restricted);
}

}  // namespace prepare::run
