#include "outside/kestrup/structure_history.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/create_tables.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"

namespace kestrup {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct Field {
  std::string name;
  char type;
  int width, decimals;
};

struct Tag {
  std::string name, line, expressions;  // expressions: key and filter, for the field names they use
};

struct Table {
  std::string name;
  std::vector<std::string> header;  // DEFINEFILE, DESCRIPTION, NOPACK ...
  std::vector<Field> fields;
  std::vector<Tag> tags;
};

// The quoted texts of a dictionary line, and the bare words between them.
std::vector<std::string> arguments(const std::string& line) {
  std::vector<std::string> out;
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  std::string current;
  bool quoted = false;
  for (std::size_t i = open + 1; i < close; ++i) {
    const char c = line[i];
    if (c == '\'') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.push_back(current);
      current.clear();
    } else if (quoted || c != ' ') {
      current += c;
    }
  }
  out.push_back(current);
  return out;
}

bool isNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A field's width or decimals: digits only, within an int.
bool readCount(const std::string& s, int& value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// The tables of a dictionary text. A field line whose width or decimals
// cannot be read refuses the text, with the line named as the program's own
// dictionary reader names it; `source` names the file in that message.
bool parseDictionary(const std::string& text, const std::string& source, std::vector<Table>& tables,
                     std::string& error) {
  tables.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '*') continue;
    if (line.rfind("DEFINEFILE(", 0) == 0) {
      tables.push_back(Table{});
      const auto q = line.find('\''), e = line.find('\'', q + 1);
      tables.back().name = upper(q == std::string::npos ? std::string() : line.substr(q + 1, e - q - 1));
      tables.back().header.push_back(line);
    } else if (tables.empty()) {
      continue;
    } else if (const auto a = arguments(line); line.rfind("DEFINEFIELD(", 0) == 0 && a.size() == 4 &&
                                                !a[1].empty() && isNumber(a[2]) && isNumber(a[3])) {
      Field field{upper(a[0]), static_cast<char>(std::toupper(static_cast<unsigned char>(a[1][0]))), 0, 0};
      if (!readCount(a[2], field.width) || !readCount(a[3], field.decimals)) {
        error = "Could not parse line " + std::to_string(number) + " of " + source + ".";
        return false;
      }
      tables.back().fields.push_back(std::move(field));
    } else if (line.rfind("DEFINETAG(", 0) == 0 && a.size() >= 3) {
      tables.back().tags.push_back(Tag{upper(a[0]), line, upper(a[1] + " " + a[2])});
    } else {
      tables.back().header.push_back(line);
    }
  }
  return true;
}

// The name a dictionary text goes by in messages when the caller gives none.
constexpr const char* kDictionaryName = "the structure dictionary";

std::string dictionaryText(const std::vector<Table>& tables) {
  std::string out;
  for (const Table& t : tables) {
    for (const std::string& h : t.header) out += h + "\n";
    for (const Field& f : t.fields) {
      char line[160];
      std::snprintf(line, sizeof line, "DEFINEFIELD('%s','%c',%d,%d)\n", f.name.c_str(), f.type, f.width, f.decimals);
      out += line;
    }
    for (const Tag& g : t.tags) out += g.line + "\n";
    out += "\n";
  }
  return out;
}

bool usesField(const std::string& expressions, const std::string& name) {
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = expressions.find(name); at != std::string::npos; at = expressions.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !wordChar(expressions[at - 1])) && (end >= expressions.size() || !wordChar(expressions[end])))
      return true;
  }
  return false;
}

// Takes one step's changes back.
void undo(std::vector<Table>& tables, const HistoryStep& step) {
  using K = StructureChange::Kind;
  for (auto c = step.changes.rbegin(); c != step.changes.rend(); ++c) {
    auto t = std::find_if(tables.begin(), tables.end(), [&](const Table& x) { return x.name == c->table; });
    if (t == tables.end()) continue;
    auto f = std::find_if(t->fields.begin(), t->fields.end(), [&](const Field& x) { return x.name == c->name; });
    switch (c->kind) {
      case K::add:
        if (f != t->fields.end()) t->fields.erase(f);
        std::erase_if(t->tags, [&](const Tag& g) { return usesField(g.expressions, c->name); });
        break;
      case K::drop:
        if (f == t->fields.end()) t->fields.push_back(Field{c->name, c->type, c->width, c->decimals});
        break;
      case K::widen:
        if (f != t->fields.end()) f->width = c->width;
        break;
      case K::decimals:
        if (f != t->fields.end()) f->decimals = c->decimals;
        break;
      case K::tag:
        std::erase_if(t->tags, [&](const Tag& g) { return g.name == c->name; });
        break;
      case K::newTable:
        tables.erase(t);
        break;
    }
  }
}

}  // namespace

