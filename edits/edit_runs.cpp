/*
 * Runs the rules of one file and field group against a record and gathers the messages of those
 * that fail, with a list of which are fatal or informational. RunGroupEdits is the centre: it may
 * wait for the NCCI loader, sets the edit context, then runs either the cached rules or the rows
 * of the edit table. For each rule the SELECT is prepared, parsed and tested first, and the EDIT
 * only when it selects. A text that cannot be prepared or parsed ends the run through an
 * exception, which is reported and turned into the failure result. The last part stores a
 * control's value into a record field according to the field's type.
 */
#include "edits/edit_runs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <utility>
#include <thread>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "core/forms/form_helpers.h"
#include "core/reindex_marks.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"
#include "edits/argument_parses.h"
#include "edits/edit_engine.h"
#include "edits/edit_functions.h"
#include "edits/edit_session.h"
#include "edits/ncci_state.h"
#include "edits/program_exit.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"
#include "platform/interaction/interaction.h"

namespace edits {
namespace {

// Start value for the uncached run's current name. An empty start would make a first row with a
// blank NAME look already seen.
constexpr const char* kNoRuleName = "98765432109876543210";

// A failure the run prepared itself (its text starts the error text).
struct RunFailure {
  // A prefix such as "Select Parse: "; ReportRunFailure adds the engine's error text to it when
  // verbose reporting is on.
  std::string text;
};

// The view points into the memory f4str returned, so use it at once and do not hold it. A missing
// handle or field reads as blank.
std::string_view TrimmedFieldView(DATA4 data, const char* name) {
  const FIELD4 f = data == 0 ? 0 : d4field(data, name);
  if (f == 0) return {};
  const char* text = f4str(f);
  return text ? common::TrimView(text) : std::string_view();
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = common::upperAscii(ch);
  return out;
}

// EditGroupKey of the upper-cased file and field, built in one string.
std::string UpperGroupKey(std::string_view file, std::string_view field, char level) {
  // The padding must stay the same as in EditGroupKey, or lookups would miss the groups stored
  // under its keys.
  std::string key;
  key.reserve(std::max<std::size_t>(file.size(), 8) + std::max<std::size_t>(field.size(), 10) + 1);
  for (char ch : file) key.push_back(common::upperAscii(ch));
  if (key.size() < 8) key.resize(8, ' ');
  for (char ch : field) key.push_back(common::upperAscii(ch));
  if (key.size() < 18) key.resize(18, ' ');
  key.push_back(level);
  return key;
}

// The text the engine parses: the rule's own when no step applies (no copy),
// else the prepared copy in buffer. A cached rule's calls are cut once
// (calls) and expanded from the pieces while the text is the rule's own.
const std::string& PreparedText(DATA4 record, DATA4 header, const std::string& text, std::uint8_t steps,
                                bool claimLiterals, std::string& buffer, const char* processFailure,
                                TEditCallPieces* calls = nullptr) {
  // The result refers either to text or to buffer, so both must outlive its use, and the next call
  // with the same buffer overwrites it.
  const bool session = ClaimEditSessionActive();
  const bool admission = (steps & kPrepareAdmissionDate) && EditContext() == kContextInstitutionalClaim && !session;
  const bool expand = (steps & kPrepareExpand) != 0;
  const bool literals = claimLiterals && session && (steps & kPrepareClaimLiterals);
  if (!admission && !expand && !literals) return text;
  // The pieces were cut from the rule's own text. Once the admission date is to be put in, they no
  // longer match, and the whole copy has to be expanded instead.
  if (expand && calls && !admission) {
    if (!calls->Known) CutEditFunctionCalls(text, *calls);
    if (calls->Cut) {
      if (!ExpandEditFunctionCalls(record, header, *calls, buffer)) throw RunFailure{processFailure};
      if (literals) SubstituteClaimLiterals(buffer);
      return buffer;
    }
  }
  buffer = text;
  if (admission) SubstituteAdmissionDate(record, header, buffer);
  if (expand && !ExpandEditFunctionCalls(record, header, buffer)) throw RunFailure{processFailure};
  // Comes after the expansion, so header fields named in the expanded text are replaced as well.
  if (literals) SubstituteClaimLiterals(buffer);
  return buffer;
}

// Parses text against data; with keep, reuses the kept parse of the same
// text (current or one of the variants) or keeps the new one, retiring the
// current into the variants. Returns the expression and whether the caller
// must free it.
EXPR4 ParseRuleText(DATA4 data, const std::string& text, bool keep, EXPR4& kept, DATA4& keptRecord,
                    std::string& keptText, TKeptParses& variants, bool& owned, const char* parseFailure) {
  if (keep) {
    owned = false;
    // The record handle must match as well as the text, because an expression is parsed against
    // one data file.
    if (kept != 0 && keptRecord == data && keptText == text) return kept;
    for (TKeptParse& v : variants) {
      if (v.Parsed != 0 && v.Record == data && v.Text == text) {
        // The swap parks the current parse in the slot of the one found, so nothing is freed and
        // each handle keeps one owner.
        std::swap(kept, v.Parsed);
        std::swap(keptRecord, v.Record);
        std::swap(keptText, v.Text);
        return kept;
      }
    }
    // Parsed before anything is retired: when this throws, the current parse and the variants are
    // untouched.
    const EXPR4 e = expr4parse(data, text.c_str());
    if (e == 0) throw RunFailure{parseFailure};
    if (kept != 0) {
      // With variants A, B, C and current K, C is freed and the slots become K, A, B. The shift
      // copies handles, so slot 0 must be overwritten right after it, or A would be owned twice.
      if (variants.back().Parsed != 0) expr4free(variants.back().Parsed);
      for (std::size_t i = variants.size() - 1; i > 0; --i) variants[i] = std::move(variants[i - 1]);
      variants[0] = TKeptParse{kept, keptRecord, std::move(keptText)};
    }
    kept = e;
    keptRecord = data;
    keptText = text;
    return e;
  }
  // The caller has no handle yet if the parse throws, so its ExpressionOwner still holds 0 and
  // frees nothing.
  owned = true;
  const EXPR4 e = expr4parse(data, text.c_str());
  if (e == 0) throw RunFailure{parseFailure};
  return e;
}

// A kept parse of a text whose only preparation is the session's literals,
// made in this session against this record: its prepared text is the same.
bool SessionKeptParse(std::uint8_t steps, EXPR4 kept, DATA4 keptRecord, std::uint32_t keptSession, DATA4 data) {
  const ClaimEditSession& session = claimEditSession();
  // The mask must equal the literal step alone. A text that also calls functions (2 + 4 = 6) has
  // to be expanded again, since the answers may differ from run to run.
  return steps == kPrepareClaimLiterals && kept != 0 && keptRecord == data && session.Active &&
         keptSession == session.Serial;
}

// The serial to store beside a kept parse, for SessionKeptParse to compare on the next run. With
// other masks 0 is stored, and the mask test refuses those anyway.
std::uint32_t SessionOfParse(std::uint8_t steps) {
  const ClaimEditSession& session = claimEditSession();
  return steps == kPrepareClaimLiterals && session.Active ? session.Serial : 0;
}

// Frees a one-off expression on every way out of the scope, exceptions included. A kept parse is
// only borrowed, with owned left false, and stays with its rule.
struct ExpressionOwner {
  EXPR4 e = 0;
  bool owned = false;
  ~ExpressionOwner() {
    if (owned && e != 0) expr4free(e);
  }
};

// messages and fatalList are the caller's own strings, so what was recorded before a failure stays
// in them.
struct RunState {
  DATA4 record, header;
  std::string_view fileName, fieldName;
  std::string& messages;
  std::string& fatalList;
  // Starts at the caller's error count and is the number the next message gets.
  int n;
  std::string ruleName;  // the uncached run's current rule
  const std::string* cachedRuleName = nullptr;  // the cached run's, in the cache
  const std::string& RuleName() const { return cachedRuleName ? *cachedRuleName : ruleName; }
};

// tokens: the message's placeholders when the caller knows them.
void RecordFailure(RunState& run, const std::string& messageText, bool fatal, bool informational,
                   const std::vector<std::string>* tokens = nullptr) {
  if (!run.messages.empty()) run.messages += "\r\n";
  if (messageText.empty()) {
    run.messages += "Unspecified Edit Validation Error: [File = " + Upper(run.fileName) +
                    " ; Field = " + Upper(run.fieldName) + "]";
  } else if (tokens) {
    run.messages += SubstituteMessagePlaceholders(run.record, run.header, messageText, *tokens);
  } else {
    run.messages += SubstituteMessagePlaceholders(run.record, run.header, messageText);
  }
  // With n at 3, a fatal failure adds "|3|" and an informational one "|i3|"; a plain error adds
  // nothing. IsNcciOnlyFatalList and EditResultOf read this form, so the bars and the i must not
  // change.
  char entry[24];
  if (fatal) {
    std::snprintf(entry, sizeof entry, "|%d|", run.n);
    run.fatalList += entry;
  } else if (informational) {
    std::snprintf(entry, sizeof entry, "|i%d|", run.n);
    run.fatalList += entry;
  }
  // Counts plain errors too, so the numbers in the fatal list keep step with the messages.
  ++run.n;
}

bool StopHereApplies(bool stopHere) { return stopHere && !core::settings().OverrideStopHereEditFlag; }

// The prefilters of a cached rule: false when they deselect it.
bool PassesPrefilters(const TEditRecord& rule, const RunState& run, bool recNames, bool recIds) {
  // These filters can only deselect: a rule that passes still has its SELECT evaluated. When the
  // output format cannot be determined, neither flag deselects.
  if (ClaimEditSessionActive() && (rule.NsfOnly || rule.AnsiOnly)) {
    std::string answer;
    if (EvaluateEditFunction(run.record, run.header, "RWT_IS_EMC_OUTPUT_ANSI", "", answer)) {
      if (answer == ".T." && rule.NsfOnly) return false;
      if (answer == ".F." && rule.AnsiOnly) return false;
    }
  }
  if (!rule.LobList.empty() || !rule.NotLobList.empty()) {
    const std::string_view lob = TrimmedFieldView(run.header != 0 ? run.header : run.record, "C_LOB");
    // A blank line of business deselects nothing and leaves the decision to the SELECT.
    if (!lob.empty()) {
      // The code is padded to three places between bars: 12 becomes "|12 |" and 5 becomes "|5  |".
      // The bars keep a short code from matching inside a longer one.
      std::string probe = "|";  // short enough to stay in the string itself
      probe += lob;
      if (probe.size() < 4) probe.resize(4, ' ');
      probe += '|';
      // When a rule has both lists, only LobList is consulted.
      if (!rule.LobList.empty()) {
        if (rule.LobList.find(probe) == std::string::npos) return false;
      } else if (rule.NotLobList.find(probe) != std::string::npos) {
        return false;
      }
    }
  }
  if (recNames && !rule.NmTypeFilter.empty() && TrimmedFieldView(run.record, "NM_TYPE") != rule.NmTypeFilter)
    return false;
  if (recIds && !rule.IdTypeFilter.empty() && TrimmedFieldView(run.record, "ID_TYPE") != rule.IdTypeFilter)
    return false;
  return true;
}

void CachedRun(RunState& run, TEditRuleList* rules, bool recNames, bool recIds, bool onceOnly) {
  if (rules == nullptr) return;
  const core::Settings& s = core::settings();
  const std::uint8_t context = EditContext();
  const bool claim = context == kContextInstitutionalClaim || context == kContextProfessionalClaim;
  // Outside the two claim contexts nothing is kept, and each expression is freed at the end of its
  // scope.
  const bool keep = s.EnableEditParseOptimization && claim;
  const bool prefilter = s.EnableEditSelectionOptimization && claim;
  bool stopped = false;
  std::string buffer;
  for (TEditRecord& rule : *rules) {
    run.cachedRuleName = &rule.Name;
    // After a failed stop rule that was not fatal, only fatal rules still run.
    if (!rule.IsProduction || rule.OnceOnly != onceOnly || (stopped && !rule.Fatal)) continue;
    bool selected = true;
    if (!rule.SelectText.empty()) {
      if (prefilter && rule.HasPrefilter) selected = PassesPrefilters(rule, run, recNames, recIds);
      if (selected) {
        // The SELECT is tested against the header when there is one, while the EDIT below is
        // always tested against the record itself.
        const DATA4 against = run.header != 0 ? run.header : run.record;
        ExpressionOwner x;
        // Within one claim session this skips both the preparation and the comparison of texts.
        if (keep && SessionKeptParse(rule.SelectSteps, rule.ParsedSelect, rule.ParsedSelectRecord, rule.SelectSession,
                                     against)) {
          x.e = rule.ParsedSelect;
        } else {
          const std::string& text = PreparedText(run.record, run.header, rule.SelectText, rule.SelectSteps, true,
                                                 buffer, "Select Process: ", &rule.SelectCalls);
          x.e = ParseRuleText(against, text, keep, rule.ParsedSelect, rule.ParsedSelectRecord, rule.ParsedSelectText,
                              rule.SelectVariants, x.owned, "Select Parse: ");
          // Stored after the parse has succeeded, so the serial belongs to the expression now
          // kept. Without this update, a parse from an earlier session could not take the short
          // path above.
          if (keep) rule.SelectSession = SessionOfParse(rule.SelectSteps);
        }
        // A negative return counts as not selected, just as 0 does.
        selected = expr4true(x.e) > 0;
      }
    }
    if (!selected || rule.EditText.empty()) continue;
    ExpressionOwner x;
    if (keep && SessionKeptParse(rule.EditSteps, rule.ParsedEdit, rule.ParsedEditRecord, rule.EditSession, run.record)) {
      x.e = rule.ParsedEdit;
    } else {
      const std::string& text = PreparedText(run.record, run.header, rule.EditText, rule.EditSteps, true, buffer,
                                             "Edit Process: ", &rule.EditCalls);
      x.e = ParseRuleText(run.record, text, keep, rule.ParsedEdit, rule.ParsedEditRecord, rule.ParsedEditText,
                          rule.EditVariants, x.owned, "Edit Parse: ");
      if (keep) rule.EditSession = SessionOfParse(rule.EditSteps);
    }
    // Only 0 is a failed edit. A negative return passes here and adds no message.
    if (expr4true(x.e) != 0) continue;
    if (!rule.MessageTokensKnown) {
      rule.MessageTokens = MessagePlaceholderTokens(rule.MessageText);
      rule.MessageTokensKnown = true;
    }
    RecordFailure(run, rule.MessageText, rule.Fatal, rule.NcciInformational, &rule.MessageTokens);
    if (StopHereApplies(rule.StopHere)) {
      // A fatal stop ends the whole run, while a plain one only mutes the later rules that are not
      // fatal.
      if (rule.Fatal) break;
      stopped = true;
    }
  }
}

void UncachedRun(RunState& run, const std::string& key, bool onceOnly) {
  EditEngineState& e = editEngine();
  // Without an open table no rule runs, and the result rests on the findings the caller brought.
  if (!e.EditTable || !e.EditTable->IsOpen()) return;
  dbaccess::TCBTable& table = *e.EditTable;
  const core::Settings& s = core::settings();
  const std::uint8_t context = EditContext();
  const std::string upperFile = Upper(run.fileName);
  const std::string upperField = Upper(run.fieldName);
  // Only these line groups can have their NCCI edits turned from fatal into informational, each
  // under its own setting and context.
  const bool ncciGroup =
      upperField == "L_HCPCS" &&
      ((context == kContextInstitutionalClaim && s.ReportUB92NcciEditsAsInformational && upperFile == "BCLINES") ||
       (context == kContextProfessionalClaim && s.Report1500NcciEditsAsInformational && upperFile == "BSLINES"));
  table.SetTag("EDIT_INDEX");
  // The 19-character group key is filled up with 24 blanks for the low end and 24 Zs for the high
  // end, so the scope covers the names of this group alone.
  table.SetScope(key + std::string(24, ' '), key + std::string(24, 'Z'));
  table.GoTop();
  run.ruleName = kNoRuleName;
  bool stopped = false;
  std::string buffer;
  for (; !table.Eof(); table.Skip(1)) {
    const std::string name = Upper(common::TrimView(table.FieldAsStringRaw("NAME")));
    // Rows with the same name follow each other in the index order, so comparing with the last
    // accepted name is enough to run a rule once.
    if (name == run.ruleName) continue;
    const bool production = table.FieldAsString("STATUS") == "P";
    // Rows of another status run only when edit debugging and its test edits are both on.
    const bool eligibleStatus = s.EditDebugEnabled ? (production || s.EditDebugTestEdits) : production;
    const std::string editText = table.FieldAsString("EDIT");
    const bool informational = ncciGroup && editText.find("RWT_CHECK_NCCI_EDITS") != std::string::npos;
    // An informational rule is never fatal, so it is also skipped once a stop rule has failed.
    const bool fatal = table.FieldAsBoolean("FATAL") && !informational;
    if (!eligibleStatus || table.FieldAsBoolean("ONCEONLY") != onceOnly || (stopped && !fatal)) continue;
    // Set only after the row has passed the tests above, so a skipped test row does not hide a
    // production row of the same name.
    run.ruleName = name;
    bool selected = true;
    const std::string selectText = table.FieldAsString("SELECT");
    if (!selectText.empty()) {
      // The row's texts are read afresh each time, so the steps are worked out here, no cut calls
      // are passed, and claim literals are not put in.
      const std::string& text = PreparedText(run.record, run.header, selectText, PreparationStepsOf(selectText),
                                             false, buffer, "Select Process: ");
      ExpressionOwner x;
      x.owned = true;
      x.e = expr4parse(run.header != 0 ? run.header : run.record, text.c_str());
      if (x.e == 0) throw RunFailure{"Select Parse: "};
      selected = expr4true(x.e) > 0;
    }
    if (!selected || editText.empty()) continue;
    const std::string& text = PreparedText(run.record, run.header, editText, PreparationStepsOf(editText), false,
                                           buffer, "Edit Process: ");
    ExpressionOwner x;
    x.owned = true;
    x.e = expr4parse(run.record, text.c_str());
    if (x.e == 0) throw RunFailure{"Edit Parse: "};
    if (expr4true(x.e) != 0) continue;
    RecordFailure(run, table.FieldAsString("MESSAGE"), fatal, informational);
    if (StopHereApplies(table.FieldAsBoolean("STOPHERE"))) {
      if (fatal) break;
      stopped = true;
    }
  }
}

// Without verbose reporting errorText stays the bare prefix, or empty for other exceptions, and no
// message is shown. The activity log is written for cached runs only.
void ReportRunFailure(const RunState& run, std::string errorText, int loopCode, bool cached) {
  core::Core& c = core::core();
  const CODE4 c4 = EditEngineContext();
  if (c.settings.VerboseEditExceptions) {
    int code = loopCode;
    // A loop code of 0 means the caller has none, so the engine's own code supplies the text.
    if (code == 0 && c4 != 0) code = code4errorCode(c4, -5);
    const char* text = (code != 0 && c4 != 0) ? error4text(c4, code) : nullptr;
    errorText += (text != nullptr && *text != '\0') ? text : "Unknown Codebase Error";
    const std::string detail = "Name = '" + run.RuleName() + "' ; File = " + std::string(run.fileName) +
                               " ; Field = " + std::string(run.fieldName) + " ; Error = '" + errorText + "'";
    if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, "Edit Validation Exception: " + detail);
    platform::currentInteraction().message("Edit Validation Exception: [" + detail + "] ... " +
                                               core::ComposeSupportContactText(c.settings),
                                           platform::MessageKind::error);
  }
  if (cached) {
    core::WriteClaimActivityLog("Edit Validation Exception: [Name = '" + run.RuleName() + "' ; File = " +
                                std::string(run.fileName) + " ; Field = " + std::string(run.fieldName) +
                                " ; Error = '" + errorText + "'].");
  }
  // Cleared last, after the code has been read for the text, so the error is not carried into the
  // next run.
  if (c4 != 0) code4errorCode(c4, 0);
}

}  // namespace

