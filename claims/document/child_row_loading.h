// Reading a claim's child rows into a form's working copy under record
// locks: every row the form keeps is locked on its record number through the
// table's own handle, and every refusal goes to the one reporter of the load.
// Shared by both claim kinds; the layouts and texts are the kinds' own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "claims/document/claim_codes.h"
#include "claims/document/common_rows.h"
#include "claims/document/row_fields.h"
#include "dbaccess/cb_table.h"

namespace claims::document {

using LoadReport = std::function<void(std::string_view message)>;

// The header's payer fields as the claim was loaded.
struct RememberedHeader {
  std::string payerId, lob, payerSeq, media;
  std::uint64_t load = 0;  // new at every load, also of the same claim again
};
// C_PAYER_I, C_LOB, C_PAYER_S and MEDIA of the current header row.
RememberedHeader RememberHeader(dbaccess::TCBTable& header);
// The record lock of a row (d4lock by default; tests put a failing one in).
using RowLocker = std::function<int(DATA4 table, long recNo)>;

class ClaimRowLoader {
 public:
  // After the walk the table's scope is either cleared or left on the
  // claim, as the kind's form expects to find its tables.
  enum class ScopeAfterWalk { Clear, Keep };
  ClaimRowLoader(std::int32_t claim, LoadReport report, RowLocker lock = {},
                 ScopeAfterWalk scopeAfter = ScopeAfterWalk::Clear);

  std::int32_t claim() const { return claim_; }

  // Walks the claim's rows of table on its claim tag (scoped to the claim);
  // visit returns false to stop the load.
  bool ForEachRow(dbaccess::TCBTable& table, const std::string& claimTag,
                  const std::function<bool(dbaccess::TCBTable&)>& visit);

  // Locks the table's current row; a refusal is reported as prefix + "rc = "
  // + result + " [" + engine text + "]." and the engine's error is cleared.
  bool LockCurrent(dbaccess::TCBTable& table, std::string_view prefix);

  // Reports message and gives false.
  bool Refuse(std::string_view message);
  void Report(std::string_view message);

  // Seeks the claim's header row on the tag of live claims; refused when
  // it is not there.
  bool SeekHeader(dbaccess::TCBTable& header, std::string_view tag);
  // Walks the claim's payer rows (tag CP_CLAIM) with their slot 0..2; a row
  // of another CP_PAYSEQ is reported and passed over.
  bool ForEachPayerRow(dbaccess::TCBTable& table, const std::function<bool(dbaccess::TCBTable&, int slot)>& visit);
  // Walks the claim's line rows (tag L_CLAIM) with their line number; a
  // number outside 1..maxLines is refused.
  bool ForEachLineRow(dbaccess::TCBTable& table, long maxLines,
                      const std::function<bool(dbaccess::TCBTable&, long line)>& visit);

  // Locks the current row and reads it into row, with its record number.
  template <class Row>
  bool Store(dbaccess::TCBTable& table, Row& row, std::span<const RowField<Row>> fields, std::string_view lockPrefix) {
    if (!LockCurrent(table, lockPrefix)) return false;
    row.recNo = table.RecNo();
    ReadRowFields(table, row, fields);
    return true;
  }

 private:
  std::int32_t claim_;
  LoadReport report_;
  RowLocker lock_;
  ScopeAfterWalk scopeAfter_;
};

// The engine's text of a lock result.
std::string LockFailureText(std::string_view prefix, CODE4 engine, int result);

// The entry of a 1-based row number in a kind's row list.
template <class Rows>
auto& NthRow(Rows& rows, long oneBased) {
  return rows[static_cast<decltype(rows.size())>(oneBased - 1)];
}

// How many COB rows a kind loads of each group.
struct CobRowLimits {
  long svd, svdCas, payerCas, payerMoa;
};

// Loads the current BCLINESC/BSLINESC row into the SVD rows of its line in
// copy (lines by StoredLine, each with svd rows that cover grows).
template <class Copy, class Cover, class Row>
bool LoadSvdRow(ClaimRowLoader& rows, dbaccess::TCBTable& t, Copy& copy, const CobRowLimits& limits, Cover cover,
                std::span<const RowField<Row>> fields) {
  const long line = t.FieldAsInteger("LC_LINE");
  const long svd = t.FieldAsInteger("LC_SVDLN");
  auto* owner = copy.StoredLine(line);
  if (!owner || svd < 1 || svd > limits.svd)
    return rows.Refuse("An invalid claim line-level SVD COB record has been found. [Claim: " +
                       std::to_string(rows.claim()) + " ; Line: " + std::to_string(line) +
                       " ; SVD Line: " + std::to_string(svd) + "].");
  cover(owner->svd, static_cast<int>(svd));
  return rows.Store(t, NthRow(owner->svd, svd), fields, "Claim SVD lines lock failed (update) ... ");
}

// Loads the current BCCOB/BSCOB row: a line CAS row into its stored SVD
// row, a payer CAS or MOA row into the primary or secondary payer's rows
// (payers with a stored row only).
template <class Copy, class Cover>
bool LoadCobRow(ClaimRowLoader& rows, dbaccess::TCBTable& t, Copy& copy, const CobRowLimits& limits, Cover cover) {
  using namespace codes;
  constexpr std::string_view kCobLock = "Claim CAS COB lines record lock failed (update) ... ";
  const std::string claim = std::to_string(rows.claim());
  const std::string type = t.FieldAsString("CO_TYPE");
  const long row = t.FieldAsInteger("CO_LNSEQC");
  if (type == cob::kLineCas) {
    const long line = t.FieldAsInteger("CO_LNSEQA");
    const long svd = t.FieldAsInteger("CO_LNSEQB");
    auto* owner = copy.StoredLine(line);
    auto* svdRow = owner && svd >= 1 && svd <= static_cast<long>(owner->svd.size()) && NthRow(owner->svd, svd).recNo
                       ? &NthRow(owner->svd, svd)
                       : nullptr;
    if (!svdRow || row < 1 || row > limits.svdCas)
      return rows.Refuse("An invalid SVD line-level CAS COB record has been found. [Claim: " + claim +
                         " ; Line: " + std::to_string(line) + " ; SVD Line: " + std::to_string(svd) +
                         " ; CAS Line: " + std::to_string(row) + "].");
    cover(svdRow->cas, static_cast<int>(row));
    return rows.Store(t, NthRow(svdRow->cas, row), CasFields(), kCobLock);
  }
  const bool isCas = type == cob::kPrimaryCas || type == cob::kSecondaryCas;
  const bool isMoa = type == cob::kPrimaryMoa || type == cob::kSecondaryMoa;
  const std::size_t slot = type == cob::kPrimaryCas || type == cob::kPrimaryMoa ? 0 : 1;
  const long limit = isCas ? limits.payerCas : limits.payerMoa;
  if ((!isCas && !isMoa) || row < 1 || row > limit || copy.payers[slot].recNo == 0)
    return rows.Refuse("An invalid payer-level CAS COB record has been found. [Claim: " + claim + " ; Type: " + type +
                       " ; Line: " + std::to_string(row) + "].");
  auto& payer = copy.payers[slot];
  if (isCas) {
    cover(payer.cas, static_cast<int>(row));
    return rows.Store(t, NthRow(payer.cas, row), CasFields(), kCobLock);
  }
  cover(payer.moa, static_cast<int>(row));
  return rows.Store(t, NthRow(payer.moa, row), MoaFields(), kCobLock);
}

}  // namespace claims::document
