// The structures of the tables at each update step, from the current
// structure dictionary and the structure history: the clone folders the
// update program supplies, and data folders at any step's structure.
#pragma once

#include <string>
#include <vector>

namespace kestrup {

struct StructureChange {
  enum class Kind { add, drop, widen, decimals, tag, newTable };
  Kind kind = Kind::add;
  std::string table, name;  // table in capitals; field or tag
  char type = 'C';          // drop: the old field's type
  int width = 0, decimals = 0;  // drop: the old field; widen/decimals: the old value
};

struct HistoryStep {
  int number = 0;
  std::string cloneFolder;
  std::vector<std::string> tables;  // in capitals
  std::vector<StructureChange> changes;
};

// False with `error` set when the file cannot be read or a line is not
// understood.
bool ReadStructureHistory(const std::string& path, std::vector<HistoryStep>& history, std::string& error);

// False with `error` naming the file (`path`) and the line when a field line
// of a dictionary text has a width or decimals that cannot be read.
bool CheckDictionary(const std::string& dictionaryText, const std::string& path, std::string& error);

// The dictionary text of every table as a step leaves it (`after` true) or
// finds it (false): later steps' additions taken away, their drops put back.
// Empty for a dictionary CheckDictionary refuses.
std::string StructureAt(const std::string& dictionaryText, const std::vector<HistoryStep>& history, int step,
                        bool after);

// Creates the tables named (all when empty) of a dictionary text in a folder.
bool CreateTablesOf(const std::string& folder, const std::string& dictionaryText,
                    const std::vector<std::string>& tables, std::string& error);

// Every clone folder under server + "update/clone/", each table as the last
// step that takes it from there leaves it. A dictionary CheckDictionary
// refuses (named `dictionaryPath` in the message) leaves every folder as it was.
bool BuildCloneFolders(const std::string& server, const std::string& dictionaryText,
                       const std::vector<HistoryStep>& history, std::string& error,
                       const std::string& dictionaryPath = {});

}  // namespace kestrup
