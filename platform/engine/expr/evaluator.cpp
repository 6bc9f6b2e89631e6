// The evaluation loop. Strings are views into the record, the constant pool
// or the program's arena; nothing here allocates once the arena has grown to
// the expression's needs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/expr/date_picture.h"
#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/expr/number_format.h"
#include "platform/engine/expr/program.h"

namespace platform::expr::detail {

// Bump allocation over a list of blocks: block_ is the block in use and used_ the bytes taken from
// it. A block too full for n is left behind and the next one tried, so its tail stays idle until
// the arena is reset. Growing blocks_ moves only the owning pointers, never the character buffers,
// so strings handed out earlier stay valid.
char* Arena::allocate(std::size_t n) {
  while (block_ < blocks_.size()) {
    Block& b = blocks_[block_];
    if (b.size - used_ >= n) {
      char* p = b.data.get() + used_;
      used_ += n;
      return p;
    }
    ++block_;
    used_ = 0;
  }
  // A new block is twice the last one, or n if that is more: after a single 1024-byte block, a
  // request for 100 bytes adds 2048 and a request for 5000 adds 5000.
  const std::size_t size = std::max(n, blocks_.empty() ? std::size_t{1024} : blocks_.back().size * 2);
  blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size});
  block_ = blocks_.size() - 1;
  used_ = n;
  return blocks_.back().data.get();
}

// Sizes the first block only; once a block exists the call does nothing, whatever n is.
void Arena::reserve(std::size_t n) {
  if (blocks_.empty()) blocks_.push_back({std::unique_ptr<char[]>(new char[n]), n});
}

namespace {

constexpr int kMaxBuiltString = 65535;

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// Blank-padded comparison: the shorter string counts as followed by blanks.
int comparePadded(const Slot& a, const Slot& b) {
  const std::uint32_t common = std::min(a.len, b.len);
  // An empty slot may carry a null pointer, which must not reach memcmp even with a count of 0.
  if (common > 0) {
    const int c = std::memcmp(a.str, b.str, common);
    if (c != 0) return c;
  }
  const Slot& longer = a.len > b.len ? a : b;
  const int sign = a.len > b.len ? 1 : -1;
  // The rest of the longer string is compared with blanks, and the first other byte decides. A
  // byte below the blank makes the longer string the smaller one: 'AB' plus a tab (9) sorts before
  // 'AB', because the shorter one counts as having a blank (32) there.
  for (std::uint32_t i = common; i < longer.len; ++i) {
    const auto ch = static_cast<unsigned char>(longer.str[i]);
    if (ch != ' ') return ch > ' ' ? sign : -sign;
  }
  return 0;
}

// Only the sign of c counts, so memcmp's result can be passed as it is. The default branch is the
// greater-or-equal relation.
bool relationHolds(Rel rel, int c) {
  switch (rel) {
    case Rel::Eq: return c == 0;
    case Rel::Ne: return c != 0;
    case Rel::Lt: return c < 0;
    case Rel::Le: return c <= 0;
    case Rel::Gt: return c > 0;
    default: return c >= 0;
  }
}

// A NaN on either side fails both tests and so compares as equal.
int compareNumbers(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Gives s.len for a string of blanks only, and 0 for an empty one; subtracting the count from
// s.len therefore never wraps.
std::uint32_t trailingBlanks(const Slot& s) {
  std::uint32_t n = 0;
  while (n < s.len && s.str[s.len - 1 - n] == ' ') ++n;
  return n;
}

std::uint32_t leadingBlanks(const Slot& s) {
  std::uint32_t n = 0;
  while (n < s.len && s.str[n] == ' ') ++n;
  return n;
}

const std::int32_t kFirstDay = dbdate::julianFromYmd(1, 1, 1);
const std::int32_t kLastDay = dbdate::julianFromYmd(9999, 12, 31);

// a$b over short texts (a "containing" query runs it on every row it
// reads): a candidate needs the first and the last byte before a compare.
bool contains(const char* text, std::size_t n, const char* part, std::size_t m) {
  if (m == 0 || m > n) return false;
  const char first = part[0], last = part[m - 1];
  // One past the last place where the part can still start: with n = 5 and m = 3 the candidates
  // are offsets 0 to 2, so end is text + 3. This also keeps p[m - 1] inside the text.
  const char* end = text + (n - m) + 1;
  for (const char* p = text; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(end - p)));
    if (!p) return false;
    // The first byte is known to match from memchr and the last is tested here, so memcmp covers
    // only the m - 2 bytes between. The m <= 2 test must come first, since m - 2 would wrap to a
    // huge count for m = 1.
    if (p[m - 1] == last && (m <= 2 || std::memcmp(p + 1, part + 1, m - 2) == 0)) return true;
  }
  return false;
}

