// What the dBASE expression language lacks: text tests, 32-bit integer
// arithmetic, the future-date policy, the edit context's name, the dated NPI
// mandate rules and the ANSI reference qualifiers of a line of business.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dated_rules.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "edits/argument_parses.h"
#include "edits/functions/function_support.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// A parse of an argument against the record, freed when not kept.
class Parsed {
 public:
  Parsed(DATA4 record, std::string_view expression) {
    if (common::TrimView(expression).empty()) AbortEditFunction();
    e_ = ParseArgumentExpression(record, expression, owned_);
    if (e_ == 0) AbortEditFunction();
  }
  ~Parsed() {
    if (owned_) expr4free(e_);
  }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  EXPR4 get() const { return e_; }

 private:
  EXPR4 e_ = 0;
  bool owned_ = false;
};

// The engine pads a character value to its expression's width, so a
// trimmed part ends in blanks it does not hold. The value as the expression
// builds it is found from its parts: the terms joined by + and - at the top
// level, the trim and case functions around a whole term, and any other
// term as the engine reads it.
bool HasTrim(std::string_view expression) {
  for (std::size_t at = expression.find('('); at != std::string_view::npos; at = expression.find('(', at + 1))
    if (at >= 4 && UpperText(expression.substr(at - 4, 4)) == "TRIM") return true;
  return false;
}

// Splits at + and - outside quotes and parentheses; a sign that opens a
// term (unary) stays with it.
std::vector<std::pair<char, std::string_view>> TopLevelTerms(std::string_view e) {
  std::vector<std::pair<char, std::string_view>> terms;
  int depth = 0;
  char quote = 0;
  char op = '+';
  std::size_t start = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char ch = e[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"' || ch == '[') {
      quote = ch == '[' ? ']' : ch;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      --depth;
    } else if (depth == 0 && (ch == '+' || ch == '-') && !common::TrimView(e.substr(start, i - start)).empty()) {
      terms.emplace_back(op, common::TrimView(e.substr(start, i - start)));
      op = ch;
      start = i + 1;
    }
  }
  terms.emplace_back(op, common::TrimView(e.substr(start)));
  return terms;
}

// The argument of a one-argument function wrapping the whole term, or
// nothing.
bool WrappedBy(std::string_view term, std::string_view name, std::string_view& inner) {
  if (term.size() <= name.size() + 1 || UpperText(term.substr(0, name.size())) != name) return false;
  const std::string_view rest = common::TrimView(term.substr(name.size()));
  if (rest.empty() || rest.front() != '(' || rest.back() != ')') return false;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char ch = rest[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')' && --depth == 0 && i != rest.size() - 1) {
      return false;
    }
  }
  inner = rest.substr(1, rest.size() - 2);
  return true;
}

std::string EngineText(const EditCall& call, std::string_view expression) {
  Parsed parsed(call.Record, expression);
  if (expr4typeCB(parsed.get()) != 'C') AbortEditFunction();
  const char* text = expr4str(parsed.get());
  return text ? text : "";
}

std::string BuiltText(const EditCall& call, std::string_view expression) {
  const std::string_view e = common::TrimView(expression);
  if (!HasTrim(e)) return EngineText(call, e);
  const auto terms = TopLevelTerms(e);
  if (terms.size() > 1) {
    std::string value;
    for (const auto& [op, term] : terms) {
      const std::string part = BuiltText(call, term);
      if (op == '+') {
        value += part;
      } else {
        // dBASE's string minus moves the left side's trailing blanks to the end.
        const std::size_t kept = value.find_last_not_of(' ') + 1;
        const std::size_t blanks = value.size() - kept;
        value.resize(kept);
        value.append(part).append(blanks, ' ');
      }
    }
    return value;
  }
  std::string_view inner;
  if (WrappedBy(e, "TRIM", inner) || WrappedBy(e, "RTRIM", inner)) return TrimRight(BuiltText(call, inner));
  if (WrappedBy(e, "ALLTRIM", inner)) return common::Trim(BuiltText(call, inner));
  if (WrappedBy(e, "LTRIM", inner)) {
    const std::string value = BuiltText(call, inner);
    const std::size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
  }
  if (WrappedBy(e, "UPPER", inner)) return UpperText(BuiltText(call, inner));
  if (WrappedBy(e, "", inner)) return BuiltText(call, inner);
  return EngineText(call, e);
}

// The whole character value of the expression, as the expression builds it.
std::string CharacterValue(const EditCall& call, std::string_view expression) {
  // Parsed whole first: a failed parse or another type fails the call.
  std::string value = EngineText(call, expression);
  if (HasTrim(expression)) value = BuiltText(call, expression);
  return value;
}

