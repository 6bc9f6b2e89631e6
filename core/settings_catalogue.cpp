/*
 * Turns the catalogue lines into a table of rows and converts single settings between stored text
 * and typed members of Settings. Each row carries a function that finds its member in a given
 * Settings object, so the load, the save and the defaults can run over one list without naming
 * members. The table is built once, on first use, and its order is the order in which the load
 * reads. Conversions go through the row's type, and a failed conversion is reported to the caller,
 * who then applies the default. Constructing a Settings object already needs the table, because
 * the constructor applies the defaults from it.
 */
#include "core/settings_catalogue.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "common/rwt_ini_file.h"
#include "platform/delphi/date_time.h"

namespace core {
namespace {

// One function is generated per member, all with the same signature, so that a plain row can hold
// the address of any of them. The type is lost in the void pointer, so SettingEntry::ref must be
// called with the member's exact type.
template <auto M> void* memberOf(Settings& s) { return &(s.*M); }
template <auto A, std::size_t I> void* elementOf(Settings& s) { return &(s.*A)[I]; }

// The element index has to be a compile-time constant, so the index sequence is expanded into one
// elementOf function per slot. Entry 2 of the table for UserDataCommPath thus returns the address
// of UserDataCommPath[2].
template <auto A, std::size_t... I>
constexpr std::array<void* (*)(Settings&), sizeof...(I)> elementTable(std::index_sequence<I...>) {
  return {&elementOf<A, I>...};
}
template <auto A> constexpr auto slotRefs() {
  return elementTable<A>(std::make_index_sequence<kDataCommSlotCount>{});
}

// Folds ASCII letters only and does not depend on the locale. Blanks count, so a key stored with a
// trailing blank is found only when the blank is given.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Removes control characters and tabs as well as blanks. The cast to unsigned char keeps bytes
// above 127 from comparing as negative and being cut off. A text of blanks only gives an empty
// string.
std::string trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

// Keys count slots from 1 and members from 0: for i = 2 the site path row has the key
// "DataComm3Path", the member name "SiteDataCommPath[2]" and slot 2. A per-user call gives 2 rows
// per slot, a site call 4.
std::vector<SettingEntry> slotRows(SettingStore store) {
  static constexpr auto userCaption = slotRefs<&Settings::UserDataCommCaption>();
  static constexpr auto userPath = slotRefs<&Settings::UserDataCommPath>();
  static constexpr auto sitePath = slotRefs<&Settings::SiteDataCommPath>();
  static constexpr auto siteCaption = slotRefs<&Settings::SiteDataCommCaption>();
  static constexpr auto siteUsage = slotRefs<&Settings::SiteDataCommUsage>();
  static constexpr auto siteTab = slotRefs<&Settings::SiteDataCommTabIndex>();
  std::vector<SettingEntry> rows;
  for (int i = 0; i < kDataCommSlotCount; ++i) {
    const std::string n = "DataComm" + std::to_string(i + 1);
    auto add = [&](const std::string& suffix, SettingType type, std::string def, void* (*ref)(Settings&),
                   const char* member, std::uint16_t flags) {
      rows.push_back({store, "Data Comm", std::string(member) + "[" + std::to_string(i) + "]", n + suffix, type,
                      std::move(def), OverrideGroup::None, flags, ref, i});
    };
    if (store == SettingStore::User) {
      add("Caption", SettingType::Str, "", userCaption[i], "UserDataCommCaption", SlotCaption);
      add("Path", SettingType::Str, "", userPath[i], "UserDataCommPath", SlotPath);
    } else {
      add("Path", SettingType::Str, "", sitePath[i], "SiteDataCommPath", 0);
      add("Caption", SettingType::Str, "", siteCaption[i], "SiteDataCommCaption", 0);
      // Slots 1 to 4 default to both claim kinds, slots 5 to 12 to not used.
      add("Usage", SettingType::Str, i < 4 ? "A" : "N", siteUsage[i], "SiteDataCommUsage", 0);
      add("TabIndex", SettingType::Int, "1", siteTab[i], "SiteDataCommTabIndex", 0);
    }
  }
  return rows;
}

// The catalogue rows as constant data: one plain table compiles quickly
// (a function of 800 push_backs takes minutes under the sanitizers).
struct CatalogueRow {
  SettingStore store;
  const char* section;
  const char* member;
  const char* key;
  SettingType type;
  const char* defaultText;
  OverrideGroup group;
  std::uint16_t flags;
  void* (*target)(Settings&);
};

// KS rows use the member's name as the key, while KSK and KSA rows give the key text separately,
// for keys that cannot be spelled like the member.
constexpr CatalogueRow kCatalogueRows[] = {
#define KS(store, section, member, type, def, group, flags)                                     \
  {SettingStore::store, section, #member, #member, SettingType::type, def, OverrideGroup::group, \
   static_cast<std::uint16_t>(flags), &memberOf<&Settings::member>},
#define KSK(store, section, member, key, type, def, group, flags)                          \
  {SettingStore::store, section, #member, key, SettingType::type, def, OverrideGroup::group, \
   static_cast<std::uint16_t>(flags), &memberOf<&Settings::member>},
#define KSA KSK
#include "core/settings_catalogue.inc"
};

std::vector<SettingEntry> buildCatalogue() {
  std::vector<SettingEntry> rows;
  rows.reserve(std::size(kCatalogueRows));
  for (const CatalogueRow& r : kCatalogueRows) {
    rows.push_back({r.store, r.section, r.member, r.key, r.type, r.defaultText, r.group, r.flags, r.target, -1});
  }

  // The slots are read where their sections are: the per-user captions and
  // paths before LastDataCommTabSheetIndex, the site keys after the slot options.
  std::vector<SettingEntry> ordered;
  // Room for the 2 per-user and 4 site rows of each slot, 72 in all.
  ordered.reserve(rows.size() + 6 * kDataCommSlotCount);
  for (auto& row : rows) {
    const bool userTab = row.store == SettingStore::User && row.member == "LastDataCommTabSheetIndex";
    if (userTab) {
      for (auto& slot : slotRows(SettingStore::User)) ordered.push_back(std::move(slot));
    }
    // Tested before the move below, because a moved-from row no longer has a dependable member
    // name.
    const bool lastSiteOption = row.member == "DataCommShowButtonCaptionOnInvalidPath";
    ordered.push_back(std::move(row));
    if (lastSiteOption) {
      for (auto& slot : slotRows(SettingStore::Site)) ordered.push_back(std::move(slot));
    }
  }
  return ordered;
}

}  // namespace

// The table is never changed after it is built, so row pointers and indices stay valid for the
// whole run.
const std::vector<SettingEntry>& settingsCatalogue() {
  static const std::vector<SettingEntry> catalogue = buildCatalogue();
  return catalogue;
}

const SettingEntry* findSetting(SettingStore store, std::string_view section, std::string_view key) {
  for (const auto& e : settingsCatalogue()) {
    if (e.store == store && equalsIgnoreCase(e.section, section) && equalsIgnoreCase(e.key, key)) return &e;
  }
  return nullptr;
}

const SettingEntry* findSettingByMember(std::string_view member, SettingStore store) {
  for (const auto& e : settingsCatalogue()) {
    if (e.store == store && e.member == member) return &e;
  }
  return nullptr;
}

const SettingEntry& settingRow(std::string_view member, SettingStore store) {
  const SettingEntry* e = findSettingByMember(member, store);
  if (e == nullptr) throw std::logic_error("no setting row for " + std::string(member));
  return *e;
}

// Pointer arithmetic, so the argument must be a reference into the table itself. A copied row
// gives a meaningless index.
std::size_t settingIndex(const SettingEntry& e) {
  return static_cast<std::size_t>(&e - settingsCatalogue().data());
}

// Hours 0 and 12 both print as 12: hour 0 gives "12:00:00 AM", hour 12 "12:00:00 PM" and hour 19
// "7:00:00 PM".
std::string formatTimeText(double time) {
  const auto parts = platform::delphi::DecodeTime(time);
  const int hour12 = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, parts.minute, parts.second,
                parts.hour < 12 ? "AM" : "PM");
  return text;
}

