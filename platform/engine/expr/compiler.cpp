// Lexer, parser and type checker. The parser emits postfix code as it goes
// (no syntax tree), so long chains of .AND./.OR. terms cost no recursion.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "platform/engine/expr/date_picture.h"
#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/expr/number_format.h"
#include "platform/engine/expr/program.h"

namespace platform::expr::detail {

namespace {

// Widths and decimals derived for numeric results are held to these limits by capWidth and
// capDecimals; the value of a constant is not touched by them.
constexpr int kMaxNumberWidth = 20;
constexpr int kMaxDecimals = 15;
constexpr int kIntegerWidth = 10;
// Upper bound of a string built from a constant count (SPACE, REPLICATE…).
constexpr int kMaxBuiltString = 65535;

// Thrown by fail from any depth of the lexer or parser and turned into a ParseError in compile, so
// the parse methods need no error returns. `position` is a zero-based offset into the text.
struct CompileError {
  int code;
  int position;
  std::string detail;
};

[[noreturn]] void fail(int code, int position, std::string detail = {}) {
  throw CompileError{code, position, std::move(detail)};
}

enum class Tok {
  End, Number, String, Logical, Date, Ident, Arrow, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Power, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Dollar, And, Or, Not,
};

// Which fields count depends on `kind`: num, numWidth and numDecimals for Number, str for String
// and Ident, logical for Logical, date for Date. `pos` is set for every token, End included, so
// that errors can point at it.
struct Token {
  Tok kind = Tok::End;
  int pos = 0;
  double num = 0;
  int numWidth = 0;
  int numDecimals = 0;
  std::string str;  // string literal value, or upper-cased identifier
  bool logical = false;
  std::int32_t date = 0;
};

// ASCII only and independent of the locale; bytes above 127 pass unchanged and cannot start an
// identifier.
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return (toUpper(c) >= 'A' && toUpper(c) <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Skips blanks and returns one token. At the end of the text it keeps returning End, so the
  // parser may look again without harm. The order of the tests matters: a point before a digit
  // starts a number, another point starts a dotted word, and operators come last.
  Token next() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' ||
                                  text_[at_] == '\n'))
      ++at_;
    Token t;
    t.pos = static_cast<int>(at_);
    if (at_ >= text_.size()) return t;
    const char c = text_[at_];
    // The zero byte stands for "no next character", so a two-character operator cannot match past
    // the end.
    const char n = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    if (isDigit(c) || (c == '.' && isDigit(n))) return number(t);
    if (c == '.') return dotted(t);
    if (isIdentStart(c)) {
      std::size_t end = at_;
      while (end < text_.size() && isIdentChar(text_[end])) ++end;
      t.kind = Tok::Ident;
      t.str.reserve(end - at_);
      for (std::size_t i = at_; i < end; ++i) t.str.push_back(toUpper(text_[i]));
      at_ = end;
      return t;
    }
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      // There is no escape for the closing mark: the literal ends at the first one. A text holding
      // one kind of quote has to be written with another, as in "it's" or [it's].
      const std::size_t end = text_.find(close, at_ + 1);
      if (end == std::string_view::npos) fail(kExprUnterminatedString, t.pos);
      t.kind = Tok::String;
      t.str.assign(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return t;
    }
    if (c == '{') {
      const std::size_t end = text_.find('}', at_ + 1);
      if (end == std::string_view::npos) fail(kExprBadDateLiteral, t.pos, "no closing }");
      bool valid = false;
      // Everything between the braces goes to the picture parser, and its `valid` flag alone
      // decides whether the literal is accepted.
      t.date = parseDatePicture(text_.substr(at_ + 1, end - at_ - 1), "MM/DD/CCYY", 1900, &valid);
      if (!valid) fail(kExprBadDateLiteral, t.pos);
      t.kind = Tok::Date;
      at_ = end + 1;
      return t;
    }
    at_ += 1;
    switch (c) {
      case '(': t.kind = Tok::LParen; break;
      case ')': t.kind = Tok::RParen; break;
      case ',': t.kind = Tok::Comma; break;
      case '+': t.kind = Tok::Plus; break;
      case '-':
        // "->" is taken as one token even between numbers, so 5->3 is not read as a minus and a
        // greater-than.
        if (n == '>') {
          t.kind = Tok::Arrow;
          ++at_;
        } else {
          t.kind = Tok::Minus;
        }
        break;
      case '*':
        if (n == '*') {
          t.kind = Tok::Power;
          ++at_;
        } else {
          t.kind = Tok::Star;
        }
        break;
      case '/': t.kind = Tok::Slash; break;
      case '^': t.kind = Tok::Power; break;
      case '$': t.kind = Tok::Dollar; break;
      case '#': t.kind = Tok::Ne; break;
      case '=':
        if (n == '=') {
          t.kind = Tok::ExactEq;
          ++at_;
        } else {
          t.kind = Tok::Eq;
        }
        break;
      case '!':
        if (n == '=') {
          t.kind = Tok::Ne;
          ++at_;
        } else {
          t.kind = Tok::Not;
        }
        break;
      case '<':
        if (n == '=') {
          t.kind = Tok::Le;
          ++at_;
        } else if (n == '>') {
          t.kind = Tok::Ne;
          ++at_;
        } else {
          t.kind = Tok::Lt;
        }
        break;
      case '>':
        if (n == '=') {
          t.kind = Tok::Ge;
          ++at_;
        } else {
          t.kind = Tok::Gt;
        }
        break;
      default:
        fail(kExprSyntax, t.pos, std::string("unexpected character '") + c + "'");
    }
    return t;
  }

 private:
  Token number(Token& t) {
    // The digits before the point may be missing: for ".5" this loop takes nothing and the point
    // is handled below.
    const std::size_t start = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    int decimals = 0;
    // "12.AND." is 12 followed by .AND.; "12." alone is 12.
    if (at_ < text_.size() && text_[at_] == '.' &&
        !(at_ + 1 < text_.size() && isIdentStart(text_[at_ + 1]))) {
      ++at_;
      while (at_ < text_.size() && isDigit(text_[at_])) {
        ++at_;
        ++decimals;
      }
    }
    t.kind = Tok::Number;
    t.num = parseLeadingNumber(text_.substr(start, at_ - start));
    // The width counts the characters as written, point included: "12.50" gives width 5 and 2
    // decimals, ".5" gives width 2 and 1 decimal.
    t.numWidth = std::min(static_cast<int>(at_ - start), kMaxNumberWidth);
    t.numDecimals = std::min(decimals, kMaxDecimals);
    return t;
  }

  Token dotted(Token& t) {
    std::size_t end = at_ + 1;
    while (end < text_.size() && isIdentStart(text_[end])) ++end;
    // Demands at least one letter and a closing point, so both ".." and ".AND" without its second
    // point are errors.
    if (end >= text_.size() || text_[end] != '.' || end == at_ + 1)
      fail(kExprSyntax, t.pos, "unexpected '.'");
    std::string word;
    for (std::size_t i = at_ + 1; i < end; ++i) word.push_back(toUpper(text_[i]));
    if (word == "AND") t.kind = Tok::And;
    else if (word == "OR") t.kind = Tok::Or;
    else if (word == "NOT") t.kind = Tok::Not;
    else if (word == "T" || word == "Y") t.kind = Tok::Logical, t.logical = true;
    else if (word == "F" || word == "N") t.kind = Tok::Logical, t.logical = false;
    else fail(kExprSyntax, t.pos, "unknown operator ." + word + ".");
    at_ = end + 1;
    return t;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// What the code emitted so far leaves on the stack for one subexpression.
struct Info {
  // Decides which operators and functions accept the value; 'F' fields count as 'N' here and are
  // marked by floatField alone.
  char type = 'C';  // C N D L
  // Lets a bare float field give the whole program type 'F'. Operators build a new Info and so
  // lose it; parentheses and a minus sign clear it, while a plus sign leaves it.
  bool floatField = false;
  int length = 0;
  int decimals = 0;
  // False when the length cannot be known at compile time, as for a memo field or SPACE with a
  // computed count. `length` is then no reliable size.
  bool fixed = true;
  bool isConst = false;  // a literal (after folding a prefix sign)
  // Set for number literals only. It mirrors the value in the constant slot, so a folded minus
  // sign has to change both.
  double constNum = 0;
  int pos = 0;
};

const char* typeName(char type) {
  switch (type) {
    case 'C': return "character";
    case 'N': return "numeric";
    case 'D': return "date";
    default: return "logical";
  }
}

int capWidth(int width) { return std::clamp(width, 1, kMaxNumberWidth); }
int capDecimals(int decimals) { return std::clamp(decimals, 0, kMaxDecimals); }

// The one way to build a numeric result, so widths stay within 1 to 20 and decimals within 0 to 15
// however long a chain of operators gets.
Info numeric(int width, int decimals, int pos) {
  Info i;
  i.type = 'N';
  i.length = capWidth(width);
  i.decimals = capDecimals(decimals);
  i.pos = pos;
  return i;
}

Info character(int length, bool fixed, int pos) {
  Info i;
  i.type = 'C';
  // The cap leaves room for two lengths to be compared or adjusted by one without overflowing an
  // int.
  i.length = std::clamp(length, 0, 1 << 30);
  i.fixed = fixed;
  i.pos = pos;
  return i;
}

Info typed(char type, int length, int pos) {
  Info i;
  i.type = type;
  i.length = length;
  i.pos = pos;
  return i;
}

// One row per callable name. The argument types are indexed by argument number, so the string
// needs as many characters as maxArgs.
struct FunctionSpec {
  const char* name;
  Op op;
  int minArgs;
  int maxArgs;
  const char* argTypes;  // per argument: C N D L, X = N or D, * = any
};

// Two names may share an op, as TRIM and RTRIM do. For IIF the op only marks the function, since
// parseCall emits its jumps; for EMPTY it is a starting point that finishCall swaps by argument
// type.
constexpr FunctionSpec kFunctions[] = {
    {"SUBSTR", Op::Substr, 2, 3, "CNN"},   {"LEFT", Op::Left, 2, 2, "CN"},
    {"RIGHT", Op::Right, 2, 2, "CN"},      {"TRIM", Op::Trim, 1, 1, "C"},
    {"RTRIM", Op::Trim, 1, 1, "C"},        {"LTRIM", Op::LTrim, 1, 1, "C"},
    {"ALLTRIM", Op::AllTrim, 1, 1, "C"},   {"UPPER", Op::Upper, 1, 1, "C"},
    {"LOWER", Op::Lower, 1, 1, "C"},       {"SPACE", Op::Space, 1, 1, "N"},
    {"REPLICATE", Op::Replicate, 2, 2, "CN"}, {"PADL", Op::PadL, 2, 3, "CNC"},
    {"PADR", Op::PadR, 2, 3, "CNC"},       {"AT", Op::At, 2, 2, "CC"},
    {"LEN", Op::Len, 1, 1, "C"},           {"CHR", Op::Chr, 1, 1, "N"},
    {"ASC", Op::Asc, 1, 1, "C"},           {"STR", Op::Str, 1, 3, "NNN"},
    {"VAL", Op::Val, 1, 1, "C"},           {"ABS", Op::Abs, 1, 1, "N"},
    {"INT", Op::Int, 1, 1, "N"},           {"ROUND", Op::Round, 2, 2, "NN"},
    {"MOD", Op::Mod, 2, 2, "NN"},          {"MAX", Op::Max, 2, 2, "XX"},
    {"MIN", Op::Min, 2, 2, "XX"},          {"DTOS", Op::Dtos, 1, 1, "D"},
    {"STOD", Op::Stod, 1, 1, "C"},         {"DTOC", Op::Dtoc, 1, 1, "D"},
    {"CTOD", Op::Ctod, 1, 1, "C"},         {"DATE", Op::Date, 0, 0, ""},
    {"YEAR", Op::Year, 1, 1, "D"},         {"MONTH", Op::Month, 1, 1, "D"},
    {"DAY", Op::Day, 1, 1, "D"},           {"DOW", Op::Dow, 1, 1, "D"},
    {"CDOW", Op::Cdow, 1, 1, "D"},         {"CMONTH", Op::Cmonth, 1, 1, "D"},
    {"IIF", Op::JumpIfFalse, 3, 3, "L**"}, {"EMPTY", Op::EmptyC, 1, 1, "*"},
    {"RECNO", Op::RecNo, 0, 0, ""},        {"DELETED", Op::Deleted, 0, 0, ""},
};

// Only full names match. The comparison is exact, which works because the lexer has already put
// identifiers in upper case.
const FunctionSpec* findFunction(std::string_view name) {
  for (const auto& f : kFunctions)
    if (name == f.name) return &f;
  return nullptr;
}

// Recursive descent with one token of lookahead in tok_. Each parse method emits the code for what
// it read and returns an Info for the one value this leaves on the stack. From loosest to tightest
// the levels are .OR., .AND., .NOT., relations, + and -, * and /, power, sign, and single values.
// Binary operators of one level group from the left.
class Compiler {
 public:
  Compiler(std::string_view text, Binder& binder, Program& program)
      : lexer_(text), binder_(binder), p_(program) {}

  Info compileAll() {
    advance();
    if (tok_.kind == Tok::End) fail(kExprEmpty, 0);
    Info result = parseOr();
    // Checked before the general case so that a stray ")" gets its own error code.
    if (tok_.kind == Tok::RParen) fail(kExprUnbalancedParentheses, tok_.pos, "unexpected ')'");
    if (tok_.kind != Tok::End) fail(kExprSyntax, tok_.pos, "unexpected text after the expression");
    // A complete expression leaves exactly one value; another count would mean a wrong stackDelta
    // in some emit call.
    assert(sp_ == 1);
    return result;
  }

 private:
  void advance() { tok_ = lexer_.next(); }

  // stackDelta is the net change in stack depth made by the instruction. The highest depth reached
  // becomes maxStack, from which compile sizes the stack once, so a delta that is too low would
  // make that stack too small.
  void emit(Op op, std::int32_t a, int stackDelta) {
    p_.code.push_back({op, a});
    sp_ += stackDelta;
    p_.maxStack = std::max(p_.maxStack, static_cast<std::size_t>(std::max(sp_, 0)));
  }

  // Emits a jump with target 0 and returns its index; the caller must hand that index to patch
  // once the target is known.
  std::size_t emitJump(Op op, int stackDelta) {
    emit(op, 0, stackDelta);
    return p_.code.size() - 1;
  }

  // Points the jump at the next instruction to be emitted, so it has to be called right after the
  // code to be skipped.
  void patch(std::size_t at) { p_.code[at].a = static_cast<std::int32_t>(p_.code.size()); }

  // Bounds the recursion for parentheses, calls, signs and .NOT., so deeply nested text fails with
  // an error instead of exhausting the native stack. A fail in between skips leave, which does no
  // harm as the compiler object is given up then.
  void enter(int pos) {
    if (++depth_ > kMaxNesting) fail(kExprTooComplex, pos);
  }
  void leave() { --depth_; }

  // --- grammar -------------------------------------------------------------

  Info parseOr() {
    Info left = parseAnd();
    while (tok_.kind == Tok::Or) {
      const int pos = tok_.pos;
      requireLogical(left, ".OR.", pos);
      // The jump sits between the two operands, so the right one can be skipped. The -1 describes
      // the path that goes on: the left value is dropped and the right one takes its place, which
      // keeps the depth at one value per chain however many terms follow.
      const std::size_t jump = emitJump(Op::OrJump, -1);
      advance();
      Info right = parseAnd();
      requireLogical(right, ".OR.", pos);
      patch(jump);
      left = typed('L', 1, left.pos);
    }
    return left;
  }

  Info parseAnd() {
    Info left = parseNot();
    while (tok_.kind == Tok::And) {
      const int pos = tok_.pos;
      requireLogical(left, ".AND.", pos);
      // Same scheme as in parseOr. As each term is patched before the next jump is emitted, a jump
      // leads to the next .AND. of the chain, not straight to its end.
      const std::size_t jump = emitJump(Op::AndJump, -1);
      advance();
      Info right = parseNot();
      requireLogical(right, ".AND.", pos);
      patch(jump);
      left = typed('L', 1, left.pos);
    }
    return left;
  }

  Info parseNot() {
    if (tok_.kind != Tok::Not) return parseRelation();
    const int pos = tok_.pos;
    enter(pos);
    advance();
    // Calls itself, so .NOT. .NOT. X works. The operand extends over a whole relation: .NOT. A = B
    // means .NOT. (A = B).
    Info operand = parseNot();
    requireLogical(operand, ".NOT.", pos);
    emit(Op::Not, 0, 0);
    leave();
    return typed('L', 1, pos);
  }

  // Relations chain from the left: in A = B = C the logical result of A = B is compared with C,
  // which must then be logical too.
  Info parseRelation() {
    Info left = parseAdditive();
    for (;;) {
      const Tok kind = tok_.kind;
      Rel rel;
      switch (kind) {
        case Tok::Eq: case Tok::ExactEq: rel = Rel::Eq; break;
        case Tok::Ne: rel = Rel::Ne; break;
        case Tok::Lt: rel = Rel::Lt; break;
        case Tok::Le: rel = Rel::Le; break;
        case Tok::Gt: rel = Rel::Gt; break;
        case Tok::Ge: rel = Rel::Ge; break;
        // The value is not used for "$"; the case is needed so that the token does not fall into
        // the default and end the relation.
        case Tok::Dollar: rel = Rel::Eq; break;
        default: return left;
      }
      const int pos = tok_.pos;
      advance();
      Info right = parseAdditive();
      const char* name = operatorName(kind);
      if (left.type != right.type) mismatch(left, right, name, pos);
      if (kind == Tok::Dollar) {
        if (left.type != 'C') mismatch(left, right, name, pos);
        emit(Op::Contains, 0, -1);
      } else if (left.type == 'C') {
        // "=" and "==" share Rel::Eq and differ only in the op chosen here, and only for character
        // values.
        emit(kind == Tok::ExactEq ? Op::ExactC : Op::CompareC, static_cast<std::int32_t>(rel), -1);
      } else {
        // Logical values can be equal or different but have no order. Numbers, dates and logical
        // values all lie in a slot's `num`, so one compare op serves them.
        if (left.type == 'L' && rel != Rel::Eq && rel != Rel::Ne) mismatch(left, right, name, pos);
        emit(Op::CompareN, static_cast<std::int32_t>(rel), -1);
      }
      left = typed('L', 1, left.pos);
    }
  }

  Info parseAdditive() {
    Info left = parseMultiplicative();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const bool plus = tok_.kind == Tok::Plus;
      const int pos = tok_.pos;
      advance();
      Info right = parseMultiplicative();
      const char* name = plus ? "+" : "-";
      const char l = left.type, r = right.type;
      if (l == 'C' && r == 'C') {
        emit(plus ? Op::Concat : Op::ConcatMinus, 0, -1);
        // Added in 64 bits and then capped, because two lengths near the 2^30 limit would overflow
        // an int.
        const long long sum = static_cast<long long>(left.length) + right.length;
        left = character(static_cast<int>(std::min<long long>(sum, 1 << 30)),
                         left.fixed && right.fixed, left.pos);
      } else if (l == 'N' && r == 'N') {
        emit(plus ? Op::Add : Op::Sub, 0, -1);
        // One place more for a carry: widths 5 and 3 give 6, as 99999 + 999 needs six digits. The
        // decimals are those of the finer operand.
        left = numeric(std::max(left.length, right.length) + 1,
                       std::max(left.decimals, right.decimals), left.pos);
      } else if (l == 'D' && r == 'N') {
        emit(plus ? Op::AddDateNum : Op::SubDateNum, 0, -1);
        left = typed('D', 8, left.pos);
      } else if (plus && l == 'N' && r == 'D') {
        // Number plus date is allowed, but number minus date is not and ends in mismatch.
        emit(Op::AddNumDate, 0, -1);
        left = typed('D', 8, left.pos);
      } else if (!plus && l == 'D' && r == 'D') {
        emit(Op::SubDateDate, 0, -1);
        left = numeric(kIntegerWidth, 0, left.pos);
      } else {
        mismatch(left, right, name, pos);
      }
    }
    return left;
  }

  Info parseMultiplicative() {
    Info left = parsePower();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
      const bool times = tok_.kind == Tok::Star;
      const int pos = tok_.pos;
      advance();
      Info right = parsePower();
      if (left.type != 'N' || right.type != 'N') mismatch(left, right, times ? "*" : "/", pos);
      emit(times ? Op::Mul : Op::Div, 0, -1);
      // A product takes the sum of both widths and decimals: 5,2 times 4,1 gives 9,3. A quotient
      // has no such natural size and gets the full width with at least 2 decimals.
      left = times ? numeric(left.length + right.length, left.decimals + right.decimals, left.pos)
                   : numeric(kMaxNumberWidth, std::max({left.decimals, right.decimals, 2}), left.pos);
    }
    return left;
  }

  Info parsePower() {
    // Signs bind tighter than the power: -2 ** 2 is (-2) ** 2. Powers group from the left, so 2 **
    // 3 ** 2 is (2 ** 3) ** 2.
    Info left = parseUnary();
    while (tok_.kind == Tok::Power) {
      const int pos = tok_.pos;
      advance();
      Info right = parseUnary();
      if (left.type != 'N' || right.type != 'N') mismatch(left, right, "**", pos);
      emit(Op::Pow, 0, -1);
      left = numeric(kMaxNumberWidth, std::max({left.decimals, right.decimals, 2}), left.pos);
    }
    return left;
  }

  Info parseUnary() {
    if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus) return parsePrimary();
    const bool minus = tok_.kind == Tok::Minus;
    const int pos = tok_.pos;
    enter(pos);
    advance();
    Info operand = parseUnary();
    leave();
    if (operand.type != 'N')
      fail(kExprTypeMismatch, pos,
           std::string("prefix ") + (minus ? "-" : "+") + " needs a number, not " +
               typeName(operand.type));
    // A plus sign emits nothing and leaves the operand as it was, constant and float marks
    // included.
    if (!minus) return operand;
    // A minus before a literal changes the stored constant instead of emitting Neg, so counts such
    // as -1 are still known to finishCall. This is sound because pushConstant makes a new slot for
    // each literal; with shared slots the sign would leak into other uses.
    if (operand.isConst && !p_.code.empty() && p_.code.back().op == Op::PushConst) {
      Slot& c = p_.constants[p_.code.back().a];
      c.num = -c.num;
      operand.constNum = -operand.constNum;
    } else {
      emit(Op::Neg, 0, 0);
      operand.isConst = false;
    }
    // Room for the sign: 5 has width 1, -5 has width 2.
    operand.length = capWidth(operand.length + 1);
    operand.floatField = false;
    operand.pos = pos;
    return operand;
  }

  Info parsePrimary() {
    // A copy, because advance overwrites tok_ while the value and position are still needed.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::Number: {
        advance();
        Slot s;
        s.num = t.num;
        pushConstant(s);
        Info i = numeric(t.numWidth, t.numDecimals, t.pos);
        i.isConst = true;
        i.constNum = t.num;
        return i;
      }
      case Tok::String: {
        advance();
        pushString(t.str);
        Info i = character(static_cast<int>(t.str.size()), true, t.pos);
        i.isConst = true;
        return i;
      }
      case Tok::Logical: {
        advance();
        Slot s;
        s.num = t.logical ? 1 : 0;
        pushConstant(s);
        return typed('L', 1, t.pos);
      }
      case Tok::Date: {
        advance();
        Slot s;
        s.num = t.date;
        pushConstant(s);
        return typed('D', 8, t.pos);
      }
      case Tok::LParen: {
        enter(t.pos);
        advance();
        if (tok_.kind == Tok::RParen) fail(kExprSyntax, tok_.pos, "empty parentheses");
        Info inner = parseOr();
        if (tok_.kind != Tok::RParen)
          fail(tok_.kind == Tok::End ? kExprUnbalancedParentheses : kExprSyntax, tok_.pos,
               "expected ')'");
        advance();
        leave();
        // A literal in parentheses no longer counts as a constant, so SPACE((5)) gets no fixed
        // length although SPACE(5) does.
        inner.isConst = false;
        inner.floatField = false;
        inner.pos = t.pos;
        return inner;
      }
      case Tok::Ident: {
        advance();
        // What follows the name decides its meaning: "(" makes it a function, "->" an alias,
        // anything else a field. A field may therefore bear a function's name.
        if (tok_.kind == Tok::LParen) return parseCall(t);
        if (tok_.kind == Tok::Arrow) {
          advance();
          if (tok_.kind != Tok::Ident) fail(kExprSyntax, tok_.pos, "expected a field name after ->");
          const Token field = tok_;
          advance();
          return fieldReference(t.str, field.str, t.pos);
        }
        return fieldReference({}, t.str, t.pos);
      }
      case Tok::Not:  // an operand such as C_OK = .NOT. C_DONE
        // parseNot takes the whole relation to its right: C_OK = .NOT. A = B reads as C_OK =
        // (.NOT. (A = B)).
        return parseNot();
      case Tok::End:
        fail(kExprSyntax, t.pos, "the expression ends too early");
      case Tok::RParen:
        fail(kExprUnbalancedParentheses, t.pos, "unexpected ')'");
      default:
        fail(kExprSyntax, t.pos, "expected a value");
    }
  }

  // Asks the binder for the field and emits a load by its place in the program's own field list.
  // An empty alias means that the text named none.
  Info fieldReference(const std::string& alias, const std::string& name, int pos) {
    FieldInfo info;
    switch (binder_.resolve(alias, name, info)) {
      case Binder::Lookup::UnknownAlias: fail(kExprUnknownAlias, pos, alias);
      case Binder::Lookup::UnknownField:
        fail(kExprUnknownField, pos, alias.empty() ? name : alias + "->" + name);
      case Binder::Lookup::Found: break;
    }
    std::size_t slot = 0;
    // A field used several times gets one entry, recognised by source and index and not by name,
    // so the same field reached with and without its alias is shared.
    while (slot < p_.fields.size() &&
           (p_.fields[slot].source != info.source || p_.fields[slot].index != info.index))
      ++slot;
    if (slot == p_.fields.size()) p_.fields.push_back(info);
    const auto a = static_cast<std::int32_t>(slot);
    switch (info.type) {
      case 'N':
      case 'F': {
        emit(Op::FieldN, a, 1);
        Info i = numeric(info.length, info.decimals, pos);
        i.floatField = info.type == 'F';
        return i;
      }
      case 'D': emit(Op::FieldD, a, 1); return typed('D', 8, pos);
      case 'L': emit(Op::FieldL, a, 1); return typed('L', 1, pos);
      // The content has no length known in advance, hence length 0 and not fixed.
      case 'M': case 'G': case 'B': emit(Op::FieldM, a, 1); return character(0, false, pos);
      default: emit(Op::FieldC, a, 1); return character(info.length, true, pos);
    }
  }

  // Parses the arguments, checks them and leaves the op and the result type to finishCall. IIF is
  // special: its jumps must stand between the arguments, so they are emitted while parsing.
  Info parseCall(const Token& name) {
    const FunctionSpec* spec = findFunction(name.str);
    if (!spec) fail(kExprUnknownFunction, name.pos, name.str);
    enter(name.pos);
    advance();  // (
    std::vector<Info> args;
    std::size_t iifJumps[2] = {0, 0};
    int baseSp = sp_;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        // Only one of the two branches runs, so the second starts at the depth the first started
        // at. Without this reset sp_ would count both values and end one too high.
        if (spec->op == Op::JumpIfFalse && args.size() == 2) sp_ = baseSp;  // else branch
        args.push_back(parseOr());
        if (spec->op == Op::JumpIfFalse) {
          if (args.size() == 1) {
            // The condition is checked before its jump is emitted; the other arguments are checked
            // after the closing parenthesis.
            requireArgument(*spec, args, 0);
            iifJumps[0] = emitJump(Op::JumpIfFalse, -1);
            baseSp = sp_;
          } else if (args.size() == 2) {
            // Ends the first branch by jumping over the second. The condition's jump is patched
            // after it, so a false condition lands on the second branch's first instruction.
            iifJumps[1] = emitJump(Op::Jump, 0);
            patch(iifJumps[0]);
          }
        }
        if (tok_.kind != Tok::Comma) break;
        advance();
      }
    }
    if (tok_.kind != Tok::RParen)
      fail(tok_.kind == Tok::End ? kExprUnbalancedParentheses : kExprSyntax, tok_.pos,
           "expected ',' or ')' in the arguments of " + name.str);
    advance();
    leave();
    const int argc = static_cast<int>(args.size());
    // Must come before the type checks, which index argTypes by argument number and would run past
    // its end for surplus arguments.
    if (argc < spec->minArgs || argc > spec->maxArgs) {
      std::string expected = spec->minArgs == spec->maxArgs
                                 ? std::to_string(spec->minArgs)
                                 : std::to_string(spec->minArgs) + " to " +
                                       std::to_string(spec->maxArgs);
      fail(kExprArgumentCount, name.pos,
           name.str + " takes " + expected + " argument" + (spec->maxArgs == 1 ? "" : "s") +
               ", not " + std::to_string(argc));
    }
    for (int i = 0; i < argc; ++i) requireArgument(*spec, args, i);
    return finishCall(*spec, args, name.pos, iifJumps[1]);
  }

  void requireArgument(const FunctionSpec& spec, const std::vector<Info>& args, int i) {
    const char want = spec.argTypes[i];
    const char have = args[i].type;
    bool ok = want == '*' || want == have || (want == 'X' && (have == 'N' || have == 'D'));
    // For MAX and MIN both arguments have to be of the first one's type: two numbers or two dates,
    // not one of each.
    if (ok && want == 'X' && i > 0 && have != args[0].type) ok = false;
    if (!ok)
      fail(kExprArgumentType, args[i].pos,
           "argument " + std::to_string(i + 1) + " of " + spec.name + " is " + typeName(have));
  }

  static int constCount(const Info& i, int low, int high) {
    return clampToInt(i.constNum, low, high);
  }

  // Emits the op with the argument count as its operand, which tells calls such as SUBSTR with two
  // or three arguments apart, and derives type and size of the result. The arguments give way to
  // one value, hence a delta of 1 - argc: SUBSTR with three makes -2, DATE() makes +1.
  Info finishCall(const FunctionSpec& spec, const std::vector<Info>& args, int pos,
                  std::size_t iifEnd) {
    const int argc = static_cast<int>(args.size());
    const Info& a0 = argc > 0 ? args[0] : Info{};
    const auto argCode = static_cast<std::int32_t>(argc);
    const int stackDelta = 1 - argc;
    switch (spec.op) {
      case Op::JumpIfFalse: {  // IIF
        const Info& t = args[1];
        const Info& f = args[2];
        if (t.type != f.type)
          fail(kExprArgumentType, f.pos,
               std::string("IIF branches are ") + typeName(t.type) + " and " + typeName(f.type));
        // The target is the instruction after the second branch, so nothing may be emitted between
        // the last argument and this line.
        patch(iifEnd);  // both branches left one value
        if (t.type == 'C') return character(std::max(t.length, f.length), t.fixed && f.fixed, pos);
        if (t.type == 'N')
          return numeric(std::max(t.length, f.length), std::max(t.decimals, f.decimals), pos);
        return typed(t.type, t.length, pos);
      }
      case Op::Substr: {
        emit(spec.op, argCode, stackDelta);
        int available = a0.length;
        // With a constant start, what remains of the text bounds the result: length 10 from
        // position 4 leaves 10 - 4 + 1 = 7, and a start beyond the end gives 0. A start below 1 is
        // taken as 1.
        if (args[1].isConst) available = std::max(0, a0.length - std::max(1, constCount(args[1], 1, 1 << 30)) + 1);
        // A constant count can only shorten this: a count of 3 makes the 7 above a 3.
        if (argc == 3 && args[2].isConst) available = std::min(available, constCount(args[2], 0, 1 << 30));
        return character(available, a0.fixed, pos);
      }
      case Op::Left:
      case Op::Right: {
        emit(spec.op, argCode, stackDelta);
        // A computed count may reach the full length, so that is the size assumed.
        const int n = args[1].isConst ? std::min(a0.length, constCount(args[1], 0, 1 << 30)) : a0.length;
        return character(n, a0.fixed, pos);
      }
      case Op::Trim: case Op::LTrim: case Op::AllTrim: case Op::Upper: case Op::Lower:
        emit(spec.op, argCode, stackDelta);
        // Trimming keeps the argument's length as the result's size, since the blanks to be cut
        // are known only at run time.
        return character(a0.length, a0.fixed, pos);
      case Op::Space:
        emit(spec.op, argCode, stackDelta);
        return a0.isConst ? character(constCount(a0, 0, kMaxBuiltString), true, pos)
                          : character(0, false, pos);
      case Op::Replicate: {
        emit(spec.op, argCode, stackDelta);
        if (!args[1].isConst || !a0.fixed) return character(0, false, pos);
        // Multiplied in 64 bits before the cap: "ab" three times gives 6, but a long text times
        // 65535 would overflow an int.
        const long long n = static_cast<long long>(a0.length) * constCount(args[1], 0, kMaxBuiltString);
        return character(static_cast<int>(std::min<long long>(n, kMaxBuiltString)), true, pos);
      }
      case Op::PadL: case Op::PadR:
        emit(spec.op, argCode, stackDelta);
        return args[1].isConst ? character(constCount(args[1], 0, kMaxBuiltString), true, pos)
                               : character(0, false, pos);
      case Op::Chr:
        emit(spec.op, argCode, stackDelta);
        return character(1, true, pos);
      case Op::Str: {
        // The width assumed when STR gets one argument. A constant second argument replaces it; a
        // computed one makes the length unknown.
        int width = 10;
        bool fixed = true;
        if (argc >= 2) {
          if (args[1].isConst) width = constCount(args[1], 1, 255);
          else fixed = false;
        }
        emit(spec.op, argCode, stackDelta);
        return character(fixed ? width : 0, fixed, pos);
      }
      case Op::Dtos:
        emit(spec.op, argCode, stackDelta);
        return character(8, true, pos);
      case Op::Dtoc:
        emit(spec.op, argCode, stackDelta);
        return character(dtocLength_, true, pos);
      case Op::Cdow: case Op::Cmonth:
        emit(spec.op, argCode, stackDelta);
        return character(9, true, pos);
      case Op::Stod: case Op::Ctod: case Op::Date:
        emit(spec.op, argCode, stackDelta);
        return typed('D', 8, pos);
      case Op::At: case Op::Len: case Op::Asc: case Op::Year: case Op::Month: case Op::Day:
      case Op::Dow: case Op::RecNo:
        emit(spec.op, argCode, stackDelta);
        return numeric(kIntegerWidth, 0, pos);
      case Op::Val:
        emit(spec.op, argCode, stackDelta);
        return numeric(kMaxNumberWidth, 2, pos);
      case Op::Abs:
        emit(spec.op, argCode, stackDelta);
        return numeric(a0.length, a0.decimals, pos);
      case Op::Int:
        emit(spec.op, argCode, stackDelta);
        return numeric(a0.length, 0, pos);
      case Op::Round: {
        emit(spec.op, argCode, stackDelta);
        // With a constant number of places the result has just those, a negative one counting as
        // 0; otherwise the argument's own decimals are kept.
        const int d = args[1].isConst ? constCount(args[1], 0, kMaxDecimals) : a0.decimals;
        return numeric(a0.length, d, pos);
      }
      case Op::Mod:
        emit(spec.op, argCode, stackDelta);
        return numeric(std::max(a0.length, args[1].length), std::max(a0.decimals, args[1].decimals), pos);
      case Op::Max: case Op::Min:
        emit(spec.op, argCode, stackDelta);
        if (a0.type == 'D') return typed('D', 8, pos);
        return numeric(std::max(a0.length, args[1].length), std::max(a0.decimals, args[1].decimals), pos);
      case Op::EmptyC: {
        // The test depends on the type: characters and logical values have their own ops, and
        // numbers and dates share EmptyN.
        const Op op = a0.type == 'C' ? Op::EmptyC : a0.type == 'L' ? Op::EmptyL : Op::EmptyN;
        emit(op, argCode, stackDelta);
        return typed('L', 1, pos);
      }
      case Op::Deleted:
        emit(spec.op, argCode, stackDelta);
        return typed('L', 1, pos);
      default:
        // A function added to the table without a case here ends up as an unknown function.
        fail(kExprUnknownFunction, pos, spec.name);
    }
  }

  // --- helpers ----------------------------------------------------------------

  void pushConstant(const Slot& s) {
    // Each call appends a slot without looking for an equal one; the sign folding in parseUnary
    // relies on that.
    p_.constants.push_back(s);
    emit(Op::PushConst, static_cast<std::int32_t>(p_.constants.size() - 1), 1);
  }

  void pushString(const std::string& value) {
    Slot s;
    // The pool may still grow: keep the offset now, the pointer at the end.
    s.num = static_cast<double>(p_.constantPool.size());
    s.len = static_cast<std::uint32_t>(value.size());
    s.str = nullptr;
    p_.constantPool += value;
    stringConstants_.push_back(p_.constants.size());
    pushConstant(s);
  }

 public:
  // Must run once, after the whole text is compiled: only then has the pool stopped growing and
  // moving. The pointers lead into the program's own pool, so that must not change afterwards.
  void fixConstants() {
    for (std::size_t idx : stringConstants_) {
      Slot& s = p_.constants[idx];
      s.str = p_.constantPool.data() + static_cast<std::size_t>(s.num);
      s.num = 0;
    }
  }
  // The length of a DTOC result follows the date format, so this has to be set before compileAll.
  void setDtocLength(int n) { dtocLength_ = n; }

 private:
  static const char* operatorName(Tok kind) {
    switch (kind) {
      case Tok::Eq: return "=";
      case Tok::ExactEq: return "==";
      case Tok::Ne: return "<>";
      case Tok::Lt: return "<";
      case Tok::Le: return "<=";
      case Tok::Gt: return ">";
      case Tok::Ge: return ">=";
      default: return "$";
    }
  }

  [[noreturn]] static void mismatch(const Info& left, const Info& right, const char* op, int pos) {
    fail(kExprTypeMismatch, pos,
         std::string(typeName(left.type)) + " " + op + " " + typeName(right.type));
  }

  static void requireLogical(const Info& operand, const char* op, int pos) {
    if (operand.type != 'L')
      fail(kExprTypeMismatch, pos, std::string(op) + " needs logical operands, not " +
                                       typeName(operand.type));
  }

  Lexer lexer_;
  Binder& binder_;
  Program& p_;
  Token tok_;
  int sp_ = 0;
  int depth_ = 0;
  int dtocLength_ = 8;
  std::vector<std::size_t> stringConstants_;
};

}  // namespace

