// The ICD version (ICD-9, ICD-10 or mixed) that applies to the document under
// edit, the ICD version functions built on it, and the document dates the
// rules compare codes against.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/dated_rules.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_values.h"
#include "edits/document_handles.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/functions/function_support.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

using platform::delphi::TDateTime;

// Contexts the ICD functions accept, except RWT_GET_MISC_DATE, which names its own shorter list,
// and RWT_IS_ICD10_ALLOWED, which checks none. A context added here also needs a case in
// DetermineIcdVersion, whose default aborts, and in DocumentDate, whose default gives no date.
constexpr std::initializer_list<int> kIcdContexts = {0, 1, 7, 9, 11, 12};

// Read from the settings on each call. While it is off, DetermineIcdVersion and GetClaimIcdVersion
// answer "9" without looking at any rule.
bool Icd10Enabled() { return core::settings().EnableIcd10CodeSupport; }

// "9", "0", "M", or empty when no rule decides; the working version (never
// empty) goes to the claim's cache when storing.
std::string DetermineIcdVersion(const EditCall& call, TDateTime from, TDateTime thru, bool store) {
  // The working version starts at "9", so each early exit below and a claim without a matching
  // rule leave "9" in the cache.
  std::string version = "9";
  // Stores the working version, not the answer. When no rule decides, the caller gets an empty
  // text while the cache gets "9" and is marked known, so later calls no longer see the undecided
  // state.
  auto finish = [&](const std::string& answer) {
    if (store) claimIcdVersion() = {true, version};
    return answer;
  };
  if (!Icd10Enabled()) return finish(version);
  std::string ansi, text;
  // The ANSI version comes from another edit function. If that call fails, text stays empty and
  // the next line settles on "9".
  if (EvaluateEditFunction(call.Record, call.Header, "RWT_GET_ANSI_VERSION", "", ansi)) StripQuotes(ansi, text);
  if (text.empty() || text.starts_with("004010")) return finish(version);
  const core::GlobalLists& lists = core::globalLists();
  std::string lob, payer;
  bool dental = false;
  const common::TIcdVersionControlList* rules = &lists.MasterUB92IcdVersionControlList;
  // The payer is taken only when the entity code is "PR" and the qualifier is "PI" or "NI".
  // Otherwise it stays empty and the rule search runs on the line of business alone.
  auto readEligibility = [&](const std::string& a) {
    lob = ArgumentText(call, a + "->E_LOB", 3, true);
    const std::string code = ArgumentText(call, a + "->E_ISIDCD", 2, true);
    const std::string qualifier = ArgumentText(call, a + "->E_ISIDQ01", 2, true);
    if (code == "PR" && (qualifier == "PI" || qualifier == "NI")) payer = ArgumentText(call, a + "->E_ISID01", 9, true);
  };
  // Picks the three search inputs and the rule list by context. The UB92 list set above stays in
  // force for cases 0, 9, 11 and 13; the others switch to the 1500 list. Only case 1 can set
  // dental.
  switch (EditContext()) {
    case 0:
      lob = ArgumentText(call, "BCCLAIM->C_LOB", 3, true);
      payer = ArgumentText(call, "BCCLAIM->C_PAYER_I", 9, true);
      break;
    case 1:
      lob = ArgumentText(call, "BSCLAIM->C_LOB", 3, true);
      payer = ArgumentText(call, "BSCLAIM->C_PAYER_I", 9, true);
      dental = ArgumentText(call, "BSCLAIM->C_DENTAL", 1, true) == "Y";
      rules = &lists.Master1500IcdVersionControlList;
      break;
    case 11:
    case 13:
      readEligibility("BCELGRQ");
      break;
    case 12:
    case 14:
      readEligibility("BSELGRQ");
      rules = &lists.Master1500IcdVersionControlList;
      break;
    case 7:
      lob = ArgumentText(call, "BSROSTER->R_PAYERLOB", 3, true);
      payer = ArgumentText(call, "BSROSTER->R_PAYERID", 9, true);
      rules = &lists.Master1500IcdVersionControlList;
      break;
    case 9:
      lob = "MCA";
      break;
    default:
      AbortEditFunction();
  }
  bool useIcd9 = false;
  // The from date decides first. useIcd9 means something only when the search returns true, so it
  // is read only behind that result.
  const bool fromApplies = common::FindIcdVersionControl(*rules, lob, payer, dental, from, useIcd9);
  if (fromApplies) version = useIcd9 ? "9" : "0";
  bool thruApplies = false;
  if (thru != 0) {
    thruApplies = common::FindIcdVersionControl(*rules, lob, payer, dental, thru, useIcd9);
    // A through date under the other version makes the document mixed. For example, a from date
    // under an ICD-9 rule gives "9"; a through date under an ICD-10 rule then turns it into "M".
    // If both dates fall under the same version, it stays as it is.
    if (thruApplies && ((useIcd9 && version == "0") || (!useIcd9 && version == "9"))) version = "M";
  }
  // One matching date is enough for an answer; the text is empty only when neither date has a
  // rule.
  return finish(fromApplies || thruApplies ? version : std::string());
}

