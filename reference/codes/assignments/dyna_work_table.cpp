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

void DynaWorkTable::Remove() {
  if (set_.IsFileOpen()) set_.RemoveFile();
  set_.Close();
  fileName_.clear();
}

void DynaWorkTable::Empty() {
  if (!set_.IsFileOpen()) return;
  set_.Zap(1, 99999);
  set_.First();
}

void DynaWorkTable::Build(const WorkTableShape& shape) {
  Remove();
  const std::string folder = std::filesystem::path(set_.GetDataFileName()).parent_path().string() + "/";
  std::string name;
  core::GetFreeDynaTableName(folder, name);
  if (name.empty()) throw dbaccess::ECBCreateError("No free work table name in " + folder);
  set_.SetFileAlias(name);
  set_.ClearDefinitions();
  for (const dbaccess::FieldNode& f : shape.Fields) set_.AddFieldDef(f.Name, f.FieldType, f.Len, f.Dec);
  set_.ClearTagDefs();
  for (const dbaccess::TagNode& t : shape.Tags) set_.AddTagDef(t.Name, t.Expression, t.Filter, t.Unique, t.Descending);
  set_.CreateFile();
  set_.SetExclusive(dbaccess::TExclusive::exTrue);
  set_.Open();
  fileName_ = set_.GetDataFileName();
  if (!shape.OpenTag.empty()) set_.SetTag(shape.OpenTag);
  set_.First();
}

}  // namespace reference::codes::assignments