// A base of 256 bytes, plus four times the length of a fixed character result with that part
// capped at 65536: length 30 gives 256 + 120 = 376.
std::size_t scratchBytesFor(const Program& program) {
  std::size_t scratch = 256;
  if (program.type == 'C' && program.fixedLength)
    scratch += std::min<std::size_t>(static_cast<std::size_t>(program.length) * 4, 1 << 16);
  return scratch;
}

std::unique_ptr<Program> compile(std::string_view text, Binder& binder, ParseError& error,
                                 const ParseOptions& options) {
  auto program = std::make_unique<Program>();
  // The lexer reads this copy and not the caller's text, so the program does not depend on the
  // caller keeping it.
  program->text.assign(text);
  // Clears what an earlier call may have left, so success shows as an unchanged fresh ParseError.
  error = ParseError{};
  try {
    Compiler compiler(program->text, binder, *program);
    compiler.setDtocLength(static_cast<int>(options.dateFormat.size()));
    const Info result = compiler.compileAll();
    compiler.fixConstants();
    // 'F' appears only when the expression is a bare float field, at most with a plus sign; any
    // computed number is 'N'.
    program->type = result.floatField ? 'F' : result.type;
    program->length = result.length;
    program->decimals = result.type == 'N' ? result.decimals : 0;
    program->fixedLength = result.fixed;
    // Sized here to the depth measured while emitting, with at least one slot.
    program->stack.resize(std::max<std::size_t>(program->maxStack, 1));
    program->arena.reserve(scratchBytesFor(*program));
  } catch (const CompileError& e) {
    error.code = e.code;
    error.position = e.position;
    // Quiet mode still sets code and position but saves building the text.
    if (!options.quiet) {
      error.message = exprErrorText(e.code);
      if (!e.detail.empty()) error.message += ": " + e.detail;
      // Positions are zero-based inside and shown from 1, so an error at the first character reads
      // "position 1".
      error.message += " (position " + std::to_string(e.position + 1) + ")";
    }
    return nullptr;
  }
  return program;
}

}  // namespace platform::expr::detail