// The numeric value truncated toward zero, in the 32-bit range.
std::int64_t TruncatedValue(const EditCall& call, std::string_view expression, bool round = false) {
  Parsed parsed(call.Record, expression);
  const int type = expr4typeCB(parsed.get());
  if (type != 'N' && type != 'F') AbortEditFunction();
  double value = 0;
  if (expr4double2(parsed.get(), &value) < 0) AbortEditFunction();
  value = round ? std::rint(value) : std::trunc(value);
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) AbortEditFunction();
  return static_cast<std::int64_t>(value);
}

std::int64_t InRange(std::int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) AbortEditFunction();
  return value;
}

void IsInteger(const EditCall& call, std::string& result) {
  const std::string value = CharacterValue(call, common::Trim(call.Arguments));
  bool digits = true;
  for (char ch : value) digits = digits && ch >= '0' && ch <= '9';
  result = EditLogical(digits);
}

void StrLen(const EditCall& call, std::string& result) {
  result = std::to_string(TrimRight(CharacterValue(call, common::Trim(call.Arguments))).size());
}

// The value without trailing blanks and the count of its characters in the
// set; the set is not read for an empty value.
void CountInSet(const EditCall& call, std::size_t& length, std::size_t& inSet) {
  std::string rest(call.Arguments), expression;
  SplitParenthesizedArgument(rest, expression);
  if (expression.empty() || rest.empty()) AbortEditFunction();
  const std::string value = TrimRight(CharacterValue(call, expression));
  length = value.size();
  inSet = 0;
  if (value.empty()) return;
  std::bitset<256> chars;
  ParseCharSetArgument(rest, chars);
  for (char ch : value) inSet += chars.test(static_cast<unsigned char>(ch));
}

void CheckStr(const EditCall& call, std::string& result) {
  std::size_t length = 0, inSet = 0;
  CountInSet(call, length, inSet);
  result = EditLogical(inSet == length);
}

void CountChars(const EditCall& call, std::string& result) {
  std::size_t length = 0, inSet = 0;
  CountInSet(call, length, inSet);
  result = std::to_string(inSet);
}

void TwoValues(const EditCall& call, std::int64_t& a, std::int64_t& b) {
  std::string rest(call.Arguments), first;
  SplitParenthesizedArgument(rest, first);
  if (first.empty() || rest.empty()) AbortEditFunction();
  a = TruncatedValue(call, first);
  b = TruncatedValue(call, rest);
}

void IntegerSum(const EditCall& call, std::string& result) {
  std::int64_t a = 0, b = 0;
  TwoValues(call, a, b);
  result = std::to_string(InRange(a + b));
}

// In 64 bits: the one quotient that leaves the 32-bit range is then caught.
void IntegerDiv(const EditCall& call, std::string& result) {
  std::int64_t a = 0, b = 0;
  TwoValues(call, a, b);
  result = b == 0 ? "0" : std::to_string(InRange(a / b));
}

void IntegerMod(const EditCall& call, std::string& result) {
  std::int64_t a = 0, b = 0;
  TwoValues(call, a, b);
  if (b == 0) {
    result = "0";
    return;
  }
  // In 64 bits the remainder of -2147483648 by -1 is 0, as it fits.
  result = std::to_string(a % b);
}

std::string OneArgument(const EditCall& call) {
  std::string rest(call.Arguments), first;
  SplitParenthesizedArgument(rest, first);
  if (first.empty()) AbortEditFunction();
  return first;
}

void RealTrunc(const EditCall& call, std::string& result) {
  result = std::to_string(TruncatedValue(call, OneArgument(call)));
}

// Halfway values go to the even integer.
void RealRound(const EditCall& call, std::string& result) {
  result = std::to_string(TruncatedValue(call, OneArgument(call), true));
}

void AllowFutureDates(const EditCall&, std::string& result) {
  result = EditLogical(core::settings().SkipDateVersusTodayCheck);
}

void GetEditContext(const EditCall&, std::string& result) {
  static constexpr const char* kNames[] = {"BCCLAIM", "BSCLAIM",  "PATIENT", "PAYER",  "BCPROV",
                                           "BSPROV",  "BCROSTER", "BSROSTER", "SUBMIT", "BCPOC",
                                           "BCMEDAT", "BCELIG",   "BSELIG",  "BCELIGSERV", "BSELIGSERV"};
  const int context = EditContext();
  QuoteEditLiteral(context >= 0 && context <= 14 ? kNames[context] : "", result);
}

bool IsNpiMode(std::string_view word) {
  return word == "MOST" || word == "SMALL" || word == "MOST_PRI" || word == "SMALL_PRI" || word == "MOST_SEC" ||
         word == "SMALL_SEC";
}

