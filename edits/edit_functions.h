// The edit-language evaluator: one call of an RWT_ function by name with its
// argument text, answered as a dBASE literal; the dispatch table the function
// families fill; the readers that turn argument text into values; and the
// helpers the families share (splitters, quoting, bar lists, code lists,
// character sets, the memo of one claim session).
#pragma once

#include <bitset>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace edits {

// A silent abort: this call cannot be evaluated.
class EditFunctionAbort : public std::runtime_error {
 public:
  EditFunctionAbort() : std::runtime_error("edit function aborted") {}
};
[[noreturn]] void AbortEditFunction();

struct EditCall {
  DATA4 Record = 0;
  DATA4 Header = 0;
  std::string_view Name;       // upper case
  std::string_view Arguments;  // inner calls already replaced
};

// Sets result to the literal; aborts (throws) when it cannot evaluate.
using EditFunction = void (*)(const EditCall& call, std::string& result);

// Adds or replaces one entry of the dispatch table (the families at start,
// tests). The name is upper case, prefix included.
void RegisterEditFunction(std::string name, EditFunction function);
void UnregisterEditFunction(std::string_view name);

bool EvaluateEditFunction(DATA4 record, DATA4 header, std::string_view name, std::string_view arguments,
                          std::string& result);

// The claim side of an edit context.
enum class ClaimSide { None, Institutional, Professional };
ClaimSide SideOfContext(int context);

// Readers: an expression evaluated against the record under edit.
void EvalArgumentText(DATA4 record, std::string_view expression, int maxLength, bool trim, std::string& value);
double EvalArgumentNumber(DATA4 record, std::string_view expression);
int EvalArgumentInteger(DATA4 record, std::string_view expression);  // truncated; aborts outside 32 bits
bool EvalArgumentLogical(DATA4 record, std::string_view expression);

// Splitters.
void SplitCommaArgument(std::string& rest, std::string& first, bool lastArgument);
void SplitQuotedArgument(std::string& rest, std::string& first);
void SplitParenthesizedArgument(std::string& rest, std::string& first);
void StripBlanksAndQuotes(std::string_view text, std::string& result);
void StripQuotes(std::string_view text, std::string& result);

// Literals.
void QuoteEditLiteral(std::string_view text, std::string& literal);
// The text a quoted literal (or literals joined by +) stands for; false when
// it is not one.
bool DecodeEditLiteral(std::string_view literal, std::string& text);
inline const char* EditLogical(bool value) { return value ? ".T." : ".F."; }
void AppendBarListItem(std::string& list, std::string_view item);

bool ExpandCodeList(std::string_view text, std::vector<std::string>& list);
void ParseCharSetArgument(std::string_view text, std::bitset<256>& chars);

// The memo of one claim session.
bool FindEditFunctionMemo(std::string_view name, std::string_view arguments, std::string& result);
void StoreEditFunctionMemo(std::string_view name, std::string_view arguments, std::string_view result);

}  // namespace edits
