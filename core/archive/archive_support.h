// Pieces shared by the single and the batch claim archive: the two claim
// kinds, opening archive tables, row copies between the two databases and
// the failure log.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/recordsets/record_set_helpers.h"

namespace core::archive::detail {

using recordsets::RecordSetContext;
using recordsets::RecordSetTable;
using recordsets::TDatabaseFileIndexInfo;

struct ClaimKind {
  bool institutional;
  std::span<const TDatabaseFileIndexInfo> tables;  // header ("C_CLAIM", alias "BXCLAIM") first
  const TDatabaseFileIndexInfo& header() const { return tables.front(); }
  std::span<const TDatabaseFileIndexInfo> children() const { return tables.subspan(1); }
};
const ClaimKind& InstitutionalKind();
const ClaimKind& ProfessionalKind();

// The archive header: a clone of the session's handle under the list's
// archive alias when open, else opened from the archive folder.
RecordSetTable OpenArchiveHeader(const RecordSetContext& ctx, const std::string& dir,
                                 const TDatabaseFileIndexInfo& info);
// An archive child table, always opened from the archive folder.
RecordSetTable OpenArchiveChild(const RecordSetContext& ctx, const std::string& dir,
                                const TDatabaseFileIndexInfo& info);
// The caller's own handle as a table of the step, with tagName selected.
RecordSetTable CallerTableWithTag(DATA4 caller, std::string_view tagName);

// The number after the last row of the header's tag order: CLAIM + 1, 1 for
// an empty tag; false for any other position result.
bool NextNumberAfterLast(DATA4 header, long& next);

// Appends to `to` a row keyed `number` (keyField) with fields 2..n of from's
// current row, memos by their text. The new row stays locked.
bool AppendCopiedRow(DATA4 from, DATA4 to, std::string_view keyField, long number);
// Copies every live row of from with fromKey into `to` keyed toNumber.
bool CopyKeyRows(DATA4 from, const std::string& fromKey, DATA4 to, std::string_view keyField, long toNumber);
// The same walk after a seek of fromKey on from that gave seekResult.
bool CopyKeyRowsFound(DATA4 from, int seekResult, const std::string& fromKey, DATA4 to, std::string_view keyField,
                      long toNumber);
// Live rows with key.
long CountKeyRows(DATA4 d, const std::string& key);

// The batch archive's journal in the archive folder, and whether it lists
// claim as not known to be complete.
std::string BatchJournalPath(const std::string& dir, const ClaimKind& kind);
bool BatchJournalHolds(const std::string& dir, const ClaimKind& kind, long claim);

// Writes "<operation> <kind> claim <n>: <what> failed[ (<detail>)]" to the
// claim activity log of the kind.
void LogFailure(const RecordSetContext& ctx, const ClaimKind& kind, std::string_view operation, long number,
                std::string_view what, std::string_view detail = {});

}  // namespace core::archive::detail
