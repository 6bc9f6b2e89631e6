/*
 * Builds real engine tables on disk for tests and removes them afterwards. The structure
 * dictionary is parsed once into a map; each creation looks its table up there, turns the entry
 * into the null-terminated field and tag arrays the engine takes, adjusts them for extra or
 * omitted fields, and hands them to d4create. A separate fixture owns a session and a scratch
 * folder and fills small tables with one row per text. Problems are reported as non-fatal test
 * failures, so callers still have to check a returned handle for 0.
 */
#include "libs/prepcore/testing/table_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "common/text_util.h"
#include "dbaccess/cb_parse.h"
#include "platform/testing/test_paths.h"

namespace prepcore::testing {

ScratchFolder::ScratchFolder() {
  // A writable array, because mkdtemp replaces the X's in place with the name it made.
  char pattern[] = "/tmp/kestr-prepcore-XXXXXX";
  if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp";
  path_ = std::string(pattern) + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The engine records hold bare pointers into the two string vectors, so those must not change once
// the pointers are taken, and a copy's records would still point into the original.
struct TableDefinition {
  std::vector<std::string> names;  // keeps the texts the engine records point at
  std::vector<FIELD4INFO> fields;
  std::vector<TAG4INFO> tags;
  std::vector<std::string> tagTexts;
};

struct Field { std::string name; char type; int len, dec; };
struct Tag { std::string name, expr, filter; bool unique, descending; };
struct Described {
  std::vector<Field> fields;
  std::vector<Tag> tags;
};

// Every table of the dictionary by its upper-cased name, read once: a site
// builds a dozen tables for each case of a table of cases.
const std::map<std::string, Described>& dictionaryTables() {
  // Runs once per process. If the file cannot be opened the map stays empty, and every later
  // lookup reports its table as missing.
  static const std::map<std::string, Described> tables = [] {
    std::map<std::string, Described> read;
    std::ifstream in(kestr::testing::kInstallStru, std::ios::binary);
    dbaccess::TCBParse parser;
    std::string line;
    // Stays valid while more tables are added, since std::map never moves its entries. Field and
    // tag lines ahead of the first DEFINEFILE are ignored.
    Described* table = nullptr;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string trimmed = common::Trim(line);
      if (trimmed.empty() || trimmed[0] == '*') continue;
      parser.SetLine(trimmed);
      parser.Parse();
      const std::string keyword = common::UpperCase(parser.GetKeyword());
      if (keyword == "DEFINEFILE") {
        table = &read[common::UpperCase(parser.GetArgument(1)->AsString())];
      } else if (table && keyword == "DEFINEFIELD") {
        table->fields.push_back({parser.GetArgument(1)->AsString(), parser.GetArgument(2)->AsChar(),
                                 parser.GetArgument(3)->AsInteger(), parser.GetArgument(4)->AsInteger()});
      } else if (table && keyword == "DEFINETAG") {
        table->tags.push_back({parser.GetArgument(1)->AsString(), parser.GetArgument(2)->AsString(),
                               parser.GetArgument(3)->AsString(), parser.GetArgument(4)->AsBoolean(),
                               parser.GetArgument(5)->AsBoolean()});
      }
    }
    return read;
  }();
  return tables;
}

// Expects an empty def, because the records index its strings from 0. An unknown name returns
// false and leaves def untouched.
bool readDefinition(const std::string& wanted, TableDefinition& def) {
  const auto& tables = dictionaryTables();
  const auto table = tables.find(common::UpperCase(wanted));
  if (table == tables.end()) return false;
  const std::vector<Field>& fields = table->second.fields;
  const std::vector<Tag>& tags = table->second.tags;
  // All strings go in before any c_str() is taken: a growing vector moves its strings, and a short
  // one keeps its characters inside the moved object.
  for (const auto& f : fields) def.names.push_back(f.name);
  for (const auto& t : tags) {
    def.tagTexts.push_back(t.name);
    def.tagTexts.push_back(t.expr);
    def.tagTexts.push_back(t.filter);
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    def.fields.push_back({def.names[i].c_str(), fields[i].type, static_cast<unsigned>(fields[i].len),
                          static_cast<unsigned>(fields[i].dec)});
  def.fields.push_back({nullptr, 0, 0, 0});
  // Three texts per tag: tag 2 finds its name at 6, its expression at 7 and its filter at 8.
  for (std::size_t i = 0; i < tags.size(); ++i)
    def.tags.push_back({def.tagTexts[3 * i].c_str(), def.tagTexts[3 * i + 1].c_str(),
                        def.tagTexts[3 * i + 2].c_str(), tags[i].unique ? r4unique : 0, tags[i].descending ? 1 : 0});
  def.tags.push_back({nullptr, nullptr, nullptr, 0, 0});
  return true;
}

}  // namespace

DATA4 CreateDictionaryTable(CODE4 session, const std::string& folder, const std::string& name) {
  return CreateDictionaryTable(session, folder, name, {}, {});
}

DATA4 CreateDictionaryTable(CODE4 session, const std::string& folder, const std::string& name,
                            const std::vector<FIELD4INFO>& extra, const std::vector<std::string>& without) {
  TableDefinition def;
  if (!readDefinition(name, def)) {
    ADD_FAILURE() << name << " is not in " << kestr::testing::kInstallStru;
    return 0;
  }
  // The terminator comes off first, since its null name cannot be compared with a string and the
  // extra fields must precede it.
  def.fields.pop_back();
  std::erase_if(def.fields, [&](const FIELD4INFO& f) {
    return std::find(without.begin(), without.end(), f.name) != without.end();
  });
  def.fields.insert(def.fields.end(), extra.begin(), extra.end());
  def.fields.push_back({nullptr, 0, 0, 0});
  // A tag over a field left out goes with it.
  const auto names = [&](const char* text, const std::string& field) {
    const std::string t = text ? text : "";
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Matches whole words only. For NAME, "UPPER(NAME1)" is rejected because a 1 follows the
    // match, while "NAME+CODE" is accepted.
    for (std::size_t at = t.find(field); at != std::string::npos; at = t.find(field, at + 1))
      if ((at == 0 || !word(t[at - 1])) && (at + field.size() == t.size() || !word(t[at + field.size()]))) return true;
    return false;
  };
  std::erase_if(def.tags, [&](const TAG4INFO& tag) {
    // The terminator has no name, so this test always keeps it.
    return tag.name && std::any_of(without.begin(), without.end(), [&](const std::string& field) {
             return names(tag.expression, field) || names(tag.filter, field);
           });
  });
  // The names in extra are still the caller's pointers and must live until this call. A tag list
  // of size 1 is just the terminator, so null is passed instead.
  const DATA4 data = d4create(session, (folder + name).c_str(), def.fields.data(),
                              def.tags.size() > 1 ? def.tags.data() : nullptr);
  if (data == 0) ADD_FAILURE() << "d4create " << name << ": " << code4errorCode(session, 0);
  return data;
}

int OpenTableFileCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    // A descriptor may be closed between listing and reading, and a target under four characters
    // would make the subtraction below wrap around.
    if (ec || target.size() < 4) continue;
    const std::string ext = common::UpperCase(target.substr(target.size() - 4));
    if (ext == ".DBF" || ext == ".MDX") ++count;
  }
  return count;
}

