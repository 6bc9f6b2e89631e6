#include "libs/instprepare/claim_line_source.h"

#include <cstdint>

#include "libs/prepcore/keyed_rows.h"

namespace instprepare {

const ClaimLineSource& ClaimLineTables::For(const InstitutionalRunState& run) {
  const SessionTables& t = run.tables;
  if (boundTo_ != t.Lines.table.data || boundTo_ == 0) {
    const CODE4 s = run.ctx.session;
    const auto data = [](const SessionTable& table) { return table.open ? table.table.data : DATA4{0}; };
    codes_ = prepcore::BoundTable(s, data(t.Codes));
    lines_ = prepcore::BoundTable(s, data(t.Lines));
    lineLayout_ = RowLayout(data(t.Lines));
    codeFields_.BindTo(codes_);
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
  if (codeFields_.Get<"CD_TYPE">().Width() != 1) return nullptr;
  return &Codes(type);
}

const std::vector<ClaimCodeRow>& ClaimLineTables::Codes(char type) const {
  // The claim's rows of every type in one walk: the tag orders them by type,
  // then sequence, so each type's rows keep their order.
  if (!codesRead_) {
    // Each type's rows are filled over the last claim's, then cut to the count.
    std::array<std::uint32_t, 256> count{};
    const auto& f = codeFields_;
    prepcore::ForEachLiveRowSkipping(codes_.data(), prepcore::ClaimKeyRight(run_->claim.Number), [&] {
      const std::string_view rowType = f.Get<"CD_TYPE">().TextView();
      if (rowType.size() != 1) return;
      const auto at = static_cast<unsigned char>(rowType[0]);
      std::vector<ClaimCodeRow>& rows = codeRows_[at];
      if (count[at] == 0 && rows.empty()) typesHeld_.push_back(static_cast<char>(at));
      if (count[at] == rows.size()) rows.emplace_back();
      ClaimCodeRow& row = rows[count[at]++];
      prepcore::KeepText(row.code, f.Get<"CD_CODE">().TextView());
      prepcore::KeepText(row.date, f.Get<"CD_DATE">().TextView());
      prepcore::KeepText(row.date2, f.Get<"CD_DATE2">().TextView());
      row.amount = f.Get<"CD_AMOUNT">().Number();
    });
    for (const char type : typesHeld_) {
      const auto at = static_cast<unsigned char>(type);
      codeRows_[at].resize(count[at]);
    }
    std::erase_if(typesHeld_, [&](char type) { return codeRows_[static_cast<unsigned char>(type)].empty(); });
    codesRead_ = true;
  }
  return codeRows_[static_cast<unsigned char>(type)];
}

const FieldSource* ClaimLineTables::Line(int line) const {
  if (line < 1 || line > kMaxClaimLines || !lines_.IsOpen()) return nullptr;
  const ClaimLine& l = run_->claim.Line(line);
  const long row = l.RecNo;
  if (row == 0) return nullptr;
  // The load copied the row moments before: it is read from the copy.
  if (l.KeptOf == row && l.Stored.size() == lineLayout_.StoredBytes().size()) {
    keptRow_.Point(l.Stored, row);
    return &keptRow_;
  }
  if (prepcore::GoToRow(lines_.data(), row) != 0) return nullptr;
  return &lineRow_;
}

const LineAmounts* ClaimLineTables::KeptAmounts(int line) const {
  if (line < 1 || line > kMaxClaimLines || run_ == nullptr) return nullptr;
  const ClaimLine& l = run_->claim.Line(line);
  // Kept for the row Line reads, by the load of this claim.
  return l.RecNo != 0 && l.KeptOf == l.RecNo ? &l.Amounts : nullptr;
}

int ClaimLineTables::StoredLine(int line) const {
  if (line < 1 || line > kMaxClaimLines || run_ == nullptr) return line;
  const LoadedClaim& c = run_->claim;
  if (c.Line(line).RecNo != 0) return c.Line(line).StoredLine;
  // A number past the claim's lines (the total line's): as far past the
  // last line's stored number, which no line of the claim is stored under.
  int last = line - 1;
  while (last >= 1 && c.Line(last).RecNo == 0) --last;
  return last >= 1 ? c.Line(last).StoredLine + (line - last) : line;
}

bool ClaimLineTables::LineName(std::string_view type, int line, prepcore::TRecNameInfoLiteRecord& name) const {
  return supplemental_.ReadClaimRecName(type, StoredLine(line), name);
}

void ClaimLineTables::LineIds(int line, prepcore::RecIdList& ids) const {
  supplemental_.LoadClaimLevelRecIds(ids, 'L', StoredLine(line));
}

void ClaimLineTables::LineNotes(int line, prepcore::RecReferenceList& notes) const {
  supplemental_.LoadClaimRecReferences(StoredLine(line), notes, 'L');
}

}  // namespace instprepare
