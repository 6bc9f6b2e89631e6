/*
 * Runs the functions of the edit language by name and gives them the helpers that evaluate and
 * split their arguments. EvaluateEditFunction asks the claim session's memo first, then calls the
 * function found in the map and stores the result if the name is one of the few that are memoised.
 * Argument expressions are answered from the session where possible and otherwise parsed by the
 * engine; in the claim contexts such parses can be kept until FreeArgumentParses. A helper that
 * cannot evaluate its argument throws, and EvaluateEditFunction turns that into false.
 */
#include "edits/edit_functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/expr_quote.h"
#include "edits/argument_parses.h"
#include "edits/edit_function_table.h"
#include "edits/edit_session.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

using FunctionTable = std::map<std::string, EditFunction, std::less<>>;

// Filled from the built-in table at first use, so a registration made before any evaluation still
// lands on top of the built-in rows.
FunctionTable& functionTable() {
  static FunctionTable table = [] {
    FunctionTable t;
    for (const EditFunctionEntry& entry : BuiltInEditFunctions()) t.emplace(entry.name, entry.function);
    return t;
  }();
  return table;
}

void UpperInto(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& ch : out) ch = common::upperAscii(ch);
}

bool IsQuote(char ch) { return ch == '\'' || ch == '"'; }

// Name and arguments are both folded, so spellings that differ only in case share one entry:
// "rwt_nte_count" with "c " gives "RWT_NTE_COUNT(C)".
std::string MemoKey(std::string_view name, std::string_view arguments) {
  std::string key;
  UpperInto(name, key);
  key += '(';
  key += common::TrimView(arguments);
  key += ')';
  for (char& ch : key) ch = common::upperAscii(ch);
  return key;
}

bool IsMemoName(std::string_view upperName, bool& countName) {
  countName = upperName == "RWT_PWK_COUNT" || upperName == "RWT_NTE_COUNT";
  return countName || upperName == "RWT_IS_INPATIENT" || upperName == "RWT_IS_OUTPATIENT" ||
         upperName == "RWT_IS_EMC_OUTPUT_ANSI" || upperName == "RWT_GET_ANSI_VERSION";
}

using Memo = std::vector<std::pair<std::string, std::string>>;

// The memo is a vector sorted by key. The position returned is either the entry itself or the
// place where inserting keeps the order, so callers must compare the key before using it.
Memo::iterator MemoSlot(Memo& memo, const std::string& key) {
  return std::lower_bound(memo.begin(), memo.end(), key,
                          [](const auto& entry, const std::string& k) { return entry.first < k; });
}

// The memo of an upper-case name: most names have none, and are answered
// without building a key.
bool FindMemoOfUpper(std::string_view upper, std::string_view arguments, std::string& result) {
  bool countName = false;
  if (!IsMemoName(upper, countName) || !ClaimEditSessionActive()) return false;
  Memo& memo = claimEditSession().EditFunctionMemo;
  const std::string key = MemoKey(upper, arguments);
  const auto it = MemoSlot(memo, key);
  if (it == memo.end() || it->first != key) return false;
  result = it->second;
  return true;
}

void StoreMemoOfUpper(std::string_view upper, std::string_view arguments, std::string_view result) {
  bool countName = false;
  if (!IsMemoName(upper, countName) || !ClaimEditSessionActive()) return;
  // A line-level count differs from line to line.
  if (countName && !arguments.starts_with("C")) return;
  Memo& memo = claimEditSession().EditFunctionMemo;
  std::string key = MemoKey(upper, arguments);
  const auto it = MemoSlot(memo, key);
  // The first stored result stays; a later one for the same key is dropped.
  if (it != memo.end() && it->first == key) return;
  memo.emplace(it, std::move(key), std::string(result));
}

// Kept reader parses, by record handle and expression text.
struct ArgumentKey {
  DATA4 record;
  std::string text;
};
// Being transparent, the comparison lets an ArgumentProbe search the map with a view, and a string
// is built only when a parse is added. The same text under two record handles makes two entries.
struct ArgumentKeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    if (a.record != b.record) return a.record < b.record;
    return std::string_view(a.text) < std::string_view(b.text);
  }
};
struct ArgumentProbe {
  DATA4 record;
  std::string_view text;
};
// Never destroyed: the engine frees the parses when it closes, which a
// process-wide owner may do after the statics of this file are gone.
std::map<ArgumentKey, EXPR4, ArgumentKeyLess>& argumentParses() {
  static auto* parses = new std::map<ArgumentKey, EXPR4, ArgumentKeyLess>;
  return *parses;
}
// A rule base whose argument texts change with every claim would otherwise
// keep a parse per claim.
constexpr std::size_t kMaxKeptArgumentParses = 4096;

