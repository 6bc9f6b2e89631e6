// Test and benchmark support: a prepare request as the set-up dialog fills
// it, over the program's own engine session (whose tables the library
// clones), with the shared claim table of the kind open.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "common/prepare_records.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "prepare/run/prepare_family.h"

namespace prepare::run::testing {

inline common::TPrepareClaimsRequest ProgramSessionRequest(const PrepareFamily& family, const core::Core& core,
                                                           const std::string& output, char format) {
  core::OpenSharedTable(family.claimSlot);
  common::TPrepareClaimsRequest r;
  std::memset(&r, 0, sizeof r);
  r.Head.DataDir.Set(core.folders.DataDir);
  r.Head.ServerDir.Set(core.folders.ServerDir);
  r.Head.InstallDir.Set(core.folders.InstallDir);
  r.Head.ProgramDir.Set(core.folders.ProgramDir);
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(core::SharedTable(family.claimSlot)->EngineHandle());
  r.OutputFileName.Set(output);
  r.OutputFormat = format;
  return r;
}

}  // namespace prepare::run::testing
