// The one way text from outside enters a dBASE expression: as a literal that
// reads back as exactly that text, whatever quote characters it holds.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

// 'text', "text" or [text] by the first delimiter the text does not hold;
// text holding all three becomes literals joined by +.
std::string QuoteExprText(std::string_view text);

}  // namespace dbaccess