std::uint8_t RunGroupEdits(EditRuleGroup& group, DATA4 record, DATA4 header, int errorCount, std::string& messages,
                           std::string& fatalList, bool onceOnly) {
  const std::string_view fileName = group.file_, fieldName = group.field_;
  NcciLoaderState& ncci = ncciLoader();
  // The wait happens at most once until the flag is reset: it is set whether or not the loader
  // finished in time, so later runs are not held up again.
  if (ncci.NcciLoadStarted && !ncci.NcciLoadFinished && !NcciWaitDone()) {
    if (!NcciWait(false, NcciRunWaitMs()))
      core::WriteClaimActivityLog("Warning: Processing edits before EXT edit load thread has finished.");
    NcciWaitDone() = true;
  }
  // A count of 0 starts new lists. Otherwise the run appends to the caller's findings and numbers
  // on from them: with a count of 2, the first failure here is number 2.
  if (errorCount == 0) {
    messages.clear();
    fatalList.clear();
  }
  EditEngineState& e = editEngine();
  // Most groups of a form run no rule at this level: their result is the
  // caller's own findings.
  if (e.Cached && group.context_ && !group.RunsAnyRule(e.EditRuleCache, onceOnly)) {
    // The context is set even though no rule runs, so it ends up the same as after a full run.
    e.EditContext = *group.context_;
    if (const CODE4 c4 = EditEngineContext(); c4 != 0) code4errorCode(c4, 0);
    return EditResultOf(errorCount, fatalList);
  }
  RunState run{record, header, fileName, fieldName, messages, fatalList, errorCount, {}, nullptr};
  const bool cached = e.Cached;
  try {
    if (group.context_)
      e.EditContext = *group.context_;
    else
      SetEditContextFromFile(fileName);
    if (cached) {
      CachedRun(run, group.Rules(), group.recNames_, group.recIds_, onceOnly);
    } else {
      UncachedRun(run, group.key_, onceOnly);
    }
  } catch (const RunFailure& failure) {
    // RunFailure is not a std::exception, so it needs its own handler. The other handler has no
    // prefix to pass on.
    ReportRunFailure(run, failure.text, 0, cached);
    return kEditResultFailure;
  } catch (const std::exception&) {
    ReportRunFailure(run, {}, 0, cached);
    return kEditResultFailure;
  }
  const CODE4 c4 = EditEngineContext();
  if (c4 != 0) code4errorCode(c4, 0);
  // run.n includes the caller's count, so earlier findings alone can make the result an error.
  return EditResultOf(run.n, fatalList);
}

