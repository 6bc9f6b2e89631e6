// Command texts as the original platform wrote them: one string holding the
// program and its parameters, split the way programs there split their own
// command line (blanks separate, double quotes group, backslashes escape a
// quote).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into an argument vector (program first):
// - Leading blanks are skipped. The program name ends at the next blank, or,
//   when it starts with '"', at the next '"'; backslashes in it are plain.
// - Later arguments are separated by runs of blanks (space, tab) outside quotes.
//   A '"' starts or ends a quoted part; inside one, '""' gives a literal '"'
//   and ends the quoted part. 2n backslashes before a '"' give n backslashes
//   and the quote acts as above; 2n+1 give n backslashes and a literal '"'.
//   Backslashes not followed by '"' are plain. '""' alone is an empty argument.
// An empty or blank text gives an empty vector.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The inverse: a command line that splitCommandLine turns back into `args`.
// The program name is quoted when it holds blanks (it cannot hold a '"').
std::string buildCommandLine(const std::vector<std::string>& args);

struct FirstToken {
  std::string token;
  std::string rest;
};

// Takes the first token off a command text: the text is trimmed (characters
// up to and including the blank); a text starting with '"' gives the part up
// to the next '"' without the quotes, the rest trimmed; otherwise, when
// blankSeparates, the part before the first blank, else the whole text.
// nullopt when a quote is not closed. An empty text gives two empty parts.
std::optional<FirstToken> splitFirstToken(std::string_view text, bool blankSeparates);

}  // namespace platform
