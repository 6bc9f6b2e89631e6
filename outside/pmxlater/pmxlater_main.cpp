// PMXLATER <map>: the print-image translator stand-in. Run in the import
// folder, it reads the map, cuts each line of the print file it names into
// the fields of the delimited claim format, and writes the intermediate file,
// reporting progress in the status file (line 1 the total, line 2 done).
//
// Map file, one directive a line after the first (see
// outside/claimimport/README.md):
//   line 1        the print file name (its first word)
//   FIELD n s l   field n (LOB PAYER BILLPROV TOB PCN LAST FIRST INIT FROM
//                 THRU CHARGES) from column s (1-based), l characters
//   OUTPUT name   the intermediate file (default PMRPH.OUT)
//   STATUS name   the status file (default PMRPH.STA)
//   SLOW ms       waits ms after every line (tests: steady progress)
//   STALL         writes its total, then waits without progress (tests)
// Exit codes: 0 done, 2 map missing or corrupt, 3 no print file, 4 the
// intermediate file cannot be written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "outside/claimimport/claim_file_format.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"

namespace {

struct Column {
  std::size_t start = 0, length = 0;
};

std::string cut(const std::string& line, const Column& c) {
  if (c.length == 0 || c.start >= line.size()) return {};
  std::string text = line.substr(c.start, c.length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// The import folder is shared: the status file and the intermediate file
// are made under fresh names, never through a link planted at theirs, and
// renamed into place.
bool writeStatus(const std::string& file, std::size_t total, std::size_t done) {
  return platform::WriteFileDurably(file, std::to_string(total) + "\r\n" + std::to_string(done) + "\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !platform::isPlainFileName(argv[1])) return 2;
  const auto mapPath = platform::resolveCaseInsensitive("./", argv[1]);
  if (!mapPath) return 2;
  // The import folder is shared: the map and the print file are read only
  // when they are (or a link of the site's leads to) a regular file, never
  // waited on nor read without end.
  const platform::ReadResult mapFile = platform::ReadRegularFileFollowingLinks(*mapPath, platform::kTextFileReadCap);
  if (!mapFile.ok()) return 2;
  std::istringstream map(mapFile.bytes);
  std::string printName;
  if (!(map >> printName) || !platform::isPlainFileName(printName)) return 2;
  std::string rest;
  std::getline(map, rest);
  std::map<std::string, Column> columns;
  std::string output = "PMRPH.OUT", status = "PMRPH.STA";
  int slowMs = 0;
  bool stall = false;
  for (std::string line; std::getline(map, line);) {
    std::istringstream words(line);
    std::string directive;
    words >> directive;
    if (directive == "FIELD") {
      std::string name;
      Column c;
      if (!(words >> name >> c.start >> c.length) || c.start == 0) return 2;
      c.start -= 1;
      columns[name] = c;
    } else if (directive == "OUTPUT") {
      words >> output;
    } else if (directive == "STATUS") {
      words >> status;
    } else if (directive == "SLOW") {
      words >> slowMs;
    } else if (directive == "STALL") {
      stall = true;
    }
  }
  if (!platform::isPlainFileName(output) || !platform::isPlainFileName(status) || columns.empty()) return 2;
  const auto printPath = platform::resolveCaseInsensitive("./", printName);
  if (!printPath) return 3;
  const platform::ReadResult printFile = platform::ReadRegularFileFollowingLinks(*printPath, platform::kFlatFileReadCap);
  if (!printFile.ok()) return 3;
  std::istringstream print(printFile.bytes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(print, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Blank lines and the print image's own headings ("*") carry no claim.
    if (line.find_first_not_of(' ') == std::string::npos || line[0] == '*') continue;
    lines.push_back(line);
  }
  writeStatus(status, lines.size(), 0);
  if (stall) {
    for (;;) pause();
  }
  platform::SafeTemporary out;
  if (!out.Create(output)) return 4;
  const auto field = [&](const char* name, const std::string& line) {
    const auto found = columns.find(name);
    return found == columns.end() ? std::string() : cut(line, found->second);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const outside::claimimport::ClaimLine claim{field("LOB", l),   field("PAYER", l), field("BILLPROV", l),
                                                field("TOB", l),   field("PCN", l),   field("LAST", l),
                                                field("FIRST", l), field("INIT", l),  field("FROM", l),
                                                field("THRU", l),  field("CHARGES", l)};
    if (!out.Write(outside::claimimport::FormatClaimLine(claim) + "\r\n")) return 4;
    if (slowMs > 0) usleep(static_cast<useconds_t>(slowMs) * 1000);
    writeStatus(status, lines.size(), i + 1);
  }
  return out.Commit() ? 0 : 4;
}
