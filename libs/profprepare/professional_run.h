// The professional prepare run over BSPREPPR: set-up, the order keys of the
// process table, the row loop with its break rules, and the numbering of
// serials and batches. The record writers are hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "libs/prepcore/export_frame.h"

namespace profprepare {

inline constexpr const char* kProcessTableName = "BSPREPPR";
// Batch numbers run 1..9,999.
std::int32_t NextBatchNumber(std::int32_t batch);
// The receivers whose sections number their batches from 1 again.
bool RestartsBatchNumbers(std::string_view intermediaryCode);

std::unique_ptr<prepcore::PrepareRunHooks> MakeProfessionalRun();

}  // namespace profprepare
