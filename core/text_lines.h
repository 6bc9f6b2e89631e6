// Splitting a text file into lines as the run time's string lists load them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Lines end at CR LF, LF or CR; a final line end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace core