TextRowTables::TextRowTables() : session_(code4initP()) {}

TextRowTables::~TextRowTables() {
  // Tables close before their session ends, and the folder, a member, is removed only after this
  // body. Tests must not close handles they got from table().
  for (DATA4 d : open_) d4close(d);
  code4initUndo(session_);
}

DATA4 TextRowTables::table(const char* name, const std::vector<std::string>& texts) {
  static const FIELD4INFO fields[] = {{"TEXT", 'C', 40, 0},  {"AMOUNT", 'N', 14, 4}, {"RATE", 'F', 20, 6},
                                      {"SHORT", 'C', 3, 0},  {"NAME1", 'C', 10, 0},  {"NAME2", 'C', 10, 0},
                                      {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(session_, (folder_.path() + name).c_str(), fields, nullptr);
  EXPECT_NE(d, 0u);
  if (!d) return d;
  open_.push_back(d);
  for (const std::string& text : texts) {
    d4appendStart(d, 0);
    d4blank(d);
    for (const char* field : {"TEXT", "AMOUNT", "RATE", "SHORT"})
      f4assignN(d4field(d, field), text.data(), static_cast<unsigned>(text.size()));
    f4assign(d4field(d, "NAME1"), "ONE");
    f4assign(d4field(d, "NAME2"), "TWO");
    // Row numbers start at 1, so texts[i] is read back at row i + 1.
    EXPECT_EQ(d4append(d), 0);
  }
  return d;
}

}  // namespace prepcore::testing