// Holds a parse for one evaluation and frees it only if the map did not keep it. A failed parse
// throws from the constructor; the destructor does not run then, and there is nothing to free.
struct ParsedArgument {
  EXPR4 e = 0;
  bool owned = false;
  ParsedArgument(DATA4 record, std::string_view expression) {
    e = ParseArgumentExpression(record, expression, owned);
    if (e == 0) AbortEditFunction();
  }
  ~ParsedArgument() {
    if (owned) expr4free(e);
  }
  ParsedArgument(const ParsedArgument&) = delete;
  ParsedArgument& operator=(const ParsedArgument&) = delete;
};

// The session value an argument that is one claim reference stands for.
bool SessionShortcut(std::string_view expression, std::string& value) {
  const ClaimEditSession& session = claimEditSession();
  const std::uint8_t context = EditContext();
  const std::string_view p = context == kContextProfessionalClaim ? "BSCLAIM" : "BCCLAIM";
  const std::string_view e = common::TrimView(expression);
  // The lengths are compared first, so the substr calls that follow stay within the text. For
  // "DTOS(BCCLAIM->C_SERVFROM)" the parts are 5 + 7 + 2 + 10 + 1 = 25 characters; one extra
  // character, or lower case, fails the match and leaves the argument to the engine.
  auto is = [&](std::string_view prefix, std::string_view field, std::string_view suffix) {
    return e.size() == prefix.size() + p.size() + 2 + field.size() + suffix.size() && e.starts_with(prefix) &&
           e.substr(prefix.size(), p.size()) == p && e.substr(prefix.size() + p.size(), 2) == "->" &&
           e.substr(prefix.size() + p.size() + 2, field.size()) == field && e.ends_with(suffix);
  };
  if (is("", "C_LOB", "")) {
    value = session.Lob;
  } else if (context == kContextInstitutionalClaim && is("", "C_TOB", "")) {
    value = session.Tob;
  } else if (is("", "C_COBIND", "")) {
    value = session.CobIndicator;
  } else if (is("", "C_NPIEXPT", "")) {
    value = session.NpiException;
  } else if (is("DTOS(", "C_SERVFROM", ")") || is("", "C_SERVFROM", "")) {
    value = FormatYYYYMMDD(session.ServiceFrom);
  } else if (is("DTOS(", "C_SERVTHRU", ")")) {
    value = FormatYYYYMMDD(session.ServiceThru);
  } else {
    return false;
  }
  return true;
}

// The limit is forced into 1 to 255, so 0 still yields one character. Cutting comes before
// trimming, so leading blanks use up the limit: two blanks and "AB", cut at 3, become "A".
void CutAndTrim(std::string& value, int maxLength, bool trim) {
  if (maxLength < 1) maxLength = 1;
  if (maxLength > 255) maxLength = 255;
  if (value.size() > static_cast<std::size_t>(maxLength)) value.resize(static_cast<std::size_t>(maxLength));
  if (trim) value = common::Trim(value);
}

}  // namespace

void AbortEditFunction() { throw EditFunctionAbort(); }

// Replaces a row that already has this name. Lookups use the upper-case name, so one registered
// with lower-case letters would never be found.
void RegisterEditFunction(std::string name, EditFunction function) {
  functionTable()[std::move(name)] = function;
}

void UnregisterEditFunction(std::string_view name) {
  auto& table = functionTable();
  if (auto it = table.find(name); it != table.end()) table.erase(it);
}

// False means that the name is unknown or that the function threw; the two are not told apart.
// After a throw, result may hold whatever the function had written, so it counts only when the
// answer is true.
bool EvaluateEditFunction(DATA4 record, DATA4 header, std::string_view name, std::string_view arguments,
                          std::string& result) {
  // The names come in upper case from the rule texts: no copy for those.
  std::string folded;
  std::string_view upper = name;
  if (std::any_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; })) {
    UpperInto(name, folded);
    upper = folded;
  }
  if (FindMemoOfUpper(upper, arguments, result)) return true;
  const auto& table = functionTable();
  const auto it = table.find(upper);
  if (it == table.end()) return false;
  try {
    const EditCall call{record, header, upper, arguments};
    it->second(call, result);
  } catch (...) {
    // Leaving here skips the memo, so a failed evaluation is tried afresh at the next call.
    return false;
  }
  StoreMemoOfUpper(upper, arguments, result);
  return true;
}

