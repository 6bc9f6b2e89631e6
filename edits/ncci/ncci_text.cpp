/*
 * Reads the archive text in one forward pass, section by section, appending to the vectors of
 * NcciData. Pairs refer to details by index, so the order of appending gives those indexes their
 * meaning. The pairs of a key gather in a scratch vector and are packed into its item when the
 * next key or the end comes; sorting is the last step.
 */
#include "edits/ncci/ncci_text.h"

#include <charconv>
#include <optional>

#include "common/text_util.h"
#include "platform/delphi/number_text.h"

namespace edits {
namespace {

bool IsSection(std::string_view line, std::string_view section) {
  return common::CompareTextAscii(line, section) == 0;
}

// Whatever from_chars does not take whole, such as a leading plus sign, is left to the Delphi
// conversion to accept or refuse.
std::optional<std::int32_t> Integer(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
  return platform::delphi::TryStrToInt(text);
}

// "YYYYMMDD"; blank, zeros or an impossible date give 0.
platform::delphi::TDateTime NcciLineDate(std::string_view line) {
  if (line.size() != 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++at) {
      if (line[at] < '0' || line[at] > '9') return 0;
      parts[i] = parts[i] * 10 + (line[at] - '0');
    }
  }
  return platform::delphi::TryEncodeDate(parts[0], parts[1], parts[2]).value_or(0);
}

// Without a tab both arguments stay as they were; otherwise rest moves on past the tab, ready for
// the next call.
bool SplitAtTab(std::string_view& rest, std::string_view& field) {
  const std::size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return false;
  field = rest.substr(0, tab);
  rest.remove_prefix(tab + 1);
  return true;
}

bool ParseDetail(std::string_view line, TNcciEditMiscDetails& detail) {
  std::string_view f1, f2, f3, f4;
  if (!SplitAtTab(line, f1) || !SplitAtTab(line, f2) || !SplitAtTab(line, f3) || !SplitAtTab(line, f4)) return false;
  const auto effective = Integer(f1), deletion = Integer(f2), rationale = Integer(f4);
  if (!effective || !deletion || !rationale) return false;
  detail.EffectiveDateIndex = *effective;
  detail.DeletionDateIndex = *deletion;
  detail.RationaleIndex = *rationale;
  detail.IsComponentEdit = f3 == "0" || f3 == "1" || f3 == "9";
  // Letters stand for digits 17 codes lower: A 0, B 1, J 9.
  std::string indicator(f3);
  // 'B' is 66, and 66 - 17 = 49 is '1', so "B" allows the modifier as "1" does. f3 keeps its
  // letter, so "B" does not count as a component edit while "1" does.
  if (!indicator.empty() && static_cast<unsigned char>(indicator[0]) > 64)
    indicator[0] = static_cast<char>(indicator[0] - 17);
  detail.ModifierAllowed = indicator == "1";
  detail.ClaimKinds.assign(line);
  return true;
}

struct Pair {
  std::string_view code;
  std::int32_t detail;
};

// A null item means no key line has come yet; pairs gathered until then are dropped. Codes are 5
// characters wide, so pairs 11111 and 22222 give "11111|22222|", the second at offset 6.
void Pack(TNcciEditItem* item, std::vector<Pair>& pairs) {
  if (item != nullptr) {
    item->Codes.reserve(pairs.size() * 6);
    item->DetailIndexes.reserve(pairs.size());
    for (const Pair& p : pairs) {
      item->Codes.append(p.code);
      item->Codes.push_back('|');
      item->DetailIndexes.push_back(p.detail);
    }
  }
  pairs.clear();
}

}  // namespace

NcciTextOutcome ParseNcciText(std::string_view text, NcciData& data, const std::function<bool()>& stopRequested) {
  auto stop = [&] { return stopRequested && stopRequested(); };
  common::TextLineReader lines(text);
  std::string_view line;
  if (!lines.Next(line)) return NcciTextOutcome::Invalid;
  for (;;) {
    if (!lines.Next(line)) return NcciTextOutcome::Invalid;
    if (IsSection(line, "[Dates]")) break;
    data.NcciRationaleTexts.emplace_back(line);
  }
  // Slot 0 is taken by "no date", so the first date line gets index 1.
  data.NcciDates.assign(1, 0);
  for (;;) {
    if (!lines.Next(line)) return NcciTextOutcome::Invalid;
    if (IsSection(line, "[Details]")) break;
    data.NcciDates.push_back(NcciLineDate(line));
  }
  for (;;) {
    if (!lines.Next(line)) return NcciTextOutcome::Invalid;
    if (IsSection(line, "[Edits]")) break;
    TNcciEditMiscDetails detail;
    if (!ParseDetail(line, detail)) return NcciTextOutcome::Invalid;
    data.NcciEditDetails.push_back(std::move(detail));
  }
  bool stopped = false;
  if (stop()) {
    stopped = true;
  } else {
    std::vector<Pair> pairs;
    pairs.reserve(100);
    TNcciEditItem* item = nullptr;
    std::int32_t previousDetail = 0;
    std::size_t keys = 0;
    while (lines.Next(line)) {
      if (line.size() < 5) return NcciTextOutcome::Invalid;
      if (line.size() == 5) {
        // Must come before the push_back below: a growing list may move its entries, and item
        // would then point at freed memory.
        Pack(item, pairs);
        auto& list = data.NcciCodeLists[static_cast<std::size_t>(NcciData::ListOf(line))];
        list.push_back(TNcciCodeEntry{std::string(line), {}});
        item = &list.back().Item;
        ++keys;
      } else {
        // After "12345 7" a bare "67890 " also gets detail 7. A key line does not reset
        // previousDetail, so it carries over into the next key.
        if (line.size() > 6) {
          const auto detail = Integer(line.substr(6));
          if (!detail) return NcciTextOutcome::Invalid;
          previousDetail = *detail;
        }
        pairs.push_back(Pair{line.substr(0, 5), previousDetail});
      }
      // Pair lines get here too, so a stop can fall in the middle of a key, which then keeps the
      // pairs read so far.
      if (keys % 100 == 0 && stop()) {
        stopped = true;
        break;
      }
    }
    Pack(item, pairs);
  }
  data.Sort();
  return stopped ? NcciTextOutcome::Stopped : NcciTextOutcome::Loaded;
}

}  // namespace edits
