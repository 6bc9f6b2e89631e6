// LOB and payer combinations that must go in a transmission of their own:
// the site's restricted list followed by the submitters that force a
// separate prepare, each entry |LOB|PAYER|FORMAT| (an empty payer: any).
#pragma once

#include <string>
#include <string_view>
#include <utility>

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

// One row's LOB and payer against the list for one output format: a listed
// combination is recorded unless the run's own LOB and payer filter choose
// it; of several, the one with the longest payer stays.
void CheckRestrictedCombination(const std::string& list, const std::string& lob, const std::string& payer,
                                char format, const std::string& lobFilter, const std::string& payerFilter,
                                TRestrictedPrepareViolationInfo& restricted);

// Several Medicare payers among the rows of the Medicare LOB; with the
// payer extension ignored only the first five characters are compared.
class MedicarePayerTest {
 public:
  MedicarePayerTest(std::string medicareLob, bool ignoreExtension)
      : medicareLob_(std::move(medicareLob)), ignoreExtension_(ignoreExtension) {}

  void Row(std::string_view lob, std::string_view payer, bool& multiple) {
    if (multiple || lob != medicareLob_) return;
    const std::string_view compared = ignoreExtension_ ? payer.substr(0, 5) : payer;
    if (!seen_) {
      seen_ = true;
      first_ = compared;
    } else if (compared != first_) {
      multiple = true;
    }
  }

 private:
  std::string medicareLob_;
  bool ignoreExtension_;
  bool seen_ = false;
  std::string first_;
};

// One written row against the list. Attachment rows of the institutional
// kind count as NSF when DisallowUB92AttachmentAnsiPrepare is on.
void CheckRestrictedPrepare(const std::string& list, const core::Core& core, const PrepareFamily& family,
                            bool isAttachment, const std::string& lob, const std::string& payer,
                            const common::TPrepareClaimsRequest& request, TRestrictedPrepareViolationInfo& restricted);

}  // namespace prepare::run
