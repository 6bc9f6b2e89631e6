// The dBASE IV expression language of the engine: tag keys, tag filters,
// query and sort expressions, and the edit rules all go through here.
//
// An expression is parsed once against a Binder (which turns field names
// into field ids) into a compact program, then evaluated many times against
// a RecordView (which hands out the current record's bytes). Evaluation of
// the usual filters and keys does not touch the heap: strings point into the
// record or into a scratch arena owned by the Expression and reused.
//
// Language
//   Literals    123  12.50  .5  'text'  "text"  [text]  .T. .F. .Y. .N.
//               (no exponents; a string cannot hold its own delimiter)
//               {MM/DD/YYYY} or {MM/DD/YY} (two-digit years are 19YY); {}
//               is the blank date.
//   Fields      NAME or ALIAS->NAME (any letter case).
//   Operators, loosest first:
//     .OR.
//     .AND.
//     .NOT.  !                       (prefix)
//     =  ==  #  <>  !=  <  >  <=  >=  $
//     +  -                           (binary)
//     *  /
//     **  ^
//     +  -                           (prefix)
//   Operators of one level group from the left (2^3^2 is 64), as dBASE
//   evaluates them; a prefix minus binds tighter than ** (-2^2 is 4).
//   .AND. and .OR. do not evaluate their right side when the left decides.
//
// Types: C character (memo fields read as C), N numeric (F fields too; all
// arithmetic in double), D date (Julian day number, blank = 0), L logical.
//   C + C    concatenation
//   C - C    concatenation with the left's trailing blanks moved to the end
//   D + N, N + D, D - N → D (a result outside years 1..9999 is the blank
//   date); D - D → N (days).
//
// Comparing character values
//   =, <>, #, !=, <, <=, >, >=  compare the two strings after padding the
//        shorter with blanks. So 'BC' = 'BC ' is true, a blank field = ''
//        is true, '|MA |' = '' is false. (dBASE's own prefix rule, under
//        which X = '' is always true, is not used: every comparison the
//        system writes means "equal as padded text", including range tests
//        such as C_PCN >= 'AB' .AND. C_PCN <= 'ABZZZ…'.) Bytes compare as
//        unsigned Windows-1252 codes.
//   ==   exact: same length and same bytes, trailing blanks significant
//        ('BC' == 'BC ' is false). For N, D and L, == is the same as =.
//   $    A $ B is true when A occurs in B; an empty A is never contained.
// Dates compare by day number (blank before every date), logicals only with
// = == # <> != (.F. before .T.).
//
// Result length (length()):
//   field: its width (D 8, L 1, N/F width); character literal: its length;
//   C + C, C - C: the sum; UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM: the
//   argument's (a maximum; resultText() pads the value back to it); SUBSTR,
//   LEFT, RIGHT: the constant count, cut to what the argument can give (a
//   count that is not a constant: the argument's length); STR: its constant
//   width (default 10); DTOS 8; DTOC the length of ParseOptions::dateFormat;
//   SPACE, REPLICATE, PADL, PADR with constant counts: the count; IIF: the
//   longer branch; CHR 1; CDOW, CMONTH 9. A memo field, or a count or STR
//   width that is not a constant, makes the length unknown: fixedLength()
//   is false and length() counts only the known parts — such an expression
//   cannot be an index key.
//   Numeric (width, decimals): a field's own; a literal as written; + and -
//   one more than the wider operand; * the sums; / ** ^ 20 wide with the
//   larger operand decimals, at least 2; ABS, ROUND (constant decimals),
//   MOD, MAX, MIN like their arguments, INT with 0 decimals; VAL 20 and 2;
//   AT, LEN, ASC, RECNO, YEAR, MONTH, DAY, DOW, D - D 10 and 0. Widths are
//   capped at 20, decimals at 15.
//
// Functions (any letter case):
//   SUBSTR(c,start[,count]) LEFT(c,n) RIGHT(c,n) TRIM(c) RTRIM(c) LTRIM(c)
//   ALLTRIM(c) UPPER(c) LOWER(c) SPACE(n) REPLICATE(c,n) PADL(c,n[,fill])
//   PADR(c,n[,fill]) AT(find,c) LEN(c) CHR(n) ASC(c)
//   STR(n[,width[,decimals]]) VAL(c) ABS(n) INT(n) ROUND(n,decimals)
//   MOD(n,m) MAX(x,y) MIN(x,y) (N or D)
//   DTOS(d) STOD(c) DTOC(d) CTOD(c) DATE() YEAR(d) MONTH(d) DAY(d) DOW(d)
//   CDOW(d) CMONTH(d)
//   IIF(l,x,y) EMPTY(x) RECNO() DELETED()
// Details that callers rely on:
//   SUBSTR/LEFT/RIGHT past the end give what there is; a start below 1
//     counts as 1.
//   STR rounds half away from zero on the decimal value (15 significant
//     digits); when the decimals do not fit they are reduced; when the
//     integer part does not fit the result is width asterisks.
//   VAL reads leading blanks, a sign, digits and one decimal point; junk
//     ends the number ('12AB' is 12, 'AB' is 0).
//   CTOD reads the context's date picture; text that is not a date gives
//     the blank date. DTOC of a blank date gives the picture with blanks
//     for its digits. YEAR/MONTH/DAY/DOW of a blank date are 0, CDOW and
//     CMONTH give blanks.
//   EMPTY: C all blanks (or empty), N zero, D blank, L .F.
//   MOD(n,0) and n/0 are 0 (dBASE reports overflow; a key must not crash);
//     MOD takes the sign of the divisor.
//   UPPER and LOWER change the ASCII letters only, as the engine always has.
//   PADL and PADR cut a longer text to its first n characters.
//   SPACE, REPLICATE, PADL and PADR build at most 65,535 characters.
//   IIF evaluates only the branch it returns.
//
// Engine calls over this module: expr4parseLow/expr4parse → parse() (quiet
// when the engine's expression-error switch is off), expr4typeCB/expr4type
// → type(), expr4lenCB → length(), expr4true → evaluate() + resultTruth(),
// expr4str → evaluate() + resultText(), expr4double/expr4double2 →
// evaluate() + resultNumber(), expr4freeCB/expr4free → delete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::expr {

