/*
 * Reads the rows of one form from the lookup tables and has AssignLookupMenus spread them over the
 * form's edits. ReadLookupMenus reads site rows and shared rows in full first, then supplies a
 * callback that opens LOOKUP again for each redirect. Each read uses a read-only table of its own,
 * which selects an index tag, narrows it to one key and copies the records out before closing. The
 * site and shared tables may lie in different databases.
 */
#include "core/forms/lookup_tables.h"

#include <cctype>

#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"

namespace core::forms {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The whole form part of the key, so "FORM" does not also take "FORMX".
std::string FormPrefix(const std::string& form) {
  // Cut first, then padded, so the key is exactly 25 characters, the width of LK_FORM, whatever
  // the length of the name.
  std::string key = Upper(form).substr(0, 25);
  key.resize(25, ' ');
  return key;
}

std::vector<LookupRow> ReadRows(const std::string& databaseName, const char* alias, const std::string& formName,
                                bool withRedirect) {
  std::vector<LookupRow> rows;
  // An empty name would become a key of 25 blanks and select rows with a blank form, so it returns
  // before a table is opened.
  if (formName.empty()) return rows;
  dbaccess::TCBTable table;
  table.DataBaseName = databaseName;
  table.SetFileAlias(alias);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  table.SetTag("BY_FORM");
  const std::string key = FormPrefix(formName);
  // The key covers just the form part of the index expression, so the scope spans the form's rows
  // whatever their field.
  table.SetScope(key, key);
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    LookupRow row{table.FieldAsString("LK_FIELD"), table.FieldAsString("LK_DATA"), {}, {}};
    // LOOKLOCL has no redirect fields, so they are read on request only; site rows keep them
    // empty.
    if (withRedirect) {
      row.redirectForm = table.FieldAsString("LK_RD_FRM");
      row.redirectField = table.FieldAsString("LK_RD_FLD");
    }
    rows.push_back(std::move(row));
  }
  table.Close();
  return rows;
}

}  // namespace

std::vector<LookupRow> ReadSiteLookupRows(const std::string& databaseName, const std::string& formName) {
  return ReadRows(databaseName, "Looklocl", formName, false);
}

std::vector<LookupRow> ReadSharedLookupRows(const std::string& databaseName, const std::string& formName) {
  return ReadRows(databaseName, "LookUp", formName, true);
}

std::vector<std::string> ReadRedirectLookupValues(const std::string& databaseName, const std::string& form,
                                                  const std::string& field) {
  dbaccess::TCBTable table;
  table.DataBaseName = databaseName;
  table.SetFileAlias("LookUp");
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  table.SetTag("BY_FIELD");
  const std::string key = LookupRedirectKey(form, field);
  table.SetScope(key, key);
  std::vector<std::string> values;
  // Takes LK_DATA alone: a target row that is itself a redirect is not followed further.
  for (table.GoTop(); !table.Eof(); table.Skip(1)) values.push_back(table.FieldAsString("LK_DATA"));
  table.Close();
  return values;
}

std::vector<std::optional<LookupMenu>> ReadLookupMenus(const std::string& databaseName, const std::string& formName,
                                                       std::span<const LookupEdit> edits) {
  return ReadLookupMenus(databaseName, databaseName, formName, edits);
}

std::vector<std::optional<LookupMenu>> ReadLookupMenus(const std::string& siteDatabaseName,
                                                       const std::string& sharedDatabaseName,
                                                       const std::string& formName, std::span<const LookupEdit> edits) {
  const auto site = ReadSiteLookupRows(siteDatabaseName, formName);
  const auto shared = ReadSharedLookupRows(sharedDatabaseName, formName);
  // The lambda holds the database name by reference, which is valid because AssignLookupMenus
  // calls it before returning and does not keep it.
  return AssignLookupMenus(edits, site, shared, [&](const std::string& form, const std::string& field) {
    return ReadRedirectLookupValues(sharedDatabaseName, form, field);
  });
}

std::string SharedLookupDatabaseName(bool isClientInstall) {
  // The file is looked for only when both flags are on. PrivateDir is joined without a separator,
  // so it has to end in one.
  if (isClientInstall && core::settings().ClientLoadLookupDatabaseLocal &&
      platform::fileExists(core::folders().PrivateDir + "lookup.dbf")) {
    return "cdbPrivate";
  }
  return "cdbOrb";
}

}  // namespace core::forms
