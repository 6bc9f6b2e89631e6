// The service lines past the line limit of a claim's LOB: those that are
// stored or hold data stay reachable and are marked, and a warning is due
// when a line is newly marked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace claims::header {

class OverLimitLines {
 public:
  struct Result {
    int reachable = 0;  // the limit, or the last held line past it
    bool newlyMarked = false;
  };
  // lineCount lines; held(i) (0-based) tells a stored line or one with
  // data. Lines past the limit are marked only when the claim has an LOB.
  Result Apply(int limit, bool lobGiven, int lineCount, const std::function<bool(int line)>& held);
  bool marked(int line) const;

 private:
  std::vector<bool> marks_;
};

std::string OverLimitWarning(int limit);

}  // namespace claims::header
