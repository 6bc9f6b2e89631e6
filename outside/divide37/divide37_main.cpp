// The split program stand-in: DIVIDE37 <837 file> "<folder>" [/CLEARINST|/CLEARPROF].
// It writes one 837 file per payer into the folder, each with the
// interchange and group envelope of the input around that payer's
// transaction sets, named after the payer and the claim type
// (<payer>.837I for institutional sets, <payer>.837P for professional
// ones). The option first deletes that claim type's earlier split files.
//
// Exit codes: 0 done; 1 wrong arguments; 2 the input cannot be read or is no
// 837; 3 a file cannot be written or cleared.
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/safefile/safe_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Segments(const std::string& text) {
  std::vector<std::string> segments;
  std::string segment;
  for (char ch : text) {
    if (ch == '~') {
      segments.push_back(segment);
      segment.clear();
    } else if (ch != '\r' && ch != '\n') {
      segment += ch;
    }
  }
  return segments;
}

std::vector<std::string> Elements(const std::string& segment) {
  std::vector<std::string> elements(1);
  for (char ch : segment) {
    if (ch == '*')
      elements.emplace_back();
    else
      elements.back() += ch;
  }
  return elements;
}

bool Starts(const std::string& segment, const char* id) {
  const std::string prefix = std::string(id) + "*";
  return segment.compare(0, prefix.size(), prefix) == 0;
}

// A payer ID as a file name: letters and digits only.
std::string FileNameOf(const std::string& payer) {
  std::string name;
  for (unsigned char ch : payer)
    if (std::isalnum(ch)) name += static_cast<char>(std::toupper(ch));
  return name.empty() ? std::string("UNKNOWN") : name;
}

bool ClearType(const fs::path& folder, const std::string& extension) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (entry.is_regular_file(ec) && ext == extension && !fs::remove(entry.path(), ec)) return false;
  }
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return 1;
  std::string clear;
  if (argc == 4) {
    const std::string option = argv[3];
    if (option == "/CLEARINST" || option == "/clearinst")
      clear = ".837I";
    else if (option == "/CLEARPROF" || option == "/clearprof")
      clear = ".837P";
    else
      return 1;
  }
  // The input lies in a shared folder: read only when a regular file stands
  // there, never waited on nor read without end.
  const platform::ReadResult input = platform::ReadRegularFile(argv[1], platform::kFlatFileReadCap);
  if (!input.ok()) return 2;
  const std::vector<std::string> segments = Segments(input.bytes);
  if (segments.size() < 4 || !Starts(segments.front(), "ISA") || !Starts(segments[1], "GS")) return 2;
  const fs::path folder = argv[2];
  if (!fs::is_directory(folder)) return 3;
  if (!clear.empty() && !ClearType(folder, clear)) return 3;

  const std::string& isa = segments[0];
  const std::string& gs = segments[1];
  const std::vector<std::string> gsElements = Elements(gs);
  const bool institutional = gsElements.size() > 8 && gsElements[8].find("X223") != std::string::npos;
  const std::string extension = institutional ? ".837I" : ".837P";

  // The sets of each payer, in the order the payers come.
  std::vector<std::string> payers;
  std::map<std::string, std::vector<std::string>> sets;
  std::vector<std::string> set;
  std::string payer;
  int groups = 0;
  for (std::size_t i = 2; i < segments.size(); ++i) {
    const std::string& s = segments[i];
    if (Starts(s, "ST")) {
      set.clear();
      payer.clear();
    }
    set.push_back(s);
    if (Starts(s, "NM1")) {
      const auto e = Elements(s);
      if (payer.empty() && e.size() > 9 && e[1] == "PR") payer = e[9];
    }
    if (Starts(s, "SE")) {
      const std::string name = FileNameOf(payer);
      if (!sets.count(name)) payers.push_back(name);
      auto& all = sets[name];
      all.insert(all.end(), set.begin(), set.end());
      ++groups;
    }
  }
  if (groups == 0) return 2;
  for (const std::string& name : payers) {
    const auto& all = sets[name];
    int count = 0;
    for (const std::string& s : all) count += Starts(s, "ST") ? 1 : 0;
    const fs::path target = folder / (name + extension);
    std::ostringstream out;
    out << isa << "~\n" << gs << "~\n";
    for (const std::string& s : all) out << s << "~\n";
    out << "GE*" << count << "*1~\nIEA*1*" << (Elements(isa).size() > 13 ? Elements(isa)[13] : "000000001")
        << "~\n";
    // The folder is shared: the part is made under a fresh name, never
    // through a link planted there, and renamed into place.
    platform::SafeTemporary temp;
    if (!temp.Create(target.string()) || !temp.Write(out.str()) || !temp.Commit()) return 3;
  }
  return 0;
}
