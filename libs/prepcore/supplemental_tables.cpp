#include "libs/prepcore/supplemental_tables.h"

#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

int whole(FIELD4 f) { return f != 0 ? static_cast<int>(f4double(f)) : 0; }

std::string seqKey(std::string_view text, int width, int sequence) {
  char key[64];
  std::snprintf(key, sizeof key, "%-*.*s%-5.5d", width, width, std::string(text).c_str(), sequence);
  return key;
}

}  // namespace

SupplementalTables::SupplementalTables(CODE4 session, DATA4 names, DATA4 ids, DATA4 references)
    : names_(names), ids_(ids), refs_(references) {
  if (names_ != 0) {
    nmSeqB_ = BindField(session, names_, "NM_SEQB");
    nmLast_ = BindField(session, names_, "NM_LNAME");
    nmFirst_ = BindField(session, names_, "NM_FNAME");
    nmMi_ = BindField(session, names_, "NM_MI");
    nmSuffix_ = BindField(session, names_, "NM_SUFX");
  }
  if (ids_ != 0) {
    idType_ = BindField(session, ids_, "ID_TYPE");
    idSeqB_ = BindField(session, ids_, "ID_SEQB");
    idSeqC_ = BindField(session, ids_, "ID_SEQC");
    idId_ = BindField(session, ids_, "ID_ID");
    idQual_ = BindField(session, ids_, "ID_IDTP");
    idPayer_ = BindField(session, ids_, "ID_PAYID");
  }
  if (refs_ != 0) {
    reType_ = BindField(session, refs_, "RE_TYPE");
    reSeqB_ = BindField(session, refs_, "RE_SEQB");
    reSeqC_ = BindField(session, refs_, "RE_SEQC");
    reSeg_ = BindField(session, refs_, "RE_SEGID");
    rePwrtc_ = BindField(session, refs_, "RE_PWRTC");
    rePwatc_ = BindField(session, refs_, "RE_PWATC");
    rePwidq_ = BindField(session, refs_, "RE_PWIDQ");
    reNtTyp_ = BindField(session, refs_, "RE_NTTYP");
    reText_ = BindField(session, refs_, "RE_NRTVA");
    reTestName_ = BindField(session, refs_, "RE_TSTNM");
    reTestType_ = BindField(session, refs_, "RE_TSTTP");
  }
}

void SupplementalTables::SetClaim(double claim) { claimKey_ = ClaimKeyRight(claim); }

bool SupplementalTables::ReadRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const {
  if (names_ == 0) return false;
  char key[64];
  std::snprintf(key, sizeof key, "%s%4.4s", claimKey_.c_str(), std::string(type).c_str());
  bool found = false;
  ForEachLiveRow(names_, key, [&] {
    if (found || whole(nmSeqB_) != sequence) return;
    name = {GetFieldText(nmLast_), GetFieldText(nmFirst_), GetFieldText(nmMi_), GetFieldText(nmSuffix_)};
    found = true;
  });
  return found;
}

template <class Visit>
void SupplementalTables::eachIdRow(std::string_view type, int sequence, Visit&& visit) const {
  if (ids_ == 0) return;
  char key[64];
  std::snprintf(key, sizeof key, "%s%-4s", claimKey_.c_str(), std::string(type).c_str());
  ForEachLiveRow(ids_, key, [&] {
    const int seqB = whole(idSeqB_);
    if (sequence >= 0 && seqB != sequence) return;
    IdRow row{GetFieldText(idType_), GetFieldText(idId_), GetFieldText(idQual_), GetFieldText(idPayer_), seqB,
              whole(idSeqC_)};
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
  if (refs_ == 0) return;
  ForEachLiveRow(refs_, claimKey_, [&] {
    if (whole(reSeqB_) != sequence) return;
    TRecrnInfoRecord r{GetFieldText(reType_),    whole(reSeqC_),
                       GetFieldText(reSeg_),     GetFieldText(rePwrtc_),
                       GetFieldText(rePwatc_),   GetFieldText(rePwidq_),
                       GetFieldText(reNtTyp_),   common::flatfile::JoinMemoLines(GetFieldText(reText_)),
                       GetFieldText(reTestName_), GetFieldText(reTestType_)};
    refs.emplace(seqKey(r.SegmentId, 3, r.Sequence), std::move(r));
  });
}

}  // namespace prepcore
