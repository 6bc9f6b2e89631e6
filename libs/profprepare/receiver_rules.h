// Receiver rules that only pick a value: rows of (codes, line of business,
// output kind, value), the first matching row wins. Codes and lines of
// business are "|" lists; an empty one matches any, a leading "!" matches
// what is not in the list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace profprepare {

enum class OutputMatch { Any, Nsf, Ansi };

struct ReceiverValueRule {
  std::string_view codes;
  std::string_view lob;
  OutputMatch output;
  std::string_view value;
};

std::optional<std::string_view> PickReceiverValue(std::span<const ReceiverValueRule> rules, std::string_view code,
                                                  std::string_view lob, bool ansiOutput);

// The submitter record's tables.
std::span<const ReceiverValueRule> SerialNumberRules();      // "S" serial, "FS" "F" + serial digits 2-6
std::span<const ReceiverValueRule> NationalVersionRules();   // "" keeps the submitter's
std::span<const ReceiverValueRule> LocalVersionRules();
std::span<const ReceiverValueRule> AuthorizationRules();     // prefix, followed by the version digits
std::span<const ReceiverValueRule> FixedReceiverIdRules();    // R fixed by the receiver
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules();

}  // namespace profprepare
