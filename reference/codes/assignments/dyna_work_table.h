// A private work table of a list or picker: a dBASE table in the
// workstation's private folder under the first free "dyna" + four digits
// name, built afresh for every selection and deleted with its index when
// the list is rebuilt and when its window closes.
#pragma once

#include <string>
#include <vector>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"

namespace reference::codes::assignments {

inline constexpr const char* kPrivateDataBaseName = "cdbPrivate";

struct WorkTableShape {
  std::vector<dbaccess::FieldNode> Fields;
  std::vector<dbaccess::TagNode> Tags;
  std::string OpenTag;  // selected once the table is open
};

// The same on a dataset the caller keeps (a list's own table set): the set
// moves to the private database under a free name, its file is created
// from the shape and opened exclusively; RemoveDynaTable closes it and
// deletes its files.
void CreateDynaTable(dbaccess::TwwCBTSet& set, const WorkTableShape& shape);
void RemoveDynaTable(dbaccess::TwwCBTSet& set);

class DynaWorkTable {
 public:
  DynaWorkTable();
  ~DynaWorkTable();  // removes the table
  DynaWorkTable(const DynaWorkTable&) = delete;
  DynaWorkTable& operator=(const DynaWorkTable&) = delete;

  dbaccess::TwwCBTSet& Set() { return set_; }
  // Removes the table when open, takes a free name, creates the file and
  // opens it exclusively on the shape's tag.
  void Build(const WorkTableShape& shape);
  // Closes the table and deletes its files; nothing when none is open.
  void Remove();
  // Removes every row and goes to the top.
  void Empty();
  bool IsOpen() const { return set_.IsFileOpen(); }
  // The file name of the open table ("" when none).
  const std::string& FileName() const { return fileName_; }

 private:
  dbaccess::TwwCBTSet set_;
  std::string fileName_;
};

}  // namespace reference::codes::assignments
