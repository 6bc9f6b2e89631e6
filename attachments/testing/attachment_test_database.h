// A test data folder for the attachment documents: the main database
// "cdbOrb" on it, the named tables built from the installed structure
// dictionary, and row helpers that read and write through handles of their
// own. Used by tests and by the peer processes that play a second
// workstation, so it knows nothing of GoogleTest.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"

namespace attachments::testing {

class AttachmentTestDatabase {
 public:
  // Opens the database on dataDir (ending in '/'); with create the tables of
  // the descriptions are built there first. failure() tells what went wrong.
  AttachmentTestDatabase(const std::string& dataDir, bool create, const std::string& engineName,
                         const std::vector<std::string>& descriptions);
  ~AttachmentTestDatabase();
  AttachmentTestDatabase(const AttachmentTestDatabase&) = delete;
  AttachmentTestDatabase& operator=(const AttachmentTestDatabase&) = delete;

  const std::string& failure() const { return failure_; }
  CODE4 code() const { return engine.Handle(); }

  // A table of the database, opened.
  static std::unique_ptr<dbaccess::TCBTable> OpenTable(const char* alias);

  // Appends a row with these fields (text values; dates "yyyymmdd",
  // logicals "T"/"F"); returns its record number.
  long AddRow(const char* alias, const std::map<std::string, std::string>& values);
  // One field of every live row of the document in the tag's order,
  // through a fresh handle (trailing blanks removed unless raw).
  std::vector<std::string> Column(const char* alias, const char* tag, long number, const char* field,
                                  bool raw = false);
  // Every field of every live row of the document: "F1=v|F2=v..." per row,
  // sorted, so that two states compare as texts.
  std::vector<std::string> Rows(const char* alias, const char* tag, long number);

  // Every field of the first live row of the number, by name, trimmed.
  std::map<std::string, std::string> Fields(const char* alias, const char* tag, long number);

  dbaccess::TCBEngine engine;
  dbaccess::TCBDataBase db{"cdbOrb"};

 protected:
  std::string failure_;
};

// Appends a row to a table of the main database (memo fields as memos);
// its record number, 0 when the append failed.
long AppendTestRow(const char* alias, const std::map<std::string, std::string>& values);

}  // namespace attachments::testing
