/*
 * Rewrites rule texts into expressions free of edit-language calls, and fills in the messages of
 * failed rules. The context set from a file name is held by the edit engine and steers the later
 * steps: whether the admission date may stand in for the service-from date, and which claim fields
 * become session literals. NextCall finds the calls and EvaluateEditFunction supplies their
 * literals, either straight from the text or from pieces cut once and expanded for record after
 * record. Message placeholders are collected first and then evaluated against the header or the
 * record.
 */
#include "edits/rule_text.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "edits/argument_parses.h"
#include "edits/edit_engine.h"
#include "edits/edit_functions.h"
#include "edits/edit_session.h"
#include "edits/ncci_state.h"
#include "edits/record_fields.h"
#include "platform/interaction/interaction.h"

namespace edits {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = common::upperAscii(ch);
  return out;
}

bool ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
  bool replaced = false;
  // The search resumes behind the inserted value, so a value that contains the token is not
  // replaced again and the loop ends.
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
    replaced = true;
  }
  return replaced;
}

// Both the item and the list entries are enclosed in bars, so only whole entries match: "1" is not
// found in "|11|12|". The list must begin and end with a bar.
bool InBarList(std::string_view list, std::string_view item) {
  std::string probe = "|";
  probe += item;
  probe += '|';
  return list.find(probe) != std::string_view::npos;
}

bool IsIdentifierChar(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}

// Expects an upper-case name. The named files are tested before the prefix's general answer, so
// "BCPROV" is a provider while "BCLINES" falls through to the institutional claim. The eligibility
// flag tells the caller that the answer depended on the form stack and must not be remembered.
std::uint8_t ContextOfFile(const std::string& name, bool& eligibility) {
  eligibility = false;
  // Asked only for the eligibility files: every edit run passes here.
  const auto lite = [] {
    return !editEngine().EditFormNameStack.empty() &&
           editEngine().EditFormNameStack.front() == kEligibilityLiteFormName;
  };
  if (name.starts_with("BC")) {
    if (name == "BCPROV") return kContextInstitutionalProvider;
    if (name == "BCROSTER" || name == "BCROSTLN") return kContextInstitutionalRoster;
    if (name == "BCPOC" || name == "BCPOCFRQ" || name == "BCPOCNAR") return kContextPlanOfCare;
    if (name == "BCMEDAT" || name == "BCMEDATL") return kContextMedicalAttachment;
    if (name == "BCELGRQ" || name == "BCELGRQL") {
      eligibility = true;
      return lite() ? kContextInstitutionalEligibilityLite : kContextInstitutionalEligibility;
    }
    return kContextInstitutionalClaim;
  }
  if (name.starts_with("BS")) {
    if (name == "BSPROV") return kContextProfessionalProvider;
    if (name == "BSROSTER" || name == "BSROSTLN") return kContextProfessionalRoster;
    if (name == "BSELGRQ" || name == "BSELGRQL") {
      eligibility = true;
      return lite() ? kContextProfessionalEligibilityLite : kContextProfessionalEligibility;
    }
    return kContextProfessionalClaim;
  }
  if (name == "PATIENT") return kContextPatient;
  if (name == "PAYER") return kContextPayer;
  return kContextOther;
}

