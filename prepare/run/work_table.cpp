/*
 * Builds a work table in two steps and offers field access for its rows. CreateWorkTable loads the
 * dictionary, removes old files and creates the table from the entry's fields; the caller adds
 * rows and then hands the same entry to IndexWorkTable, so the dictionary must stay loaded in
 * between.
 */
#include "prepare/run/work_table.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/text_util.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"

namespace prepare::run {
namespace {

// Names are compared without regard to ASCII case. The result refers to the dictionary's own node
// and is not a copy.
const dbaccess::TFileNode& DictionaryEntry(const dbaccess::TCBDataDictionary& dict, const char* name) {
  for (const auto& node : dict.FileList())
    if (platform::equalsIgnoringAsciiCase(node.Name, name)) return node;
  throw std::runtime_error(std::string("The structure dictionary has no entry ") + name);
}

void RemoveFileIfThere(const std::string& path) {
  const std::string resolved = platform::resolvePath(path);
  std::error_code ec;
  // With an error code, remove reports failure by returning false instead of throwing, and this
  // turns it into an exception naming the path.
  if (platform::fileExists(resolved) && !std::filesystem::remove(resolved, ec))
    throw std::runtime_error("Unable to delete " + resolved);
}

void RemoveFilesOf(dbaccess::TCBTable& table) {
  // The names must be resolved before they are read below.
  table.ResolveFileNames();
  RemoveFileIfThere(table.GetDataFileName());
  RemoveFileIfThere(table.GetIndexFileName());
}

}  // namespace

const dbaccess::TFileNode& CreateWorkTable(dbaccess::TCBDataDictionary& dictionary, dbaccess::TCBTable& table,
                                           const std::string& dataBase, const char* name) {
  dictionary.SetDataBaseName(dataBase);
  dictionary.LoadDictionary();
  const dbaccess::TFileNode& entry = DictionaryEntry(dictionary, name);
  table.DataBaseName = dataBase;
  table.SetFileAlias(name);
  table.Exclusive = dbaccess::TExclusive::exTrue;
  table.AutoOpenIndex = false;
  // Old files go before creation, so no earlier index can stay beside the new table.
  RemoveFilesOf(table);
  for (const auto& field : entry.Fields) table.AddFieldDef(field.Name, field.FieldType, field.Len, field.Dec);
  table.CreateFile();
  return entry;
}

void IndexWorkTable(dbaccess::TCBTable& table, const dbaccess::TFileNode& entry) {
  for (const auto& tag : entry.Tags) table.AddTagDef(tag.Name, tag.Expression, tag.Filter, tag.Unique, tag.Descending);
  table.CreateIndex(table.GetIndexFileName());
  table.Close();
}

FIELD4 RequiredField(DATA4 data, const char* name) {
  const FIELD4 f = d4field(data, name);
  if (f == 0) throw std::runtime_error(std::string("Missing field ") + name);
  return f;
}

FIELD4 OptionalField(DATA4 data, const char* name) {
  // Field numbers start at 1, so d4field is called only for a name the table has.
  return d4fieldNumber(data, name) > 0 ? d4field(data, name) : 0;
}

std::string_view TrimmedField(FIELD4 field) {
  if (field == 0) return {};
  // The view points into the record buffer; copy the text before moving to another record.
  return common::TrimView(std::string_view(f4ptr(field), f4len(field)));
}

void RemoveWorkTableFiles(const std::string& dataBase, const char* name) {
  dbaccess::TCBTable table;
  table.DataBaseName = dataBase;
  table.SetFileAlias(name);
  RemoveFilesOf(table);
}

}  // namespace prepare::run
