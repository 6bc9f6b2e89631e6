#include "libs/prepcore/receiver_value_rules.h"

#include "libs/prepcore/bar_list.h"

namespace prepcore {

namespace {

bool matches(std::string_view pattern, std::string_view value) {
  if (pattern.empty()) return true;
  if (pattern.front() == '!') return !IsInBarList(value, pattern.substr(1));
  return IsInBarList(value, pattern);
}

}  // namespace

std::optional<std::string_view> PickReceiverValue(std::span<const ReceiverValueRule> rules, std::string_view code,
                                                  std::string_view lob, bool ansiOutput, bool level5010) {
  for (const auto& rule : rules) {
    if (rule.output == OutputMatch::Nsf && ansiOutput) continue;
    if (rule.output == OutputMatch::Ansi && !ansiOutput) continue;
    if (rule.version == VersionMatch::Below5010 && level5010) continue;
    if (rule.version == VersionMatch::From5010 && !level5010) continue;
    if (matches(rule.codes, code) && matches(rule.lob, lob)) return rule.value;
  }
  return std::nullopt;
}

}  // namespace prepcore
