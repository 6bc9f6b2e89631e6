// The work tables of a run (the process tables), created from their entry in
// the structure dictionary. They are created without tags, so rows go in
// without index upkeep, and indexed once when every row is on disk: a run
// killed at any point leaves no index naming a row that was not written.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/include/engine4.h"

namespace dbaccess {
class TCBDataDictionary;
class TCBTable;
struct TFileNode;
}  // namespace dbaccess

namespace prepare::run {

// Deletes the table's old .DBF and .MDX on the database, then creates the
// table exclusively, opened without its index, from the dictionary's entry
// (loaded on the same database). Returns the entry for IndexWorkTable.
const dbaccess::TFileNode& CreateWorkTable(dbaccess::TCBDataDictionary& dictionary, dbaccess::TCBTable& table,
                                           const std::string& dataBase, const char* name);

// Adds the entry's tags, builds the production index from the rows and closes the table.
void IndexWorkTable(dbaccess::TCBTable& table, const dbaccess::TFileNode& entry);

// Deletes the table's .DBF and .MDX on the database when they are there.
void RemoveWorkTableFiles(const std::string& dataBase, const char* name);

// A field of an open table by name; a missing one throws.
FIELD4 RequiredField(DATA4 data, const char* name);
// A field of an open table by name, 0 when the table has none (an older
// structure); the engine's error code is left alone.
FIELD4 OptionalField(DATA4 data, const char* name);
// The field's text without surrounding blanks; a null field reads empty.
std::string_view TrimmedField(FIELD4 field);

}  // namespace prepare::run
