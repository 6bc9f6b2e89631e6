/*
 * Tests the procedure code of the current claim line against the codes on the claim's other lines
 * and reports the first pair that may not be billed together. CheckNcciEdits evaluates the code,
 * brings the modifier flags of the session's cached lines up to date, and then searches the loaded
 * pair data with the current code as column 2 and each other line as column 1. The loader state is
 * shared: it supplies the data and receives the last message and codes. The flags must be computed
 * before the search, from the same reading of the loaded flag. When the check cannot be made, the
 * answer is true.
 */
#include "edits/ncci/ncci_check.h"

#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_session.h"
#include "edits/ncci_state.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"
#include "platform/engine/include/engine4.h"

namespace edits {
namespace {

using platform::delphi::TDateTime;

// SettingsOf fills this by position, so reordering the flags would silently swap their meanings.
// The modifier list is a pointer into the settings, not a copy.
struct KindSettings {
  bool enabled, allowOnComponentColumn1, allowOnMutExColumn1, bypassWhenModifiersDiffer;
  const std::string* exceptionModifiers;
};

KindSettings SettingsOf(bool institutional) {
  const core::Settings& s = core::settings();
  if (institutional)
    return {s.EnableUB92NcciEdits, s.AllowUB92NcciModifiersOnCompColumn1, s.AllowUB92NcciModifiersOnMutExColumn1,
            s.BypassUB92NcciEditsWhenModifiersDiffer, &s.NcciExceptionModifiersUB92};
  return {s.Enable1500NcciEdits, s.Allow1500NcciModifiersOnCompColumn1, s.Allow1500NcciModifiersOnMutExColumn1,
          s.Bypass1500NcciEditsWhenModifiersDiffer, &s.NcciExceptionModifiers1500};
}

// The argument's list: blanks and quotes removed, split at commas, each
// item in bars.
std::string ExceptionListOf(std::string_view argument) {
  std::string stripped;
  StripBlanksAndQuotes(argument, stripped);
  std::string list;
  std::string_view rest = stripped;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = common::TrimView(rest.substr(0, comma));
    if (!item.empty()) AppendBarListItem(list, item);
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return list;
}

TDateTime ClaimDate(const EditCall& call, const char* expression) {
  std::string text;
  EvalArgumentText(call.Record, expression, 8, false, text);
  return dbaccess::DateFromYYYYMMDD(text);
}

struct Span {
  TDateTime from, thru;
  bool operator==(const Span&) const = default;
};

// A line with only a from date counts as a single day: from 5 March on a claim of 1 to 10 March
// gives 5 to 5 March. The claim's through date is used only when the line has neither date.
Span SpanOf(const TLinesCacheInfo& line, TDateTime claimFrom, TDateTime claimThru) {
  Span s;
  s.from = line.FromDate != 0 ? line.FromDate : claimFrom;
  s.thru = line.ThroughDate != 0 ? line.ThroughDate : (line.FromDate != 0 ? line.FromDate : claimThru);
  return s;
}

// The indexes come from loaded data, so one outside its list aborts the call instead of reading
// past the end.
template <class T>
const T& At(const std::vector<T>& list, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) AbortEditFunction();
  return list[static_cast<std::size_t>(index)];
}

std::string MessageOf(const NcciData& data, const TNcciEditMiscDetails& detail, const std::string& column2,
                      const std::string& column1) {
  if (detail.IsComponentEdit) {
    const std::string& rationale = At(data.NcciRationaleTexts, detail.RationaleIndex);
    if (detail.ModifierAllowed)
      return "Component procedure " + column2 + " billed with " + column1 +
             " requires appropriate correct coding modifier [" + rationale + "]";
    return "Component procedure " + column2 + " is not allowed with " + column1 + " in any situation [" +
           rationale + "]";
  }
  return "Mutually exclusive procedure codes " + column2 + " and " + column1 + " are not allowed " +
         (detail.ModifierAllowed ? "without appropriate correct coding modifier" : "in any situation");
}

// The current line's LINE, from the record under edit when it is the line
// table, else through the alias.
std::string CurrentLineNumber(const EditCall& call, const char* lineTable) {
  const char* alias = call.Record != 0 ? d4alias(call.Record) : nullptr;
  if (alias != nullptr && common::CompareTextAscii(alias, lineTable) == 0) return FieldTextTrimmed(call.Record, "LINE");
  std::string line;
  EvalArgumentText(call.Record, std::string(lineTable) + "->LINE", 255, true, line);
  return line;
}

}  // namespace

