// One process row as both prepare libraries handle it: a row the caller did
// not lock is only counted as skipped; a paper row is prepared without a
// record; an electronic one is loaded (a non-zero code refuses it) and
// written, and gets its SERIAL and BATCH.
#pragma once

#include <cstdint>
#include <functional>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/row_loop.h"
#include "libs/prepcore/run_context.h"

namespace prepcore {

// The process row's own fields of this flow, bound once.
struct ClaimRowFields {
  FIELD4 locked, media, charges, serial, batch;
  // The media and the charges, read in place.
  BoundField mediaText, chargesNumber;
  ClaimRowFields(const PrepareRunContext& ctx, const PrepareTable& table);
};

struct ClaimRowSteps {
  std::function<void()> locked;          // every locked row, before its media is looked at
  std::function<int()> load;             // an electronic row: 0 or the row's code
  std::function<std::int32_t()> write;   // the loaded claim: its breaks and records; the batch number
};

RowOutcome ProcessClaimRow(PrepareRunContext& ctx, const ClaimRowFields& fields, const ClaimRowSteps& steps);

}  // namespace prepcore
