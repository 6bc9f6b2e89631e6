// The options of a prepare run as data: every switch with its default, the
// submitter field that overrides it and whether each LOB entry keeps its own
// value, and every text option with its default. A library gives its tables;
// the option file (BSPREP.CTL, BCPREP.CTL) is read over them here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/control_file.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/literal_key_cache.h"

namespace prepcore {

struct PrepareSwitchDef {
  const char* key;
  bool defaultOn;
  const char* submitField;  // "" when no submitter field overrides it
  bool perLob;              // "<key>_<code>", "<key>_All", then the key itself
};

enum class TextOptionKind {
  Text,       // the upper-cased value when it is not empty
  Delimiter,  // through ParseAnsiDelimiterOption
  Always,     // the upper-cased value, even empty: an absent key leaves it empty
};

struct PrepareTextDef {
  const char* key;
  const char* defaultValue;
  TextOptionKind kind;
  const char* submitField;  // a delimiter field of the submitter row, or ""
};

// When `from` is on, `to` is switched on too (only for ANSI output when ansiOnly).
struct PrepareImplication {
  const char* from;
  const char* to;
  bool ansiOnly;
};

struct PrepareOptionTables {
  std::span<const PrepareSwitchDef> switches;
  std::span<const PrepareTextDef> texts;
  // Applied in order after the switches are read, and again after the
  // submitter row's switches.
  std::span<const PrepareImplication> implications;
};

// The trimmed value when it is 1 character, or 2 characters that read as a
// whole number; empty otherwise.
std::string ParseAnsiDelimiterOption(std::string_view value);
// "Y" sets, "N" clears, anything else leaves the flag.
void ParseYesNoFlag(std::string_view value, bool& flag);
// "Y" or "N": is the LOB and payer (or the LOB for every payer) in the "|"-list?
std::string IsLobPayerInList(std::string_view lob, std::string_view payer, std::string_view list);

class PrepareOptions {
 public:
  explicit PrepareOptions(PrepareOptionTables tables);

  // Every option to its default.
  void SetPrepareOptionDefaults();
  // Defaults, then the file's lines (a missing file leaves the defaults),
  // then the implications.
  void ReadPrepareOptions(const common::NameValueFile& file, bool ansiOutput);
  // A per-LOB switch for the LOB entry of code `code` (untrimmed columns 4-6).
  bool ReadLobSwitch(const common::NameValueFile& file, std::string_view key, std::string_view code) const;
  // The implications in their order.
  void ApplyImplications(bool ansiOutput);

  // Throws std::out_of_range for a key the tables do not hold.
  bool On(std::string_view key) const;
  // On of a literal key: its place is kept per key, so the writers' asks,
  // many a claim, find it without a lookup; the value is read each time.
  template <FieldLiteral K>
  bool On() const {
    return switches_[switchAt<K>()];
  }
  void Set(std::string_view key, bool on);
  const std::string& Text(std::string_view key) const;
  void SetText(std::string_view key, std::string value);
  // Another number whenever a text option may have changed, unique across
  // every options object (a copy keeps its original's): what was worked out
  // from the texts holds while it stays.
  std::uint64_t TextsVersion() const { return textsVersion_; }
  // The same for the switches: another number whenever one may have changed.
  std::uint64_t SwitchesVersion() const { return switchesVersion_; }

  const PrepareOptionTables& Tables() const { return tables_; }

 private:
  std::size_t switchIndex(std::string_view key) const;
  // The key's entry where it was last found, if that lies in these tables
  // (objects over other tables find it again and keep theirs).
  template <FieldLiteral K>
  std::size_t switchAt() const {
    static std::atomic<const PrepareSwitchDef*> found{nullptr};
    const PrepareSwitchDef* at = found.load(std::memory_order_relaxed);
    const PrepareSwitchDef* first = tables_.switches.data();
    if (at != nullptr && !std::less<>{}(at, first) && std::less<>{}(at, first + tables_.switches.size()))
      return static_cast<std::size_t>(at - first);
    const std::size_t index = switchIndex(K.view());
    found.store(first + index, std::memory_order_relaxed);
    return index;
  }
  std::size_t textIndex(std::string_view key) const;

  PrepareOptionTables tables_;
  // The record writers ask for options by name many times a line: the key
  // to its index once, the first entry of a key winning.
  std::unordered_map<std::string_view, std::size_t> switchIndexes_, textIndexes_;
  mutable LiteralKeyCache<std::size_t, 256> recentSwitches_, recentTexts_;
  std::vector<bool> switches_;
  std::vector<std::string> texts_;
  std::uint64_t textsVersion_ = 0, switchesVersion_ = 0;
  void textsChanged();
  void switchesChanged();
};

}  // namespace prepcore
