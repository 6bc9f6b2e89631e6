/*
 * Holds the fixed tables of row types and name types and numbers the rows of the recurring tables
 * by them. A row type is found by table and code and then passed to NumberRow, which fills the
 * three sequence numbers and lets RowSeqsValid judge them, the same check that serves numbers
 * already stored. The lookups return pointers into tables built on first use and kept to the end
 * of the program, so nobody frees them.
 */
#include "claims/professional/document/claim_document.h"

namespace claims::professional::document {

namespace {
constexpr std::string_view kCob = kCobTable, kRecrn = kRecurringTable, kNm = kNameTable, kId = kRefIdTable;
constexpr RowOwner kClaimRow = RowOwner::Claim, kLineRow = RowOwner::Line;

// Both ends belong to the range.
bool InRange(long value, long low, long high) { return value >= low && value <= high; }
}  // namespace

// A code is unique only within its table: REFC is both a name row, with limit 0 for one row per
// owner, and a reference-ID row with several.
const std::array<RowType, 35>& RowTypes() {
  static const std::array<RowType, 35> types = {{
      {kCob, cob::kPrimaryCas, kClaimRow, kMaxPayerCasRows},
      {kCob, cob::kSecondaryCas, kClaimRow, kMaxPayerCasRows},
      {kCob, cob::kPrimaryMoa, kClaimRow, kMaxPayerMoaRows},
      {kCob, cob::kSecondaryMoa, kClaimRow, kMaxPayerMoaRows},
      {kCob, cob::kLineCas, RowOwner::Svd, kMaxSvdCasRows},
      {kRecrn, recurring::kClaimPaperwork, kClaimRow, kClaimPaperworkRows},
      {kRecrn, recurring::kLinePaperwork, kLineRow, kLinePaperworkRows},
      {kRecrn, recurring::kClaimNote, kClaimRow, kClaimNoteRows},
      {kRecrn, recurring::kLineNote, kLineRow, kLineNoteRows},
      {kRecrn, recurring::kToothStatus, kClaimRow, kToothStatusRows},
      {kNm, "REFC", kClaimRow, 0},
      {kNm, "RF2C", kClaimRow, 0},
      {kNm, "SUPC", kClaimRow, 0},
      {kNm, "ASTC", kClaimRow, 0},
      {kNm, "PSSL", kLineRow, 0},
      {kNm, "SUPL", kLineRow, 0},
      {kNm, "ORDL", kLineRow, 0},
      {kNm, "REFL", kLineRow, 0},
      {kNm, "RF2L", kLineRow, 0},
      {kNm, "ASTL", kLineRow, 0},
      {kId, "REFC", kClaimRow, kClaimRefIdRows},
      {kId, "RF2C", kClaimRow, kClaimRefIdRows},
      {kId, "FACC", kClaimRow, kClaimRefIdRows},
      {kId, "SUPC", kClaimRow, kClaimRefIdRows},
      {kId, "ASTC", kClaimRow, kClaimRefIdRows},
      {kId, "RNDL", kLineRow, kLineRefIdRows},
      {kId, "PSSL", kLineRow, kLineRefIdRows},
      {kId, "FACL", kLineRow, kLineRefIdRows},
      {kId, "SUPL", kLineRow, kLineRefIdRows},
      {kId, "ORDL", kLineRow, kLineRefIdRows},
      {kId, "REFL", kLineRow, kLineRefIdRows},
      {kId, "RF2L", kLineRow, kLineRefIdRows},
      {kId, "ASTL", kLineRow, kLineRefIdRows},
      {kId, refid::kPayerMisc, RowOwner::Payer, kPayerRefIdRows},
      {kId, refid::kLineMisc, kLineRow, kLineMiscRefIdRows},
  }};
  return types;
}

namespace {
// Type codes and table names are a few letters: compared in place.
bool SameText(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, since the loop indexes both texts with one counter. Case
  // matters.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace

const RowType* FindRowType(std::string_view table, std::string_view code) {
  for (const RowType& t : RowTypes())
    if (SameText(t.code, code) && SameText(t.table, table)) return &t;
  return nullptr;
}

const RowType* FindRefIdType(std::string_view code) { return FindRowType(kRefIdTable, code); }

bool RowSeqsValid(const RowType& type, const RowSeqs& seqs) {
  // With limit 0 the row number must be exactly 0; otherwise it starts at 1, so 0 is refused.
  if (type.maxRow == 0 ? seqs.c != 0 : !InRange(seqs.c, 1, type.maxRow)) return false;
  switch (type.owner) {
    case RowOwner::Claim:
      // A claim row has no further owner number, so a and b are not looked at.
      return true;
    case RowOwner::Line:
      return InRange(seqs.b, 1, kMaxLines);
    case RowOwner::Payer:
      return InRange(seqs.b, 1, kPayerSlots);
    case RowOwner::Svd:
      return InRange(seqs.a, 1, kMaxLines) && InRange(seqs.b, 1, kMaxSvdRows);
  }
  return false;
}

std::optional<RowSeqs> NumberRow(const RowType& type, long owner, long svd, long row) {
  RowSeqs seqs;
  seqs.c = type.maxRow == 0 ? 0 : row;
  switch (type.owner) {
    case RowOwner::Claim:
      break;
    case RowOwner::Line:
    case RowOwner::Payer:
      seqs.b = owner;
      break;
    case RowOwner::Svd:
      seqs.a = owner;
      seqs.b = svd;
      break;
  }
  if (!RowSeqsValid(type, seqs)) return std::nullopt;
  return seqs;
}

// The claim and line types of one role share their entity code, as REFC and REFL share DN; only
// PSSL is an organisation.
const std::array<NameType, 10>& NameTypes() {
  static const std::array<NameType, 10> types = {{
      {"REFC", kClaimRow, "DN", "1"},
      {"RF2C", kClaimRow, "P3", "1"},
      {"SUPC", kClaimRow, "DQ", "1"},
      {"ASTC", kClaimRow, "DD", "1"},
      {"PSSL", kLineRow, "QB", "2"},
      {"SUPL", kLineRow, "DQ", "1"},
      {"ORDL", kLineRow, "DK", "1"},
      {"REFL", kLineRow, "DN", "1"},
      {"RF2L", kLineRow, "P3", "1"},
      {"ASTL", kLineRow, "DD", "1"},
  }};
  return types;
}

// Returns null for codes without a name row, such as FACC, which has reference IDs only.
const NameType* FindNameType(std::string_view code) {
  for (const NameType& t : NameTypes())
    if (t.code == code) return &t;
  return nullptr;
}

}  // namespace claims::professional::document
