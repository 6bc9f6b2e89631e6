// What the attachment Save benchmarks share: the edit cycle's environment
// over the benchmark's core, interaction, engine and header table.
#pragma once

#include <string>

#include "claims/framework/cycle/edit_cycle.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"

namespace claimentry_bench {

inline claims::framework::ClaimCycleEnvironment AttachmentCycleEnvironment(core::Core& c,
                                                                           platform::UserInteraction& ui, CODE4 code,
                                                                           const std::string& data,
                                                                           dbaccess::TCBTable& header) {
  namespace fw = claims::framework;
  fw::ClaimCycleEnvironment env;
  env.core = [&c]() -> core::Core& { return c; };
  env.interaction = [&ui]() -> platform::UserInteraction& { return ui; };
  env.recordSets = [&c, code, data] { return core::recordsets::RecordSetContext{code, data, "BENCH", &c}; };
  env.sharedHeader = [&header] { return fw::ClaimHeaderHandle{header.EngineHandle(), header.DataHandle()}; };
  env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
  return env;
}

}  // namespace claimentry_bench
