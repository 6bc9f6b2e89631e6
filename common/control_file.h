// Control files of lines "name=value" (the prepare option files, the roster
// control file). A line without "=" (a "[PREPARE]" header, a blank line) is
// no entry. A name is looked up ignoring ASCII case and the first line with
// that name counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The whole file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileText(const std::string& path);

class NameValueFile {
 public:
  // Reads the file; false (and no entries) when it is missing or unreadable.
  bool Load(const std::string& path);
  // The same from text already read (lines end in CR LF or LF).
  void LoadText(std::string_view text);

  // The value as written after the first "=", line end removed.
  std::optional<std::string> Value(std::string_view name) const;
  // The value upper-cased (the option files compare upper-case values).
  std::optional<std::string> UpperValue(std::string_view name) const;

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::string name;  // trimmed
    std::string value;
  };
  std::vector<Entry> entries_;
};

}  // namespace common
