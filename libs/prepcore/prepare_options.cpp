/*
 * Holds the switches and text options of a run, in vectors parallel to the library's tables: the
 * index of a key in its table is also the place of its value. Reading a file starts from the
 * defaults, lays the file's values over them and applies the implications last. Each change takes
 * a new version number, by which callers can tell that results worked out earlier are stale. The
 * file also parses option values and searches the LOB and payer lists.
 */
#include "libs/prepcore/prepare_options.h"

#include <atomic>
#include <stdexcept>

#include "common/text_util.h"

namespace prepcore {

std::string ParseAnsiDelimiterOption(std::string_view value) {
  const std::string_view v = common::TrimView(value);
  if (v.size() == 1) return std::string(v);
  // Both digits are returned as text, not as the character they might number.
  if (v.size() == 2 && v[0] >= '0' && v[0] <= '9' && v[1] >= '0' && v[1] <= '9') return std::string(v);
  return {};
}

void ParseYesNoFlag(std::string_view value, bool& flag) {
  if (value == "Y") flag = true;
  else if (value == "N") flag = false;
}

namespace {

// "|" + lob + "|" + payer + "|" in the list, letters in any case (lob and
// payer come upper-cased). Asked per record of every line: no allocation.
bool hasLobPayerEntry(std::string_view list, std::string_view lob, std::string_view payer) {
  const std::size_t n = lob.size() + payer.size() + 3;
  if (n > list.size()) return false;
  // Gives character j of the entry without building it. For LOB "BC" and payer "12345" the length
  // is 10, with bars at 0, 3 and 9 and the payer at 4 to 8.
  const auto at = [&](std::size_t j) {
    if (j == 0 || j == lob.size() + 1 || j == n - 1) return '|';
    return j <= lob.size() ? lob[j - 1] : payer[j - lob.size() - 2];
  };
  for (std::size_t i = 0; i + n <= list.size(); ++i) {
    std::size_t j = 0;
    while (j < n && common::upperAscii(list[i + j]) == at(j)) ++j;
    if (j == n) return true;
  }
  return false;
}

}  // namespace

std::string IsLobPayerInList(std::string_view lob, std::string_view payer, std::string_view list) {
  const std::string_view text = common::TrimView(list);
  if (text.empty()) return "N";
  const std::string l = common::UpperCase(common::TrimView(lob));
  const std::string p = common::UpperCase(common::TrimView(payer));
  if (hasLobPayerEntry(text, l, p)) return "Y";
  // A longer payer may be listed by its first five characters: "123456" also matches an entry for
  // "12345".
  if (p.size() > 5 && hasLobPayerEntry(text, l, std::string_view(p).substr(0, 5))) return "Y";
  // An empty payer looks for "|BC||", the entry that covers the LOB for every payer.
  if (hasLobPayerEntry(text, l, "")) return "Y";
  return "N";
}

// The index maps hold views of the table keys, so the tables must outlive this object. emplace
// keeps the first of duplicate keys.
PrepareOptions::PrepareOptions(PrepareOptionTables tables) : tables_(tables) {
  for (std::size_t i = 0; i < tables_.switches.size(); ++i) switchIndexes_.emplace(tables_.switches[i].key, i);
  for (std::size_t i = 0; i < tables_.texts.size(); ++i) textIndexes_.emplace(tables_.texts[i].key, i);
  SetPrepareOptionDefaults();
}

void PrepareOptions::SetPrepareOptionDefaults() {
  switches_.clear();
  for (const auto& s : tables_.switches) switches_.push_back(s.defaultOn);
  texts_.clear();
  for (const auto& t : tables_.texts) texts_.emplace_back(t.defaultValue);
  textsChanged();
  switchesChanged();
}

namespace {

// One counter serves all objects, so two of them cannot draw the same number; it is atomic so that
// this also holds across threads.
std::atomic<std::uint64_t> lastOptionsVersion{0};

}  // namespace

void PrepareOptions::textsChanged() { textsVersion_ = ++lastOptionsVersion; }
void PrepareOptions::switchesChanged() { switchesVersion_ = ++lastOptionsVersion; }

void PrepareOptions::ReadPrepareOptions(const common::NameValueFile& file, bool ansiOutput) {
  SetPrepareOptionDefaults();
  for (std::size_t i = 0; i < tables_.switches.size(); ++i) {
    const auto value = file.UpperValue(tables_.switches[i].key);
    // A value other than "YES" switches off, even where the default is on; an empty or absent one
    // leaves the default.
    if (value && !value->empty()) switches_[i] = *value == "YES";
  }
  switchesChanged();
  for (std::size_t i = 0; i < tables_.texts.size(); ++i) {
    const PrepareTextDef& def = tables_.texts[i];
    const auto value = file.UpperValue(def.key);
    switch (def.kind) {
      case TextOptionKind::Text:
        if (value && !value->empty()) texts_[i] = *value;
        break;
      case TextOptionKind::Delimiter:
        // A value that does not parse replaces the default with an empty text.
        if (value && !value->empty()) texts_[i] = ParseAnsiDelimiterOption(*value);
        break;
      case TextOptionKind::Always:
        texts_[i] = value.value_or(std::string());
        break;
    }
  }
  textsChanged();
  // Comes last because the implications test the switches as the file left them.
  ApplyImplications(ansiOutput);
}

bool PrepareOptions::ReadLobSwitch(const common::NameValueFile& file, std::string_view key,
                                   std::string_view code) const {
  const std::string base(key);
  // The name with the code is asked first, then "_All"; an empty value counts as absent. Trimming
  // removes the blanks of a short code, so "B  " asks for the key followed by "_B".
  for (const std::string& name : {common::Trim(base + "_" + std::string(code)), base + "_All"}) {
    const auto value = file.UpperValue(name);
    if (value && !value->empty()) return *value == "YES";
  }
  return On(key);
}

// A single pass in table order: a rule sees what earlier rules switched on, but a chain listed
// backwards is not followed. Rules never switch anything off.
void PrepareOptions::ApplyImplications(bool ansiOutput) {
  for (const auto& rule : tables_.implications)
    if ((ansiOutput || !rule.ansiOnly) && On(rule.from)) Set(rule.to, true);
}

std::size_t PrepareOptions::switchIndex(std::string_view key) const {
  // The recent keys are tried before the map. What they hold is an index, not a value, so a
  // changed option needs no clearing here.
  if (const std::size_t* recent = recentSwitches_.Find(key)) return *recent;
  if (const auto found = switchIndexes_.find(key); found != switchIndexes_.end()) {
    recentSwitches_.Put(key, found->first, found->second);
    return found->second;
  }
  throw std::out_of_range("No prepare switch " + std::string(key));
}

std::size_t PrepareOptions::textIndex(std::string_view key) const {
  if (const std::size_t* recent = recentTexts_.Find(key)) return *recent;
  if (const auto found = textIndexes_.find(key); found != textIndexes_.end()) {
    recentTexts_.Put(key, found->first, found->second);
    return found->second;
  }
  throw std::out_of_range("No prepare option " + std::string(key));
}

bool PrepareOptions::On(std::string_view key) const { return switches_[switchIndex(key)]; }
void PrepareOptions::Set(std::string_view key, bool on) {
  // An unknown key throws before anything changes. The version moves even when the value stays the
  // same.
  switches_[switchIndex(key)] = on;
  switchesChanged();
}
const std::string& PrepareOptions::Text(std::string_view key) const { return texts_[textIndex(key)]; }
void PrepareOptions::SetText(std::string_view key, std::string value) {
  // The index is looked up as in Text, so references that Text returned earlier see the new value.
  texts_[textIndex(key)] = std::move(value);
  textsChanged();
}

}  // namespace prepcore
