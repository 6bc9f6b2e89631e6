/*
 * Supplies the field tables that tie column names to members of the SVD, paperwork and line rows,
 * and keeps the nested row lists of the working copy in a usable state. Lists nest three deep: a
 * line holds SVD rows, and an SVD row holds CAS rows. Reset hangs PrepareLine on the line list,
 * PrepareLine hangs PrepareSvd on a line's SVD list, and each gives the list below its starting
 * rows.
 */
#include "claims/institutional/document/working_copy.h"

namespace claims::institutional::document {

namespace {
template <class Row, std::size_t N>
std::span<const RowField<Row>> Span(const std::array<RowField<Row>, N>& a) {
  return {a.data(), a.size()};
}
}  // namespace

std::span<const RowField<SvdRow>> SvdFields() {
  // Built on the first call and kept for the program's life, because the returned span only points
  // into it.
  static const auto f = claims::document::JoinFields(claims::document::SvdValueFields<SvdRow>(),
                                                     std::array<RowField<SvdRow>, 1>{{{"LC_REVCD", &SvdRow::revcd}}});
  return Span(f);
}

std::span<const RowField<PaperworkRow>> PaperworkFields() {
  static const auto f = claims::document::JoinFields(
      claims::document::PaperworkValueFields<PaperworkRow>(),
      std::array<RowField<PaperworkRow>, 1>{{{"RE_NRTVB", &PaperworkRow::description}}});
  return Span(f);
}

std::span<const RowField<LineRow>> LineFields() {
  // A text member stands second; a numeric one stands third, after a nullptr. Raising 26 without
  // adding an entry still compiles and leaves a blank field at the end.
  static const std::array<RowField<LineRow>, 26> f = {{
      {"L_REVCD", &LineRow::revcd},
      {"L_HCPCS", &LineRow::hcpcs},
      {"L_MOD1", &LineRow::mod1},
      {"L_MOD2", &LineRow::mod2},
      {"L_MOD3", &LineRow::mod3},
      {"L_MOD4", &LineRow::mod4},
      {"L_RATE", nullptr, &LineRow::rate},
      {"L_SERVDATE", nullptr, &LineRow::servdate},
      {"L_SERVTHRU", nullptr, &LineRow::servthru},
      {"L_UNITS", nullptr, &LineRow::units},
      {"L_TOTCHGS", nullptr, &LineRow::totchgs},
      {"L_NCOVCHGS", nullptr, &LineRow::ncovchgs},
      {"L_FL49", &LineRow::fl49},
      {"L_PROCTYP", &LineRow::proctyp},
      {"L_UNITSTYP", &LineRow::unitstyp},
      {"L_LNREF", &LineRow::lnref},
      {"L_ASSESSDT", nullptr, &LineRow::assessdt},
      {"L_PROCDSC", &LineRow::procdsc},
      {"L_NDCODE", &LineRow::ndcode},
      {"L_NDCCOST", nullptr, &LineRow::ndccost},
      {"L_NDUNITS", nullptr, &LineRow::ndunits},
      {"L_NDUNTYP", &LineRow::nduntyp},
      {"L_SCRPTNO", &LineRow::scrptno},
      {"L_SCRPTTYP", &LineRow::scrpttyp},
      {"L_SERVTAX", nullptr, &LineRow::servtax},
      {"L_FACTAX", nullptr, &LineRow::factax},
  }};
  return Span(f);
}

RowGroupLayout PayerCasLayout() { return {kThreeRowsShown, kMaxPayerCasRows}; }
RowGroupLayout PayerMoaLayout() { return {kThreeRowsShown, kMaxPayerMoaRows}; }
RowGroupLayout SvdLayout() { return {kThreeRowsShown, kMaxSvdRows}; }
RowGroupLayout SvdCasLayout() { return {kThreeRowsShown, kMaxSvdCasRows}; }
RowGroupLayout LineLayout() { return {kLinesShown, kMinLineLimit}; }

void PrepareSvd(SvdRow& svd) {
  if (svd.cas.size() < 2) svd.cas.grow(kThreeRowsShown);
}

void PrepareLine(LineRow& line) {
  line.svd.prepare = PrepareSvd;
  if (line.svd.size() < 2) line.svd.grow(kThreeRowsShown);
}

void WorkingCopy::Reset() {
  for (PayerSlot& p : payers) p = PayerSlot{};
  lines = LineList{};
  // The assignment above replaces the whole list, so the hook has to be set after it.
  lines.prepare = PrepareLine;
  claimPaperwork = {};
  notes = {};
  claimNames = {};
  claimRefIds = {};
  currentLine = framework::kNoCurrentRow;
}

void WorkingCopy::ResetPayerSlot(int slot) {
  // slot is a 0-based index below kPayerSlots. Unlike Reset, this leaves recNo, payerId and
  // payerLob alone.
  PayerSlot& p = payers[static_cast<std::size_t>(slot)];
  p.cas = PayerCasList{};
  p.moa = PayerMoaList{};
}

void WorkingCopy::CoverLines(int count) { CoverRows(lines, count); }

LineRow* WorkingCopy::StoredLine(long line) {
  if (line < 1 || line > lines.size()) return nullptr;
  LineRow& row = lines[static_cast<int>(line - 1)];
  // Rows that only pad the grid have record number 0 and count as not stored.
  return row.recNo != 0 ? &row : nullptr;
}

}  // namespace claims::institutional::document