EditRuleGroup::EditRuleGroup(std::string_view fileName, std::string_view fieldName, bool fieldLevel)
    : file_(fileName), field_(fieldName), key_(UpperGroupKey(fileName, fieldName, fieldLevel ? 'F' : 'A')),
      level_(fieldLevel ? 'F' : 'A') {
  const std::string upperFile = Upper(fileName);
  // These flags decide which type filter PassesPrefilters applies: NM_TYPE for the two name files,
  // ID_TYPE for the two identifier files.
  recNames_ = upperFile == "BCRECNM" || upperFile == "BSRECNM";
  recIds_ = upperFile == "BCRECID" || upperFile == "BSRECID";
  context_ = FixedEditContextOfFile(fileName);
}

TEditRuleList* EditRuleGroup::Rules() { return Rules(editEngine().EditRuleCache); }

TEditRuleList* EditRuleGroup::Rules(TEditRuleCache& cache) {
  // found_ is needed beside the pointer, because a null pointer is also the remembered answer for
  // a group without rules.
  if (!found_ || generation_ != cache.Generation()) {
    rules_ = cache.Find(key_);
    generation_ = cache.Generation();
    found_ = true;
    // Slot 0 stands for ordinary rules and slot 1 for once-only ones. Only production rules count,
    // as CachedRun skips the rest.
    runs_[0] = runs_[1] = false;
    if (rules_)
      for (const TEditRecord& rule : *rules_)
        if (rule.IsProduction) runs_[rule.OnceOnly ? 1 : 0] = true;
  }
  return rules_;
}