namespace {

// The conversion itself; the row's reading rules (trimming, the cap, the
// absent-value sentinel) apply to stored values, not to defaults.
bool convertText(const SettingEntry& e, std::string_view raw, Settings& s, bool storedValue) {
  // Whenever the result is false the member has not been touched, which lets the caller put the
  // default there.
  const bool trim = storedValue && e.has(Trim);
  const std::string text = trim ? trimmed(raw) : std::string(raw);
  switch (e.type) {
    case SettingType::Bool: {
      const auto v = common::TryStrToInt(text);
      if (!v) return false;
      e.ref<bool>(s) = *v != 0;
      return true;
    }
    case SettingType::Int:
    case SettingType::Day: {
      const auto v = common::TryStrToInt(text);
      if (!v) return false;
      // With a default of 30, a stored 31 is refused and the caller falls back to 30, while 30 and
      // anything lower is kept.
      if (storedValue && e.has(CapAtDefault)) {
        const auto cap = common::TryStrToInt(e.defaultText);
        if (cap && *v > *cap) return false;
      }
      e.ref<int>(s) = *v;
      return true;
    }
    case SettingType::UInt: {
      const auto v = common::TryStrToInt(text);
      if (!v || *v < 0) return false;
      e.ref<std::uint32_t>(s) = static_cast<std::uint32_t>(*v);
      return true;
    }
    case SettingType::Str:
    case SettingType::Long:
      if (storedValue && e.has(NoEntrySentinel) && text == "NO_INI_ENTRY") return false;
      e.ref<std::string>(s) = text;
      return true;
    case SettingType::Date:
      // A text that is no date sets 0 and still counts as converted, so the row's default is not
      // applied in that case.
      e.ref<double>(s) = platform::delphi::TryStrToDate(text).value_or(0.0);
      return true;
    case SettingType::Time: {
      const auto v = platform::delphi::TryStrToTime(text);
      if (!v) return false;
      e.ref<double>(s) = *v;
      return true;
    }
    case SettingType::NotZeroText:
      // An empty text also switches the flag on; only an exact "0" switches it off.
      e.ref<bool>(s) = text != "0";
      return true;
  }
  return false;
}

}  // namespace