// The rendered value of one message placeholder.
std::string PlaceholderValue(DATA4 record, DATA4 header, const std::string& token) {
  static constexpr std::string_view kNcciPrefix = "EDITFILE->";
  if (token.starts_with(kNcciPrefix)) {
    const std::string_view name = std::string_view(token).substr(kNcciPrefix.size());
    const NcciLoaderState& ncci = ncciLoader();
    if (name == "NCCI_ERROR") return ncci.LastError;
    if (name == "NCCI_COL1") return ncci.LastColumn1;
    if (name == "NCCI_COL2") return ncci.LastColumn2;
    return {};
  }
  // The expression is parsed against the header when there is one, otherwise against the record
  // itself.
  const DATA4 against = header != 0 ? header : record;
  if (against == 0) return "UNDEFINED";
  // The same placeholders come back claim after claim: their parses are kept as the arguments' are.
  bool owned = true;
  const EXPR4 e = ParseArgumentExpression(against, token, owned);
  if (e == 0) return "UNDEFINED";
  // Stays in place for a blank or invalid date, a number whose field is not found and a type not
  // handled below.
  std::string value = "UNDEFINED";
  switch (expr4type(e)) {
    case 'C': {
      const char* text = expr4str(e);
      value = text ? common::Trim(text) : std::string();
      break;
    }
    case 'D': {
      const char* text = expr4str(e);
      const platform::delphi::TDateTime date = text ? dbaccess::DateFromYYYYMMDD(text) : 0;
      if (date != 0) {
        const std::string image = FormatYYYYMMDD(date);
        // Turns the year-first image into month, day and year: "20240229" becomes "02/29/2024".
        value = image.substr(4, 2) + "/" + image.substr(6, 2) + "/" + image.substr(0, 4);
      }
      break;
    }
    case 'L':
      value = expr4true(e) > 0 ? "TRUE" : "FALSE";
      break;
    case 'N': {
      const std::size_t arrow = token.find("->");
      const std::string file = token.substr(0, arrow);
      const bool inHeader = file == "BCCLAIM" || file == "BSCLAIM" || file == "BCROSTER" || file == "BSROSTER" ||
                            file == "BCELGRQ" || file == "BSELGRQ";
      // The value comes from the expression; the field is looked up only for its number of
      // decimals. The six header files are sought in the header, all others in the record.
      const FIELD4 field = FieldOf(inHeader ? header : record, std::string_view(token).substr(arrow + 2));
      if (field == 0) break;
      const int decimals = f4decimals(field);
      const double number = expr4double(e);
      char text[64];
      // The field's own decimals are shown, so 120.1 in a field with two decimals prints as
      // "120.10"; without decimals the fraction is dropped.
      if (decimals > 0) {
        std::snprintf(text, sizeof text, "%-.*f", decimals, number);
      } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
      }
      value = text;
      break;
    }
    default:
      break;
  }
  // Only a parse handed over to this call is freed. One that is not owned is still held elsewhere
  // and will be used again.
  if (owned) expr4free(e);
  // These claim codes show at most their first seven characters, with blanks trimmed after the
  // cut.
  if (token == "BCCLAIM->C_PDIAG" || token.starts_with("BCCLAIM->C_ODIAG") || token.starts_with("BCCLAIM->C_ECODE"))
    value = common::Trim(std::string_view(value).substr(0, 7));
  return value;
}

}  // namespace

void SetEditContextFromFile(std::string_view fileName) {
  // A claim's checks come file after file: the last file's context is kept
  // (never an eligibility file's, which follows the form stack).
  thread_local std::string lastFile;
  thread_local std::uint8_t lastContext = 0;
  // The name is compared as passed, before upper-casing, so another spelling merely takes the
  // longer way. On a match the context is still written, because an eligibility file may have set
  // a different one in between.
  if (!lastFile.empty() && fileName == lastFile) {
    editEngine().EditContext = lastContext;
    return;
  }
  bool eligibility = false;
  const std::uint8_t context = ContextOfFile(Upper(fileName), eligibility);
  if (!eligibility) {
    lastFile = fileName;
    lastContext = context;
  }
  // Without a form on the stack an eligibility context cannot be decided: the user gets a message
  // and the previous context stays in force.
  if (eligibility && editEngine().EditFormNameStack.empty()) {
    platform::currentInteraction().message(
        "Invalid Edit form name stack size. " + core::ComposeSupportContactText(core::settings()),
        platform::MessageKind::error);
    return;
  }
  editEngine().EditContext = context;
}

// Works the context out without touching the engine, so it can be asked ahead of a run.
std::optional<std::uint8_t> FixedEditContextOfFile(std::string_view fileName) {
  bool eligibility = false;
  const std::uint8_t context = ContextOfFile(Upper(fileName), eligibility);
  if (eligibility) return std::nullopt;
  return context;
}

