// The layouts of the other-payer adjustment records (ANSI output only).
#include <string>

#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

namespace {

// Ends at position 22, so the records built on it go on at 23.
std::vector<LayoutField> head() {
  return {{"record ID", 1, 3}, {"payer sequence", 4, 2}, {"patient control number", 6, 17}};
}

RecordLayout entries(const char* id, int length, int count, const std::vector<std::pair<const char*, int>>& parts) {
  std::vector<LayoutField> fields = head();
  fields.push_back({"record number", 23, 5});
  // Each part starts where the one before ends. DC1's parts add up to 29, so 10 entries fill 28 to
  // 317, its length; DC2's 20 entries of 14 end at 307.
  int position = 28;
  for (int i = 1; i <= count; ++i)
    for (const auto& [name, width] : parts) {
      fields.push_back({std::string(name) + " " + std::to_string(i), position, width});
      position += width;
    }
  return {id, OutputKind::Ansi, length, std::move(fields)};
}

}  // namespace

std::vector<RecordLayout> AdjustmentLayouts() {
  std::vector<LayoutField> dc0 = head();
  // Remark 5 starts at 23 + 4 * 30 = 143 and ends at 172, right before the date at 173.
  for (int i = 1; i <= 5; ++i) dc0.push_back({"remark " + std::to_string(i), 23 + (i - 1) * 30, 30});
  dc0.push_back({"adjudication date", 173, 8});
  return {{"DC0", OutputKind::Ansi, 180, std::move(dc0)},
          entries("DC1", 317, 10, {{"group", 2}, {"reason", 5}, {"amount", 11}, {"quantity", 11}}),
          entries("DC2", 307, 20, {{"amount code", 3}, {"amount", 11}})};
}

}  // namespace prepcore::testing
