/*
 * Removes rows from a claim both in the tables and in the working copy, and renumbers the stored
 * rows that follow. The deletions run inside the claim data write gate. For the row lists, the
 * list's remove calls back with the position; the callback deletes the stored row, then renumbers
 * its neighbours within the same group. Dependent rows are deleted before their owner, while the
 * copy still holds the record numbers needed to find them. Ref ID rows are different: they have
 * fixed places, so they are blanked and not shifted.
 */
#include <span>

#include "claims/document/child_row_writing.h"
#include "claims/framework/child_rows.h"
#include "claims/institutional/document/institutional_document.h"

namespace claims::institutional::document {

using claims::document::DeleteChildRow;
using dbaccess::TCBTable;
using framework::RenumberClaimRows;

namespace {

bool TypeIs(TCBTable& t, const char* field, std::string_view type) { return t.FieldAsString(field) == type; }

bool LineLevelRole(TCBTable& t, const char* field) {
  const RefIdRole* role = FindRefIdRole(t.FieldAsString(field));
  return role && role->level == RoleLevel::Line;
}

// Slot 0 is the primary payer and any other slot counts as secondary, so callers check the slot
// range first.
std::string_view CasType(int slot) { return slot == 0 ? cob::kPrimaryCas : cob::kSecondaryCas; }
std::string_view MoaType(int slot) { return slot == 0 ? cob::kPrimaryMoa : cob::kSecondaryMoa; }

// A record number of 0 marks a row that was never stored, and it is skipped. The result is true
// whatever the single deletions return, so it says nothing about their success.
template <class Rows>
bool DeleteAll(TCBTable& table, Rows& rows) {
  for (auto& r : rows)
    if (r.recNo) DeleteChildRow(table, r.recNo);
  return true;
}

}  // namespace

// Slot and row are positions from 0. The stored row is deleted first, and if that fails the
// callback returns false before any number has changed.
bool InstitutionalDocument::DeletePayerCasRow(int slot, int row) {
  if (slot < 0 || slot >= kCobPayerSlots) return false;
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    PayerCasList& list = copy.payers[static_cast<std::size_t>(slot)].cas;
    return list.remove(row, *view, guards.load, [&](int r) {
      if (!DeleteChildRow(tables.cob, list[r].recNo)) return false;
      const std::string_view type = CasType(slot);
      // List position r is stored as number r + 1, so removing position 2 renumbers from 3. The
      // type filter matters because the COB table also holds the claim's MOA rows, the other
      // payer's rows and line CAS rows, each with their own CO_LNSEQC count.
      RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQC", r + 1,
                        [type](TCBTable& t) { return TypeIs(t, "CO_TYPE", type); });
      return true;
    });
  });
}

// Works like DeletePayerCasRow on the same table, but with the MOA type of the slot, so the
// payer's CAS numbering is left alone.
bool InstitutionalDocument::DeletePayerMoaRow(int slot, int row) {
  if (slot < 0 || slot >= kCobPayerSlots) return false;
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    PayerMoaList& list = copy.payers[static_cast<std::size_t>(slot)].moa;
    return list.remove(row, *view, guards.load, [&](int r) {
      if (!DeleteChildRow(tables.cob, list[r].recNo)) return false;
      const std::string_view type = MoaType(slot);
      RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQC", r + 1,
                        [type](TCBTable& t) { return TypeIs(t, "CO_TYPE", type); });
      return true;
    });
  });
}

bool InstitutionalDocument::DeleteSvdRow(int line, int svd) {
  if (line < 0 || line >= copy.lines.size()) return false;
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    LineRow& owner = copy.lines[line];
    const long lineNo = line + 1;
    return owner.svd.remove(svd, *view, guards.load, [&](int r) {
      SvdRow& row = owner.svd[r];
      // The SVD record is checked before anything is deleted. If it is no longer valid, the
      // callback stops here and its CAS rows stay untouched.
      tables.lineCob.Go(row.recNo);
      if (!tables.lineCob.ValidRecord()) return false;
      // The CAS rows go first, found through the record numbers kept in the copy. Left behind,
      // they would be taken for rows of the SVD that moves into this number.
      DeleteAll(tables.cob, row.cas.rows());
      DeleteChildRow(tables.lineCob, row.recNo);
      RenumberClaimRows(tables.lineCob, "LC_CLAIM", claim, "LC_SVDLN", r + 1,
                        [lineNo](TCBTable& t) { return t.FieldAsInteger("LC_LINE") == lineNo; });
      RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQB", r + 1, [lineNo](TCBTable& t) {
        return TypeIs(t, "CO_TYPE", cob::kLineCas) && t.FieldAsInteger("CO_LNSEQA") == lineNo;
      });
      return true;
    });
  });
}

