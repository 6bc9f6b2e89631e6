// The submitter search of the prepare set-up: up to six keys of SUBMIT tag
// BY_TYLOBPY (type, LOB in 3, payer ID in 9), from the row of the LOB and
// payer down to the default submitter, and the options a found row gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Core;
}

namespace prepare::gui {

struct SubmitterSearchKey {
  int number;  // 1 to 6
  std::string key;
};
// The keys that apply, in search order.
std::vector<SubmitterSearchKey> SubmitterSearchKeys(char submitterType, std::string_view lob, std::string_view payerID);

// Characters 2 to 4 of S_ANSIVER, then its last two when the second-last is
// "A": 005010A1 gives 050A1, 005010 gives 050.
std::string AnsiVersionText(std::string_view stored);

// The options of one submitter row.
struct SubmitterOptions {
  char format = 'A';  // 'E' NSF only, 'A' for the ANSI translator
  bool production = false;
  bool includeErrors = false;
  std::string outputFileName;
  std::string ansiVersion;
  bool splitByPayer = false;
};

struct SubmitterSearchResult {
  int foundKey = 0;  // the number of the key found, 0 for none
  std::optional<SubmitterOptions> options;
};
// Opens SUBMIT on the main database for the search and closes it again;
// nothing is found in an empty table. Throws when the table does not open.
SubmitterSearchResult FindPrepareSubmitter(char submitterType, std::string_view lob, std::string_view payerID);

// The payer list's type-ahead: Backspace drops the buffer's last character,
// a letter or digit is added in upper case, other keys add nothing; then the
// first entry from the second on whose first characters compare (ignoring
// case) equal to or after the buffer is chosen, the last entry when none
// does, the first entry for an empty buffer. Returns the index chosen.
int PayerTypeAheadIndex(const std::vector<std::string>& entries, std::string& buffer, char key);

}  // namespace prepare::gui
