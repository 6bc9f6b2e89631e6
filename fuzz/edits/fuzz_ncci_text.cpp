// The NCCI text parser on arbitrary bytes: never crashes, and a text it
// accepts leaves sorted lists whose packed pairs match their detail counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text_util.h"
#include "edits/ncci/ncci_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  edits::NcciData d;
  int polls = 0;
  // A stop now and then, as the engine's end would ask for one.
  const bool stopSometimes = size > 0 && data[0] == 'S';
  const edits::NcciTextOutcome outcome =
      edits::ParseNcciText(text, d, [&] { return stopSometimes && ++polls > 3; });
  if (outcome == edits::NcciTextOutcome::Invalid) return 0;
  if (d.NcciDates.empty() || d.NcciDates[0] != 0) std::abort();
  for (const auto& list : d.NcciCodeLists) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const edits::TNcciEditItem& item = list[i].Item;
      if (item.Codes.size() != item.DetailIndexes.size() * 6) std::abort();
      if (i > 0 && common::CompareTextAscii(list[i - 1].Code, list[i].Code) > 0) std::abort();
      if (d.Find(list[i].Code) == nullptr) std::abort();
    }
  }
  return 0;
}
