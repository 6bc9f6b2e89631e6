// The program-wide settings: one typed member per key of the catalogue
// (settings_catalogue.inc), named like the key, plus the values derived while
// loading. `settings()` is the process's instance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class SettingStore : std::uint8_t { User, Site };

enum class SettingType : std::uint8_t {
  Bool,         // "1"/"0"; any integer but 0 is true
  Int,          // 32-bit decimal (or hexadecimal) integer
  UInt,         // unsigned millisecond count; a negative value is out of range
  Str,          // text as stored, ordinary read (2,047 characters)
  Long,         // text, long read (32,767 characters)
  Date,         // date text "MM/dd/yyyy"; a text that is not a date gives 0
  Day,          // whole day number (day 0 = 30 December 1899)
  Time,         // time text; a text that is not a time gives the default
  NotZeroText,  // a flag that is on when its text is anything but "0"
};

// Per-user override groups: for these the per-user store holds an optional
// personal choice that, when present, replaces the whole group of site keys.
enum class OverrideGroup : std::uint8_t {
  None,
  NonUniqueLookup,
  PurgeXmit,
  Purge997,
  Purge824,
  Purge277,
  Purge271,
  PurgeActivityLog,
  EditErrorAutoDisplay,
  UB92LobFromPatient,
  P1500LobFromPatient,
  P1500AutoFillUnits,
  UB92SkipThruDate,
  P1500PhysicianPurchSvcs,
  LimitTransmit,
  UB92ImportMethod,
  UB92ImportReport,
  P1500ImportMethod,
  P1500ImportReport,
  UB92PreparePageBreak,
  P1500PreparePageBreak,
  PrintFormVersion,
  PrintFormVersion1500,
  UB92InfoSource,
  UB92ServiceType,
  P1500InfoSource,
  P1500ServiceType,
  Count
};

// Handling flags of a catalogue row.
enum SettingFlag : std::uint16_t {
  NotSaved = 1 << 0,         // per-user key the program never writes back
  TestKey = 1 << 1,           // the per-user test key of its override group
  SaveSite = 1 << 2,         // site key written back at a normal end when changed
  Trim = 1 << 3,             // blanks around the value are removed
  Single = 1 << 4,           // read and written by single operations, not by the load
  Protected = 1 << 5,        // per-user secret, kept in the protected store
  ServerRelative = 1 << 6,   // the default is relative to the server folder
  CapAtDefault = 1 << 7,     // a larger value gives the default
  Undouble = 1 << 8,         // doubled double quotes are undoubled
  NoEntrySentinel = 1 << 9,  // the literal text "NO_INI_ENTRY" counts as absent
  NoReaderDefault = 1 << 10, // default: on exactly when no Acrobat Reader is known
  SlotCaption = 1 << 11,     // a data-communication slot's caption key
  SlotPath = 1 << 12,        // a data-communication slot's path key
};

template <SettingType T> struct SettingValue;
template <> struct SettingValue<SettingType::Bool> { using type = bool; };
template <> struct SettingValue<SettingType::Int> { using type = int; };
template <> struct SettingValue<SettingType::UInt> { using type = std::uint32_t; };
template <> struct SettingValue<SettingType::Str> { using type = std::string; };
template <> struct SettingValue<SettingType::Long> { using type = std::string; };
template <> struct SettingValue<SettingType::Date> { using type = double; };
template <> struct SettingValue<SettingType::Day> { using type = int; };
template <> struct SettingValue<SettingType::Time> { using type = double; };
template <> struct SettingValue<SettingType::NotZeroText> { using type = bool; };
template <SettingType T> using SettingValueT = typename SettingValue<T>::type;

inline constexpr int kDataCommSlotCount = 12;

// One data-communication launch slot (numbered 1 to 12; index 0 is slot 1).
struct DataCommSlot {
  char Usage = 'N';  // 'A' both claim kinds, 'U' institutional, 'H' professional, 'N' not used
  std::string Caption;
  std::string Hint;
  std::string Path;
  int TabIndex = 1;
  bool Configured = false;  // the site file defines the slot
};

struct Settings {
  // Starts with every catalogue default.
  Settings();

#define KS(store, section, member, type, def, group, flags) SettingValueT<SettingType::type> member{};
#define KSK(store, section, member, key, type, def, group, flags) SettingValueT<SettingType::type> member{};
#include "core/settings_catalogue.inc"

  // The raw slot keys of both stores (index 0 = slot 1).
  std::array<std::string, kDataCommSlotCount> UserDataCommCaption{};
  std::array<std::string, kDataCommSlotCount> UserDataCommPath{};
  std::array<std::string, kDataCommSlotCount> SiteDataCommPath{};
  std::array<std::string, kDataCommSlotCount> SiteDataCommCaption{};
  std::array<std::string, kDataCommSlotCount> SiteDataCommUsage{};
  std::array<int, kDataCommSlotCount> SiteDataCommTabIndex{};

  // Values derived while loading.
  std::string CopyrightNotice;  // display form of Copyright
  std::array<DataCommSlot, kDataCommSlotCount> DataCommSlots{};
  bool DataCommSlotsAvailable = false;
  std::string CiscoVPNClientPath;
  // Hints split off the claim-menu captions.
  std::string ImportHint, ListHint, ProcessHint, PrepareHint, EntryHint;
  std::string _1500ImportHint, _1500ListHint, _1500ProcessHint, _1500PrepareHint, _1500EntryHint;

  // Set by the Preferences dialog when it changed the mandated-NPI rule lists
  // (and rebuilt the two rule texts from them); cleared by the save.
  bool MandateNPIRulesChanged = false;

  // The site values as this run read them, by catalogue row, for the save to
  // tell what this run changed. Filled by the load.
  std::vector<std::string> loadedSiteText;
};

// The advice texts of the Overview, composed from the contact settings
// (SupportContactText, SupportPersistText, DatabaseConsistencyText,
// DatabaseErrorAdviceText).
std::string ComposeSupportContactText(const Settings& s);
std::string ComposeSupportPersistText(const Settings& s);
std::string ComposeDatabaseConsistencyText();
std::string ComposeDatabaseErrorAdviceText(const Settings& s);

}  // namespace core