ClaimSide SideOfContext(int context) {
  switch (context) {
    case 0:
    case 4:
    case 6:
    case 9:
    case 10:
    case 11:
    case 13:
      return ClaimSide::Institutional;
    case 1:
    case 5:
    case 7:
    case 12:
    case 14:
      return ClaimSide::Professional;
    // Contexts outside both groups belong to no claim side, for example 8, the start value in
    // EditEngineState.
    default:
      return ClaimSide::None;
  }
}

// The caller must free the returned parse exactly when owned comes back true. Otherwise the map
// holds it, and it stays usable until FreeArgumentParses. The result is 0 when the engine rejects
// the text.
EXPR4 ParseArgumentExpression(DATA4 record, std::string_view expression, bool& owned) {
  owned = true;
  const std::uint8_t context = EditContext();
  // Parses are kept only in the two claim contexts and with the setting on. A kept parse is tied
  // to its record handle, so it must not be used after that table is closed.
  const bool keep = core::settings().EnableEditParseOptimization &&
                    (context == kContextInstitutionalClaim || context == kContextProfessionalClaim);
  auto& parses = argumentParses();
  if (keep) {
    if (auto it = parses.find(ArgumentProbe{record, expression}); it != parses.end()) {
      owned = false;
      return it->second;
    }
  }
  const std::string text(expression);
  const EXPR4 e = expr4parse(record, text.c_str());
  // Once the map is full, new texts are still parsed but go to the caller as owned; the parses
  // already kept go on being found.
  if (e != 0 && keep && parses.size() < kMaxKeptArgumentParses) {
    parses.emplace(ArgumentKey{record, text}, e);
    owned = false;
  }
  return e;
}

// The map stores bare engine handles, so each must be freed before the entries are cleared.
void FreeArgumentParses() {
  auto& parses = argumentParses();
  for (auto& [key, e] : parses) expr4free(e);
  parses.clear();
}

void EvalArgumentText(DATA4 record, std::string_view expression, int maxLength, bool trim, std::string& value) {
  // Declared outside the block because expression may become a view of it and is read again when
  // the argument is parsed.
  std::string substituted;
  if (ClaimEditSessionActive()) {
    // Only an argument that is one claim reference alone is answered from
    // the session; anything around it goes to the engine with the literals.
    if (SessionShortcut(expression, value)) {
      CutAndTrim(value, maxLength, trim);
      return;
    }
    substituted.assign(expression);
    if (SubstituteClaimLiterals(substituted)) expression = substituted;
  }
  ParsedArgument parsed(record, expression);
  const char* text = expr4str(parsed.e);
  const int length = expr4lenCB(parsed.e);
  // The text lies in the engine's own storage, so it is copied while the parse is still alive. A
  // null pointer becomes an empty value.
  value = text ? text : "";
  if (length >= 0 && value.size() > static_cast<std::size_t>(length)) value.resize(static_cast<std::size_t>(length));
  CutAndTrim(value, maxLength, trim);
}

double EvalArgumentNumber(DATA4 record, std::string_view expression) {
  ParsedArgument parsed(record, expression);
  double value = 0;
  // A negative return is an engine error, not a number, and ends the whole function call.
  if (expr4double2(parsed.e, &value) < 0) AbortEditFunction();
  return value;
}

int EvalArgumentInteger(DATA4 record, std::string_view expression) {
  const double value = std::trunc(EvalArgumentNumber(record, expression));
  // Written as a negated range test so that NaN fails it too. The check must come before the cast,
  // since converting a double outside the int range is undefined. Truncation goes towards zero:
  // 2.9 gives 2 and -2.9 gives -2.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) AbortEditFunction();
  return static_cast<int>(value);
}

bool EvalArgumentLogical(DATA4 record, std::string_view expression) {
  ParsedArgument parsed(record, expression);
  // The engine answers positive for true, 0 for false and negative for an error, so the error must
  // be sorted out before the value is used as a truth.
  const int truth = expr4true(parsed.e);
  if (truth < 0) AbortEditFunction();
  return truth > 0;
}

