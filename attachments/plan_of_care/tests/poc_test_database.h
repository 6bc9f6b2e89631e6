// The plan of care tests' data folder: the main database "cdbOrb" on it,
// the plan of care, treatment code and counter tables built from the
// installed structure dictionary, and the three tables an entry form holds
// open. Used by the tests and by the peer process that plays a second
// workstation, so it knows nothing of GoogleTest.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"

namespace attachments::plan_of_care::testing {

class PocTestDatabase {
 public:
  // Opens the database on dataDir (ending in '/'); with create the tables
  // are built there first. failure() tells what went wrong.
  PocTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables = {});
  ~PocTestDatabase();

  const std::string& failure() const { return failure_; }
  CODE4 code() const { return engine.Handle(); }

  // The form's tables: the header on tag T_POCNUM, the two line tables.
  void OpenFormTables();
  void CloseFormTables();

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

  dbaccess::TCBEngine engine{"cbePocTests"};
  dbaccess::TCBDataBase db{"cdbOrb"};
  std::unique_ptr<dbaccess::TCBTable> header, freqDur, narrative;

 private:
  std::string failure_;
};

}  // namespace attachments::plan_of_care::testing
