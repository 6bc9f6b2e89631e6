/*
 * Wraps a compiled program as a reusable object: parse() or clone() builds it, evaluate() runs it
 * against one record, and the result calls turn the slot left behind into text, a number or a
 * truth value. The program holds both the fixed code and the changing state, that is the stack,
 * the arena and the last result. Text results are built on first request in that same arena and
 * cached, so the next evaluation ends their life. Callers evaluate first, check the code, then
 * read results.
 */
#include "platform/engine/expr/expression.h"
#include <algorithm>
#include <cstring>

#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/expr/number_format.h"
#include "platform/engine/expr/program.h"

namespace platform::expr {

// The default branch also covers kExprOk, so success has no text.
const char* exprErrorText(int code) {
  switch (code) {
    case kExprSyntax: return "Expression syntax error";
    case kExprUnknownField: return "Unknown field name in expression";
    case kExprUnknownFunction: return "Unknown function in expression";
    case kExprArgumentCount: return "Wrong number of function arguments in expression";
    case kExprArgumentType: return "Wrong type of function argument in expression";
    case kExprTypeMismatch: return "Operand types do not match in expression";
    case kExprUnterminatedString: return "Unterminated string in expression";
    case kExprUnbalancedParentheses: return "Unbalanced parentheses in expression";
    case kExprUnknownAlias: return "Unknown table alias in expression";
    case kExprEmpty: return "Empty expression";
    case kExprTooComplex: return "Expression nested too deeply";
    case kExprBadDateLiteral: return "Invalid date literal in expression";
    case kExprNotLogical: return "Expression is not logical";
    case kExprMemoRead: return "Memo field could not be read for expression";
    default: return nullptr;
  }
}

std::unique_ptr<Expression> Expression::parse(std::string_view text, Binder& binder,
                                              ParseError& error, const ParseOptions& options) {
  auto program = detail::compile(text, binder, error, options);
  if (!program) return nullptr;
  // The constructor is private, which rules out std::make_unique here and in clone().
  return std::unique_ptr<Expression>(new Expression(std::move(program)));
}

Expression::Expression(std::unique_ptr<detail::Program> program) : program_(std::move(program)) {}

// Copies the compiled parts one by one and leaves out the result and scratch state, so original
// and copy can be evaluated independently. A new member of Program that belongs to the compiled
// code has to be added here as well.
std::unique_ptr<Expression> Expression::clone() const {
  const detail::Program& from = *program_;
  auto p = std::make_unique<detail::Program>();
  p->text = from.text;
  p->type = from.type;
  p->length = from.length;
  p->decimals = from.decimals;
  p->fixedLength = from.fixedLength;
  p->fields = from.fields;
  p->code = from.code;
  p->constantPool = from.constantPool;
  p->constants = from.constants;
  // String constants point into the pool: into the copy's pool now.
  const char* oldPool = from.constantPool.data();
  // A constant 5 bytes into the old pool must point 5 bytes into the new one, or it would dangle
  // once the original is deleted. The upper bound is inclusive because an empty literal may sit
  // exactly at the pool's end; slots without text have a null str and are skipped.
  for (detail::Slot& c : p->constants)
    if (c.str && c.str >= oldPool && c.str <= oldPool + from.constantPool.size())
      c.str = p->constantPool.data() + (c.str - oldPool);
  p->maxStack = from.maxStack;
  // At least one slot, because run() reads st[0] as the result.
  p->stack.resize(std::max<std::size_t>(p->maxStack, 1));
  // Comes last because the estimate is taken from the program copied above.
  p->arena.reserve(detail::scratchBytesFor(*p));
  return std::unique_ptr<Expression>(new Expression(std::move(p)));
}
Expression::~Expression() = default;

const std::string& Expression::text() const { return program_->text; }
char Expression::type() const { return program_->type; }
int Expression::length() const { return program_->length; }
int Expression::decimals() const { return program_->decimals; }
bool Expression::fixedLength() const { return program_->fixedLength; }
const std::vector<FieldInfo>& Expression::fields() const { return program_->fields; }

// Scans the code for memo reads and DATE(), then the field list for other tables. DTOC and CTOD
// pass here, as they depend on the context and not on other data.
bool Expression::readsOwnRecordAlone() const {
  for (const detail::Instr& i : program_->code)
    if (i.op == detail::Op::FieldM || i.op == detail::Op::Date) return false;
  for (const FieldInfo& f : program_->fields)
    if (f.source != 0) return false;
  return true;
}

bool Expression::sameInEveryContext() const {
  for (const detail::Instr& i : program_->code)
    if (i.op == detail::Op::Dtoc || i.op == detail::Op::Ctod) return false;
  return readsOwnRecordAlone();
}

int Expression::evaluate(RecordView& view, const EvalContext& context) {
  // The cached text lies in the arena that run() resets, so it must be forgotten first, even when
  // the evaluation then fails.
  program_->resultText = nullptr;
  return detail::run(*program_, view, context);
}

std::string_view Expression::resultText() {
  detail::Program& p = *program_;
  if (!p.haveResult) return {};
  // Repeated calls return the same bytes and take no more arena space.
  if (p.resultText) return {p.resultText, p.resultTextLength};
  const detail::Slot& r = p.result;
  std::size_t length = 0;
  char* out = nullptr;
  switch (p.type) {
    case 'C': {
      // With a fixed length the text is padded or cut to it: a TRIM result of 'A' from a 3-byte
      // field comes back as 'A' and two blanks. Otherwise the value's own length is used.
      length = p.fixedLength ? static_cast<std::size_t>(p.length) : r.len;
      out = p.arena.allocate(length + 1);
      const std::size_t copy = r.len < length ? r.len : length;
      if (copy) std::memcpy(out, r.str, copy);
      std::memset(out + copy, ' ', length - copy);
      break;
    }
    case 'D':
      length = 8;
      out = p.arena.allocate(length + 1);
      dbdate::julianToText(detail::clampToInt(r.num, -1, 1 << 30), out);
      break;
    case 'L':
      length = 1;
      out = p.arena.allocate(length + 1);
      out[0] = r.num != 0 ? 'T' : 'F';
      break;
    default:
      // Covers N and F. The width is at least 1, so there is always a place for a digit or an
      // overflow mark.
      length = static_cast<std::size_t>(p.length > 0 ? p.length : 1);
      out = p.arena.allocate(length + 1);
      detail::formatNumber(r.num, static_cast<int>(length), p.decimals, out);
      break;
  }
  // Each branch allocated one byte more than length for this terminator; it is not counted in the
  // returned view.
  out[length] = '\0';
  p.resultText = out;
  p.resultTextLength = length;
  return {out, length};
}

double Expression::resultNumber() const {
  const detail::Program& p = *program_;
  if (!p.haveResult) return 0;
  // Reads the raw result slot, not the padded text, so resultText() need not be called first.
  if (p.type == 'C') return detail::parseLeadingNumber({p.result.str, p.result.len});
  return p.result.num;
}

int Expression::resultTruth() const {
  const detail::Program& p = *program_;
  if (p.type != 'L') return kExprNotLogical;
  // A missing result reads as false, so a failed evaluation shows only in the code evaluate()
  // returned.
  return p.haveResult && p.result.num != 0 ? 1 : 0;
}

}  // namespace platform::expr