// The ICD-10 switch is tested before the cache, so "9" wins over a cached version while the
// support is off. A version worked out here is not stored; in this code only SetDefaultIcdVersion
// fills the cache, so without it each call searches the rules again.
std::string GetClaimIcdVersion(const EditCall& call, TDateTime from, TDateTime thru) {
  if (!Icd10Enabled()) return "9";
  if (claimIcdVersion().Known) return claimIcdVersion().Version;
  return DetermineIcdVersion(call, from, thru, false);
}

// A date argument: 0 when missing, today when it is no valid date.
TDateTime DateArgument(const EditCall& call, std::string_view argument) {
  // Quotes come off first, and blanks are trimmed both outside and inside them, so a quoted blank
  // counts as missing.
  std::string text;
  StripQuotes(common::Trim(argument), text);
  text = common::Trim(text);
  if (text.empty()) return 0;
  // Only text with an arrow is evaluated as a field reference. Anything else is read directly as a
  // YYYYMMDD date, so 20240105 works with or without quotes.
  if (text.find("->") != std::string::npos) text = ArgumentText(call, text, 50, true);
  const TDateTime date = dbaccess::DateFromYYYYMMDD(text);
  // Zero is kept for a missing argument, which callers treat differently from a bad one; an
  // unreadable date therefore becomes today and does not return as 0.
  return date == 0 ? Today() : date;
}

void DateArguments(const EditCall& call, TDateTime& from, TDateTime& thru) {
  // With no comma, rest is empty and thru becomes 0, which makes DetermineIcdVersion skip its
  // second search and judge by the from date alone.
  const CommaCut cut = CutAtComma(call.Arguments);
  from = DateArgument(call, cut.first);
  thru = DateArgument(call, cut.rest);
}

// The start date of the document itself, used by DefaultedVersion when the rule gives no from
// date. DTOS turns the field into the eight digits that DateFromYYYYMMDD reads.
TDateTime DocumentDate(const EditCall& call) {
  const char* expression = nullptr;
  switch (EditContext()) {
    case 0: expression = "DTOS(BCCLAIM->C_SERVFROM)"; break;
    case 1: expression = "DTOS(BSCLAIM->C_SERVFROM)"; break;
    case 11: expression = "DTOS(BCELGRQ->E_SERVFROM)"; break;
    case 12: expression = "DTOS(BSELGRQ->E_SERVFROM)"; break;
    case 7: expression = "DTOS(BSROSTER->R_SERVDATE)"; break;
    case 9: expression = "DTOS(BCPOC->T_CERTFR)"; break;
    default: return 0;
  }
  return dbaccess::DateFromYYYYMMDD(ArgumentText(call, expression, 8, true));
}

void SetDefaultIcdVersion(const EditCall& call, std::string& result) {
  RequireContext(kIcdContexts);
  TDateTime from = 0, thru = 0;
  DateArguments(call, from, thru);
  // The setter insists on a from date in its arguments and does not fall back to the document date
  // as DefaultedVersion does. A malformed date still passes, because DateArgument has turned it
  // into today.
  if (from == 0) AbortEditFunction();
  // Called for its effect on the cache; the returned version is dropped, so the function answers
  // true even when no rule matched.
  DetermineIcdVersion(call, from, thru, true);
  result = EditLogical(true);
}

// Shared by the getter and ApplyVersion. Both arguments are optional here, and a missing from date
// is replaced by the document's own before the rules are searched.
std::string DefaultedVersion(const EditCall& call) {
  TDateTime from = 0, thru = 0;
  DateArguments(call, from, thru);
  if (from == 0) from = DocumentDate(call);
  return GetClaimIcdVersion(call, from, thru);
}