std::uint8_t EditContext() { return editEngine().EditContext; }

// Judges the first two characters and then the third; anything after them is ignored. "111"
// passes, since "11" allows a third character of "1", but "321" does not, since the list for "32"
// and "33" has no "1".
bool IsAdmissionRuleInpatientTob(std::string_view tob) {
  if (tob.size() < 3) return false;
  const std::string_view first = tob.substr(0, 2);
  const std::string_view third = tob.substr(2, 1);
  if (InBarList("|11|12|18|21|22|34|41|81|82|", first)) return InBarList("|0|1|2|7|8|F|G|H|I|J|K|L|M|N|O|P|", third);
  if (InBarList("|32|33|", first)) return InBarList("|0|2|7|8|9|F|G|H|I|J|K|L|M|N|O|P|", third);
  return false;
}

// The setting is searched for "|lob|payer|". With lob "MA" and payer "1234567", an entry
// "|MA|1234567|", "|MA|12345|" (the first five characters) or "|MA||" (every payer) lifts the
// rule.
bool AdmissionRuleBypassed(std::string_view lob, std::string_view payerId) {
  const std::string& bypass = core::settings().BypassProperServiceFromOrAdmitDateRule;
  if (bypass.empty()) return false;
  const std::string l = common::Trim(lob);
  const std::string p = common::Trim(payerId);
  const std::string p5 = common::Trim(std::string_view(payerId).substr(0, std::min<std::size_t>(payerId.size(), 5)));
  return bypass.find("|" + l + "|" + p + "|") != std::string::npos ||
         bypass.find("|" + l + "|" + p5 + "|") != std::string::npos ||
         bypass.find("|" + l + "||") != std::string::npos;
}

bool AdmissionDateRuleApplies(std::string_view lob, std::string_view payerId, std::string_view tob,
                              platform::delphi::TDateTime serviceFrom, platform::delphi::TDateTime serviceThru,
                              platform::delphi::TDateTime admission) {
  // Claims whose service ended before the activation date keep their service-from date.
  if (serviceThru < core::settings().ProperServiceFromOrAdmitDateRuleActivationDate) return false;
  // An admission on the same day as the service-from date changes nothing; it must be strictly
  // later.
  if (admission == 0 || !(admission > serviceFrom)) return false;
  if (!IsAdmissionRuleInpatientTob(common::TrimView(tob))) return false;
  return !AdmissionRuleBypassed(lob, payerId);
}

void SubstituteAdmissionDate(DATA4 record, DATA4 header, std::string& text) {
  (void)record;
  // Limited to institutional claims outside a claim session; with a session active the text is
  // left as it is.
  if (EditContext() != kContextInstitutionalClaim || ClaimEditSessionActive()) return;
  // A cheap test of the text first, since the rule below reads six header fields.
  if (text.find("C_SERVFROM") == std::string::npos) return;
  if (!AdmissionDateRuleApplies(FieldText(header, "C_LOB"), FieldText(header, "C_PAYER_I"), FieldText(header, "C_TOB"),
                                FieldDate(header, "C_SERVFROM"), FieldDate(header, "C_SERVTHRU"),
                                FieldDate(header, "C_ADMDATE")))
    return;
  // Only the field name is exchanged, so a file prefix or a surrounding function stays:
  // "DTOS(C_SERVFROM)" becomes "DTOS(C_ADMDATE)".
  ReplaceAll(text, "C_SERVFROM", "C_ADMDATE");
}

