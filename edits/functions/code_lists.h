// Code lists of the occurrence and sum functions: stripped of blanks and
// quotes, wrapped in commas, and range lists checked as the expansion would
// check them but matched item by item, never expanded.
#pragma once

#include <string>
#include <string_view>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "edits/edit_functions.h"

namespace edits {

bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// A whole text of decimal digits.
bool ReadDigits(std::string_view digits, long long& value);

// One item of a range list: a single code, or a letter prefix and a numeric
// span written in width digits.
struct CodeListItem {
  std::string code;  // a single code; empty for a span
  std::string prefix;
  long long low = 0, high = 0;
  std::size_t width = 0;

  std::size_t Length() const { return code.empty() ? prefix.size() + width : code.size(); }

  // Whether the first length characters of some code of the item equal the
  // head, which has that many characters; letter case not significant.
  bool HeadMatches(std::string_view head) const {
    if (!code.empty()) return SameTextIgnoringCase(head, std::string_view(code).substr(0, head.size()));
    if (head.size() <= prefix.size()) return SameTextIgnoringCase(head, std::string_view(prefix).substr(0, head.size()));
    if (!SameTextIgnoringCase(head.substr(0, prefix.size()), prefix)) return false;
    const std::string_view digits = head.substr(prefix.size());
    for (char ch : digits)
      if (ch < '0' || ch > '9') return false;
    long long value = 0;
    if (!ReadDigits(digits, value)) return false;
    long long scale = 1;
    for (std::size_t i = digits.size(); i < width; ++i) scale *= 10;
    return value >= low / scale && value <= high / scale;
  }
};

// A code list stripped of blanks and quotes, wrapped in commas; a list with
// a dash is a range list, checked as the expansion would be.
class CodeList {
 public:
  void Prepare(std::string_view text) {
    StripBlanksAndQuotes(text, stripped_);
    empty_ = stripped_.empty();
    prefixLength_ = std::min(stripped_.find_first_of(",-"), stripped_.size());
    wrapped_ = "," + stripped_ + ",";
    range_ = stripped_.find('-') != std::string::npos;
    if (range_ && !ParseItems()) AbortEditFunction();
  }
  bool Empty() const { return empty_; }
  std::size_t PrefixLength() const { return prefixLength_; }
  bool IsRange() const { return range_; }

  bool MatchesWhole(std::string_view value) const {
    if (!range_) return Listed(value);
    for (const CodeListItem& item : items_)
      if (item.Length() == value.size() && item.HeadMatches(value)) return true;
    return false;
  }

  // A revenue or procedure code of fullLength characters by the length of
  // the list's first code; a range list of full-length codes wants the code
  // itself.
  bool MatchesCode(std::string_view value, std::size_t fullLength) const {
    if (range_ && prefixLength_ == fullLength) return MatchesWhole(value);
    return MatchesPrefix(value, prefixLength_);
  }

  // The first p characters of the value against the first p characters of
  // the codes of the list.
  bool MatchesPrefix(std::string_view value, std::size_t p) const {
    const std::string_view head = value.substr(0, std::min(p, value.size()));
    if (!range_) return Listed(head);
    for (const CodeListItem& item : items_)
      if (head.size() == std::min(p, item.Length()) && item.HeadMatches(head)) return true;
    return false;
  }

 private:
  bool Listed(std::string_view value) const {
    probe_.assign(1, ',');
    probe_ += value;
    probe_ += ',';
    return wrapped_.find(probe_) != std::string::npos;
  }

  bool ParseItems() {
    std::string_view rest = stripped_;
    for (;;) {
      const std::size_t comma = rest.find(',');
      const std::string_view text = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (!text.empty() && !ParseItem(text)) return false;
      if (comma == std::string_view::npos) break;
    }
    return !items_.empty();
  }

  bool ParseItem(std::string_view text) {
    CodeListItem item;
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
      item.code = std::string(text);
      items_.push_back(std::move(item));
      return true;
    }
    std::string_view from = text.substr(0, dash), to = text.substr(dash + 1);
    if (from.size() != to.size()) return false;
    std::size_t prefixLength = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i] < '0' || from[i] > '9') prefixLength = i + 1;
    if (prefixLength == from.size() || !to.starts_with(from.substr(0, prefixLength))) return false;
    item.prefix = std::string(from.substr(0, prefixLength));
    if (!ReadDigits(from.substr(prefixLength), item.low) || !ReadDigits(to.substr(prefixLength), item.high) ||
        item.high < item.low)
      return false;
    item.width = from.size() - prefixLength;
    items_.push_back(std::move(item));
    return true;
  }

  std::string stripped_, wrapped_;
  mutable std::string probe_;
  std::vector<CodeListItem> items_;
  bool empty_ = true, range_ = false;
  std::size_t prefixLength_ = 0;
};

enum class CodeQuestion { Exists, Count, Duplicates };

// The answer of an EXISTS, COUNT or DUPLICATES call, value by qualifying
// value: ".T."/".F.", the count, or the quoted bar list of every further
// sighting of a value (letter case not significant).
class CodeTally {
 public:
  explicit CodeTally(CodeQuestion question) : question_(question) {}
  // False once the answer is known.
  bool Add(std::string_view value) {
    if (question_ == CodeQuestion::Duplicates) {
      std::string key(value);
      for (char& ch : key)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      if (!seen_.insert(std::move(key)).second) AppendBarListItem(list_, value);
      return true;
    }
    ++count_;
    return question_ == CodeQuestion::Count;
  }
  void Answer(std::string& result) const {
    switch (question_) {
      case CodeQuestion::Exists: result = EditLogical(count_ > 0); break;
      case CodeQuestion::Count: result = std::to_string(count_); break;
      case CodeQuestion::Duplicates: QuoteEditLiteral(list_, result); break;
    }
  }
  // The answer when there is nothing to look at.
  static void Nothing(CodeQuestion question, std::string& result) { CodeTally(question).Answer(result); }

 private:
  CodeQuestion question_;
  int count_ = 0;
  std::unordered_set<std::string> seen_;
  std::string list_;
};

}  // namespace edits