bool EditRuleGroup::RunsAnyRule(TEditRuleCache& cache, bool onceOnly) {
  // Called for its effect: it brings the flags up to date when the cache has changed.
  Rules(cache);
  return runs_[onceOnly ? 1 : 0];
}

// "|i3||i5|" gives true. In "|i3||4|" the first entry closes at index 3, the next opens at 4 and
// is followed by a digit, so the answer is false. An empty list gives true, which is why
// EditResultOf tests for that first.
bool IsNcciOnlyFatalList(std::string_view fatalList) {
  for (std::size_t i = 0; i + 1 < fatalList.size(); ++i) {
    if (fatalList[i] != '|') continue;
    if (fatalList[i + 1] != 'i') return false;
    const std::size_t close = fatalList.find('|', i + 1);
    if (close == std::string_view::npos) break;
    // The loop's own step then moves past the closing bar to the next entry's opening one.
    i = close;
  }
  return true;
}

std::uint8_t EditResultOf(int messageCount, std::string_view fatalList) {
  if (messageCount <= 0) return kEditResultClean;
  if (fatalList.empty()) return kEditResultErrors;
  if (!IsNcciOnlyFatalList(fatalList)) return kEditResultFatal;
  // Informational only when every message is an informational one: a plain
  // error among them must keep the claim from being saved clean.
  int informational = 0;
  for (std::size_t at = fatalList.find("|i"); at != std::string_view::npos; at = fatalList.find("|i", at + 2))
    ++informational;
  // Two messages with "|i0|" count 1 against 2 and give errors; with "|i0||i1|" they give
  // informational.
  return informational >= messageCount ? kEditResultInformational : kEditResultErrors;
}