namespace {

// Broken is kept apart from None so that a malformed call makes the caller fail instead of passing
// the text on as finished.
enum class CallScan { None, Found, Broken };

// The next edit-language call of rest: the text before it, its upper-case
// name and its argument text, rest moving past it. Broken when the call has
// no argument list or does not close.
CallScan NextCall(std::string_view& rest, std::string_view& before, std::string& name, std::string_view& arguments) {
  // The prefix is matched in upper case only; the rest of the name may be in any case and is
  // upper-cased below.
  const std::size_t at = rest.find("RWT_");
  if (at == std::string_view::npos) return CallScan::None;
  before = rest.substr(0, at);
  rest.remove_prefix(at);
  const std::size_t open = rest.find('(');
  if (open == std::string_view::npos) return CallScan::Broken;
  name = Upper(rest.substr(0, open));
  rest.remove_prefix(open + 1);
  // The opening parenthesis is already consumed, so the one that takes the depth to -1 closes the
  // call. For "RWT_X(F(1),2)+3" the arguments are "F(1),2" and rest becomes "+3".
  int depth = 0;
  std::size_t close = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '(') ++depth;
    if (rest[i] == ')' && --depth < 0) {
      close = i;
      break;
    }
  }
  if (close == std::string_view::npos) return CallScan::Broken;
  arguments = rest.substr(0, close);
  rest.remove_prefix(close + 1);
  return CallScan::Found;
}

}  // namespace

bool ExpandEditFunctionCalls(DATA4 record, DATA4 header, std::string& text) {
  if (text.find("RWT_") == std::string::npos) return true;
  std::string output;
  // These views point into text, so it must not change until the loop is done; that also leaves it
  // intact when a call fails.
  std::string_view rest(text), before, arguments;
  std::string name, argumentText, literal;
  for (CallScan scan; (scan = NextCall(rest, before, name, arguments)) != CallScan::None;) {
    if (scan == CallScan::Broken) return false;
    output.append(before);
    argumentText.assign(arguments);
    // Inner calls are expanded first, in a copy of the arguments, so the outer function sees only
    // literals in their place.
    if (argumentText.find("RWT_") != std::string::npos && !ExpandEditFunctionCalls(record, header, argumentText))
      return false;
    if (!EvaluateEditFunction(record, header, name, argumentText, literal)) return false;
    output += literal;
  }
  output.append(rest);
  text = std::move(output);
  return true;
}

bool CutEditFunctionCalls(std::string_view text, TEditCallPieces& pieces) {
  pieces = TEditCallPieces();
  // Set before the scan, so a text that cannot be cut is marked as examined too; Cut is set only
  // on success.
  pieces.Known = true;
  std::string_view rest(text), before, arguments;
  std::string name;
  for (CallScan scan; (scan = NextCall(rest, before, name, arguments)) != CallScan::None;) {
    // A broken call or a call inside a call takes the full expansion.
    if (scan == CallScan::Broken || arguments.find("RWT_") != std::string_view::npos) {
      pieces.Calls.clear();
      return false;
    }
    // The pieces get strings of their own, because the views end with the text they were cut from.
    pieces.Calls.push_back({std::string(before), name, std::string(arguments)});
  }
  // What follows the last call; for a text without calls this is the whole text, and the cut still
  // succeeds.
  pieces.After = rest;
  pieces.Cut = true;
  return true;
}

bool ExpandEditFunctionCalls(DATA4 record, DATA4 header, const TEditCallPieces& pieces, std::string& text) {
  std::string output, literal;
  for (const TEditCallPieces::Call& call : pieces.Calls) {
    output += call.Before;
    // The arguments go in as they were cut, since a text with a call inside a call never gets here
    // as pieces.
    if (!EvaluateEditFunction(record, header, call.Name, call.Arguments, literal)) return false;
    output += literal;
  }
  output += pieces.After;
  text = std::move(output);
  return true;
}

