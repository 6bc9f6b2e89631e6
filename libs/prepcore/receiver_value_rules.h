// Receiver rules that only pick a value: rows of (codes, line of business,
// output kind, version level, value), the first matching row wins. Codes and
// lines of business are "|" lists; an empty one matches any, a leading "!"
// matches what is not in the list. Both prepare libraries keep their
// receivers' choices as such tables.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace prepcore {

enum class OutputMatch { Any, Nsf, Ansi };
enum class VersionMatch { Any, Below5010, From5010 };

struct ReceiverValueRule {
  std::string_view codes;
  std::string_view lob;
  OutputMatch output = OutputMatch::Any;
  std::string_view value;
  VersionMatch version = VersionMatch::Any;
};

// `level5010`: the submitter's ANSI version is a 5010 one.
std::optional<std::string_view> PickReceiverValue(std::span<const ReceiverValueRule> rules, std::string_view code,
                                                  std::string_view lob, bool ansiOutput, bool level5010 = false);

}  // namespace prepcore
