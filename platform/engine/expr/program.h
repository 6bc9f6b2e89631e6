// The compiled form of an expression: postfix code over a value stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/expr/expression.h"

namespace platform::expr::detail {

enum class Op : std::uint8_t {
  // Operands.
  PushConst,   // a = constant index
  FieldC,      // a = field slot (character bytes as stored)
  FieldM,      // memo text
  FieldN,
  FieldD,
  FieldL,
  // Arithmetic and dates.
  Neg, Add, Sub, Mul, Div, Pow,
  AddDateNum,  // D + N (N + D is swapped at compile time)
  AddNumDate,
  SubDateNum, SubDateDate,
  // Strings.
  Concat, ConcatMinus,
  // Comparisons; a = Rel.
  CompareC, CompareN, ExactC, Contains,
  // Logic and control; a = target pc.
  Not, AndJump, OrJump, JumpIfFalse, Jump,
  // Functions; a = argument count where optional arguments exist.
  Substr, Left, Right, Trim, LTrim, AllTrim, Upper, Lower, Space, Replicate,
  PadL, PadR, At, Len, Chr, Asc, Str, Val, Abs, Int, Round, Mod, Max, Min,
  Dtos, Stod, Dtoc, Ctod, Date, Year, Month, Day, Dow, Cdow, Cmonth,
  EmptyC, EmptyN, EmptyL, RecNo, Deleted,
};

enum class Rel : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct Instr {
  Op op;
  std::int32_t a = 0;
};

// A stack value. Its type is known from the code: C uses str/len, N num,
// D num (the day number), L num (1 or 0).
struct Slot {
  const char* str = nullptr;
  std::uint32_t len = 0;
  double num = 0;
};

// Scratch memory for one evaluation: blocks stay allocated between runs,
// and pointers into them stay valid until reset().
class Arena {
 public:
  char* allocate(std::size_t n);
  void reset() {
    block_ = 0;
    used_ = 0;
  }
  void reserve(std::size_t n);
  // Grows [start, end) by n bytes in place when it lies in the current block
  // and ends where the latest allocation ends; keeps a chain of
  // concatenations linear. Views into the record never qualify.
  bool extend(const char* start, const char* end, std::size_t n) {
    if (block_ >= blocks_.size()) return false;
    Block& b = blocks_[block_];
    const auto first = reinterpret_cast<std::uintptr_t>(b.data.get());
    const auto s = reinterpret_cast<std::uintptr_t>(start);
    if (s < first || reinterpret_cast<std::uintptr_t>(end) != first + used_ ||
        b.size - used_ < n)
      return false;
    used_ += n;
    return true;
  }

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t block_ = 0;
  std::size_t used_ = 0;
};

struct Program {
  std::string text;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  bool fixedLength = true;
  std::vector<FieldInfo> fields;  // field slots referenced by FieldX ops
  std::vector<Instr> code;
  std::vector<Slot> constants;
  std::string constantPool;       // character constants, constants[i].str points here
  std::size_t maxStack = 0;

  // Evaluation state.
  std::vector<Slot> stack;
  Arena arena;
  Slot result;
  bool haveResult = false;
  const char* resultText = nullptr;  // resultText() of this evaluation, once made
  std::size_t resultTextLength = 0;
};

// Parses and compiles; nullptr with `error` filled on failure.
std::unique_ptr<Program> compile(std::string_view text, Binder& binder, ParseError& error,
                                 const ParseOptions& options);

// Scratch to reserve for a compiled program: room for the usual key or
// filter in one block; larger needs grow it.
std::size_t scratchBytesFor(const Program& program);

// Runs the program; 0 or a negative code.
int run(Program& program, RecordView& view, const EvalContext& context);

}  // namespace platform::expr::detail
