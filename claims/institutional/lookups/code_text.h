// The texts of the code and amount fields as the lookups and handlers read
// and write them.
#pragma once

#include <string>
#include <string_view>

namespace claims::institutional::lookups {

// The number a numeric edit shows ("1,234.50"); 0 for an empty text.
double AmountOfText(std::string_view text);

// An amount as the numeric edit shows it, with its decimals.
std::string AmountText(double value, int decimals);

// A diagnosis text: the code in seven positions and the present-on-
// admission letter in the eighth ("%-7.7s" + letter), trimmed; the code
// alone without a letter (blank or none).
std::string CodeWithLetter(std::string_view code, char letter);

// The letter at position 8 of a diagnosis text; a blank for none.
char PoaLetter(std::string_view text);

}  // namespace claims::institutional::lookups
