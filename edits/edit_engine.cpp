/*
 * Loads the edit rules into a memory cache, or holds the rule table open, and counts the opens so
 * that nested callers share one load. OpenEditEngine fixes the mode, opens the table, switches
 * expression error reporting off and, in cached mode, has LoadEditRuleCache group the rows by
 * file, field and level. The close that brings the count to zero puts the switch back and drops
 * the table, the parses and the cache. All of this state sits in the one object editEngine()
 * returns. The NCCI loader is started from here too, but only EndEditEngine ends it.
 */
#include "edits/edit_engine.h"

#include <exception>
#include <string>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/maintenance/client_sync.h"
#include "core/neighbour_services.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "edits/argument_parses.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/ncci_state.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace edits {
namespace {

constexpr const char* kRecursionMessage = "Invalid Edit table open recursion counter.";
constexpr const char* kRulesReadInPart =
    "The edit rule table could not be read to its end. Claims are checked only against the rules read before "
    "the failure.";
// No rule name is ever this, so the first row of a group is always taken.
constexpr const char* kNoRuleName = "98765432109876543210";

// The switches are consulted while the cache is being filled, so a changed setting takes effect
// only with the next load. With EnableUB92PlanOfCare off, for example, a key that begins with
// BCPOC never reaches the cache.
bool SwitchedOffGroup(const std::string& key) {
  const core::Settings& s = core::settings();
  if (key.starts_with("BCPOC") && !s.EnableUB92PlanOfCare) return true;
  if (key.starts_with("BCMEDAT") && !s.EnableUB92MedicalAttachments) return true;
  if (key.starts_with("BCELGRQ") && !s.EnableUB92Ansi270EligibilitySupport) return true;
  if (key.starts_with("BSELGRQ") && !s.Enable1500Ansi270EligibilitySupport) return true;
  return false;
}

// All the conditions must hold: the rule calls the NCCI check, it hangs on L_HCPCS of a line
// table, and that claim side has both the edits and informational reporting switched on. The
// loader then takes the Fatal mark off the rule.
bool IsNcciInformationalRule(const std::string& file, const std::string& field, const std::string& editText) {
  if (editText.find("RWT_CHECK_NCCI_EDITS") == std::string::npos) return false;
  if (field != "L_HCPCS") return false;
  const core::Settings& s = core::settings();
  if (file == "BCLINES") return s.EnableUB92NcciEdits && s.ReportUB92NcciEditsAsInformational;
  if (file == "BSLINES") return s.Enable1500NcciEdits && s.Report1500NcciEditsAsInformational;
  return false;
}

// An empty answer tells the loader that the file has no type field and gets no type prefilter.
std::string TypeFieldOf(const std::string& file) {
  if (file == "BCRECNM" || file == "BSRECNM") return "NM_TYPE";
  if (file == "BCRECID" || file == "BSRECID") return "ID_TYPE";
  return {};
}

// The private copy on a client workstation, else the data folder.
std::string RuleTableDatabase() {
  core::Core& c = core::core();
  if (core::IsClientInstall(c) && c.settings.ClientLoadEditDatabaseLocal &&
      (platform::fileExists(c.folders.PrivateDir + "edit.dbf") ||
       platform::fileExists(c.folders.PrivateDir + "EDIT.DBF"))) {
    return "cdbPrivate";
  }
  return core::kMainDataBaseName;
}

// CodeBase keeps the last error in its context, and many of its calls do nothing while that code
// is negative. Clearing it keeps one failure from spoiling later work on the same context.
void ResetEngineError(CODE4 c4) {
  if (c4 != 0) code4errorCode(c4, 0);
}

void StartNcciLoaderWhenDue() {
  const core::Core& c = core::core();
  NcciLoaderState& ncci = ncciLoader();
  if (!(c.settings.EnableUB92NcciEdits || c.settings.Enable1500NcciEdits)) return;
  if (ncci.NcciLoadStarted) return;
  EditEngineState& e = editEngine();
  // Both flags are needed: without a live NcciArchiveAbsenceKept, a recorded absence is ignored
  // and the file is looked for again at this open.
  if (e.NcciAbsenceKept && e.NcciArchiveAbsent) return;
  if (!platform::fileExists(c.folders.DataDir + "EXTREDIT.DAT")) {
    e.NcciArchiveAbsent = true;
    return;
  }
  StartNcciLoader();
}

}  // namespace

EditEngineState::EditEngineState() = default;
EditEngineState::~EditEngineState() = default;

EditEngineState& editEngine() {
  static EditEngineState state;
  return state;
}