std::uint8_t RunFieldEdits(DATA4 record, DATA4 header, std::string_view fileName, std::string_view fieldName,
                           int errorCount, std::string& messages, std::string& fatalList) {
  // The group lives for this call only, so its key is built and looked up each time. A caller that
  // repeats a field can keep an EditRuleGroup and call RunGroupEdits directly.
  EditRuleGroup group(fileName, fieldName, true);
  return RunGroupEdits(group, record, header, errorCount, messages, fatalList, false);
}

std::uint8_t RunRecordEdits(DATA4 record, DATA4 header, std::string_view fileName, std::string_view fieldName,
                            int errorCount, std::string& messages, std::string& fatalList, bool onceOnly) {
  EditRuleGroup group(fileName, fieldName, false);
  return RunGroupEdits(group, record, header, errorCount, messages, fatalList, onceOnly);
}

bool EditRulesExist(std::string_view fileName, std::string_view fieldName, bool fieldLevel, bool onceOnly) {
  const EditEngineState& e = editEngine();
  // Without the cache the answer is yes without a look at the table, so it means that rules may
  // exist.
  if (!e.Cached) return true;
  const TEditRuleList* rules = e.EditRuleCache.Find(UpperGroupKey(fileName, fieldName, fieldLevel ? 'F' : 'A'));
  if (rules == nullptr) return false;
  for (const TEditRecord& rule : *rules) {
    // The status is not tested, unlike in RunsAnyRule, so a yes can still lead to a run in which
    // no rule applies.
    if (rule.OnceOnly == onceOnly) return true;
  }
  return false;
}

