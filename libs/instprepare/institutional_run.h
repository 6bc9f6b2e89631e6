// The institutional prepare run over BCPREPPR: the session tables, the run
// preparation with the reel sequence, the order of the process table, the
// row loop with its break rules, and the file groups and batches of the
// UB-92 file with their serial and batch numbers. The loaders and the
// record writers are hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/prepare_records.h"
#include "libs/prepcore/export_frame.h"

namespace instprepare {

inline constexpr const char* kProcessTableName = "BCPREPPR";

// 10 records number their batches 1 to 99, then 0.
std::int32_t NextUB92BatchNumber(std::int32_t batch, bool restart);
// The receivers whose COM batches number from 1 again at a new type of bill.
bool RestartsBatchOnTobChange(std::string_view intermediaryCode);
// The reel sequence of a run: 1 on a new day or out of 1 to 9.
std::int32_t CheckedReelSequence(std::int32_t reel, double runDateTime, int lastPrepareDate);
// The reel left for the next run.
std::int32_t NextReelSequence(std::int32_t reel, bool increment);
// The run start's time of day "hhmmss" as a number.
std::int32_t RunTimeSerial(double runDateTime);

class ClaimLoaders;
class RecordWriters;

// The run with the library's loaders and record writers.
std::unique_ptr<prepcore::PrepareRunHooks> MakeInstitutionalRun();
// The run with these (null: the library's own).
std::unique_ptr<prepcore::PrepareRunHooks> MakeInstitutionalRunWith(std::unique_ptr<ClaimLoaders> loaders,
                                                                    std::unique_ptr<RecordWriters> writers);

}  // namespace instprepare
