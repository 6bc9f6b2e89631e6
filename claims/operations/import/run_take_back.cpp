#include "claims/operations/import/run_take_back.h"

#include <string>

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/process_table.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/engine/include/engine4.h"

namespace claims::operations::import {
namespace {

std::string fieldText(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  return f != 0 ? common::Trim(f4str(f)) : std::string();
}

// The import library writes a claim unprocessed into the claim list and
// leaves its update date blank; any later save sets that date.
bool asTheRunLeftIt(DATA4 header) {
  return fieldText(header, "STATUS") == "UNP" && fieldText(header, "LOCATION") == "CL" &&
         fieldText(header, "DT_UPDATED").empty();
}

}  // namespace

bool TakeBackRunClaims(const ImportEnvironment& env, long firstClaim) {
  const core::recordsets::RecordSetContext ctx{static_cast<CODE4>(env.core.CodeBaseSession),
                                               env.core.folders.DataDir, env.core.SessionUserID, &env.core};
  bool done = true;
  for (const long claim : ClaimsOfProcessTable(env.core.CodeBaseSession, ctx.dataDir, env.kind, firstClaim)) {
    // A handle of our own: its lock on the header is held while the claim's
    // rows go, so no other workstation can take the claim up in between.
    core::recordsets::ScopedRecordSetTable header(
        ctx, core::recordsets::OpenRecordSetTable(ctx, env.kind.HeaderTable, "C_CLAIM"));
    if (!header) {
      done = false;
      continue;
    }
    const DATA4 d = header->data;
    if (!core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(claim))) {
      // Killed before its header was written: what rows it has go.
      done = env.kind.DeleteClaim(ctx, claim, d, false) && done;
      continue;
    }
    const std::string number = std::to_string(claim);
    const long rec = d4recNoLow(d);
    if (!core::recordsets::LockRecordSetRow(header.get(), rec)) {
      env.Log("Claim " + number + " of the interrupted run is in use by another user and has been kept");
      continue;
    }
    // Read again under the lock: what it holds now is what counts.
    if (d4go(d, rec) != 0) {
      done = false;
      continue;
    }
    if (!asTheRunLeftIt(d)) {
      env.Log("Claim " + number + " of the interrupted run has been changed since (status " +
              fieldText(d, "STATUS") + ", location " + fieldText(d, "LOCATION") + ") and has been kept");
      continue;
    }
    done = env.kind.DeleteClaim(ctx, claim, d, false) && done;
  }
  return done;
}

}  // namespace claims::operations::import