void NpiIsRequired(const EditCall& call, std::string& result) {
  const std::string text = UpperText(call.Arguments);
  const CommaCut first = CutAtComma(text);
  const CommaCut second = CutAtComma(first.rest);
  const std::string secondArgument = second.first;
  const std::string thirdArgument = common::Trim(second.rest);
  std::string payerExpression, mode;
  if (IsNpiMode(secondArgument)) {
    mode = secondArgument;
  } else {
    payerExpression = secondArgument;
    mode = thirdArgument;
  }
  if (first.first.empty()) AbortEditFunction();
  const std::string lob = ArgumentText(call, first.first, 3, true);
  const std::string payerId = payerExpression.empty() ? std::string() : ArgumentText(call, payerExpression, 9, true);
  if (mode.empty() || mode == "MOST") mode = "MOST_PRI";
  if (mode == "SMALL") mode = "SMALL_PRI";
  if (mode != "MOST_PRI" && mode != "SMALL_PRI" && mode != "MOST_SEC" && mode != "SMALL_SEC") AbortEditFunction();
  const int context = EditContext();
  RequireContext({0, 1, 4, 5, 7, 11, 12, 13, 14});
  result = EditLogical(false);
  if (context == kContextInstitutionalClaim || context == kContextProfessionalClaim) {
    const std::string exception = ArgumentText(
        call, context == kContextInstitutionalClaim ? "BCCLAIM->C_NPIEXPT" : "BSCLAIM->C_NPIEXPT", 1, true);
    if (exception == "Y") return;
  }
  const core::GlobalLists& lists = core::globalLists();
  const common::TMandatedNPIControlList* rules = nullptr;
  switch (context) {
    case 0: case 4: rules = &lists.MasterUB92MandateNPIControlList; break;
    case 1: case 5: case 7: rules = &lists.Master1500MandateNPIControlList; break;
    case 11: case 13: rules = &lists.MasterUB92MandateNPIControlList270; break;
    default: rules = &lists.Master1500MandateNPIControlList270; break;
  }
  const common::TMandatedNPIControlInfo* rule = common::FindMandatedNPIControlRule(*rules, lob, payerId, Today());
  if (rule == nullptr) return;
  bool required = false;
  if (mode == "MOST_PRI") required = rule->RequiredStage3Primary || rule->RequiredStage4Primary;
  if (mode == "SMALL_PRI") required = rule->RequiredStage4Primary;
  if (mode == "MOST_SEC") required = rule->RequiredStage3Secondary || rule->RequiredStage4Secondary;
  if (mode == "SMALL_SEC") required = rule->RequiredStage4Secondary;
  result = EditLogical(required);
}

void GetAnsiRefQualifiers(const EditCall& call, std::string& result) {
  const CommaCut cut = CutAtComma(call.Arguments);
  if (cut.first.empty()) AbortEditFunction();
  std::string separator;
  StripBlanksAndQuotes(cut.rest, separator);
  if (separator.empty()) separator = ",";
  const core::Settings& s = core::settings();
  const std::string& institutional = s.AnsiUB92StandardReferenceQualifiers;
  const std::string& professional = s.Ansi1500StandardReferenceQualifiers;
  std::string table;
  switch (SideOfContext(EditContext())) {
    case ClaimSide::Institutional: table = institutional; break;
    case ClaimSide::Professional: table = professional; break;
    case ClaimSide::None:
      RequireContext({kContextPatient, kContextPayer, kContextOther});
      table = institutional + professional;
      break;
  }
  const std::string lob = ArgumentText(call, cut.first, 3, true);
  std::string qualifiers = "NONE";
  const std::string probe = "|" + lob + "-";
  if (const std::size_t at = table.find(probe); at != std::string::npos) {
    const std::size_t from = at + probe.size();
    qualifiers = table.substr(from, table.find('|', from) - from);
    if (separator != ",") {
      // One pass over the list as found: a separator holding a comma is
      // pasted, not replaced again.
      std::string replaced;
      for (char ch : qualifiers) {
        if (ch == ',') replaced += separator;
        else replaced += ch;
      }
      qualifiers = std::move(replaced);
    }
  }
  // Always in single quotes, whatever the setting holds.
  result.assign(1, '\'').append(qualifiers).push_back('\'');
}

constexpr EditFunctionEntry kScalarFunctions[] = {
    {"RWT_IS_INTEGER", IsInteger},
    {"RWT_STRLEN", StrLen},
    {"RWT_CHECK_STR", CheckStr},
    {"RWT_COUNT_CHARS", CountChars},
    {"RWT_INTEGER_SUM", IntegerSum},
    {"RWT_INTEGER_DIV", IntegerDiv},
    {"RWT_INTEGER_MOD", IntegerMod},
    {"RWT_REAL_TRUNC", RealTrunc},
    {"RWT_REAL_ROUND", RealRound},
    {"RWT_ALLOW_FUTURE_DATES", AllowFutureDates},
    {"RWT_GET_EDIT_CONTEXT", GetEditContext},
    {"RWT_NPI_IS_REQUIRED", NpiIsRequired},
    {"RWT_GET_ANSI_REF_QUALIFIERS", GetAnsiRefQualifiers},
};

}  // namespace

std::span<const EditFunctionEntry> ScalarFunctions() { return kScalarFunctions; }

}  // namespace edits
