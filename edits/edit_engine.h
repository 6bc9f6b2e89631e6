// The edit engine's process-wide state: the open count and the stack of
// caller form names, the rule table and the rule cache it loads, and the mode
// (cached or not) of the open period. Opening and closing are declared in
// edit_engine_services.h; the runs read the state through editEngine().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edits/edit_rule_cache.h"
#include "platform/engine/include/engine4.h"

namespace dbaccess {
class TCBTable;
}

namespace edits {

struct EditEngineState {
  int EditEngineOpenCount = 0;
  // Most recent first.
  std::vector<std::string> EditFormNameStack;
  // Open from the first open to the last close in uncached mode; closed
  // right after the load in cached mode.
  std::unique_ptr<dbaccess::TCBTable> EditTable;
  // The engine context of the rule table (error codes and texts).
  CODE4 Engine = 0;
  int SavedExprErrorSwitch = 1;
  bool ExprErrorSwitchSaved = false;
  // The mode of the open period: cached unless edit debugging or
  // DisableOptimizedEdits is on.
  bool Cached = true;
  // Cached mode: the load went through (the cache may still be empty: a
  // table without usable rows runs no rules).
  bool RulesLoaded = false;
  TEditRuleCache EditRuleCache;
  // The document kind of the current run.
  std::uint8_t EditContext = 8;
  // A processing run's claims: the NCCI archive found missing by an earlier
  // claim of the run is not looked for again.
  bool NcciAbsenceKept = false;
  bool NcciArchiveAbsent = false;

  EditEngineState();
  ~EditEngineState();
};

EditEngineState& editEngine();

// Closes everything and puts the start state back (tests).
void ResetEditEngine();

// The engine context the runs report errors through: the rule table's, or
// the main database's when the table has been closed.
CODE4 EditEngineContext();

// Installs the engine's FreeParsedEditExpressions into the core services.
void InstallEditEngineServices();

// Reading a rule row (exposed for the distributed updates and the tests).
// Cached mode: fills the cache from the open table; false on any failure,
// and the cache is then empty.
bool LoadEditRuleCache(dbaccess::TCBTable& table);

}  // namespace edits
