// The multi-table operations shared by claims and documents: one set
// description (header and children) and the five operations over it.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "core/recordsets/record_set_helpers.h"

namespace core::recordsets::detail {

struct RecordSetKind {
  std::string_view suffix;  // routine names end in it: "ClaimUB92", "Roster1500"
  std::string_view noun;    // "claim", "roster", ... for the log
  bool institutional;       // which claim activity log
  std::span<const TDatabaseFileIndexInfo> tables;  // header first
};

struct DuplicatePlan {
  std::array<bool, kMaxClaimChildTables> skipChild{};
  std::array<RowFilter, kMaxClaimChildTables> rowFilter{};
  // Runs after the rows are copied (header resets); false fails the copy.
  std::function<bool()> finish;
};

// The set kinds by header table ("BCCLAIM", "BCPOC"); nullptr when the table
// heads no claim or document kind.
const RecordSetKind* ClaimSetKindOf(std::string_view headerTable);
const RecordSetKind* DocumentSetKindOf(std::string_view headerTable);

// Logs the refusal and returns false unless number is a real document number.
bool CheckNumber(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number);
// One line in the kind's activity log about a step that failed.
void LogStepFailure(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
                    std::string_view step, std::string_view table);

bool DeleteSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
               DATA4 callerTable, bool checkExists);
bool DuplicateSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long source,
                  long target, const DuplicatePlan& plan);
bool PreserveSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number);
bool DiscardSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number);
bool RestoreSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
                DATA4 callerTable);

// Seeks target on the header's tag, locks the first live row and runs assign
// on the handle (no row: true, nothing changed).
bool ChangeHeaderRow(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName, long target,
                     const std::function<bool(DATA4)>& assign);
// Field assignments of the header resets: false when the field is missing or
// the value is refused.
bool AssignText(DATA4 d, const char* field, std::string_view value);
bool AssignNumber(DATA4 d, const char* field, double value);
bool AssignMemo(DATA4 d, const char* field, std::string_view value);
bool AssignToday(DATA4 d, const char* field);

}  // namespace core::recordsets::detail
