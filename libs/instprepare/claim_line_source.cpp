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
    claimRead_ = false;
  }
  if (!claimRead_ || run_ != &run || claimOf_ != run.claim.Number) {
    codesRead_ = false;
    supplemental_.SetClaim(run.claim.Number);
    claimRead_ = true;
    claimOf_ = run.claim.Number;
  }
  run_ = &run;
  return *this;
}

const std::vector<ClaimCodeRow>* ClaimLineTables::CodesOfKeyType(const InstitutionalRunState& run, char type) {
  For(run);
  if (codes_.Width("CD_TYPE") != 1) return nullptr;
  return &Codes(type);
}

const std::vector<ClaimCodeRow>& ClaimLineTables::Codes(char type) const {
  // The claim's rows of every type in one walk: the tag orders them by type,
  // then sequence, so each type's rows keep their order.
  if (!codesRead_) {
    for (auto& rows : codeRows_) rows.clear();
    prepcore::ForEachLiveRow(codes_.data(), prepcore::ClaimKeyRight(run_->claim.Number), [&] {
      const std::string rowType = codes_.Text("CD_TYPE");
      if (rowType.size() != 1) return;
      codeRows_[static_cast<unsigned char>(rowType[0])].push_back(
          {codes_.Text("CD_CODE"), codes_.Text("CD_DATE"), codes_.Text("CD_DATE2"), codes_.Number("CD_AMOUNT")});
    });
    codesRead_ = true;
  }
  return codeRows_[static_cast<unsigned char>(type)];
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
