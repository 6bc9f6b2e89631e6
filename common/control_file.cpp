/*
 * Loads the lines of a control file into entries_ in file order, and the lookups scan that vector
 * from the front. Value matches trimmed names, UpperValueOfExactName the names as written, spaces
 * included.
 */
#include "common/control_file.h"

#include <sstream>

#include "common/text_util.h"
#include "platform/safefile/followed_read.h"

namespace common {

std::optional<std::string> ReadFileText(const std::string& path) {
  // A link the site made is followed; a FIFO, a device or a file without
  // end is refused, never waited on.
  platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap);
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

bool NameValueFile::Load(const std::string& path) {
  // Cleared before the read, so a failed reload leaves no entries of the earlier file.
  entries_.clear();
  const auto text = ReadFileText(path);
  if (!text) return false;
  LoadText(*text);
  return true;
}

void NameValueFile::LoadText(std::string_view text) {
  entries_.clear();
  ForEachLine(text, [this](std::string_view line) {
    // Only the first "=" splits, so "A=b=c" gives the name "A" and the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) entries_.push_back(Entry{Trim(line.substr(0, eq)), std::string(line.substr(0, eq)),
                                                        std::string(line.substr(eq + 1))});
  });
}

std::optional<std::string> NameValueFile::Value(std::string_view name) const {
  const std::string_view key = TrimView(name);
  for (const Entry& e : entries_)
    if (CompareTextAscii(e.name, key) == 0) return e.value;
  return std::nullopt;
}

std::optional<std::string> NameValueFile::UpperValue(std::string_view name) const {
  auto value = Value(name);
  if (value) *value = UpperCase(*value);
  return value;
}

std::optional<std::string> NameValueFile::UpperValueOfExactName(std::string_view name) const {
  // Neither side is trimmed: a line " A=1" is found by " A" but not by "A", though case is still
  // ignored.
  for (const Entry& e : entries_)
    if (CompareTextAscii(e.written, name) == 0) return UpperCase(e.value);
  return std::nullopt;
}

}  // namespace common
