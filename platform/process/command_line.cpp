/*
 * Turns a command line into an argument vector and back, and cuts the first token off a command
 * text. The splitter takes the program name by its own rule, then scans once with two flags:
 * whether an argument has begun and whether quotes are open. The builder mirrors that scan, so a
 * change to quote or backslash handling in one must be matched in the other. The token cutter
 * works apart from both and knows no escapes.
 */
#include "platform/process/command_line.h"

namespace platform {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// Delphi's Trim: every control character and blank at both ends.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && isSeparator(line[i])) ++i;
  if (i == n) return args;

  // The program name follows simpler rules than the arguments.
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? n : close;
    args.emplace_back(line.substr(i + 1, end - i - 1));
    // Scanning resumes right behind the closing quote and needs no blank there, so text glued to
    // it starts the next argument.
    i = close == std::string_view::npos ? n : close + 1;
  } else {
    const std::size_t start = i;
    while (i < n && !isSeparator(line[i])) ++i;
    args.emplace_back(line.substr(start, i - start));
  }

  std::string current;
  // Tracked apart from the contents of current, because "" begins an argument that stays empty and
  // must still be stored.
  bool inArgument = false;
  bool inQuotes = false;
  while (i < n) {
    const char c = line[i];
    if (isSeparator(c) && !inQuotes) {
      if (inArgument) {
        args.push_back(std::move(current));
        current.clear();
        inArgument = false;
      }
      ++i;
      continue;
    }
    inArgument = true;
    if (c == '\\') {
      std::size_t count = 0;
      while (i < n && line[i] == '\\') {
        ++count;
        ++i;
      }
      if (i < n && line[i] == '"') {
        // Three backslashes and a quote give 3 / 2 = 1 backslash and, as 3 is odd, a literal quote
        // consumed here.
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current.push_back('"');
          ++i;
        }
        // An even count leaves the quote to act as a delimiter below.
      } else {
        current.append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (inQuotes && i + 1 < n && line[i + 1] == '"') {
        current.push_back('"');
        inQuotes = false;
        i += 2;
      } else {
        inQuotes = !inQuotes;
        ++i;
      }
      continue;
    }
    current.push_back(c);
    ++i;
  }
  // Quotes left open at the end of the line do not lose the last argument.
  if (inArgument) args.push_back(std::move(current));
  return args;
}

std::string buildCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t a = 0; a < args.size(); ++a) {
    const std::string& arg = args[a];
    if (a > 0) line.push_back(' ');
    const bool needsQuotes = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
    // The program name gets no backslash escapes, since the splitter would read them as plain
    // characters.
    if (a == 0 || !needsQuotes) {
      if (a == 0 && needsQuotes) {
        line += '"' + arg + '"';
      } else {
        line += arg;
      }
      continue;
    }
    line.push_back('"');
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        // For two backslashes and a quote this writes 2 * 2 + 1 = 5 backslashes, which the
        // splitter halves to 2 before a literal quote.
        line.append(2 * backslashes + 1, '\\');
      } else {
        line.append(backslashes, '\\');
      }
      backslashes = 0;
      line.push_back(c);
    }
    // Backslashes before the closing quote must not escape it.
    line.append(2 * backslashes, '\\');
    line.push_back('"');
  }
  return line;
}

std::optional<FirstToken> splitFirstToken(std::string_view text, bool blankSeparates) {
  text = trimmed(text);
  if (text.empty()) return FirstToken{};
  if (text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    return FirstToken{std::string(text.substr(1, close - 1)), std::string(trimmed(text.substr(close + 1)))};
  }
  if (blankSeparates) {
    // Only a space ends the token here; a tab in front of it stays part of the token.
    const std::size_t blank = text.find(' ');
    if (blank != std::string_view::npos) {
      return FirstToken{std::string(text.substr(0, blank)), std::string(trimmed(text.substr(blank + 1)))};
    }
  }
  return FirstToken{std::string(text), std::string()};
}

}  // namespace platform
