// Fuzzes the expression parser (and the evaluator on what parses) with a
// fixed table of every field type, another table behind an alias, and a
// record of plausible bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/expr/expression.h"

namespace {

using platform::expr::Binder;
using platform::expr::FieldInfo;

// Parses the input as an expression and, if that works, evaluates it over one fixed record. The
// binder turns a name into a source and an index into kFields, and the view uses such an index to
// fetch the bytes, so both must share the table. Results are read only when evaluate returns 0.
struct Field {
  const char* name;
  char type;
  int length, decimals;
  const char* bytes;
};

// Each text must hold at least its declared length, since fieldBytes takes that many characters
// without a check. NODATE is a blank date and JUNK a malformed number.
const Field kFields[] = {{"NAME", 'C', 10, 0, "Smith     "}, {"AMOUNT", 'N', 10, 2, "    -12.50"},
                         {"BORN", 'D', 8, 0, "20200229"},   {"NODATE", 'D', 8, 0, "        "},
                         {"OK", 'L', 1, 0, "T"},            {"NOTE", 'M', 10, 0, "         1"},
                         {"RATE", 'F', 8, 3, "   1.250"},   {"JUNK", 'N', 5, 0, "1x2.."}};

class FixedBinder : public Binder {
 public:
  // An empty alias or CLAIM gives source 0 and OTHER gives 1, over the same fields: OTHER with
  // AMOUNT yields source 1, index 1, type N, length 10, decimals 2.
  Lookup resolve(std::string_view alias, std::string_view name, FieldInfo& out) override {
    int source = 0;
    if (!alias.empty()) {
      if (alias == "OTHER") source = 1;
      else if (alias != "CLAIM") return Lookup::UnknownAlias;
    }
    for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i) {
      if (name != kFields[i].name) continue;
      out = {source, i, kFields[i].type, kFields[i].length, kFields[i].decimals};
      return Lookup::Found;
    }
    return Lookup::UnknownField;
  }
};

class FixedView : public platform::expr::RecordView {
 public:
  std::string_view fieldBytes(int, int index) override {
    const Field& f = kFields[index];
    return std::string_view(f.bytes, static_cast<std::size_t>(f.length));
  }
  bool memoText(int source, int, std::string_view& out) override {
    if (source == 1) return false;  // an unreadable memo
    out = "memo text with some words";
    return true;
  }
  std::int32_t recordNumber() override { return 7; }
  bool deleted() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FixedBinder binder;
  platform::expr::ParseError error;
  platform::expr::ParseOptions options;
  // Even sizes parse with quiet on, odd ones with it off.
  options.quiet = size % 2 == 0;
  auto e = platform::expr::Expression::parse(text, binder, error, options);
  if (!e) return 0;
  FixedView view;
  platform::expr::EvalContext ctx;
  // A fixed day keeps an input's result the same on every run.
  ctx.today = [] { return std::int32_t{2459000}; };
  if (e->evaluate(view, ctx) == 0) {
    (void)e->resultText();
    (void)e->resultNumber();
    (void)e->resultTruth();
  }
  return 0;
}
