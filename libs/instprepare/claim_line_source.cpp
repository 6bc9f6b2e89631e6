#include "libs/instprepare/claim_line_source.h"

#include "libs/prepcore/keyed_rows.h"

namespace instprepare {

const ClaimLineSource& ClaimLineTables::For(const InstitutionalRunState& run) {
  const SessionTables& t = run.tables;
  if (boundTo_ != t.Lines.table.data || boundTo_ == 0) {
    const CODE4 s = run.ctx.session;
    const auto data = [](const SessionTable& table) { return table.open ? table.table.data : DATA4{0}; };
    codes_ = prepcore::BoundTable(s, data(t.Codes));
    lines_ = prepcore::BoundTable(s, data(t.Lines));
    supplemental_ = prepcore::SupplementalTables(s, data(t.RecNm), data(t.RecId), data(t.RecRn));
    boundTo_ = t.Lines.table.data;
  }
  run_ = &run;
  supplemental_.SetClaim(run.claim.Number);
  return *this;
}

std::vector<ClaimCodeRow> ClaimLineTables::Codes(char type) const {
  std::vector<ClaimCodeRow> rows;
  prepcore::ForEachLiveRow(codes_.data(), prepcore::ClaimKeyRight(run_->claim.Number) + type, [&] {
    rows.push_back(
        {codes_.Text("CD_CODE"), codes_.Text("CD_DATE"), codes_.Text("CD_DATE2"), codes_.Number("CD_AMOUNT")});
  });
  return rows;
}

const FieldSource* ClaimLineTables::Line(int line) const {
  if (line < 1 || line > kMaxClaimLines || !lines_.IsOpen()) return nullptr;
  const long row = run_->claim.Line(line).RecNo;
  if (row == 0) return nullptr;
  // The line writer has usually just read this row: no second read of it.
  if (d4recNo(lines_.data()) != row && d4go(lines_.data(), row) != 0) return nullptr;
  return &lineRow_;
}

bool ClaimLineTables::LineName(std::string_view type, int line, prepcore::TRecNameInfoLiteRecord& name) const {
  return supplemental_.ReadClaimRecName(type, line, name);
}

void ClaimLineTables::LineIds(int line, prepcore::RecIdList& ids) const {
  supplemental_.LoadClaimLevelRecIds(ids, 'L', line);
}

void ClaimLineTables::LineNotes(int line, prepcore::RecReferenceList& notes) const {
  supplemental_.LoadClaimRecReferences(line, notes, 'L');
}

}  // namespace instprepare
