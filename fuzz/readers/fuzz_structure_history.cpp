// The update program's structure dictionary and structure history on
// arbitrary text: the text read as a history and as a dictionary, and the
// dictionary taken back to each step of the history. Never crashes; a
// dictionary that reads gives a text that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "outside/kestrup/structure_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFolder() + "/structure_history.txt";
  writeBytes(path, data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<kestrup::HistoryStep> history;
  std::string error;
  if (!kestrup::ReadStructureHistory(path, history, error)) {
    // A history of the program's own shape over the input as dictionary.
    history = {{1, "updt0001", {"T"}, {{kestrup::StructureChange::Kind::add, "T", "A", 'C', 1, 0}}},
               {2, "updt0002", {"T"}, {{kestrup::StructureChange::Kind::widen, "T", "B", 'C', 4, 0},
                                       {kestrup::StructureChange::Kind::drop, "T", "C", 'N', 10, 2}}}};
  }
  if (!kestrup::CheckDictionary(text, "Stru.txt", error)) return 0;
  for (const kestrup::HistoryStep& step : history)
    for (const bool after : {false, true}) {
      const std::string at = kestrup::StructureAt(text, history, step.number, after);
      if (!kestrup::CheckDictionary(at, "Stru.txt", error)) std::abort();
    }
  return 0;
}
