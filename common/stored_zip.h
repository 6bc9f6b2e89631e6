// A zip as the writers send and test it, whatever the row was saved with.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Rows saved with the zip mask's hyphen ("12345-", "     -", "12345-6789")
// give their digits, "" when there are none; a text of other characters (a
// foreign postal code) stays as it is, without the blanks around it.
std::string StoredZipValue(std::string_view stored);

// The zip as the forms show it and the printed forms print it: nine digits
// as ZIP+4 ("78701-1234"), anything else as StoredZipValue gives it.
std::string ShownZipValue(std::string_view stored);

}  // namespace common
