/*
 * Keeps the identifier lists of name entries and picks from them the identifiers to report.
 * Qualifiers are normalised when AddRecIdInfo or SetRecIdForNameType stores them, and the searches
 * compare against that stored form. The lists are plain vectors searched from the front, so where
 * several entries fit, the earliest wins. PickRecIds depends on this order for its fallbacks.
 */
#include "libs/prepcore/rec_id_list.h"

#include <algorithm>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"

namespace prepcore {

namespace {

// PickRecIds takes the tax identifier from these qualifiers and bars them from its fallback
// choices.
bool isTaxQualifier(std::string_view q) { return q == "24" || q == "EI" || q == "34" || q == "SY"; }

}  // namespace

std::string NormaliseIdQualifier(std::string_view qualifier) {
  const std::string_view q = common::TrimView(qualifier);
  if (q == "E") return std::string("24");
  if (q == "S") return std::string("34");
  if (q == "X") return std::string("XX");
  // Other codes are only trimmed, so normalising a stored qualifier again does not change it.
  return std::string(q);
}

void AddRecIdInfo(RecIdList& ids, std::string_view owner, std::string_view id, std::string_view qualifier,
                  std::string_view payer) {
  // Most slots asked for hold no identifier: nothing is copied for them.
  const std::string_view i = common::TrimView(id);
  if (i.empty()) return;
  std::string q = NormaliseIdQualifier(qualifier);
  const std::string_view p = common::TrimView(payer);
  for (TRecIDInfoRecord& entry : ids) {
    // The same identifier under another payer is a separate entry. For one payer, adding "123"
    // without a qualifier and then with "E" leaves one entry, now "24"; adding it again with "1G"
    // finds a different qualifier and appends a second.
    if (entry.Id != i || entry.PayerId != p) continue;
    if (entry.Qualifier == q) return;
    if (entry.Qualifier.empty() || q.empty()) {
      if (entry.Qualifier.empty()) entry.Qualifier = std::move(q);
      return;
    }
  }
  ids.push_back({std::string(owner), static_cast<int>(ids.size()) + 1, std::string(i), std::move(q), std::string(p)});
}

bool FindRecIdQualifier(const RecIdList& ids, std::string_view id, std::string& qualifier) {
  const std::string i = common::Trim(id);
  // In and out: the caller's qualifier is normalised even when the search then fails.
  qualifier = NormaliseIdQualifier(qualifier);
  if (i.empty()) return false;
  for (const TRecIDInfoRecord& entry : ids)
    if (entry.Id == i && (qualifier.empty() || entry.Qualifier == qualifier)) {
      if (qualifier.empty()) qualifier = entry.Qualifier;
      return true;
    }
  return false;
}

bool FindRecIdByQualifier(const RecIdList& ids, std::string& id, std::string_view qualifier) {
  // Only trimmed, not normalised: pass the stored form, "24" rather than "E".
  const std::string q = common::Trim(qualifier);
  if (q.empty()) return false;
  for (const TRecIDInfoRecord& entry : ids)
    if (entry.Qualifier == q) {
      id = entry.Id;
      return true;
    }
  return false;
}

void DeleteRecIdsByQualifier(RecIdList& ids, std::string_view qualifier) {
  const std::string q = common::Trim(qualifier);
  if (q.empty()) return;
  std::erase_if(ids, [&](const TRecIDInfoRecord& entry) { return entry.Qualifier == q; });
}

int FindRecIdIndex(const RecIdList& ids, std::string_view owner, std::string_view qualifier) {
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i].OwnerType == owner && ids[i].Qualifier == qualifier) return static_cast<int>(i);
  return -1;
}

void DropRecId(TRecIDInfoRecord& id) {
  // The entry itself stays, with its owner and sequence, so indexes from FindRecIdIndex remain
  // valid.
  id.Id.clear();
  id.Qualifier.clear();
  id.PayerId.clear();
}

bool SetRecIdForNameType(RecNameList* names, std::string_view type, std::string_view owner, std::string_view id,
                         std::string_view qualifier, std::string_view payer, bool replaceQualifier,
                         bool addWhenMissing) {
  const std::string i = common::Trim(id), q = NormaliseIdQualifier(qualifier);
  if (i.empty() || names == nullptr) return false;
  bool any = false;
  for (TRecNameInfoRecord& entry : *names) {
    if (entry.Type != type) continue;
    any = true;
    // The payer is not compared here, unlike in AddRecIdInfo.
    const auto held = std::find_if(entry.Ids.begin(), entry.Ids.end(),
                                   [&](const TRecIDInfoRecord& r) { return r.Id == i; });
    if (held != entry.Ids.end()) {
      if (!q.empty() && (held->Qualifier.empty() || replaceQualifier)) held->Qualifier = q;
    } else if (addWhenMissing) {
      entry.Ids.push_back({std::string(owner), static_cast<int>(entry.Ids.size()) + 1, i, q,
                           common::Trim(payer)});
    }
  }
  // True once an entry of the type was met, even if nothing in it changed.
  return any;
}

TRecNameInfoRecord* FindRecNameInfo(RecNameList* names, std::string_view type) {
  if (names == nullptr) return nullptr;
  for (TRecNameInfoRecord& entry : *names)
    if (entry.Type == type) return &entry;
  return nullptr;
}

PickedRecIds PickRecIds(const RecIdList& ids) {
  PickedRecIds out;
  const TRecIDInfoRecord* primary = nullptr;
  const TRecIDInfoRecord* legacy = nullptr;
  const auto same = [](const TRecIDInfoRecord* a, const TRecIDInfoRecord& b) {
    // Compares contents, not addresses, so the same identifier listed twice, say for two payers,
    // does not fill both places.
    return a != nullptr && a->Id == b.Id && a->Qualifier == b.Qualifier;
  };
  for (const auto& r : ids)
    if (r.Qualifier == "XX") {
      primary = &r;
      break;
    }
  for (const auto& r : ids)
    if (r.Qualifier == "1G") {
      legacy = &r;
      break;
    }
  // Without a "1G" entry, an unqualified identifier of the UPIN form comes before the general
  // fallback.
  if (legacy == nullptr)
    for (const auto& r : ids)
      if (r.Qualifier.empty() && common::flatfile::IsUpinPattern(r.Id)) {
        legacy = &r;
        break;
      }
  // The primary falls back first: a list holding just one "G2" entry gives it as primary, and the
  // legacy search below then rejects it as the same.
  if (primary == nullptr)
    for (const auto& r : ids)
      if (!isTaxQualifier(r.Qualifier) && r.Qualifier != "ZZ" && !same(legacy, r)) {
        primary = &r;
        break;
      }
  if (legacy == nullptr)
    for (const auto& r : ids)
      if (!isTaxQualifier(r.Qualifier) && r.Qualifier != "XX" && r.Qualifier != "ZZ" && !same(primary, r)) {
        legacy = &r;
        break;
      }
  if (primary != nullptr) {
    out.Primary = primary->Id;
    out.PrimaryQualifier = primary->Qualifier;
  }
  if (legacy != nullptr) {
    out.Legacy = legacy->Id;
    out.LegacyQualifier = legacy->Qualifier;
  }
  for (const auto& r : ids)
    if (isTaxQualifier(r.Qualifier)) {
      out.TaxId = r.Id;
      // One letter for the kind: "34" and "SY" give S, "24" and "EI" give E.
      out.TaxIdType.assign(1, r.Qualifier == "34" || r.Qualifier == "SY" ? 'S' : 'E');
      break;
    }
  return out;
}

}  // namespace prepcore
