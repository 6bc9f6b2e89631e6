// The control lists read at start, on arbitrary file bytes: the attachment
// triggers and the Not Otherwise Classified codes. Never crashes; the shell's lists come
// back sorted, the trigger keys at their width, the codes each once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/text_util.h"
#include "core/control_lists.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFolder() + "/LIST.CTL";
  writeBytes(path, data, size);

  core::AttachmentTriggerList triggers;
  core::LoadAttachmentTriggerFile(path, triggers);
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].Key.size() != core::kAttachmentTriggerKeyLength) std::abort();
    if (i > 0 && common::CompareTextAscii(triggers[i - 1].Key, triggers[i].Key) > 0) std::abort();
  }

  core::NocCodeList codes;
  core::LoadNocCodeFile(path, codes);
  for (std::size_t i = 1; i < codes.size(); ++i)
    if (common::CompareTextAscii(codes[i - 1], codes[i]) >= 0) std::abort();
  return 0;
}