// Splits at the first comma, even one inside quotes or parentheses. "A, B,C" gives first "A" and
// leaves " B,C", trimmed only when lastArgument is set. Without a comma first is empty and the
// whole text stays in rest.
void SplitCommaArgument(std::string& rest, std::string& first, bool lastArgument) {
  const std::size_t comma = rest.find(',');
  if (comma == std::string::npos) {
    first.clear();
    if (lastArgument) rest = common::Trim(rest);
    return;
  }
  first = common::Trim(std::string_view(rest).substr(0, comma));
  std::string remainder = rest.substr(comma + 1);
  rest = lastArgument ? common::Trim(remainder) : std::move(remainder);
}

// Splits at the first comma outside quotes: 'A,B', C gives 'A,B' and C, with the quotes left on.
// Without such a comma the whole text goes to first and rest becomes empty, the reverse of
// SplitCommaArgument.
void SplitQuotedArgument(std::string& rest, std::string& first) {
  rest = common::Trim(rest);
  char quote = 0;
  std::size_t separator = std::string::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char ch = rest[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (IsQuote(ch)) {
      quote = ch;
    } else if (ch == ',') {
      separator = i;
      break;
    }
  }
  if (separator == std::string::npos) {
    first = std::move(rest);
    rest.clear();
    return;
  }
  std::string candidate = common::Trim(std::string_view(rest).substr(0, separator));
  std::string after = common::Trim(std::string_view(rest).substr(separator + 1));
  if (!candidate.empty()) {
    first = std::move(candidate);
    rest = std::move(after);
  } else {
    // Nothing stands before the comma, so what follows it is taken as the argument: ", X" gives
    // first "X" and an empty rest.
    first = std::move(after);
    rest.clear();
  }
}

// Splits at the first comma outside parentheses, so a nested call stays whole: "SUBSTR(A,1,2), 5"
// gives "SUBSTR(A,1,2)" and "5". Quotes are not considered. When no comma separates, first takes
// everything and rest is emptied.
void SplitParenthesizedArgument(std::string& rest, std::string& first) {
  if (rest.empty()) {
    first.clear();
    return;
  }
  std::size_t separator = std::string::npos;
  if (rest.find('(') != std::string::npos) {
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '(') ++depth;
      if (rest[i] == ')') --depth;
      // A comma in the very first position is passed over here, whereas the branch for text
      // without parentheses splits at it.
      if (rest[i] == ',' && depth == 0 && i > 0) {
        separator = i;
        break;
      }
    }
    if (separator == std::string::npos) {
      first = std::move(rest);
      rest.clear();
      return;
    }
  } else {
    separator = rest.find(',');
    if (separator == std::string::npos) {
      first = common::Trim(rest);
      rest.clear();
      return;
    }
  }
  first = common::Trim(std::string_view(rest).substr(0, separator));
  rest = common::Trim(std::string_view(rest).substr(separator + 1));
}

void StripBlanksAndQuotes(std::string_view text, std::string& result) {
  result.clear();
  for (char ch : text) {
    if (ch != ' ' && !IsQuote(ch)) result += ch;
  }
}

void StripQuotes(std::string_view text, std::string& result) {
  result.clear();
  for (char ch : text) {
    if (!IsQuote(ch)) result += ch;
  }
}

void QuoteEditLiteral(std::string_view text, std::string& literal) { literal = dbaccess::QuoteExprText(text); }

// Joins quoted pieces linked by plus signs without calling the engine: 'AB' + "C" gives ABC, and
// [..] also counts as quotes. Anything else, including a trailing plus, returns false, and text
// may then hold the pieces read so far.
bool DecodeEditLiteral(std::string_view literal, std::string& text) {
  text.clear();
  std::string_view rest = common::TrimView(literal);
  if (rest.empty()) return false;
  while (true) {
    if (rest.empty()) return false;
    const char open = rest[0];
    const char close = open == '[' ? ']' : open;
    if (open != '\'' && open != '"' && open != '[') return false;
    const std::size_t end = rest.find(close, 1);
    if (end == std::string_view::npos) return false;
    text.append(rest.substr(1, end - 1));
    rest = common::TrimView(rest.substr(end + 1));
    if (rest.empty()) return true;
    if (rest[0] != '+') return false;
    rest = common::TrimView(rest.substr(1));
  }
}

// Every item has a bar on both sides, as in "|A|B|", so a search for "|A|" cannot hit part of a
// longer item.
void AppendBarListItem(std::string& list, std::string_view item) {
  if (list.empty()) list = "|";
  list += item;
  list += '|';
}