void GetDefaultIcdVersion(const EditCall& call, std::string& result) {
  RequireContext(kIcdContexts);
  // The version goes back as a quoted literal, and an undecided version as an empty one, so a rule
  // can compare it as text.
  QuoteEditLiteral(DefaultedVersion(call), result);
}

std::string ApplyVersion(const EditCall& call) {
  RequireContext(kIcdContexts);
  // Looking at the cache first skips the date arguments altogether, so they are neither evaluated
  // nor able to abort once a version is set. A cached version is not empty, so the coding-method
  // fallback below is not reached in that case.
  if (claimIcdVersion().Known) return claimIcdVersion().Version;
  std::string version = DefaultedVersion(call);
  const int context = EditContext();
  // Only the two claim contexts carry a coding-method field. Elsewhere an undecided version stays
  // empty, and both apply functions then answer false.
  if (version.empty() && (context == kContextInstitutionalClaim || context == kContextProfessionalClaim))
    version = ArgumentText(call, context == 0 ? "BCCLAIM->C_CDMETHOD" : "BSCLAIM->C_CDMETHOD", 1, true);
  return version;
}

// This and the ICD-10 twin below are not opposites: for a mixed document ("M") or an undecided one
// (empty) both answer false.
void ApplyIcd9Edits(const EditCall& call, std::string& result) { result = EditLogical(ApplyVersion(call) == "9"); }
void ApplyIcd10Edits(const EditCall& call, std::string& result) { result = EditLogical(ApplyVersion(call) == "0"); }

void IsIcd10Allowed(const EditCall&, std::string& result) { result = EditLogical(Icd10Enabled()); }

void CountIcdCodes(const EditCall& call, std::string& result) {
  RequireContext(kIcdContexts);
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string kind = UpperText(cut.first);
  // The version is compared as bare text, since quotes are not stripped: 9 is accepted, while '9'
  // in quotes aborts.
  const std::string version = common::Trim(cut.rest);
  if (kind != "D" && kind != "P" && kind != "B") AbortEditFunction();
  // Procedures alone can be asked for only on an institutional claim. "B" is accepted in each ICD
  // context, and CountDocumentIcdCodes adds procedures just where the document has them.
  if (kind == "P" && EditContext() != kContextInstitutionalClaim) AbortEditFunction();
  if (version != "9" && version != "0") AbortEditFunction();
  result = std::to_string(CountDocumentIcdCodes(call, kind, version));
}

void GetIcdVersion(const EditCall& call, std::string& result) {
  RequireContext(kIcdContexts);
  // The argument is passed on unevaluated, because GetIcdVersionIndicator needs the name of the
  // field and not its content.
  const std::string reference = common::Trim(call.Arguments);
  if (reference.empty()) AbortEditFunction();
  std::string indicator;
  GetIcdVersionIndicator(call.Record, reference, indicator);
  QuoteEditLiteral(indicator, result);
}

// ---- Document dates ----

struct DatedLine {
  // A date of 0 means the line has none. Pointers are kept as text and compared as text with the
  // pointer the rule asks for.
  TDateTime from = 0, thru = 0;
  std::vector<std::string> pointers;
};

// Calls row for each undeleted line of one document. The tag selection, seek and skips run on the
// clone's handle, so callers must read fields from the handle passed to row. A missing table or
// tag aborts; a number without lines just makes no call.
template <class F>
void ForEachDocumentLine(std::string_view alias, const char* tag, const char* numberField, int number, F&& row) {
  const DATA4 table = DocumentTableHandle(alias);
  if (table == 0) AbortEditFunction();
  ReadOnlyClone clone(table);
  const DATA4 d = clone.get();
  const TAG4 t = d4tag(d, tag);
  if (t == 0) AbortEditFunction();
  d4tagSelect(d, t);
  char key[16];
  // The key is the number right-aligned in ten characters: 4512 becomes six blanks followed by
  // 4512. The buffer must hold those ten and the terminator.
  std::snprintf(key, sizeof key, "%10.10s", std::to_string(number).c_str());
  // Only an exact hit returns 0 from d4seek; landing on a later key gives another code and the
  // loop does not start.
  for (int rc = d4seek(d, key); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
    // The tag keeps equal numbers together, so the first other number ends the document's lines.
    if (FieldInteger(d, numberField) != number) break;
    if (!d4deleted(d)) row(d);
  }
}

