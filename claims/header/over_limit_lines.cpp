/*
 * Remembers which lines past the limit are marked, so that a repeated Apply reports only new
 * marks. With limit 22, 25 lines and index 23 held, the first call gives reachable 24 and
 * newlyMarked true, the next one newlyMarked false.
 */
#include "claims/header/over_limit_lines.h"

#include <algorithm>

namespace claims::header {

OverLimitLines::Result OverLimitLines::Apply(int limit, bool lobGiven, int lineCount,
                                             const std::function<bool(int line)>& held) {
  Result r{limit, false};
  // Sized to the larger of the two, so the fill up to limit stays in range when the claim has
  // fewer lines.
  marks_.resize(static_cast<std::size_t>(std::max(lineCount, limit)), false);
  std::fill(marks_.begin(), marks_.begin() + limit, false);
  if (!lobGiven) return r;
  for (int i = limit; i < lineCount; ++i) {
    if (!held(i)) continue;
    r.reachable = i + 1;
    if (!marks_[static_cast<std::size_t>(i)]) r.newlyMarked = true;
    marks_[static_cast<std::size_t>(i)] = true;
  }
  return r;
}

bool OverLimitLines::marked(int line) const {
  return line >= 0 && line < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(line)];
}

std::string OverLimitWarning(int limit) {
  return "Claim lines exceeding the maximum allowed for this LOB (" + std::to_string(limit) + " lines) are present. " +
         "Reduce the number of lines to comply with this limit to " + "avoid claim submission problems.";
}

}  // namespace claims::header
