// What the attachment Save benchmarks share: the edit cycle's environment
// over the benchmark's core, interaction, engine and header table.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "claims/framework/cycle/edit_cycle.h"
#include "claims/save/tests/edit_reference_tables.h"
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

// A rule base made with a fixed seed: counts[i] rules on fields of files[i],
// field and record level, a tenth of the record rules once-only, plain
// comparisons that pass (a date field's against a date).
struct RuleFiles {
  const char* file;
  std::vector<std::string> fields;
  int count;
};
inline void AddRuleBase(const std::vector<RuleFiles>& files) {
  std::mt19937 random(500);
  for (std::size_t f = 0; f < files.size(); ++f)
    for (int i = 0; i < files[f].count; ++i) {
      const std::vector<std::string>& fields = files[f].fields;
      claims::save::testing_support::Rule r;
      r.file = files[f].file;
      r.field = fields[random() % fields.size()];
      r.level = random() % 2 ? 'F' : 'A';
      r.onceOnly = r.level == 'A' && random() % 10 == 0;
      r.edit = r.field.ends_with("DT") ? r.field + "<>CTOD('01/01/1901')"
                                       : r.field + "<>'Z" + std::to_string(random() % 1000) + "'";
      r.message = "Rule " + std::to_string(f) + "." + std::to_string(i);
      claims::save::testing_support::AddRule(r);
    }
}

}  // namespace claimentry_bench