// Expands a comma list with ranges: "A08-A10, B1" gives A08, A09, A10 and B1. Empty items are
// skipped. A malformed range, or a list without items, returns false, and entries added before the
// bad range remain in list.
bool ExpandCodeList(std::string_view text, std::vector<std::string>& list) {
  list.clear();
  std::string_view rest = common::TrimView(text);
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = common::TrimView(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (!item.empty()) {
      const std::size_t dash = item.find('-');
      if (dash == std::string_view::npos) {
        list.emplace_back(item);
      } else {
        std::string_view from = common::TrimView(item.substr(0, dash));
        std::string_view to = common::TrimView(item.substr(dash + 1));
        if (from.size() != to.size()) return false;
        std::size_t prefixLength = 0;
        for (std::size_t i = 0; i < from.size(); ++i) {
          // The prefix ends after the last character that is not a digit, so only the trailing
          // digits count up: "A1B07" splits into "A1B" and "07".
          if (from[i] < '0' || from[i] > '9') prefixLength = i + 1;
        }
        // The lower bound has no trailing digits to count from; a lone "-" ends here as well.
        if (prefixLength == from.size()) return false;
        const std::string_view prefix = from.substr(0, prefixLength);
        if (!to.starts_with(prefix)) return false;
        from.remove_prefix(prefixLength);
        to.remove_prefix(prefixLength);
        long long low = 0, high = 0;
        auto readInteger = [](std::string_view digits, long long& value) {
          const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
          return ec == std::errc() && end == digits.data() + digits.size();
        };
        // The upper bound may still hold other characters after the prefix: "A08-AX9" leaves "X9",
        // which is refused, as are a number too large for long long and a descending range.
        if (!readInteger(from, low) || !readInteger(to, high) || high < low) return false;
        const int width = static_cast<int>(from.size());
        for (long long number = low; number <= high; ++number) {
          std::string digits = std::to_string(number);
          // Leading zeros are put back to the width of the lower bound, so 9 in "A08-A10" becomes
          // "09".
          if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
          list.push_back(std::string(prefix) + digits);
        }
      }
    }
    if (comma == std::string_view::npos) break;
  }
  return !list.empty();
}

// Reads a set such as ['A'..'C', 'X'], which turns on A, B, C and X. The opening bracket may be
// absent, but without a closing one the set stays empty and nothing is thrown. A malformed element
// aborts the function call.
void ParseCharSetArgument(std::string_view text, std::bitset<256>& chars) {
  chars.reset();
  std::string_view rest = common::TrimView(text);
  if (const std::size_t open = rest.find('['); open != std::string_view::npos) rest = rest.substr(open + 1);
  const std::size_t close = rest.find(']');
  rest = close == std::string_view::npos ? std::string_view() : common::TrimView(rest.substr(0, close));
  auto literalChar = [](std::string_view element, unsigned char& ch) {
    if (element.size() != 3 || !IsQuote(element[0]) || !IsQuote(element[2])) return false;
    ch = static_cast<unsigned char>(element[1]);
    return true;
  };
  while (!rest.empty()) {
    // Elements are trimmed: a quoted comma after a blank is still one.
    rest = common::TrimView(rest);
    std::size_t end;
    if (rest.size() >= 2 && IsQuote(rest[0]) && rest[1] == ',') {
      // The element begins with a quoted comma, so the search for the separator starts behind it;
      // otherwise ',' would be cut in two.
      end = rest.find(',', 2);
    } else {
      end = rest.find(',');
    }
    const std::string_view element = common::TrimView(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (element.empty()) continue;
    unsigned char low = 0, high = 0;
    if (literalChar(element, low)) {
      chars.set(low);
      continue;
    }
    const std::size_t dots = element.find("..");
    if (dots == std::string_view::npos || !literalChar(common::TrimView(element.substr(0, dots)), low) ||
        !literalChar(common::TrimView(element.substr(dots + 2)), high) || high < low)
      AbortEditFunction();
    // The counter is wider than a character, so a range that ends at 255 terminates instead of
    // wrapping to 0.
    for (unsigned ch = low; ch <= high; ++ch) chars.set(ch);
  }
}

// Folds the name before the lookup. EvaluateEditFunction has done that already and calls the inner
// function directly.
bool FindEditFunctionMemo(std::string_view name, std::string_view arguments, std::string& result) {
  std::string upper;
  UpperInto(name, upper);
  return FindMemoOfUpper(upper, arguments, result);
}

void StoreEditFunctionMemo(std::string_view name, std::string_view arguments, std::string_view result) {
  std::string upper;
  UpperInto(name, upper);
  StoreMemoOfUpper(upper, arguments, result);
}

}  // namespace edits
