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