// Written as a negated range test so that NaN, which fails every comparison, also becomes the
// blank date 0. A fraction of a day is cut off.
double normaliseDate(double day) {
  if (!(day >= kFirstDay && day <= kLastDay)) return 0;
  return std::trunc(day);
}

// Clamps before narrowing, so a huge double cannot overflow the integer. The limits lie outside
// the valid days: a number past the last day becomes kLastDay + 1 and is not mistaken for
// 9999-12-31.
std::int32_t dayOf(double num) { return clampToInt(num, -1, kLastDay + 1); }

Slot text(const char* s, std::uint32_t n) {
  Slot slot;
  slot.str = s;
  slot.len = n;
  return slot;
}

Slot number(double v) {
  Slot slot;
  slot.num = v;
  return slot;
}

}  // namespace

// A stack machine: sp is the number of live slots, so the top is st[sp - 1], and a binary operator
// drops sp by one and writes over its left operand. Nothing here checks stack depth or slot kinds;
// each opcode reads num or str/len as the compiled code implies, and p.stack must already be large
// enough.
int run(Program& p, RecordView& view, const EvalContext& context) {
  // Scratch strings of the previous evaluation end here. haveResult is set again only after the
  // last instruction, so an early return leaves no result behind.
  p.arena.reset();
  p.haveResult = false;
  Slot* st = p.stack.data();
  int sp = 0;
  const Instr* code = p.code.data();
  const std::size_t size = p.code.size();
  Arena& arena = p.arena;

  for (std::size_t pc = 0; pc < size;) {
    // pc already points at the next instruction while this one runs, so a jump simply replaces it
    // with an absolute index into the code.
    const Instr in = code[pc++];
    switch (in.op) {
      case Op::PushConst: st[sp++] = p.constants[in.a]; break;
      case Op::FieldC: {
        const FieldInfo& f = p.fields[in.a];
        const std::string_view b = view.fieldBytes(f.source, f.index);
        // The slot refers to the view's own bytes; no copy is made. If such a slot ends up as the
        // result, p.result still depends on that buffer after run returns.
        st[sp++] = text(b.data(), static_cast<std::uint32_t>(b.size()));
        break;
      }
      case Op::FieldM: {
        const FieldInfo& f = p.fields[in.a];
        std::string_view memo;
        if (!view.memoText(f.source, f.index, memo)) return kExprMemoRead;
        st[sp++] = text(memo.data(), static_cast<std::uint32_t>(memo.size()));
        break;
      }
      case Op::FieldN: {
        const FieldInfo& f = p.fields[in.a];
        st[sp++] = number(parseFieldNumber(view.fieldBytes(f.source, f.index)));
        break;
      }
      case Op::FieldD: {
        const FieldInfo& f = p.fields[in.a];
        const std::int32_t day = dbdate::julianFromText(view.fieldBytes(f.source, f.index));
        // A day that is not positive is stored as 0, the single value the date operators test for
        // as blank.
        st[sp++] = number(day > 0 ? day : 0);
        break;
      }
      case Op::FieldL: {
        const FieldInfo& f = p.fields[in.a];
        const std::string_view b = view.fieldBytes(f.source, f.index);
        // T and Y in either case are true; a blank, '?', any other byte or an empty field is
        // false.
        const char c = b.empty() ? ' ' : b[0];
        st[sp++] = number(c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 1 : 0);
        break;
      }

      case Op::Neg: st[sp - 1].num = -st[sp - 1].num; break;
      case Op::Add: --sp; st[sp - 1].num += st[sp].num; break;
      case Op::Sub: --sp; st[sp - 1].num -= st[sp].num; break;
      case Op::Mul: --sp; st[sp - 1].num *= st[sp].num; break;
      case Op::Div:
        --sp;
        st[sp - 1].num = st[sp].num == 0 ? 0 : st[sp - 1].num / st[sp].num;
        break;
      case Op::Pow: --sp; st[sp - 1].num = std::pow(st[sp - 1].num, st[sp].num); break;
      case Op::AddDateNum:
        --sp;
        // The blank test comes before the sum because range checking alone would not catch it: 0 +
        // 2500000 lies within the valid days and would turn a blank date into a real one.
        st[sp - 1].num = st[sp - 1].num == 0 ? 0 : normaliseDate(st[sp - 1].num + st[sp].num);
        break;
      case Op::AddNumDate:
        --sp;
        st[sp - 1].num = st[sp].num == 0 ? 0 : normaliseDate(st[sp - 1].num + st[sp].num);
        break;
      case Op::SubDateNum:
        --sp;
        st[sp - 1].num = st[sp - 1].num == 0 ? 0 : normaliseDate(st[sp - 1].num - st[sp].num);
        break;
      case Op::SubDateDate: --sp; st[sp - 1].num -= st[sp].num; break;

      case Op::Concat: {
        --sp;
        const Slot& a = st[sp - 1];
        const Slot& b = st[sp];
        // With one side empty the other slot is reused as it is, so no bytes are copied.
        if (b.len == 0) break;
        if (a.len == 0) {
          st[sp - 1] = b;
          break;
        }
        // When extend grants b.len more bytes directly behind a, only b is copied, so a chain such
        // as X + Y + Z need not copy its growing left part at each step. The const_cast relies on
        // extend agreeing only for memory the arena owns, never for record or constant bytes.
        if (arena.extend(a.str, a.str + a.len, b.len)) {
          std::memcpy(const_cast<char*>(a.str) + a.len, b.str, b.len);
          st[sp - 1].len += b.len;
          break;
        }
        char* out = arena.allocate(a.len + b.len);
        std::memcpy(out, a.str, a.len);
        std::memcpy(out + a.len, b.str, b.len);
        st[sp - 1] = text(out, a.len + b.len);
        break;
      }
      case Op::ConcatMinus: {
        --sp;
        const Slot& a = st[sp - 1];
        const Slot& b = st[sp];
        // 'AB  ' - 'CD ' has 2 blanks to move and keeps 2 bytes, giving 'AB', then 'CD ', then the
        // 2 blanks: 7 bytes, the same total as a plain concatenation.
        const std::uint32_t blanks = trailingBlanks(a);
        const std::uint32_t kept = a.len - blanks;
        char* out = arena.allocate(a.len + b.len);
        if (kept) std::memcpy(out, a.str, kept);
        if (b.len) std::memcpy(out + kept, b.str, b.len);
        std::memset(out + kept + b.len, ' ', blanks);
        st[sp - 1] = text(out, a.len + b.len);
        break;
      }

      case Op::CompareC:
        --sp;
        st[sp - 1] = number(relationHolds(static_cast<Rel>(in.a), comparePadded(st[sp - 1], st[sp])));
        break;
      case Op::ExactC: {
        --sp;
        const Slot& a = st[sp - 1];
        const Slot& b = st[sp];
        // Lengths are compared first, so memcmp never reads past the shorter string and two empty
        // strings match without a call.
        const bool same = a.len == b.len && (a.len == 0 || std::memcmp(a.str, b.str, a.len) == 0);
        st[sp - 1] = number(same ? 1 : 0);
        break;
      }
      case Op::CompareN:
        --sp;
        st[sp - 1] = number(
            relationHolds(static_cast<Rel>(in.a), compareNumbers(st[sp - 1].num, st[sp].num)));
        break;
      case Op::Contains: {
        --sp;
        const Slot& a = st[sp - 1];
        const Slot& b = st[sp];
        // The operands swap places: for A $ B the left slot is the part looked for and the right
        // slot is the text searched.
        st[sp - 1] = number(contains(b.str, b.len, a.str, a.len) ? 1 : 0);
        break;
      }

      case Op::Not: st[sp - 1].num = st[sp - 1].num == 0 ? 1 : 0; break;
      // When the left side is false it stays on the stack as the result and the right side is
      // skipped. Otherwise it is popped, so that the right side's value takes its slot; both ways
      // reach the target with the same stack depth.
      case Op::AndJump:
        if (st[sp - 1].num == 0) pc = static_cast<std::size_t>(in.a);
        else --sp;
        break;
      case Op::OrJump:
        if (st[sp - 1].num != 0) pc = static_cast<std::size_t>(in.a);
        else --sp;
        break;
      // Unlike the two jumps above, this one pops the condition whether or not it jumps, so
      // nothing of it remains under the value of the chosen branch.
      case Op::JumpIfFalse:
        --sp;
        if (st[sp].num == 0) pc = static_cast<std::size_t>(in.a);
        break;
      case Op::Jump: pc = static_cast<std::size_t>(in.a); break;

      case Op::Substr: {
        const int argc = in.a;
        // Drops all arguments but the first. The others stay readable just above the new top, as
        // st[sp] and st[sp + 1], until something is pushed; PadL, PadR and Str use the same
        // layout.
        sp -= argc - 1;
        Slot& s = st[sp - 1];
        const std::uint32_t len = s.len;
        const int start = std::max(1, clampToInt(st[sp].num, 1, 1 << 30));
        // Capping from at len keeps the next subtraction from wrapping. For 'ABCDE', start 4 and
        // count 5 give from = 3 and count = 2, so 'DE'; start 9 gives from = 5 and an empty
        // string.
        std::uint32_t from = std::min<std::uint32_t>(static_cast<std::uint32_t>(start) - 1, len);
        std::uint32_t count = len - from;
        if (argc == 3)
          count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(clampToInt(st[sp + 1].num, 0, 1 << 30)));
        s = text(s.str + from, count);
        break;
      }
      case Op::Left: {
        --sp;
        Slot& s = st[sp - 1];
        // Only the length shrinks and the bytes stay where they are; a negative count is clamped
        // to 0 and gives an empty string.
        s.len = std::min<std::uint32_t>(s.len, static_cast<std::uint32_t>(clampToInt(st[sp].num, 0, 1 << 30)));
        break;
      }
      case Op::Right: {
        --sp;
        Slot& s = st[sp - 1];
        const auto n = std::min<std::uint32_t>(s.len, static_cast<std::uint32_t>(clampToInt(st[sp].num, 0, 1 << 30)));
        s = text(s.str + (s.len - n), n);
        break;
      }
      case Op::Trim: st[sp - 1].len -= trailingBlanks(st[sp - 1]); break;
      case Op::LTrim: {
        Slot& s = st[sp - 1];
        const std::uint32_t n = leadingBlanks(s);
        s = text(s.str + n, s.len - n);
        break;
      }
      case Op::AllTrim: {
        Slot& s = st[sp - 1];
        // The trailing blanks must be counted after the leading ones are gone. For three blanks
        // this step leaves length 0 and the next removes nothing; counting both up front would
        // subtract 3 twice and wrap the unsigned length.
        const std::uint32_t n = leadingBlanks(s);
        s = text(s.str + n, s.len - n);
        s.len -= trailingBlanks(s);
        break;
      }
      case Op::Upper:
      case Op::Lower: {
        Slot& s = st[sp - 1];
        // The source may be record or constant bytes, which must not change, so the converted text
        // goes into scratch memory.
        char* out = arena.allocate(s.len);
        const bool up = in.op == Op::Upper;
        for (std::uint32_t i = 0; i < s.len; ++i) {
          char c = s.str[i];
          if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          else if (!up && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          out[i] = c;
        }
        s = text(out, s.len);
        break;
      }
      case Op::Space: {
        const auto n = static_cast<std::uint32_t>(clampToInt(st[sp - 1].num, 0, kMaxBuiltString));
        char* out = arena.allocate(n);
        std::memset(out, ' ', n);
        st[sp - 1] = text(out, n);
        break;
      }
      case Op::Replicate: {
        --sp;
        Slot& s = st[sp - 1];
        const auto times = static_cast<std::uint32_t>(clampToInt(st[sp].num, 0, kMaxBuiltString));
        // Only whole copies are made: 'abc' 30000 times is cut to 65535 / 3 = 21845 copies. A
        // source longer than the limit gives 0 copies, and an empty one is kept away from the
        // division.
        const std::uint32_t n = s.len == 0 ? 0 : std::min<std::uint32_t>(times, kMaxBuiltString / s.len);
        char* out = arena.allocate(n * s.len);
        for (std::uint32_t i = 0; i < n; ++i) std::memcpy(out + i * s.len, s.str, s.len);
        s = text(out, n * s.len);
        break;
      }
      case Op::PadL:
      case Op::PadR: {
        const int argc = in.a;
        sp -= argc - 1;
        Slot& s = st[sp - 1];
        const auto width = static_cast<std::uint32_t>(clampToInt(st[sp].num, 0, kMaxBuiltString));
        // Only the first byte of the fill text is used; a missing or empty fill means a blank.
        const char fill = argc == 3 && st[sp + 1].len > 0 ? st[sp + 1].str[0] : ' ';
        // A text that is long enough is cut in place from the right for both PADL and PADR, so pad
        // below is always above 0.
        if (s.len >= width) {
          s.len = width;
          break;
        }
        char* out = arena.allocate(width);
        const std::uint32_t pad = width - s.len;
        if (in.op == Op::PadL) {
          std::memset(out, fill, pad);
          if (s.len) std::memcpy(out + pad, s.str, s.len);
        } else {
          if (s.len) std::memcpy(out, s.str, s.len);
          std::memset(out + s.len, fill, pad);
        }
        s = text(out, width);
        break;
      }
      case Op::At: {
        --sp;
        const Slot& find = st[sp - 1];
        const Slot& in2 = st[sp];
        std::size_t at = std::string_view::npos;
        if (find.len > 0 && find.len <= in2.len)
          at = std::string_view(in2.str, in2.len).find(std::string_view(find.str, find.len));
        // Positions count from 1, with 0 for not found: 'C' in 'ABC' is found at offset 2 and
        // gives 3.
        st[sp - 1] = number(at == std::string_view::npos ? 0 : static_cast<double>(at + 1));
        break;
      }
      case Op::Len: st[sp - 1] = number(st[sp - 1].len); break;
      case Op::Chr: {
        char* out = arena.allocate(1);
        out[0] = static_cast<char>(clampToInt(st[sp - 1].num, 0, 255));
        st[sp - 1] = text(out, 1);
        break;
      }
      case Op::Asc: {
        const Slot& s = st[sp - 1];
        // Read as unsigned so that bytes above 127 give 128 to 255 and not negative numbers.
        st[sp - 1] = number(s.len ? static_cast<unsigned char>(s.str[0]) : 0);
        break;
      }
      case Op::Str: {
        const int argc = in.a;
        sp -= argc - 1;
        const double value = st[sp - 1].num;
        const int width = argc >= 2 ? clampToInt(st[sp].num, 1, 255) : 10;
        const int decimals = argc >= 3 ? clampToInt(st[sp + 1].num, 0, 15) : 0;
        // The buffer holds exactly width bytes with no room for a terminator, so formatNumber must
        // not write one.
        char* out = arena.allocate(static_cast<std::size_t>(width));
        formatNumber(value, width, decimals, out);
        st[sp - 1] = text(out, static_cast<std::uint32_t>(width));
        break;
      }
      case Op::Val:
        st[sp - 1] = number(parseLeadingNumber(std::string_view(st[sp - 1].str, st[sp - 1].len)));
        break;
      case Op::Abs: st[sp - 1].num = std::fabs(st[sp - 1].num); break;
      case Op::Int: st[sp - 1].num = std::trunc(st[sp - 1].num); break;
      case Op::Round:
        --sp;
        st[sp - 1].num = roundDecimal(st[sp - 1].num, clampToInt(st[sp].num, -15, 15));
        break;
      case Op::Mod: {
        --sp;
        const double a = st[sp - 1].num, b = st[sp].num;
        double r = 0;
        if (b != 0) {
          // fmod takes the dividend's sign, so a remainder whose sign differs from the divisor's
          // is moved by one divisor: -7 and 3 give -1, then 2. The r != 0 test keeps exact
          // multiples at 0; without it 6 and -3 would give -3.
          r = std::fmod(a, b);
          if (r != 0 && ((r < 0) != (b < 0))) r += b;
        }
        st[sp - 1].num = r;
        break;
      }
      case Op::Max: --sp; st[sp - 1].num = std::max(st[sp - 1].num, st[sp].num); break;
      case Op::Min: --sp; st[sp - 1].num = std::min(st[sp - 1].num, st[sp].num); break;

      case Op::Dtos: {
        char* out = arena.allocate(8);
        dbdate::julianToText(dayOf(st[sp - 1].num), out);
        st[sp - 1] = text(out, 8);
        break;
      }
      case Op::Stod: {
        // Works on a copy of the slot, whose trailing blanks are dropped so that a padded text is
        // read like the bare digits.
        Slot s = st[sp - 1];
        s.len -= trailingBlanks(s);
        const std::int32_t day = dbdate::julianFromText(std::string_view(s.str, s.len));
        st[sp - 1] = number(day > 0 ? day : 0);
        break;
      }
      case Op::Dtoc: {
        const std::string& picture = context.dateFormat;
        // The formatted date takes one byte for each picture character, so the picture's size is
        // both the buffer size and the result length.
        char* out = arena.allocate(picture.size());
        formatDatePicture(dayOf(st[sp - 1].num), picture, out);
        st[sp - 1] = text(out, static_cast<std::uint32_t>(picture.size()));
        break;
      }
      case Op::Ctod:
        st[sp - 1] = number(parseDatePicture(std::string_view(st[sp - 1].str, st[sp - 1].len),
                                             context.dateFormat, context.epochStart));
        break;
      case Op::Date:
        st[sp++] = number(context.today ? context.today() : dbdate::today());
        break;
      case Op::Year:
      case Op::Month:
      case Op::Day: {
        dbdate::Ymd ymd;
        dbdate::ymdFromJulian(dayOf(st[sp - 1].num), ymd);
        st[sp - 1] = number(in.op == Op::Year ? ymd.year : in.op == Op::Month ? ymd.month : ymd.day);
        break;
      }
      case Op::Dow: st[sp - 1] = number(dbdate::dayOfWeek(dayOf(st[sp - 1].num))); break;
      case Op::Cdow: {
        const int dow = dbdate::dayOfWeek(dayOf(st[sp - 1].num));
        // dayOfWeek counts Sunday as 1, and 0 means no valid date, which must not index the table.
        // The names are static text, so the slot can point at them without a copy.
        const char* name = dow ? kDayNames[dow - 1] : "";
        st[sp - 1] = text(name, static_cast<std::uint32_t>(std::strlen(name)));
        break;
      }
      case Op::Cmonth: {
        dbdate::Ymd ymd;
        const char* name =
            dbdate::ymdFromJulian(dayOf(st[sp - 1].num), ymd) ? kMonthNames[ymd.month - 1] : "";
        st[sp - 1] = text(name, static_cast<std::uint32_t>(std::strlen(name)));
        break;
      }

      // An empty string counts as empty too, since 0 blanks equal a length of 0.
      case Op::EmptyC: st[sp - 1] = number(trailingBlanks(st[sp - 1]) == st[sp - 1].len ? 1 : 0); break;
      case Op::EmptyN:
      case Op::EmptyL: st[sp - 1] = number(st[sp - 1].num == 0 ? 1 : 0); break;
      case Op::RecNo: st[sp++] = number(view.recordNumber()); break;
      case Op::Deleted: st[sp++] = number(view.deleted() ? 1 : 0); break;
    }
  }
  // The finished program leaves its single value in the bottom slot. Only the slot is copied; text
  // it points to in the arena lasts until the next run resets it.
  p.result = st[0];
  p.haveResult = true;
  return kExprOk;
}

}  // namespace platform::expr::detail
