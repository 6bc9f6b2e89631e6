/*
 * Joins the rows of the function families into one table, which is built at the first call and
 * returned as a span over static storage, so callers may keep it while the program runs.
 */
#include "edits/edit_function_table.h"

#include <vector>

#include "edits/functions/function_support.h"
#include "edits/ncci/ncci_check.h"

namespace edits {

// One line per function family.
std::span<const EditFunctionEntry> BuiltInEditFunctions() {
  static const std::vector<EditFunctionEntry> table = [] {
    const std::span<const EditFunctionEntry> families[] = {
        CodeSetCheckFunctions(),
        PartyCheckFunctions(),
        ReferenceDateFunctions(),
        ScalarFunctions(),
        SubmitterFunctions(),
        IcdVersionFunctions(),
        RecordFieldFunctions(),
        ClaimPredicateFunctions(),
        DiagnosisPointerFunctions(),
        CodeOccurrenceFunctions(),
        AmountSumFunctions(),
        RecurringGroupFunctions(),
        CobRowFunctions(),
        CobSumFunctions(),
        NcciEditFunctions(),
    };
    std::vector<EditFunctionEntry> rows;
    // Order matters for a name listed twice: the dispatcher fills its map with emplace, which
    // keeps the earlier row.
    for (const auto& family : families) rows.insert(rows.end(), family.begin(), family.end());
    return rows;
  }();
  return table;
}

}  // namespace edits
