#include "libs/prepcore/supplemental_tables.h"

#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "libs/prepcore/keyed_rows.h"

namespace prepcore {

namespace {

std::string seqKey(std::string_view text, int width, int sequence) {
  char key[64];
  std::snprintf(key, sizeof key, "%-*.*s%-5.5d", width, width, std::string(text).c_str(), sequence);
  return key;
}

}  // namespace

SupplementalTables::SupplementalTables(CODE4 session, DATA4 names, DATA4 ids, DATA4 references)
    : names_(session, names), ids_(session, ids), refs_(session, references) {}

void SupplementalTables::SetClaim(double claim) {
  claimKey_ = ClaimKeyRight(claim);
  for (signed char& known : claimRows_) known = -1;
}

bool SupplementalTables::claimHasRows(const BoundTable& table, int which) const {
  signed char& known = claimRows_[which];
  if (known < 0) known = SeekFirstLiveRow(table.data(), claimKey_, [] { return true; }) ? 1 : 0;
  return known == 1;
}

bool SupplementalTables::ReadRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const {
  if (!names_.IsOpen() || !claimHasRows(names_, 0)) return false;
  char key[64];
  std::snprintf(key, sizeof key, "%s%4.4s", claimKey_.c_str(), std::string(type).c_str());
  bool found = false;
  ForEachLiveRow(names_.data(), key, [&] {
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
  std::snprintf(key, sizeof key, "%s%-4s", claimKey_.c_str(), std::string(type).c_str());
  ForEachLiveRow(ids_.data(), key, [&] {
    const int seqB = static_cast<int>(ids_.Whole("ID_SEQB"));
    if (sequence >= 0 && seqB != sequence) return;
    IdRow row{ids_.Text("ID_TYPE"), ids_.Text("ID_ID"), ids_.Text("ID_IDTP"), ids_.Text("ID_PAYID"), seqB,
              static_cast<int>(ids_.Whole("ID_SEQC"))};
    if (row.qualifier == "XX" && !common::IsValidNPI(row.id)) return;
    visit(row);
  });
}

void SupplementalTables::LoadRecIds(RecIdList& ids, std::string_view type, int sequence) const {
  std::map<std::string, TRecIDInfoRecord> ordered;
  eachIdRow(type, sequence, [&](const IdRow& row) {
    ordered.emplace(seqKey(row.type, 4, row.seqC),
                    TRecIDInfoRecord{std::string(type), row.seqC, row.id, row.qualifier, row.payer});
  });
  for (auto& [key, record] : ordered) ids.push_back(std::move(record));
}

bool SupplementalTables::HasUsableRecId(std::string_view type, int sequence) const {
  bool any = false;
  eachIdRow(type, sequence, [&](const IdRow&) { any = true; });
  return any;
}

void SupplementalTables::LoadRecReferences(int sequence, RecReferenceList& refs) const {
  if (!refs_.IsOpen() || !claimHasRows(refs_, 2)) return;
  ForEachLiveRow(refs_.data(), claimKey_, [&] {
    const BoundTable& t = refs_;
    if (t.Whole("RE_SEQB") != sequence) return;
    TRecrnInfoRecord r{t.Text("RE_TYPE"),  static_cast<int>(t.Whole("RE_SEQC")),
                       t.Text("RE_SEGID"), t.Text("RE_PWRTC"),
                       t.Text("RE_PWATC"), t.Text("RE_PWIDQ"),
                       t.Text("RE_NTTYP"), common::flatfile::JoinMemoLines(t.Text("RE_NRTVA")),
                       t.Text("RE_TSTNM"), t.Text("RE_TSTTP")};
    refs.emplace(seqKey(r.SegmentId, 3, r.Sequence), std::move(r));
  });
}

}  // namespace prepcore
