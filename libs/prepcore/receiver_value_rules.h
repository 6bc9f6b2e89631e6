// Receiver rules that only pick a value: rows of (codes, line of business,
// output kind, version level, value), the first matching row wins. Codes and
// lines of business are "|" lists; an empty one matches any, a leading "!"
// matches what is not in the list. Both prepare libraries keep their
// receivers' choices as such tables.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The picks of a run, kept by rule table: the writers ask the same tables
// with the same receiver and line of business claim after claim, and a
// table's lists are long. For tables that outlive the cache (the
// libraries' static ones); another code, line of business, output or level
// picks anew.
class ReceiverValueCache {
 public:
  std::optional<std::string_view> Pick(std::span<const ReceiverValueRule> rules, std::string_view code,
                                       std::string_view lob, bool ansiOutput, bool level5010 = false);

 private:
  struct Entry {
    const ReceiverValueRule* rules = nullptr;
    std::size_t size = 0;
    std::string code, lob;
    bool ansiOutput = false, level5010 = false;
    std::optional<std::string_view> value;
  };
  std::vector<Entry> entries_;  // a few tables: looked through in order
};

// Through the cache when there is one.
inline std::optional<std::string_view> PickCachedReceiverValue(ReceiverValueCache* cache,
                                                               std::span<const ReceiverValueRule> rules,
                                                               std::string_view code, std::string_view lob,
                                                               bool ansiOutput, bool level5010 = false) {
  return cache != nullptr ? cache->Pick(rules, code, lob, ansiOutput, level5010)
                          : PickReceiverValue(rules, code, lob, ansiOutput, level5010);
}

}  // namespace prepcore