ClaimIcdVersionCache& claimIcdVersion() {
  static ClaimIcdVersionCache cache;
  return cache;
}

void ResetClaimIcdVersionCache() { claimIcdVersion() = {}; }

// Covers the rules' kept parses and the kept argument parses together; the next run then parses
// afresh against its own record.
void FreeParsedEditExpressions() {
  if (!core::settings().EnableEditParseOptimization) return;
  editEngine().EditRuleCache.FreeParsedExpressions();
  FreeArgumentParses();
}

bool& NcciWaitDone() {
  static bool done = false;
  return done;
}

int& NcciRunWaitMs() {
  static int ms = 10000;
  return ms;
}

// True means there is nothing left to wait for, which includes a loader that was never started.
bool NcciWait(bool terminate, int timeoutMs) {
  NcciLoaderState& ncci = ncciLoader();
  if (!ncci.NcciLoadStarted || ncci.NcciLoadFinished) return true;
  // Pending messages are handled once, before the wait; the loop below only sleeps.
  platform::currentInteraction().processPendingMessages();
  platform::BusyScope busy;
  RaiseNcciLoaderPriority();
  // Only a request: the loop still waits for the loader to report that it has finished.
  if (terminate) RequestNcciLoaderStop();
  // The wait goes in steps of 100 ms, rounded to the nearest: 10000 gives 100 rounds, 250 gives 3
  // and 40 gives none. A negative timeout ignores the rounds and waits until the loader finishes.
  long rounds = std::lround(timeoutMs / 100.0);
  while (!ncci.NcciLoadFinished && (timeoutMs < 0 || rounds > 0)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    --rounds;
  }
  return ncci.NcciLoadFinished;
}

