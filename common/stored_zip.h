// A zip as the writers send and test it, whatever the row was saved with.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Rows saved with the zip mask's hyphen ("12345-", "     -", "12345-6789")
// give their digits, "" when there are none; a text of other characters (a
// foreign postal code) stays as it is, without the blanks around it.
std::string StoredZipValue(std::string_view stored);

}  // namespace common