CODE4 EditEngineContext() {
  EditEngineState& e = editEngine();
  // In cached mode the table is closed after the load, so the remembered Engine answers next; the
  // core session serves only when no rule table has been opened.
  if (e.EditTable && e.EditTable->IsOpen()) return e.EditTable->EngineHandle();
  if (e.Engine != 0) return e.Engine;
  return static_cast<CODE4>(core::core().CodeBaseSession);
}

// Rows of one group must be adjacent, because a new group and a repeated name are both recognised
// only against the row before. OpenEditEngine therefore selects EDIT_INDEX first. If a group has
// rows named A, A, B, the first A and B become rules and the second A is dropped.
bool LoadEditRuleCache(dbaccess::TCBTable& table) {
  EditEngineState& e = editEngine();
  const core::Settings& s = core::settings();
  const DATA4 d4 = table.DataHandle();
  // The value -5 means that the optimisation was not touched, so there is nothing to restore.
  int savedOptimize = -5;
  try {
    table.GoTop();
    if (!s.DisableOptimizedEditLoad) savedOptimize = d4optimize(d4, 1);
    std::string previousKey;
    std::string rememberedName;
    TEditRuleList* group = nullptr;
    while (!table.Eof()) {
      const std::string file = table.FieldAsString("FILE");
      const std::string field = table.FieldAsString("FIELD");
      const std::string level = table.FieldAsStringRaw("FF_LEVEL");
      const std::string key = EditGroupKey(file, field, level.empty() ? ' ' : level[0]);
      if (!SwitchedOffGroup(key)) {
        if (group == nullptr || key != previousKey) {
          group = &e.EditRuleCache.Add(key);
          previousKey = key;
          rememberedName = kNoRuleName;
        }
        std::string name = table.FieldAsStringRaw("NAME");
        if (name != rememberedName) {
          rememberedName = name;
          TEditRecord rule;
          rule.Name = std::move(name);
          rule.IsProduction = table.FieldAsString("STATUS") == "P";
          rule.StopHere = table.FieldAsBoolean("STOPHERE");
          rule.OnceOnly = table.FieldAsBoolean("ONCEONLY");
          rule.SelectText = table.FieldAsString("SELECT");
          rule.EditText = table.FieldAsString("EDIT");
          rule.MessageText = table.FieldAsString("MESSAGE");
          rule.NcciInformational = IsNcciInformationalRule(file, field, rule.EditText);
          // NcciInformational has to be set before this line: a row with FATAL true becomes a
          // non-fatal rule when it is informational.
          rule.Fatal = table.FieldAsBoolean("FATAL") && !rule.NcciInformational;
          if (s.EnableEditSelectionOptimization) {
            DeriveSelectionPrefilters(rule, table.FieldAsString("C_SELECT"));
            const std::string typeField = TypeFieldOf(file);
            if (!typeField.empty()) {
              std::string code = DeriveTypePrefilter(file, typeField, rule.SelectText);
              (typeField == "NM_TYPE" ? rule.NmTypeFilter : rule.IdTypeFilter) = std::move(code);
            }
          }
          rule.HasPrefilter = !rule.LobList.empty() || !rule.NotLobList.empty() || rule.NsfOnly ||
                              rule.AnsiOnly || !rule.NmTypeFilter.empty() || !rule.IdTypeFilter.empty();
          rule.SelectSteps = PreparationStepsOf(rule.SelectText);
          rule.EditSteps = PreparationStepsOf(rule.EditText);
          group->push_back(std::move(rule));
        }
      }
      table.Skip(1);
    }
    ResetEngineError(table.EngineHandle());
    if (savedOptimize != -5) d4optimize(d4, savedOptimize);
    return true;
  } catch (const std::exception&) {
    ResetEngineError(table.EngineHandle());
    if (savedOptimize != -5) d4optimize(d4, savedOptimize);
    // The rules read so far stay and are not read again this open period;
    // the user is told that the rest are missing, so that no claim passes
    // as checked against rules it never met without a word.
    platform::currentInteraction().message(kRulesReadInPart, platform::MessageKind::error);
    return false;
  }
}

