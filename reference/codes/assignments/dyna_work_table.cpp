/*
 * Creates a work table file from a shape, opens it exclusively and deletes it again, either on a
 * caller's dataset or on the one a DynaWorkTable owns. Each build removes the previous file first,
 * so an object has at most one.
 */
#include "reference/codes/assignments/dyna_work_table.h"

#include <filesystem>

#include "core/file_helpers.h"
#include "dbaccess/cb_errors.h"

namespace reference::codes::assignments {

DynaWorkTable::DynaWorkTable() {
  set_.Name = "DynaTableSet";
  set_.SetDataBaseName(kPrivateDataBaseName);
  set_.SetFileAlias("dynatab");
}

DynaWorkTable::~DynaWorkTable() {
  try {
    Remove();
  } catch (...) {
  }
}

void RemoveDynaTable(dbaccess::TwwCBTSet& set) {
  // The file can be deleted only through an open set; closing follows either way, so a second call
  // does no harm.
  if (set.IsFileOpen()) set.RemoveFile();
  set.Close();
}

void CreateDynaTable(dbaccess::TwwCBTSet& set, const WorkTableShape& shape) {
  if (set.Active()) set.Close();
  set.SetDataBaseName(kPrivateDataBaseName);
  set.SetFileAlias("dynatab");
  // The "dynatab" alias only serves to find the private folder; the real name is chosen next.
  const std::string folder = std::filesystem::path(set.GetDataFileName()).parent_path().string() + "/";
  std::string name;
  core::GetFreeDynaTableName(folder, name);
  if (name.empty()) throw dbaccess::ECBCreateError("No free work table name in " + folder);
  set.SetFileAlias(name);
  // The set is reused between builds, so old field and tag definitions have to go.
  set.ClearDefinitions();
  for (const dbaccess::FieldNode& f : shape.Fields) set.AddFieldDef(f.Name, f.FieldType, f.Len, f.Dec);
  set.ClearTagDefs();
  for (const dbaccess::TagNode& t : shape.Tags) set.AddTagDef(t.Name, t.Expression, t.Filter, t.Unique, t.Descending);
  set.CreateFile();
  set.SetExclusive(dbaccess::TExclusive::exTrue);
  set.Open();
  if (!shape.OpenTag.empty()) set.SetTag(shape.OpenTag);
  set.First();
}

void DynaWorkTable::Remove() {
  RemoveDynaTable(set_);
  fileName_.clear();
}

void DynaWorkTable::Empty() {
  if (!set_.IsFileOpen()) return;
  set_.Zap(1, 99999);
  set_.First();
}

void DynaWorkTable::Build(const WorkTableShape& shape) {
  Remove();
  CreateDynaTable(set_, shape);
  fileName_ = set_.GetDataFileName();
}

}  // namespace reference::codes::assignments
