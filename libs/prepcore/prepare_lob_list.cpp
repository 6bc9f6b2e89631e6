/*
 * Turns control file lines into entries that are searched by key from the front. One line can give
 * two entries, and their order decides which one a lookup returns.
 */
#include "libs/prepcore/prepare_lob_list.h"

#include "common/control_file.h"
#include "common/text_util.h"

namespace prepcore {

void PrepareLobList::LoadText(std::string_view text) {
  entries_.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    TLOBEntry entry;
    entry.FirstCode = std::string(line.substr(0, 3));
    // A line of 3 characters or fewer gets an empty second code, and so an empty key.
    entry.SecondCode = line.size() > 3 ? std::string(line.substr(3, 3)) : std::string();
    // Each key holds its own copy of the entry: a flag set through one does not reach the other.
    entries_.push_back({entry.SecondCode, entry});
    const std::string first = common::Trim(entry.FirstCode);
    if (entry.FirstCode != entry.SecondCode) {
      // "AB ABX" gives the keys "ABX" and "AB". The search also sees the entry just added above.
      if (Find(first) < 0) entries_.push_back({first, entry});
    } else if (first.size() == 2 && Find(first) < 0) {
      entries_.push_back({first, entry});
    }
  }
}

bool PrepareLobList::Load(const std::string& path) {
  const auto text = common::ReadFileText(path);
  if (!text) {
    entries_.clear();
    return false;
  }
  LoadText(*text);
  return true;
}

int PrepareLobList::Find(std::string_view lob) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (common::CompareTextAscii(entries_[i].key, lob) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace prepcore
