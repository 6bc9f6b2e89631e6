/*
 * Copies the structure of an open table: it reads the field and tag descriptions through the
 * engine, passes them to d4create as two arrays and closes the new table at once. Files left under
 * the same base name are removed first, and the engine's safety setting is off only while the
 * table is created. Both arrays hold raw pointers into local strings, so those strings must not
 * move or die before d4create returns.
 */
#include "core/table_copy.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths/paths.h"

namespace core {

bool CreateEmptyTableCopy(CODE4 engine, DATA4 table, const std::string& fileName) {
  const std::string path = platform::toSlashes(fileName);
  const std::string folder = platform::folderOf(path);
  std::string base = platform::fileNameOf(path);
  // Without a dot, find gives npos and substr keeps the whole name: "copy.dbf" and "copy" both
  // give "copy".
  base = base.substr(0, base.find('.'));
  if (base.empty() || table == 0) return false;
  for (const char* extension : {".dbf", ".dbt", ".mdx"}) {
    const std::string existing = folder + base + extension;
    if (platform::fileExists(existing)) {
      std::error_code ec;
      std::filesystem::remove(platform::resolvePath(existing), ec);
    }
  }

  // The descriptions point into these strings, which live to the end.
  const int count = d4numFields(table);
  if (count <= 0) {
    code4errorCode(engine, 0);
    return false;
  }
  std::vector<std::string> names;
  // Growing the vector later would move short strings and leave the pointers in fields dangling.
  names.reserve(static_cast<std::size_t>(count));
  std::vector<FIELD4INFO> fields;
  for (int j = 1; j <= count; ++j) {
    const FIELD4 f = d4fieldJ(table, j);
    names.emplace_back(f4name(f));
    fields.push_back({names.back().c_str(), f4type(f), static_cast<unsigned>(f4len(f)),
                      static_cast<unsigned>(f4decimals(f))});
  }
  fields.push_back({nullptr, 0, 0, 0});

  std::vector<std::string> tagTexts;
  std::vector<TAG4INFO> tags;
  std::vector<TAG4> handles;
  for (TAG4 t = d4tagNext(table, 0); t != 0; t = d4tagNext(table, t)) handles.push_back(t);
  tagTexts.reserve(handles.size() * 3);
  for (TAG4 t : handles) {
    tagTexts.emplace_back(t4alias(t));
    const char* name = tagTexts.back().c_str();
    tagTexts.emplace_back(t4exprCB(t));
    const char* expression = tagTexts.back().c_str();
    tagTexts.emplace_back(t4filterCB(t));
    // The empty text is still stored, so three strings per tag holds for the reserve above.
    const char* filter = tagTexts.back().empty() ? nullptr : tagTexts.back().c_str();
    tags.push_back({name, expression, filter, t4unique(t), t4descending(t)});
  }
  tags.push_back({nullptr, nullptr, nullptr, 0, 0});

  const int safety = code4safety(engine, 0);
  const DATA4 created = d4create(engine, path.c_str(), fields.data(), handles.empty() ? nullptr : tags.data());
  // Put back before the result is looked at, so a failed creation restores it too.
  code4safety(engine, safety);
  const bool ok = created != 0 && d4close(created) == 0;
  if (!ok) code4errorCode(engine, 0);
  return ok;
}

}  // namespace core