namespace {

// A refused assignment is the caller's error to report; nothing was changed.
void checkStored(int rc, std::string_view fieldName) {
  if (rc == 0) return;
  const std::string field(fieldName);
  if (rc == e4numeric) throw dbaccess::ECBFieldError("Value too wide for field " + field + ".");
  if (rc == e4lock) throw dbaccess::ECBFieldError("Lock Required.");
  throw dbaccess::ECBFieldError("The value of " + field + " could not be stored (error " + std::to_string(rc) + ").");
}

}  // namespace

void StoreControlValueToField(DATA4 record, const ControlValue* value, std::string_view fieldName) {
  // A missing record or value is passed over silently, while an unknown field name throws.
  if (record == 0 || value == nullptr) return;
  const FIELD4 field = FieldOf(record, fieldName);
  if (field == 0) throw dbaccess::ECBFieldError("Invalid field name: " + std::string(fieldName));
  switch (f4type(field)) {
    case 'C': {
      // A phone number is stored as its digits only, without the punctuation the control shows.
      const std::string text = value->kind == ControlValue::Kind::Phone ? core::forms::ExtractDigits(value->text)
                                                                        : value->text;
      checkStored(f4assign(field, text.c_str()), fieldName);
      return;
    }
    case 'N':
    case 'F': {
      const int width = static_cast<int>(f4len(field));
      const int decimals = f4decimals(field);
      // An empty number is stored as blanks, so that it stays distinct from 0.
      if (value->kind == ControlValue::Kind::Number && value->blank) {
        checkStored(f4assignN(field, "", 0), fieldName);
        return;
      }
      // A number without text goes straight to the engine, and checkStored reports it if the field
      // refuses it.
      if (value->kind == ControlValue::Kind::Number && value->text.empty()) {
        checkStored(f4assignDouble(field, value->number), fieldName);
        return;
      }
      // The text is what the user sees: blank stays blank, and what does not
      // read as a number, or does not fit, is refused rather than guessed.
      const dbaccess::NumberReading reading = dbaccess::ReadNumberText(value->text, width, decimals);
      if (!reading.ok())
        throw dbaccess::ECBFieldError(dbaccess::NumberTextProblem(value->text, width, decimals) + " (" +
                                      std::string(fieldName) + ")");
      if (reading.status == dbaccess::NumberReading::Status::Blank)
        checkStored(f4assignN(field, "", 0), fieldName);
      else
        checkStored(f4assignDouble(field, reading.value), fieldName);
      return;
    }
    case 'D': {
      // A date given only as its shown text is read here: a valid text is
      // stored as its date, never as a blank.
      platform::delphi::TDateTime date = value->date;
      // A date of 0 means that none was given. Only then is the text read, so a date in the value
      // wins over its text.
      if (date == 0 && !common::TrimView(value->text).empty()) {
        const std::string problem = dbaccess::DateTextProblem(value->text);
        if (!problem.empty()) throw dbaccess::ECBFieldError(problem + " (" + std::string(fieldName) + ")");
        date = dbaccess::DateFromDisplay(value->text);
      }
      std::string image;
      core::FormatDateYYYYMMDD(image, date);
      checkStored(f4assign(field, image.c_str()), fieldName);
      return;
    }
    case 'M':
      checkStored(f4memoAssign(field, value->text.c_str()), fieldName);
      return;
    case 'L': {
      // Check boxes keep logical fields; stored as T or F.
      const bool on = value->kind == ControlValue::Kind::CheckBox
                          ? value->checked
                          : (!value->text.empty() && dbaccess::IsTrueChar(common::TrimView(value->text).empty()
                                                                              ? ' '
                                                                              : common::TrimView(value->text)[0]));
      checkStored(f4assign(field, on ? "T" : "F"), fieldName);
      return;
    }
    default: {
      core::Core& c = core::core();
      const std::string detail = "Unsupported Field Type - Field = '" + std::string(fieldName) + "'";
      if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, "Edit Validation Error: " + detail);
      platform::currentInteraction().message("Edit Validation Error: [" + detail + "]", platform::MessageKind::error);
      // The reindex mark has to be written before EndProgram, the last step of this branch.
      core::WriteForceReindexOnError(c, true);
      EndProgram(3001);
    }
  }
}

}  // namespace edits
