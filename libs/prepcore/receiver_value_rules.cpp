/*
 * Picks a value from a rule table by testing the rows in order, so a specific row must stand
 * before a more general one. ReceiverValueCache keeps the last question and answer for each table
 * and calls PickReceiverValue again when the question changes.
 */
#include "libs/prepcore/receiver_value_rules.h"

#include "libs/prepcore/bar_list.h"

namespace prepcore {

namespace {

bool matches(std::string_view pattern, std::string_view value) {
  if (pattern.empty()) return true;
  // "!A|B" is tested as the list "A|B" with the answer reversed.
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
  // Differs from a matching row whose value is empty.
  return std::nullopt;
}

std::optional<std::string_view> ReceiverValueCache::Pick(std::span<const ReceiverValueRule> rules,
                                                         std::string_view code, std::string_view lob, bool ansiOutput,
                                                         bool level5010) {
  Entry* entry = nullptr;
  for (Entry& e : entries_)
    if (e.rules == rules.data() && e.size == rules.size()) {
      entry = &e;
      break;
    }
  if (entry == nullptr) {
    entry = &entries_.emplace_back();
    entry->rules = rules.data();
    entry->size = rules.size();
  } else if (entry->code == code && entry->lob == lob && entry->ansiOutput == ansiOutput &&
             entry->level5010 == level5010) {
    return entry->value;
  }
  // The question is copied, since the caller's views may not outlive the call.
  entry->code.assign(code);
  entry->lob.assign(lob);
  entry->ansiOutput = ansiOutput;
  entry->level5010 = level5010;
  // "No match" is remembered as well; the value is a view into the rule table's text.
  entry->value = PickReceiverValue(rules, code, lob, ansiOutput, level5010);
  return entry->value;
}

}  // namespace prepcore