bool ReadStructureHistory(const std::string& path, std::vector<HistoryStep>& history, std::string& error) {
  history.clear();
  // The install folder is shared: a link, a FIFO or a device at the name is
  // refused, and no more is read than a history can hold.
  const platform::ReadResult read = platform::ReadRegularFile(path, platform::kTextFileReadCap);
  if (!read.ok()) {
    error = "The structure history " + path + " cannot be read.";
    return false;
  }
  std::istringstream in(read.bytes);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '*') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    auto bad = [&] {
      error = path + " line " + std::to_string(number) + " is not understood: " + line;
      return false;
    };
    if (word == "STEP") {
      HistoryStep s;
      std::string table;
      if (!(words >> s.number >> s.cloneFolder)) return bad();
      while (words >> table) s.tables.push_back(upper(table));
      history.push_back(std::move(s));
      continue;
    }
    if (history.empty()) return bad();
    StructureChange c;
    static const std::map<std::string, StructureChange::Kind> kKinds{
        {"ADD", StructureChange::Kind::add},       {"DROP", StructureChange::Kind::drop},
        {"WIDEN", StructureChange::Kind::widen},   {"DECIMALS", StructureChange::Kind::decimals},
        {"TAG", StructureChange::Kind::tag},       {"NEW", StructureChange::Kind::newTable}};
    const auto kind = kKinds.find(word);
    if (kind == kKinds.end() || !(words >> c.table)) return bad();
    c.kind = kind->second;
    c.table = upper(c.table);
    if (c.kind != StructureChange::Kind::newTable && !(words >> c.name)) return bad();
    c.name = upper(c.name);
    std::string type;
    if (c.kind == StructureChange::Kind::drop && !(words >> type >> c.width >> c.decimals)) return bad();
    if (!type.empty()) c.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    if (c.kind == StructureChange::Kind::widen && !(words >> c.width)) return bad();
    if (c.kind == StructureChange::Kind::decimals && !(words >> c.decimals)) return bad();
    history.back().changes.push_back(std::move(c));
  }
  return true;
}

bool CheckDictionary(const std::string& text, const std::string& path, std::string& error) {
  std::vector<Table> tables;
  return parseDictionary(text, path, tables, error);
}

std::string StructureAt(const std::string& text, const std::vector<HistoryStep>& history, int step, bool after) {
  std::vector<Table> tables;
  std::string error;
  if (!parseDictionary(text, kDictionaryName, tables, error)) return std::string();
  for (auto s = history.rbegin(); s != history.rend(); ++s)
    if (s->number > step || (!after && s->number == step)) undo(tables, *s);
  return dictionaryText(tables);
}

namespace {

// Creates the tables of a parsed dictionary, those named (all when empty), in a folder.
bool createTables(const std::string& folder, std::vector<Table> tables, const std::vector<std::string>& names,
                  std::string& error) {
  if (!names.empty()) {
    std::erase_if(tables, [&](const Table& t) {
      return std::find(names.begin(), names.end(), t.name) == names.end();
    });
    if (tables.size() != names.size()) {
      error = "A table to create in " + folder + " is not in the structure.";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder is shared: the dictionary goes into a fresh temporary of this
  // run's own, never through a link planted at a name it could guess.
  platform::SafeTemporary dictionary;
  if (!dictionary.Create(folder + "/.structure.txt") || !dictionary.Write(dictionaryText(tables))) {
    error = "Cannot write " + (dictionary.path().empty() ? folder + "/.structure.txt" : dictionary.path()) + ".";
    return false;
  }
  const core::CreateTablesResult r = core::CreateTablesFromDictionary(folder, dictionary.path());
  dictionary.Discard();
  if (!r.ok) error = r.message;
  return r.ok;
}

}  // namespace

bool CreateTablesOf(const std::string& folder, const std::string& text, const std::vector<std::string>& names,
                    std::string& error) {
  std::vector<Table> tables;
  return parseDictionary(text, kDictionaryName, tables, error) && createTables(folder, std::move(tables), names, error);
}

bool BuildCloneFolders(const std::string& server, const std::string& text, const std::vector<HistoryStep>& history,
                       std::string& error, const std::string& dictionaryPath) {
  // The dictionary is read whole before any folder is removed: a line it
  // cannot read leaves the clone folders as they were.
  std::vector<Table> tables;
  if (!parseDictionary(text, dictionaryPath.empty() ? kDictionaryName : dictionaryPath, tables, error)) return false;
  // Each table of a folder at the last step that takes it from there.
  std::map<int, std::map<std::string, std::vector<std::string>>> byStep;
  std::map<std::pair<std::string, std::string>, int> last;
  for (const HistoryStep& s : history)
    for (const std::string& t : s.tables) last[{s.cloneFolder, t}] = s.number;
  std::set<std::string> folders;
  for (const auto& [key, number] : last) {
    byStep[number][key.first].push_back(key.second);
    folders.insert(key.first);
  }
  const std::string clones = server + "update/clone/";
  std::error_code ec;
  for (const std::string& folder : folders) std::filesystem::remove_all(clones + folder + "/", ec);
  // The dictionary is parsed once and taken back step by step, the latest
  // step first, and each folder's tables, as their steps leave them, are
  // created together: an update builds the folders of some ninety steps.
  const bool ascending = std::is_sorted(history.begin(), history.end(),
                                        [](const HistoryStep& a, const HistoryStep& b) { return a.number < b.number; });
  if (!ascending) {
    for (const auto& [number, folderTables] : byStep)
      for (const auto& [folder, names] : folderTables)
        if (!CreateTablesOf(clones + folder + "/", StructureAt(text, history, number, true), names, error)) return false;
    return true;
  }
  std::map<std::string, std::vector<Table>> toCreate;
  auto undone = history.rbegin();
  for (auto at = byStep.rbegin(); at != byStep.rend(); ++at) {
    for (; undone != history.rend() && undone->number > at->first; ++undone) undo(tables, *undone);
    for (const auto& [folder, names] : at->second)
      for (const std::string& name : names) {
        const auto t = std::find_if(tables.begin(), tables.end(), [&](const Table& x) { return x.name == name; });
        if (t == tables.end()) {
          error = "A table to create in " + clones + folder + "/ is not in the structure.";
          return false;
        }
        toCreate[folder].push_back(*t);
      }
  }
  for (auto& [folder, folderTables] : toCreate)
    if (!createTables(clones + folder + "/", std::move(folderTables), {}, error)) return false;
  return true;
}

}  // namespace kestrup