bool parseSettingText(const SettingEntry& e, std::string_view text, Settings& s) {
  return convertText(e, text, s, true);
}

std::string formatSettingText(const SettingEntry& e, const Settings& cs) {
  auto& s = const_cast<Settings&>(cs);  // the member is only read here
  switch (e.type) {
    case SettingType::Bool:
    case SettingType::NotZeroText:
      return e.ref<bool>(s) ? "1" : "0";
    case SettingType::Int:
    case SettingType::Day:
      return std::to_string(e.ref<int>(s));
    case SettingType::UInt:
      return std::to_string(e.ref<std::uint32_t>(s));
    case SettingType::Str:
    case SettingType::Long:
      return e.ref<std::string>(s);
    case SettingType::Date: {
      const double value = e.ref<double>(s);
      // Day 0 stands for no date and is stored as empty text, as is a value that cannot be
      // decoded.
      if (value == 0) return "";
      const auto parts = platform::delphi::TryDecodeDate(value);
      if (!parts) return "";
      char text[16];
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", parts->month % 100, parts->day % 100,
                    parts->year % 10000);
      return text;
    }
    case SettingType::Time:
      return formatTimeText(e.ref<double>(s));
  }
  return {};
}

void applySettingDefault(const SettingEntry& e, Settings& s, std::string_view serverDir) {
  if (e.has(ServerRelative)) {
    // The two texts are joined as they are, with no separator put between them.
    e.ref<std::string>(s) = std::string(serverDir) + e.defaultText;
    return;
  }
  if (e.type == SettingType::Date && e.defaultText.empty()) {
    e.ref<double>(s) = 0;
    return;
  }
  // The result is not looked at, so a default text in the catalogue must itself convert to the
  // row's type.
  convertText(e, e.defaultText, s, false);
}

Settings::Settings() {
  // No server folder is known yet, so server-relative members hold just their relative text until
  // LoadSettings applies the default again.
  for (const auto& e : settingsCatalogue()) applySettingDefault(e, *this);
}

std::string ComposeSupportContactText(const Settings& s) {
  return "Contact " + s.ContactName + " at " + s.ContactPhone + " for assistance.";
}

std::string ComposeSupportPersistText(const Settings& s) {
  return "If this problem persists after several attempts, contact " + s.ContactName + " at " + s.ContactPhone +
         " for assistance.";
}

std::string ComposeDatabaseConsistencyText() { return "This indicates possible database consistency problems."; }

std::string ComposeDatabaseErrorAdviceText(const Settings& s) {
  // The text promises an automatic reindex only when the setting for it is on; nothing is started
  // here.
  if (s.EnableForcedReindexOnError) {
    return "All users should exit the program immediately. An automatic reindex operation will be performed on "
           "all database files the next time the program is started.";
  }
  return "All users should exit the program immediately. Check claim databases for possible corruption before "
         "using the program again.";
}

}  // namespace core