void CheckNcciEdits(const EditCall& call, std::string& result) {
  std::string rest(call.Arguments);
  std::string first;
  SplitParenthesizedArgument(rest, first);
  if (common::TrimView(first).empty()) AbortEditFunction();
  const std::uint8_t context = EditContext();
  if (context != kContextInstitutionalClaim && context != kContextProfessionalClaim) AbortEditFunction();
  const bool institutional = context == kContextInstitutionalClaim;
  const KindSettings settings = SettingsOf(institutional);

  std::string code;
  EvalArgumentText(call.Record, first, 5, true, code);

  NcciLoaderState& ncci = ncciLoader();
  ClaimEditSession& session = claimEditSession();
  // The session's lines are used only behind this flag, which needs both an active session and
  // loaded lines.
  const bool cache = ClaimEditSessionActive() && session.Lines.Loaded;
  // Read once: the loader may set it at any moment, and the modifiers
  // computed below must agree with the search that follows.
  const bool dataLoaded = ncci.NcciDataLoaded.load(std::memory_order_acquire);
  const std::string exceptions = ExceptionListOf(rest);
  if (cache) {
    // A list in the argument is used instead of the settings' list and causes a recompute on every
    // call that carries one.
    if (!exceptions.empty()) {
      RecomputeLineNcciModifiers(session, exceptions, dataLoaded);
    } else if (!session.LinesNcciModifiersComputed && dataLoaded) {
      // Built while the loader still ran: the flags and keys were left empty.
      RecomputeLineNcciModifiers(session, *settings.exceptionModifiers, dataLoaded);
    }
  }

  // Cleared before the early returns, so a passing check does not leave the message of an earlier
  // one.
  ncci.LastError.clear();
  ncci.LastColumn1.clear();
  ncci.LastColumn2 = code;
  result = EditLogical(true);
  if (code.size() != 5 || !settings.enabled || !dataLoaded || !cache) return;

  const auto current = session.Lines.Rows.find(CurrentLineNumber(call, institutional ? "BCLINES" : "BSLINES"));
  if (current == session.Lines.Rows.end()) return;
  const TDateTime claimFrom = ClaimDate(call, institutional ? "DTOS(BCCLAIM->C_SERVFROM)" : "DTOS(BSCLAIM->C_SERVFROM)");
  const TDateTime claimThru = ClaimDate(call, institutional ? "DTOS(BCCLAIM->C_SERVTHRU)" : "DTOS(BSCLAIM->C_SERVTHRU)");
  const NcciData& data = ncci.Data;
  const TNcciEditItem* item = data.Find(code);
  if (item == nullptr) return;

  const TLinesCacheInfo& line = current->second;
  const Span span = SpanOf(line, claimFrom, claimThru);
  const char kind = institutional ? 'U' : 'H';
  for (const auto& [key, other] : session.Lines.Rows) {
    // Skips the current line itself along with any other line that bills the same code.
    if (other.Hcpcs.size() != 5 || other.Hcpcs == code) continue;
    const std::string wanted = other.Hcpcs + "|";
    // Codes holds slots of six characters, a code and a bar, so a hit counts only at a multiple of
    // 6: position 12 is slot 2, described by DetailIndexes[2]. The two must stay parallel.
    std::size_t at = item->Codes.find(wanted);
    while (at != std::string::npos && at % 6 != 0) at = item->Codes.find(wanted, at + 1);
    if (at == std::string::npos) continue;
    const Span otherSpan = SpanOf(other, claimFrom, claimThru);
    // One column 1 code may fill several slots in a row, each with its own dates and claim kind,
    // so all of them are tried. Equal codes must therefore stay next to each other.
    for (std::size_t slot = at / 6; slot < item->DetailIndexes.size() && item->Codes.compare(slot * 6, 6, wanted) == 0;
         ++slot) {
      const TNcciEditMiscDetails& detail = At(data.NcciEditDetails, item->DetailIndexes[slot]);
      if (!(detail.ClaimKinds == "B" || (detail.ClaimKinds.size() == 1 && detail.ClaimKinds[0] == kind))) continue;
      // The dates must be identical; spans that merely overlap are not compared.
      if (!(otherSpan == span)) continue;
      if (span.from == 0 || span.thru == 0) continue;
      // Index 0 means no limit. The deletion date itself still counts: with a deletion on 31
      // March, a line of that day is checked and one starting 1 April is not.
      if (detail.EffectiveDateIndex != 0 && At(data.NcciDates, detail.EffectiveDateIndex) > span.thru) continue;
      if (detail.DeletionDateIndex != 0 && At(data.NcciDates, detail.DeletionDateIndex) < span.from) continue;
      // Professional lines conflict only when the same rendering provider, including the sequence,
      // did both.
      if (!institutional &&
          (other.RenderingProvider != line.RenderingProvider || other.RenderingProviderSeq != line.RenderingProviderSeq))
        continue;
      if (settings.bypassWhenModifiersDiffer && other.ModifierSummary != line.ModifierSummary) continue;
      if (detail.ModifierAllowed) {
        const bool column1Allowed =
            detail.IsComponentEdit ? settings.allowOnComponentColumn1 : settings.allowOnMutExColumn1;
        // An exception modifier on the current line always clears such a pair; one on the other
        // line does so only if the setting for this type of pair allows it. Pairs that allow no
        // modifier never get here.
        if (line.HasExceptionModifier || (other.HasExceptionModifier && column1Allowed)) continue;
      }
      ncci.LastError = MessageOf(data, detail, code, other.Hcpcs);
      ncci.LastColumn1 = other.Hcpcs;
      result = EditLogical(false);
      return;
    }
  }
}

// The local static table is built once and outlives the call, so the span stays valid.
std::span<const EditFunctionEntry> NcciEditFunctions() {
  static const EditFunctionEntry entries[] = {{"RWT_CHECK_NCCI_EDITS", CheckNcciEdits}};
  return entries;
}

}  // namespace edits
