/*
 * Opens, positions and closes the engine tables a run works on, and looks up and reads their
 * fields. OpenPrepareTable records a table in the caller's PrepareTableSet as soon as its handle
 * exists, ahead of the steps that may still throw. CloseAll, which the set's destructor also runs,
 * can therefore release it whichever step fails.
 */
#include "libs/prepcore/prepare_table.h"


#include "common/text_util.h"
#include "platform/paths/paths.h"

namespace prepcore {

bool PrepareTableSet::CloseAll() {
  bool ok = true;
  for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
    if (it->index != 0 && i4close(it->index) != 0) ok = false;
    if (d4unlock(it->data) != 0) ok = false;
    if (d4close(it->data) != 0) ok = false;
  }
  // Emptied even after a failure, so a second call, such as the destructor's after an explicit
  // one, closes nothing twice.
  tables_.clear();
  return ok;
}

PrepareTable OpenPrepareTable(CODE4 session, const std::string& dataDir, std::string_view name,
                              std::string_view tagName, PrepareTableSet& tables) {
  const std::string tableName(name);
  PrepareTable table;
  if (const DATA4 open = code4data(session, tableName.c_str()); open != 0) {
    table.data = d4openClone(open);
    if (table.data == 0) throw PrepareAbort("Unable to clone the " + tableName + " table.");
    tables.Add(table);
  } else {
    table.data = d4open(session, (dataDir + tableName + ".DBF").c_str());
    if (table.data == 0) throw PrepareAbort("Unable to open the " + tableName + " table.");
    // Added before the index is opened: if i4open fails, the entry keeps index 0 and CloseAll
    // skips i4close for it.
    tables.Add(table);
    table.index = i4open(table.data, (dataDir + tableName + ".MDX").c_str());
    if (table.index == 0) throw PrepareAbort("Unable to open the index of the " + tableName + " table.");
    tables.SetLastIndex(table.index);
  }
  const std::string tag(tagName);
  const TAG4 t = d4tag(table.data, tag.c_str());
  if (t == 0) throw PrepareAbort("The " + tableName + " table has no tag " + tag + ".");
  d4tagSelect(table.data, t);
  const int rc = d4top(table.data);
  // An empty table gives r4eof, which is no error here.
  if (rc != 0 && rc != r4eof) throw PrepareAbort("Unable to position the " + tableName + " table.");
  return table;
}

bool PrepareTableExists(const std::string& dataDir, std::string_view name) {
  return platform::fileExists(dataDir + std::string(name) + ".DBF");
}

FIELD4 BindField(CODE4 session, DATA4 data, const char* name) {
  const int before = code4errorCode(session, -5);
  const FIELD4 field = d4field(data, name);
  if (field == 0 && code4errorCode(session, -5) != before) {
    // Drops the error d4field raised for the missing name; one that was already pending is then
    // put back.
    code4errorCode(session, 0);
    if (before != 0) code4errorCode(session, before);
  }
  return field;
}

std::string GetFieldText(FIELD4 field) {
  if (field == 0) return {};
  const char* text = f4str(field);
  return text != nullptr ? common::Trim(text) : std::string();
}

}  // namespace prepcore
