// The catalogue table: one row per key of either settings store, built from
// settings_catalogue.inc, with a reference to the Settings member it feeds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace core {

struct SettingEntry {
  SettingStore store;
  std::string section;
  std::string member;  // the Settings member (for reports and tests)
  std::string key;     // the key as stored (may end in a blank)
  SettingType type;
  std::string defaultText;  // in the stored form
  OverrideGroup group;
  std::uint16_t flags;
  void* (*target)(Settings&);
  int slot = -1;  // index of the data-communication slot, -1 for other keys

  bool has(SettingFlag f) const { return (flags & f) != 0; }
  template <typename T> T& ref(Settings& s) const { return *static_cast<T*>(target(s)); }
};

// Every row, in load order; the data-communication slot keys sit where the
// load reads them.
const std::vector<SettingEntry>& settingsCatalogue();

// The row of a key in a store (section and key compared ignoring case; the
// key exactly as stored, trailing blank included). nullptr when unknown.
const SettingEntry* findSetting(SettingStore store, std::string_view section, std::string_view key);
// The row for a member name (the first row when a member has two). nullptr when unknown.
const SettingEntry* findSettingByMember(std::string_view member, SettingStore store);

// The row for a member that the catalogue must hold (a programming error
// otherwise: std::logic_error).
const SettingEntry& settingRow(std::string_view member, SettingStore store);
// The row's index in settingsCatalogue().
std::size_t settingIndex(const SettingEntry& e);

// Text conversions of the stores, shared by the load, the save and the
// single-key readers. parse returns false when the text does not convert
// (a Date text that does not convert sets 0 and returns false).
bool parseSettingText(const SettingEntry& e, std::string_view text, Settings& s);
// The value as it is stored.
std::string formatSettingText(const SettingEntry& e, const Settings& s);
// Applies the row's default (serverDir for server-relative defaults).
void applySettingDefault(const SettingEntry& e, Settings& s, std::string_view serverDir = {});

// The time text the program writes ("7:00:00 PM").
std::string formatTimeText(double time);

}  // namespace core
