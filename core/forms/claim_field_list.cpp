/*
 * Loads and saves the columns shown in a claim list, one layout for each form type and list kind.
 * Loading takes the first source that exists: the user's key in the per-user store, then the site
 * file's section, then the built-in defaults. Stored columns from either source pass through
 * placeColumns, which puts them in order by their index. Saving writes to the per-user store only,
 * and from then on that layout comes before the site's.
 */
#include "core/forms/claim_field_list.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/core_state.h"
#include "platform/profile/profile.h"
#include "platform/usersettings/user_settings.h"

namespace core::forms {

namespace {

// Indexed by list kind. The names are also part of the stored keys and section names, so changing
// one would cut off the layouts saved under it.
constexpr std::array<std::string_view, kClaimListKindCount> kKindNames{"Pre-Transmit Claims", "Transmitted Claims",
                                                                       "Paid Claims"};

std::string_view typeName(bool institutional) { return institutional ? "UB92" : "1500"; }

bool validKind(int kind) { return kind >= 0 && kind < kClaimListKindCount; }

// One column as stored: its name and where its values are read.
struct StoredColumn {
  std::string name;
  // -1 stands for an index that is missing, and placeColumns drops such a column.
  int index = -1;
  std::string description;
  int width = 10;
  std::string heading;
};

std::optional<int> parseInt(const std::string& text) {
  // Same reading as the per-user store's integers.
  try {
    std::size_t used = 0;
    const long long v = std::stoll(text, &used, 10);
    // std::stoll stops at the first character it cannot use, so "12px" would read as 12 without
    // the length test. Text without a number, or too large for long long, throws and ends as
    // nullopt.
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<StoredColumn> userColumns(platform::UserSettings& store, const std::string& key) {
  std::vector<StoredColumn> columns;
  // Each subkey is one column and its name is the field name. The order of the subkeys does not
  // decide the order on screen: Index does.
  for (auto& name : store.subkeyNames(key)) {
    const std::string sub = key + "\\" + name;
    StoredColumn c;
    c.index = store.readInteger(sub, "Index", -1);
    c.description = store.readString(sub, "Description");
    c.width = store.readInteger(sub, "Width", 10);
    c.heading = store.readString(sub, "Heading");
    c.name = std::move(name);
    columns.push_back(std::move(c));
  }
  return columns;
}

// Nullopt means that the site has no layout, and the defaults apply. A section that exists but has
// no keys gives an empty vector, which counts as a layout without columns.
std::optional<std::vector<StoredColumn>> siteColumns(const Core& core, bool institutional, int kind) {
  const std::string path = core.siteReadPath();
  if (path.empty()) return std::nullopt;
  platform::IniDocument site;
  if (!site.load(path).ok()) return std::nullopt;
  const std::string section = ClaimFieldListSiteSection(institutional, kind);
  if (!site.hasSection(section)) return std::nullopt;
  std::vector<StoredColumn> columns;
  // Only the key names of this section are used, as field names. The details of each column stand
  // in a section of its own, such as "Claim Field List UB92 - Paid Claims - C_PCN".
  for (auto& name : site.sectionKeys(section)) {
    const std::string columnSection = section + " - " + name;
    auto number = [&](std::string_view key, int def) {
      auto v = site.value(columnSection, key);
      if (!v) return def;
      // A number that does not parse is treated like a missing one, so a bad Index drops the
      // column and a bad Width becomes 10.
      return parseInt(*v).value_or(def);
    };
    StoredColumn c;
    c.index = number("Index", -1);
    c.description = site.readString(columnSection, "Description", "");
    c.width = number("Width", 10);
    c.heading = site.readString(columnSection, "Heading", "");
    c.name = std::move(name);
    columns.push_back(std::move(c));
  }
  return columns;
}

// Each column lands at its stored index; a later column at the same index
// wins, and positions no column filled are dropped.
TClaimFieldList placeColumns(std::vector<StoredColumn>& columns) {
  TClaimFieldList list(columns.size());
  for (auto& r : list) r.FieldName = kInvalidClaimField;
  for (auto& c : columns) {
    // An index must be below the number of stored columns. Of three columns with indexes 0, 1 and
    // 5, the last is dropped and two remain.
    if (c.index < 0 || c.index >= static_cast<int>(columns.size())) continue;
    auto& r = list[static_cast<std::size_t>(c.index)];
    r.FieldName = std::move(c.name);
    r.Description = std::move(c.description);
    r.Width = c.width;
    r.Heading = std::move(c.heading);
    r.Reserved = 0;
  }
  std::erase_if(list, [](const TClaimFieldListRecord& r) { return r.FieldName == kInvalidClaimField; });
  return list;
}

struct DefaultColumn {
  std::string_view field, description;
  int width;
  std::string_view heading;
  int firstKind;  // shown from this list kind on
};

// Each kind adds to the one before: kind 0 shows the first 9 columns, kind 1 shows 11 and kind 2
// all 13. The order here is the order in the list.
constexpr DefaultColumn kDefaultColumns[] = {
    {"LOCATION", "Location", 4, "Loc", 0},
    {"STATUS", "Status", 6, "Status", 0},
    {"C_PCN", "PCN", 13, "PCN", 0},
    {"C_PATLNAME", "Patient Last Name", 19, "Patient Last", 0},
    {"C_PATFNAME", "Patient First Name", 10, "Pat. First", 0},
    {"C_SERVFROM", "Service From", 11, "Serv. From", 0},
    {"C_SERVTHRU", "Service Thru", 11, "Serv. Thru", 0},
    {"C_PAYER_D", "Payer Name", 19, "Payer", 0},
    {"C_TOTCHGS", "Total Charges", 11, "Total Chgs.", 0},
    {"C_PROCDATE", "Transmit Date", 11, "Transmitted", 1},
    {"C_SERIAL", "Transmit Serial No", 7, "Serial", 1},
    {"C_PAIDDATE", "Paid Date", 11, "Paid Date", 2},
    {"C_PAIDAMT", "Paid Amount", 11, "Paid Amount", 2},
};

}  // namespace

std::string_view ClaimListKindName(int kind) {
  return validKind(kind) ? kKindNames[static_cast<std::size_t>(kind)] : std::string_view{};
}

// For example "Claim\Field List UB92\Paid Claims" for an institutional list of kind 2. An invalid
// kind gives "", so callers check the kind before they use the key.
std::string ClaimFieldListKey(bool institutional, int kind) {
  if (!validKind(kind)) return {};
  std::string key = "Claim\\Field List ";
  key += typeName(institutional);
  key += '\\';
  key += ClaimListKindName(kind);
  return key;
}

std::string ClaimFieldListSiteSection(bool institutional, int kind) {
  if (!validKind(kind)) return {};
  std::string section = "Claim Field List ";
  section += typeName(institutional);
  section += " - ";
  section += ClaimListKindName(kind);
  return section;
}

// Both form types share the same default columns, so the first argument has no effect.
TClaimFieldList DefaultClaimFieldList(bool /*institutional*/, int kind) {
  TClaimFieldList list;
  if (!validKind(kind)) return list;
  for (const auto& d : kDefaultColumns) {
    if (d.firstKind > kind) continue;
    list.push_back({std::string(d.field), std::string(d.description), d.width, std::string(d.heading), 0});
  }
  return list;
}

void LoadClaimFieldList(Core& core, bool institutional, TClaimFieldList& list, int kind) {
  // Cleared before the kind is checked, so an invalid kind leaves an empty list and not the
  // caller's old columns.
  ClearClaimFieldList(list);
  if (!validKind(kind)) return;
  auto& store = core.userStore();
  const std::string key = ClaimFieldListKey(institutional, kind);
  std::vector<StoredColumn> columns;
  // The key's existence decides, not its content: a layout that was saved empty stays empty and
  // does not fall back to the site or the defaults.
  if (store.keyExists(key)) {
    columns = userColumns(store, key);
  } else if (auto site = siteColumns(core, institutional, kind)) {
    columns = std::move(*site);
  } else {
    list = DefaultClaimFieldList(institutional, kind);
    return;
  }
  list = placeColumns(columns);
}

bool SaveClaimFieldList(Core& core, bool institutional, const TClaimFieldList& list, int kind) {
  if (!validKind(kind)) return false;
  auto& store = core.userStore();
  const std::string key = ClaimFieldListKey(institutional, kind);
  store.beginUpdate();
  // Erasing first removes columns that are no longer in the list. The key is then created again so
  // that even an empty list leaves one for LoadClaimFieldList to find.
  bool ok = store.eraseKey(key).ok() && store.createKey(key).ok();
  // Counted apart from i so that a skipped column leaves no gap. If the second of three is
  // skipped, the third gets index 1. A gap would push the last index up to the column count, and
  // placeColumns would drop that column on loading.
  long long index = 0;
  for (std::size_t i = 0; ok && i < list.size(); ++i) {
    const auto& r = list[i];
    // A "\" would make the name a path of nested keys; the others cannot
    // stand in a key name of the store.
    if (r.FieldName.empty() || r.FieldName.find_first_of("\\]\r\n") != std::string::npos) continue;
    const std::string sub = key + "\\" + r.FieldName;
    ok = store.writeInteger(sub, "Index", index++).ok() &&
         store.writeString(sub, "Description", r.Description).ok() &&
         store.writeInteger(sub, "Width", r.Width).ok() && store.writeString(sub, "Heading", r.Heading).ok();
  }
  // Called after a failed write too, so that each beginUpdate has its endUpdate. The earlier
  // failure still makes the result false.
  const bool written = store.endUpdate().ok();
  return ok && written;
}

void ClearClaimFieldList(TClaimFieldList& list) { list.clear(); }

void CopyClaimFieldListRecord(const TClaimFieldListRecord& source, TClaimFieldListRecord& dest) { dest = source; }

}  // namespace core::forms
