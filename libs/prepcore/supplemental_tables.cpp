/*
 * Answers questions about one claim's name, identifier and reference rows, either by seeking in
 * the table at each ask or from rows read into memory at the first ask. SetClaim must come first:
 * it sets the key that both ways search with and drops what was remembered of the claim before.
 * The seeking way first consults claimRows_, so a claim without rows in a table costs at most one
 * seek there. Identifiers pass usableId either way, and the ordered loads sort them in a map keyed
 * by seqKey, which keeps the first row of each key.
 */
#include "libs/prepcore/supplemental_tables.h"

#include <cstdio>
#include <iterator>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "libs/prepcore/keyed_rows.h"

namespace prepcore {

namespace {

// Builds a key whose text order is the numeric order: the text is blank-filled or cut to `width`
// and the sequence zero-filled to five digits, so "AB" with width 3 and sequence 7 gives "AB
// 00007", and 10 sorts after 9. This holds for sequences from 0 to 99999.
std::string seqKey(std::string_view text, int width, int sequence) {
  char key[64];
  std::snprintf(key, sizeof key, "%-*.*s%-5.5d", width, width, std::string(text).c_str(), sequence);
  return key;
}

}  // namespace

SupplementalTables::SupplementalTables(CODE4 session, DATA4 names, DATA4 ids, DATA4 references)
    : names_(session, names), ids_(session, ids), refs_(session, references) {
  idFields_.BindTo(ids_);
  forgetClaimRows();
}

void SupplementalTables::forgetClaimRows() {
  const BoundTable* const tables[] = {&names_, &ids_, &refs_};
  // An open table goes back to not asked, a closed one straight to 0, which lets the inline guards
  // of the header answer without a call. The order of `tables` must match the index passed to
  // claimHasRows.
  for (std::size_t i = 0; i < std::size(claimRows_); ++i) claimRows_[i] = tables[i]->IsOpen() ? -1 : 0;
}

void SupplementalTables::SetClaim(double claim) {
  claimKey_ = ClaimKeyRight(claim);
  forgetClaimRows();
  claimNameRows_.reset();
  // Only the flag is cleared, since a reset of claimIdRows_ would free the strings that readIdRow
  // writes over. The resets around it end the life of the rows that ClaimReferenceRows handed out
  // by reference.
  claimIdRowsRead_ = false;
  claimReferenceRows_.reset();
}

SupplementalTables::IdRow SupplementalTables::idRow() const {
  IdRow row;
  readIdRow(row);
  return row;
}

void SupplementalTables::readIdRow(IdRow& row) const {
  const auto& f = idFields_;
  KeepText(row.type, f.Get<"ID_TYPE">().TextView());
  KeepText(row.id, f.Get<"ID_ID">().TextView());
  KeepText(row.qualifier, f.Get<"ID_IDTP">().TextView());
  KeepText(row.payer, f.Get<"ID_PAYID">().TextView());
  row.seqB = static_cast<int>(f.Get<"ID_SEQB">().Whole());
  row.seqC = static_cast<int>(f.Get<"ID_SEQC">().Whole());
}

bool SupplementalTables::usableId(const IdRow& row) { return row.qualifier != "XX" || common::IsValidNPI(row.id); }

// Tests the last character, while the identifier loaders test the fourth. A level of '\0' accepts
// every type, and an empty type answers no other level.
bool SupplementalTables::ofLevel(const std::string& type, char level) {
  return level == '\0' || (!type.empty() && type.back() == level);
}

TRecrnInfoRecord SupplementalTables::referenceRow(const std::string& narrativeA, const std::string& narrativeB) const {
  const BoundTable& t = refs_;
  // The values follow the declaration order of TRecrnInfoRecord; all but one are strings, so two
  // swapped ones would still compile.
  return {t.Text("RE_TYPE"),  static_cast<int>(t.Whole("RE_SEQC")),
          t.Text("RE_SEGID"), t.Text("RE_PWRTC"),
          t.Text("RE_PWATC"), t.Text("RE_PWIDQ"),
          t.Text("RE_NTTYP"), common::flatfile::JoinMemoLines(narrativeA),
          t.Text("RE_TSTNM"), t.Text("RE_TSTTP"),
          common::flatfile::JoinMemoLines(narrativeB)};
}

// `which` must be the table's own index in claimRows_. The first ask after SetClaim seeks and
// stores 1 or 0; later asks leave the table alone.
bool SupplementalTables::claimHasRows(const BoundTable& table, int which) const {
  signed char& known = claimRows_[which];
  if (known < 0) known = SeekFirstLiveRow(table.data(), claimKey_, [] { return true; }) ? 1 : 0;
  return known == 1;
}

bool SupplementalTables::readRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const {
  if (!names_.IsOpen() || !claimHasRows(names_, 0)) return false;
  char key[64];
  std::snprintf(key, sizeof key, "%s%4.4s", claimKey_.c_str(), std::string(type).c_str());
  bool found = false;
  ForEachLiveRow(names_.data(), key, [&] {
    // The visit returns nothing that could end the walk, so `found` keeps later rows from
    // overwriting the first match. Without a match `name` stays as it came.
    if (found || names_.Whole("NM_SEQB") != sequence) return;
    name = {names_.Text("NM_LNAME"), names_.Text("NM_FNAME"), names_.Text("NM_MI"), names_.Text("NM_SUFX")};
    found = true;
  });
  return found;
}

template <class Visit>
void SupplementalTables::eachIdRow(std::string_view type, int sequence, Visit&& visit) const {
  if (!ids_.IsOpen() || !claimHasRows(ids_, 1)) return;
  char key[64];
  if (type.empty()) std::snprintf(key, sizeof key, "%s", claimKey_.c_str());
  else std::snprintf(key, sizeof key, "%s%-4s", claimKey_.c_str(), std::string(type).c_str());
  ForEachLiveRow(ids_.data(), key, [&] {
    const int seqB = static_cast<int>(idFields_.Get<"ID_SEQB">().Whole());
    if (sequence >= 0 && seqB != sequence) return;
    const IdRow row = idRow();
    if (usableId(row)) visit(row);
  });
}

template <class Owner>
void SupplementalTables::loadOrderedIds(RecIdList& ids, std::string_view type, int sequence, Owner&& owner) const {
  std::map<std::string, TRecIDInfoRecord> ordered;
  eachIdRow(type, sequence, [&](const IdRow& row) {
    std::string of = owner(row);
    if (of.empty()) return;
    // emplace leaves an existing key alone: rows of one type with sequence C 2, 1, 2 give an entry
    // for 1 and one for the first 2.
    ordered.emplace(seqKey(row.type, 4, row.seqC),
                    TRecIDInfoRecord{std::move(of), row.seqC, row.id, row.qualifier, row.payer});
  });
  for (auto& [key, record] : ordered) ids.push_back(std::move(record));
}

void SupplementalTables::loadRecIds(RecIdList& ids, std::string_view type, int sequence) const {
  // The entry is owned by the type asked for, not by the row's; an empty type would name no owner
  // and add nothing.
  loadOrderedIds(ids, type, sequence, [&](const IdRow&) { return std::string(type); });
}

void SupplementalTables::LoadLevelRecIds(RecIdList& ids, char level, int sequence) const {
  loadOrderedIds(ids, "", sequence, [&](const IdRow& row) {
    return row.type.size() >= 4 && row.type[3] == level ? row.type : std::string();
  });
}

bool SupplementalTables::HasUsableRecId(std::string_view type, int sequence) const {
  bool any = false;
  eachIdRow(type, sequence, [&](const IdRow&) { any = true; });
  return any;
}

void SupplementalTables::loadRecReferences(int sequence, RecReferenceList& refs, char level) const {
  if (!refs_.IsOpen() || !claimHasRows(refs_, 2)) return;
  ForEachLiveRow(refs_.data(), claimKey_, [&] {
    const BoundTable& t = refs_;
    if (t.Whole("RE_SEQB") != sequence) return;
    if (level != '\0' && !ofLevel(t.Text("RE_TYPE"), level)) return;
    TRecrnInfoRecord r = referenceRow(t.Text("RE_NRTVA"), t.Text("RE_NRTVB"));
    // std::move only casts, so the key is built from r before emplace takes its strings. A key
    // already in `refs`, also from an earlier call, keeps its record.
    refs.emplace(seqKey(r.SegmentId, 3, r.Sequence), std::move(r));
  });
}

namespace {

// The claim's live rows of the table, read on the first ask; `read` keeps a
// row by appending it, and reads the row without moving the table: the rows
// are stepped by skips.
template <class Row, class Read>
const std::vector<Row>& rowsOnce(std::optional<std::vector<Row>>& rows, const BoundTable& table,
                                 const std::string& claimKey, Read&& read) {
  if (!rows) {
    // Set before the read, so a claim without rows is remembered as an empty list and not read
    // again.
    rows.emplace();
    ForEachLiveRowSkipping(table.data(), claimKey, [&] { read(*rows); });
  }
  return *rows;
}

}  // namespace

const std::vector<SupplementalTables::NameRow>& SupplementalTables::claimNames() const {
  return rowsOnce(claimNameRows_, names_, claimKey_, [&](std::vector<NameRow>& rows) {
    rows.push_back({names_.Text("NM_TYPE"), static_cast<int>(names_.Whole("NM_SEQB")),
                    {names_.Text("NM_LNAME"), names_.Text("NM_FNAME"), names_.Text("NM_MI"), names_.Text("NM_SUFX")}});
  });
}

const std::vector<SupplementalTables::IdRow>& SupplementalTables::claimIds() const {
  if (!claimIdRows_) claimIdRows_.emplace();
  std::vector<IdRow>& rows = *claimIdRows_;
  if (!claimIdRowsRead_) {
    // Each row is read over the claim before's, then the rows cut to the count.
    std::size_t count = 0;
    ForEachLiveRowSkipping(ids_.data(), claimKey_, [&] {
      if (count == rows.size()) rows.emplace_back();
      readIdRow(rows[count]);
      // A row that is not usable leaves `count` alone, so the next row is read over it, and the
      // resize drops it if it was the last. After a claim of 3 rows, one of 2 overwrites the first
      // two and cuts the third.
      if (usableId(rows[count])) ++count;
    });
    rows.resize(count);
    claimIdRowsRead_ = true;
  }
  return rows;
}

const std::vector<SupplementalTables::ReferenceRow>& SupplementalTables::ClaimReferenceRows() const {
  return rowsOnce(claimReferenceRows_, refs_, claimKey_, [&](std::vector<ReferenceRow>& rows) {
    std::string narrativeA = refs_.Text("RE_NRTVA"), narrativeB = refs_.Text("RE_NRTVB");
    TRecrnInfoRecord record = referenceRow(narrativeA, narrativeB);
    rows.push_back({static_cast<int>(refs_.Whole("RE_SEQB")), std::move(record), std::move(narrativeA),
                    std::move(narrativeB)});
  });
}

bool SupplementalTables::ReadClaimRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const {
  // Like the seek on the claim and the type: the type's first four match.
  const std::string_view wanted = type.substr(0, 4);
  for (const NameRow& row : claimNames()) {
    if (!row.type.starts_with(wanted) || row.seqB != sequence) continue;
    name = row.name;
    return true;
  }
  return false;
}

bool SupplementalTables::ClaimHasRecNameOf(int sequence) const {
  for (const NameRow& row : claimNames())
    if (row.seqB == sequence) return true;
  return false;
}

void SupplementalTables::LoadClaimLevelRecIds(RecIdList& ids, char level, int sequence) const {
  std::map<std::string, TRecIDInfoRecord> ordered;
  for (const IdRow& row : claimIds()) {
    if ((sequence >= 0 && row.seqB != sequence) || row.type.size() < 4 || row.type[3] != level) continue;
    // Copied, not moved: the kept rows must answer the next ask too.
    ordered.emplace(seqKey(row.type, 4, row.seqC), TRecIDInfoRecord{row.type, row.seqC, row.id, row.qualifier, row.payer});
  }
  for (auto& [key, record] : ordered) ids.push_back(std::move(record));
}

void SupplementalTables::LoadClaimRecIdRows(RecIdList& ids, char level) const {
  // No map here, so rows that share type and sequence C all stay, whatever their sequence B.
  for (const IdRow& row : claimIds())
    if (row.type.size() >= 4 && row.type[3] == level)
      ids.push_back(TRecIDInfoRecord{row.type, row.seqC, row.id, row.qualifier, row.payer});
}

void SupplementalTables::LoadClaimRecReferences(int sequence, RecReferenceList& refs, char level) const {
  for (const ReferenceRow& row : ClaimReferenceRows()) {
    if (row.seqB != sequence || !ofLevel(row.record.Type, level)) continue;
    refs.emplace(seqKey(row.record.SegmentId, 3, row.record.Sequence), row.record);
  }
}

}  // namespace prepcore
