// The readers' parsed argument expressions, kept like the rules' own parses
// in the two claim contexts (the same argument text over many rows of one
// claim) and freed with them.
#pragma once

#include <string_view>

#include "platform/engine/include/engine4.h"

namespace edits {

// A parse of the expression against the record: kept (owned by the store)
// when owned is false on return, else the caller frees it. 0 when the text
// does not parse.
EXPR4 ParseArgumentExpression(DATA4 record, std::string_view expression, bool& owned);
void FreeArgumentParses();

}  // namespace edits
