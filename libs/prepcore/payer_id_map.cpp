/*
 * Translates payer IDs through a list read from control file text. Loading inserts each entry at
 * its sorted place, and lookup searches the same list by halves, so both must use the same
 * case-blind comparison. An ID without an entry comes back trimmed and otherwise unchanged.
 */
#include "libs/prepcore/payer_id_map.h"

#include <algorithm>

#include "common/control_file.h"
#include "common/text_util.h"
#include "platform/paths/paths.h"

namespace prepcore {

namespace {

bool keyLess(std::string_view a, std::string_view b) { return common::CompareTextAscii(a, b) < 0; }

}  // namespace

void PayerIdMap::LoadPayerIdMap(const std::string& path) {
  // Cleared first, so that a missing or unreadable file leaves no entries from an earlier load.
  entries_.clear();
  if (!platform::fileExists(path)) return;
  if (const auto text = common::ReadFileText(platform::resolvePath(path))) LoadText(*text);
}

void PayerIdMap::LoadText(std::string_view text) {
  entries_.clear();
  common::ForEachLine(text, [this](std::string_view line) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return;
    const std::string_view key = common::TrimView(line.substr(0, bar));
    // The 30 characters are counted from the bar, before trimming, so leading blanks use up part
    // of them.
    const std::string_view value = common::TrimView(line.substr(bar + 1, 30));
    if (key.empty() || value.empty()) return;
    const auto pos = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const Entry& e, std::string_view k) { return keyLess(e.key, k); });
    // lower_bound gives the first entry not below the key, so a duplicate can only be here.
    if (pos != entries_.end() && common::CompareTextAscii(pos->key, key) == 0) return;
    entries_.insert(pos, Entry{std::string(key), std::string(value)});
  });
}

void PayerIdMap::MapPayerIdFromControlFile(std::string_view payerId, bool& found, std::string& result) const {
  found = false;
  // Set before the search, so the result is usable even when nothing is found.
  result = common::Trim(payerId);
  if (entries_.empty()) return;
  const auto pos = std::lower_bound(entries_.begin(), entries_.end(), result,
                                    [](const Entry& e, std::string_view k) { return keyLess(e.key, k); });
  if (pos != entries_.end() && common::CompareTextAscii(pos->key, result) == 0) {
    found = true;
    result = pos->mapped;
  }
}

}  // namespace prepcore