bool OpenEditEngine(const std::string& callerFormName) {
  EditEngineState& e = editEngine();
  const core::Settings& s = core::settings();
  InstallEditEngineServices();
  e.EditFormNameStack.insert(e.EditFormNameStack.begin(), callerFormName);
  // The mode is chosen only when nothing is open or loaded. A nested open keeps the mode of the
  // period even if the settings have changed meanwhile.
  if (e.EditEngineOpenCount <= 0 && !(e.EditTable && e.EditTable->IsOpen()) && !e.RulesLoaded) {
    e.Cached = !(s.EditDebugEnabled || s.DisableOptimizedEdits);
  }
  const bool tableOpen = e.EditTable && e.EditTable->IsOpen();
  const bool load = e.Cached ? !e.RulesLoaded : !tableOpen;
  if (load) {
    auto table = std::make_unique<dbaccess::TCBTable>();
    table->DataBaseName = RuleTableDatabase();
    table->SetFileAlias("EDIT");
    table->OpenMode = dbaccess::TOpenMode::omReadOnly;
    try {
      table->Open();
    } catch (const std::exception&) {
      ResetEngineError(EditEngineContext());
      return false;
    }
    if (!table->IsOpen()) return false;
    e.Engine = table->EngineHandle();
    try {
      table->SetTag("EDIT_INDEX");
    } catch (const std::exception&) {
      table->Close();
      ResetEngineError(e.Engine);
      return false;
    }
    // The old switch value is saved once per period. Saving it again after it was set to 0 would
    // make the close restore 0.
    if (!e.ExprErrorSwitchSaved) {
      e.SavedExprErrorSwitch = code4errExpr(e.Engine, 0);
      e.ExprErrorSwitchSaved = true;
    }
    if (e.Cached) {
      const bool loaded = LoadEditRuleCache(*table);
      table->Close();
      // Set even when the load broke off, so the next open skips the load and goes on with the
      // rules already cached.
      e.RulesLoaded = true;
      if (!loaded) return false;
    } else {
      e.EditTable = std::move(table);
    }
  }
  StartNcciLoaderWhenDue();
  ++e.EditEngineOpenCount;
  ResetEngineError(e.Engine);
  return true;
}

void CloseEditEngine() {
  EditEngineState& e = editEngine();
  core::Core& c = core::core();
  if (!e.EditFormNameStack.empty()) e.EditFormNameStack.erase(e.EditFormNameStack.begin());
  --e.EditEngineOpenCount;
  // After two opens the first close lowers the count to 1 and leaves here; the second reaches 0
  // and releases everything.
  if (e.EditEngineOpenCount > 0) return;
  // The NCCI data stays until program end: System Utilities closes and
  // reopens the engine, and the loader never runs twice in a run.
  if (e.EditEngineOpenCount < 0) {
    if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, kRecursionMessage);
    platform::currentInteraction().message(
        std::string(kRecursionMessage) + " " + core::ComposeSupportContactText(c.settings),
        platform::MessageKind::error);
    // A close without a matching open is reported, then the count returns to 0 and the release
    // below still runs, so the next open starts from a clean count.
    e.EditEngineOpenCount = 0;
  }
  // Engine keeps its value after the close, so EditEngineContext can still answer with it.
  if (e.ExprErrorSwitchSaved && e.Engine != 0) code4errExpr(e.Engine, e.SavedExprErrorSwitch);
  e.ExprErrorSwitchSaved = false;
  if (e.EditTable) {
    e.EditTable->Close();
    e.EditTable.reset();
  }
  FreeArgumentParses();
  e.EditRuleCache.Clear();
  e.RulesLoaded = false;
}

int EditEngineOpenCount() { return editEngine().EditEngineOpenCount; }

// The previous flag is remembered so that guards can nest: when an inner one ends it restores
// true, and the absence stays kept until the outermost ends.
NcciArchiveAbsenceKept::NcciArchiveAbsenceKept() : outer_(editEngine().NcciAbsenceKept) {
  editEngine().NcciAbsenceKept = true;
}

NcciArchiveAbsenceKept::~NcciArchiveAbsenceKept() { editEngine().NcciAbsenceKept = outer_; }

void ForgetNcciArchiveAbsence() { editEngine().NcciArchiveAbsent = false; }

void EndEditEngine() { EndNcciLoader(); }

// Releases the same things as CloseEditEngine but whatever the open count is, and also clears
// Engine, so EditEngineContext falls back to the core session. The NCCI loader is left alone.
void ResetEditEngine() {
  EditEngineState& e = editEngine();
  if (e.ExprErrorSwitchSaved && e.Engine != 0) code4errExpr(e.Engine, e.SavedExprErrorSwitch);
  if (e.EditTable) e.EditTable->Close();
  e.EditTable.reset();
  FreeArgumentParses();
  e.EditRuleCache.Clear();
  e.EditFormNameStack.clear();
  e.EditEngineOpenCount = 0;
  e.Engine = 0;
  e.ExprErrorSwitchSaved = false;
  e.Cached = true;
  e.RulesLoaded = false;
  e.EditContext = 8;
  e.NcciAbsenceKept = e.NcciArchiveAbsent = false;
}

void InstallEditEngineServices() {
  core::neighbourServices().FreeParsedEditExpressions = [] { FreeParsedEditExpressions(); };
}

}  // namespace edits
