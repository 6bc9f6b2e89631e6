/*
 * Binds a claim kind's edit cycle to the running program. Each member of the environment is a
 * callable that looks up its object when called, so building the environment opens no table and
 * makes no form.
 */
#include "claims/framework/cycle/program_cycle.h"

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::framework {

namespace {

ClaimHeaderHandle handleOf(dbaccess::TCBTable* table) {
  if (!table) return {};
  return {table->EngineHandle(), table->DataHandle()};
}

}  // namespace

ClaimCycleEnvironment ProgramCycleEnvironment(const ClaimKindDescription& kind,
                                              std::function<const ClaimFormFactory&()> factory) {
  ClaimCycleEnvironment env;
  env.core = []() -> core::Core& { return core::core(); };
  env.interaction = []() -> platform::UserInteraction& { return platform::currentInteraction(); };
  env.recordSets = [] { return core::recordsets::ProgramContext(); };
  env.sharedHeader = [slot = kind.SharedSlot] { return handleOf(core::SharedTable(slot)); };
  env.listHeader = [slot = kind.ListTableSlot] { return handleOf(core::core().*slot); };
  env.createForm = [factory = std::move(factory)]() -> std::unique_ptr<ClaimHostForm> {
    // An empty factory, as it stands before a claim form registers one, gives nullptr: no form can
    // be made.
    const ClaimFormFactory& make = factory();
    return make ? make() : nullptr;
  };
  return env;
}

}  // namespace claims::framework