bool InstitutionalDocument::DeleteSvdCasRow(int line, int svd, int row) {
  if (line < 0 || line >= copy.lines.size()) return false;
  SvdList& svds = copy.lines[line].svd;
  if (svd < 0 || svd >= svds.size()) return false;
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    SvdCasList& list = svds[svd].cas;
    const long lineNo = line + 1, svdNo = svd + 1;
    return list.remove(row, *view, guards.load, [&](int r) {
      if (!DeleteChildRow(tables.cob, list[r].recNo)) return false;
      RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQC", r + 1, [=](TCBTable& t) {
        return TypeIs(t, "CO_TYPE", cob::kLineCas) && t.FieldAsInteger("CO_LNSEQA") == lineNo &&
               t.FieldAsInteger("CO_LNSEQB") == svdNo;
      });
      return true;
    });
  });
}

bool InstitutionalDocument::DeleteServiceLine(int line) {
  if (line < 0 || line >= copy.lines.size()) return false;
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    LineRow& row = copy.lines[line];
    const int lineNo = line + 1;
    if (row.recNo != 0) {
      tables.lines.Go(row.recNo);
      if (!tables.lines.ValidRecord()) return false;
      // Works from the innermost rows outwards: CAS rows, then their SVD, then the line's
      // paperwork, names and Ref IDs, and the line record last.
      for (SvdRow& svd : row.svd.rows()) {
        DeleteAll(tables.cob, svd.cas.rows());
        if (svd.recNo) DeleteChildRow(tables.lineCob, svd.recNo);
      }
      DeleteAll(tables.recurring, row.paperwork);
      DeleteAll(tables.names, row.names);
      for (auto& ids : row.refIds) DeleteAll(tables.refIds, ids);
      DeleteChildRow(tables.lines, row.recNo);
      RenumberClaimRows(tables.lines, "L_CLAIM", claim, "LINE", lineNo);
      RenumberClaimRows(tables.lineCob, "LC_CLAIM", claim, "LC_LINE", lineNo);
      // Limited to line CAS rows because payer-level COB rows are stored with 0 in CO_LNSEQA and
      // belong to no line.
      RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQA", lineNo,
                        [](TCBTable& t) { return TypeIs(t, "CO_TYPE", cob::kLineCas); });
    }
    RenumberClaimRows(tables.recurring, "RE_CLAIM", claim, "RE_SEQB", lineNo,
                      [](TCBTable& t) { return TypeIs(t, "RE_TYPE", recurring::kLinePaperwork); });
    RenumberClaimRows(tables.names, "NM_CLAIM", claim, "NM_SEQB", lineNo,
                      [](TCBTable& t) { return LineLevelRole(t, "NM_TYPE"); });
    RenumberClaimRows(tables.refIds, "ID_CLAIM", claim, "ID_SEQB", lineNo,
                      [](TCBTable& t) { return LineLevelRole(t, "ID_TYPE"); });
    // The stored rows have been dealt with above, so the callback only has to agree; this call
    // takes the line out of the copy.
    copy.lines.remove(line, *view, guards.load, [](int) { return true; });
    copy.currentLine = line;
    return true;
  });
}

// The line is ignored for a claim-level role and must be a valid position for a line-level one.
// The span points into the working copy, so blanking through it changes the copy itself.
bool InstitutionalDocument::DeleteRefIdRows(std::string_view role, int line) {
  const RefIdRole* r = FindRefIdRole(role);
  if (!r) return false;
  const auto slot = static_cast<std::size_t>(r->slot);
  std::span<RefIdRow> rows;
  if (r->level == RoleLevel::Claim) {
    rows = copy.claimRefIds[slot];
  } else {
    if (line < 0 || line >= copy.lines.size()) return false;
    rows = copy.lines[line].refIds[slot];
  }
  return gate.Write(framework::ClaimWrite::ClaimData, [&] {
    for (RefIdRow& id : rows) {
      // A row that is no longer live is gone already.
      if (id.recNo != 0) DeleteChildRow(tables.refIds, id.recNo);
      id = {};
    }
    // Without this, Position could match a remembered place and report success for a row that has
    // just been deleted.
    InvalidateRowMemories();
    return true;
  });
}

}  // namespace claims::institutional::document