std::vector<DatedLine> ClaimLines(const EditCall& call, bool institutional) {
  std::vector<DatedLine> lines;
  const ClaimEditSession& session = claimEditSession();
  // Lines already loaded in the edit session are preferred over the table, but only when the
  // session is for the same claim type. Otherwise the rows are read from the line table.
  if (session.Active && session.Lines.Loaded && session.Institutional == institutional) {
    for (const auto& [key, line] : session.Lines.Rows) lines.push_back({line.FromDate, line.ThroughDate, line.DiagnosisPointers});
    return lines;
  }
  const int claim = EvalArgumentInteger(call.Record, institutional ? "BCCLAIM->CLAIM" : "BSCLAIM->CLAIM");
  ForEachDocumentLine(institutional ? "BCLINES" : "BSLINES", "L_CLAIM", "CLAIM", claim, [&](DATA4 d) {
    if (institutional) {
      // Institutional lines get no pointers on this path, and GetMiscDate does not filter
      // institutional lines by pointer.
      lines.push_back({FieldDate(d, "L_SERVDATE"), FieldDate(d, "L_SERVTHRU"), {}});
    } else {
      lines.push_back({FieldDate(d, "L_FROM"), FieldDate(d, "L_TO"), SplitDiagnosisPointers(FieldTextTrimmed(d, "L_DIAG"))});
    }
  });
  return lines;
}

// The earliest or latest line date from a start date (0: no start).
TDateTime Extreme(const std::vector<DatedLine>& lines, bool thruDates, bool latest, TDateTime start,
                  const std::string* pointer, bool& anyLine) {
  TDateTime best = start;
  anyLine = false;
  for (const DatedLine& line : lines) {
    if (pointer && std::find(line.pointers.begin(), line.pointers.end(), *pointer) == line.pointers.end()) continue;
    // Set before the date is looked at, so a matching line without a date still counts as found.
    // GetMiscDate then keeps the pointer's empty result and does not widen the search to the other
    // lines.
    anyLine = true;
    const TDateTime date = thruDates ? line.thru : line.from;
    if (date == 0) continue;
    if (best == 0 || (latest ? date > best : date < best)) best = date;
  }
  return best;
}

// A zero TDateTime is 30 December 1899, written out directly so that a missing date still gives a
// well-formed literal.
std::string QuotedDate(TDateTime date) { return "'" + (date == 0 ? std::string("18991230") : dbaccess::DateToDbf(date)) + "'"; }

