// Test support: a scratch data folder and the system's tables in it, made
// from the structure dictionary of the installation (install/server/Stru.txt).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace prepcore::testing {

// A fresh folder under /tmp (ending in "/"), removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A session of its own and small tables of a character, a numeric and a
// float field (TEXT, AMOUNT, RATE), a three-character SHORT and NAME1/NAME2
// ("ONE", "TWO"): one row per text, stored as given in the first four (a
// numeric field keeps what fits its width). The tables are closed and the
// session ended with it.
class TextRowTables {
 public:
  TextRowTables();
  ~TextRowTables();
  TextRowTables(const TextRowTables&) = delete;
  TextRowTables& operator=(const TextRowTables&) = delete;
  CODE4 session() const { return session_; }
  DATA4 table(const char* name, const std::vector<std::string>& texts);

 private:
  ScratchFolder folder_;
  CODE4 session_ = 0;
  std::vector<DATA4> open_;
};

// Creates the table `name` of the dictionary in `folder` with its fields and
// production index, and leaves it open (the handle is returned). Fails the
// test when the dictionary has no such table.
DATA4 CreateDictionaryTable(CODE4 session, const std::string& folder, const std::string& name);

// The same table of an older or a site's own structure: `extra` fields
// added after the dictionary's, the fields named in `without` left out.
DATA4 CreateDictionaryTable(CODE4 session, const std::string& folder, const std::string& name,
                            const std::vector<FIELD4INFO>& extra, const std::vector<std::string>& without = {});

// How many table and index files this process has open: the engine holds
// one descriptor per open table handle and index file.
int OpenTableFileCount();

}  // namespace prepcore::testing