bool SubstituteClaimLiterals(std::string& text) {
  // One test covers both claim files, as "BCCLAIM->C_" and "BSCLAIM->C_" share this ending.
  if (text.find("CLAIM->C_") == std::string::npos) return false;
  struct Tokens {
    const char *lob, *cob, *npi, *dtosFrom, *from, *dtosThru;
  };
  static constexpr Tokens kInstitutional{"BCCLAIM->C_LOB",          "BCCLAIM->C_COBIND",   "BCCLAIM->C_NPIEXPT",
                                         "DTOS(BCCLAIM->C_SERVFROM)", "BCCLAIM->C_SERVFROM", "DTOS(BCCLAIM->C_SERVTHRU)"};
  static constexpr Tokens kProfessional{"BSCLAIM->C_LOB",          "BSCLAIM->C_COBIND",   "BSCLAIM->C_NPIEXPT",
                                        "DTOS(BSCLAIM->C_SERVFROM)", "BSCLAIM->C_SERVFROM", "DTOS(BSCLAIM->C_SERVTHRU)"};
  const ClaimEditSession& session = claimEditSession();
  const std::uint8_t context = EditContext();
  // Every context other than the professional claim uses the institutional names.
  const Tokens& t = context == kContextProfessionalClaim ? kProfessional : kInstitutional;
  bool replaced = false;
  replaced |= ReplaceAll(text, t.lob, session.LobLiteral);
  if (context == kContextInstitutionalClaim) replaced |= ReplaceAll(text, "BCCLAIM->C_TOB", session.TobLiteral);
  replaced |= ReplaceAll(text, t.cob, session.CobLiteral);
  replaced |= ReplaceAll(text, t.npi, session.NpiLiteral);
  // Must run before the bare service-from field is replaced. Otherwise the field inside DTOS(...)
  // would already be a date literal and the whole-call token would no longer be found.
  replaced |= ReplaceAll(text, t.dtosFrom, session.FromLiteral);
  replaced |= ReplaceAll(text, t.from, session.FromDateLiteral);
  replaced |= ReplaceAll(text, t.dtosThru, session.ThruLiteral);
  return replaced;
}

std::vector<std::string> MessagePlaceholderTokens(std::string_view message) {
  if (message.find("->") == std::string_view::npos) return {};
  const std::string upper = Upper(message);
  const std::string_view u = common::TrimView(upper);
  // Descending order puts a longer token before one that is its beginning: "BCCLAIM->C_ODIAG10"
  // comes before "BCCLAIM->C_ODIAG1", which would otherwise be replaced inside it. The set also
  // drops repeats.
  std::set<std::string, std::greater<>> tokens;
  for (std::size_t at = u.find("->"); at != std::string_view::npos; at = u.find("->", at)) {
    // Grows outwards from the arrow over letters, digits and underscores.
    std::size_t begin = at;
    while (begin > 0 && IsIdentifierChar(u[begin - 1])) --begin;
    std::size_t end = at + 2;
    while (end < u.size() && IsIdentifierChar(u[end])) ++end;
    // An arrow counts only with a name on both sides; a lone "->" in the message is stepped over.
    if (begin < at && end > at + 2) {
      tokens.insert(std::string(u.substr(begin, end - begin)));
      at = end;
    } else {
      at += 2;
    }
  }
  return {tokens.begin(), tokens.end()};
}

std::string SubstituteMessagePlaceholders(DATA4 record, DATA4 header, std::string_view message,
                                          const std::vector<std::string>& tokens) {
  if (tokens.empty()) return std::string(message);
  std::string result(message);
  // Tokens are upper case, so they are sought in an upper-case copy. Each replacement is made in
  // both strings at the same place, which keeps the positions found in one valid for the other.
  std::string upper = Upper(message);
  for (const std::string& token : tokens) {
    // Evaluated once for each token, however often it occurs in the message.
    const std::string value = PlaceholderValue(record, header, token);
    for (std::size_t at = upper.find(token); at != std::string::npos; at = upper.find(token, at + value.size())) {
      upper.replace(at, token.size(), value);
      result.replace(at, token.size(), value);
    }
  }
  return result;
}

std::string SubstituteMessagePlaceholders(DATA4 record, DATA4 header, std::string_view message) {
  return SubstituteMessagePlaceholders(record, header, message, MessagePlaceholderTokens(message));
}

}  // namespace edits