void GetMiscDate(const EditCall& call, std::string& result) {
  RequireContext({0, 1, 11, 12});
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string kind = UpperText(cut.first);
  std::string pointerText;
  StripQuotes(common::Trim(cut.rest), pointerText);
  pointerText = common::Trim(pointerText);
  std::string pointer;
  // The pointer must be a whole number to its last character: "2A" aborts. Converting it back to
  // text drops leading zeros, so "02" matches a line pointer "2".
  if (!pointerText.empty()) {
    int n = 0;
    const auto [end, ec] = std::from_chars(pointerText.data(), pointerText.data() + pointerText.size(), n);
    if (ec != std::errc() || end != pointerText.data() + pointerText.size()) AbortEditFunction();
    pointer = std::to_string(n);
  }
  // The line kinds combine two choices: LEF and LLF use from dates, LET and LLT through dates; LEF
  // and LET take the earliest, LLF and LLT the latest. CF and CT ask for the document's own dates
  // and never read a line.
  const bool lineKind = kind == "LEF" || kind == "LLF" || kind == "LET" || kind == "LLT";
  if (kind != "CF" && kind != "CT" && !lineKind) AbortEditFunction();
  const bool thruDates = kind == "CT" || kind == "LET" || kind == "LLT";
  const bool latest = kind == "LLF" || kind == "LLT";
  const int context = EditContext();
  if (context == kContextInstitutionalClaim || context == kContextProfessionalClaim) {
    const bool institutional = context == kContextInstitutionalClaim;
    const std::string alias = institutional ? "BCCLAIM" : "BSCLAIM";
    const std::string claimDate =
        ArgumentText(call, "DTOS(" + alias + (thruDates ? "->C_SERVTHRU)" : "->C_SERVFROM)"), 8, true);
    if (!lineKind) {
      QuoteEditLiteral(claimDate, result);
      return;
    }
    const std::vector<DatedLine> lines = ClaimLines(call, institutional);
    const TDateTime start = dbaccess::DateFromYYYYMMDD(claimDate);
    bool any = false;
    TDateTime date = 0;
    // With a pointer, only the lines that carry it count, and the claim date is left out by
    // starting from 0. If no line carries it, the next step takes all lines together with the
    // claim date.
    if (!institutional && !pointer.empty()) date = Extreme(lines, thruDates, latest, 0, &pointer, any);
    if (!any) date = Extreme(lines, thruDates, latest, start, nullptr, any);
    result = QuotedDate(date);
    return;
  }
  // Eligibility requests: the service span of the request and its lines.
  const std::string alias = context == kContextInstitutionalEligibility ? "BCELGRQ" : "BSELGRQ";
  TDateTime spanFrom = 0, spanThru = 0;
  // The first of the two date slots with qualifier 291 supplies the span, and the break ignores
  // the second. A span with one end filled is used as a single day; with no such slot both ends
  // stay 0.
  for (const char* n : {"01", "02"}) {
    if (ArgumentText(call, alias + "->E_SBDTQ" + n, 3, true) != "291") continue;
    spanFrom = dbaccess::DateFromYYYYMMDD(ArgumentText(call, "DTOS(" + alias + "->E_SBDTFR" + n + ")", 8, true));
    spanThru = dbaccess::DateFromYYYYMMDD(ArgumentText(call, "DTOS(" + alias + "->E_SBDTTH" + n + ")", 8, true));
    if (spanFrom == 0) spanFrom = spanThru;
    if (spanThru == 0) spanThru = spanFrom;
    break;
  }
  TDateTime date = 0;
  if (!lineKind) {
    date = thruDates ? spanThru : spanFrom;
  } else {
    std::vector<DatedLine> lines;
    const int request = EvalArgumentInteger(call.Record, alias + "->E_REQNUM");
    ForEachDocumentLine(alias + "L", "EL_REQNUM", "EL_REQNUM", request, [&](DATA4 d) {
      DatedLine line{FieldDate(d, "EL_ELDTFR"), FieldDate(d, "EL_ELDTTH"), {}};
      // The order matters. A missing through date is copied from the from date first; then a line
      // without a from date is replaced whole by the request's span, dropping its own through
      // date. Pointers are added last, because that replacement would clear them.
      if (line.thru == 0) line.thru = line.from;
      if (line.from == 0) line = {spanFrom, spanThru, {}};
      // Each character is a pointer of its own: "13" gives "1" and "3".
      for (char ch : FieldTextTrimmed(d, "EL_DGPTR")) line.pointers.emplace_back(1, ch);
      lines.push_back(std::move(line));
    });
    bool any = false;
    if (!pointer.empty()) date = Extreme(lines, thruDates, latest, 0, &pointer, any);
    // Here the fallback starts from 0, unlike the claim branch: the span reaches the result only
    // through lines that had no from date.
    if (!any) date = Extreme(lines, thruDates, latest, 0, nullptr, any);
  }
  // An eligibility request without a usable date answers today, whereas a claim's line kinds
  // answer 18991230.
  result = QuotedDate(date == 0 ? Today() : date);
}

// Rule names and their handlers. Each handler checks its own context and arguments, so a new row
// needs a handler that does the same.
constexpr EditFunctionEntry kIcdVersionFunctions[] = {
    {"RWT_IS_ICD10_ALLOWED", IsIcd10Allowed},
    {"RWT_COUNT_ICD_CODES", CountIcdCodes},
    {"RWT_GET_ICD_VERSION", GetIcdVersion},
    {"RWT_SET_DEFAULT_ICD_VERSION", SetDefaultIcdVersion},
    {"RWT_GET_DEFAULT_ICD_VERSION", GetDefaultIcdVersion},
    {"RWT_APPLY_ICD9_EDITS", ApplyIcd9Edits},
    {"RWT_APPLY_ICD10_EDITS", ApplyIcd10Edits},
    {"RWT_GET_MISC_DATE", GetMiscDate},
};

}  // namespace

std::span<const EditFunctionEntry> IcdVersionFunctions() { return kIcdVersionFunctions; }

}  // namespace edits