// Error codes. Negative, in the engine's style; exprErrorText() gives the
// text that error4text reports.
enum ExprError : int {
  kExprOk = 0,
  kExprSyntax = -400,             // unexpected character or token
  kExprUnknownField = -401,
  kExprUnknownFunction = -402,
  kExprArgumentCount = -403,
  kExprArgumentType = -404,
  kExprTypeMismatch = -405,       // operand types of an operator
  kExprUnterminatedString = -406,
  kExprUnbalancedParentheses = -407,
  kExprUnknownAlias = -408,
  kExprEmpty = -409,
  kExprTooComplex = -410,         // nesting deeper than kMaxNesting
  kExprBadDateLiteral = -411,
  kExprNotLogical = -412,         // expr4true on a non-logical result
  kExprMemoRead = -413,           // the record view could not read a memo
};

// Text for a code above; nullptr for a code that is not an expression error.
const char* exprErrorText(int code);

inline constexpr int kMaxNesting = 200;

// One field as the Binder resolves it. `source` 0 is the expression's own
// table; other values are other tables (ALIAS->FIELD), numbered as the
// Binder likes. `index` is the Binder's own field id within that source.
struct FieldInfo {
  int source = 0;
  int index = 0;
  char type = 'C';  // C N F D L M (memo)
  int length = 0;
  int decimals = 0;
};

class Binder {
 public:
  enum class Lookup { Found, UnknownAlias, UnknownField };
  virtual ~Binder() = default;
  // alias is empty for a bare name; alias and name arrive upper-cased.
  virtual Lookup resolve(std::string_view alias, std::string_view name, FieldInfo& out) = 0;
};

// The record an evaluation reads. Views must be stable for the duration of
// one evaluate() call.
class RecordView {
 public:
  virtual ~RecordView() = default;
  // The field's bytes as stored in the record: C left-aligned and blank
  // padded, N/F right-aligned text, D "YYYYMMDD" or blanks, L one of
  // T F Y N ? or blank.
  virtual std::string_view fieldBytes(int source, int index) = 0;
  // A memo field's text; false when it cannot be read.
  virtual bool memoText(int source, int index, std::string_view& out) = 0;
  virtual std::int32_t recordNumber() = 0;  // source 0
  virtual bool deleted() = 0;               // source 0
};

using TodayHook = std::int32_t (*)();

// Settings read while evaluating.
struct EvalContext {
  // Picture of DTOC and CTOD: C century digits, Y year digits, M month,
  // D day, anything else literal. "MM/DD/CCYY" gives 4-digit years.
  std::string dateFormat = "MM/DD/YY";
  // CTOD maps two-digit years into epochStart .. epochStart + 99.
  int epochStart = 1900;
  // DATE(); nullptr asks platform::dbdate::today().
  TodayHook today = nullptr;
};

struct ParseOptions {
  // Quiet: on failure only the code and position are set, no message.
  bool quiet = false;
  // The picture DTOC will use (EvalContext::dateFormat); it fixes DTOC's
  // result length.
  std::string dateFormat = "MM/DD/YY";
};

struct ParseError {
  int code = kExprOk;
  int position = 0;     // 0-based offset into the text where it went wrong
  // exprErrorText(code), the detail (the name, the operand types …) and
  // "(position N)" counted from 1; empty when quiet.
  std::string message;
};

namespace detail {
struct Program;
}

class Expression {
 public:
  // nullptr on failure, with `error` filled.
  static std::unique_ptr<Expression> parse(std::string_view text, Binder& binder,
                                           ParseError& error, const ParseOptions& options = {});
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // A new expression with the same compiled code and its own evaluation
  // state, without parsing the text again.
  std::unique_ptr<Expression> clone() const;

  const std::string& text() const;
  // Result type: 'C', 'N', 'D', 'L'; 'F' only for a bare F field.
  char type() const;
  int length() const;
  int decimals() const;
  bool fixedLength() const;
  // Fields the expression reads, in the order they appear (duplicates once).
  const std::vector<FieldInfo>& fields() const;
  // The result follows from the bytes of fields() as stored in the record of
  // source 0, its number and its deleted flag alone: no memo text, no other
  // table, no DATE().
  bool readsOwnRecordAlone() const;
  // The same, and the result is that under any EvalContext (no DTOC, CTOD
  // or DATE()): what an index entry written in another context holds.
  bool sameInEveryContext() const;

  // Evaluates against the view; 0, or a negative code (kExprMemoRead).
  // Not re-entrant: one evaluation at a time per Expression.
  int evaluate(RecordView& view, const EvalContext& context);

  // Results of the last successful evaluate(). The views are valid until the
  // next evaluate().
  // text: C padded with blanks or cut to length() when fixedLength(), else
  // as is; N as STR with length() and decimals(); D "YYYYMMDD" (blank: 8
  // blanks); L "T" or "F". Always followed by a NUL byte.
  std::string_view resultText();
  // N the value; D the day number; L 1 or 0; C the VAL of the text.
  double resultNumber() const;
  // L: 1 true, 0 false; any other type kExprNotLogical.
  int resultTruth() const;

 private:
  explicit Expression(std::unique_ptr<detail::Program> program);
  std::unique_ptr<detail::Program> program_;
};

}  // namespace platform::expr
