/*
 * Supplies the searches and the credential reveal that the parameter file writer needs, backed by
 * the real tables. Each search opens its table read-only, seeks one key, copies the fields into a
 * plain struct and closes the table again. The writer may therefore try several keys in turn
 * without holding a table open between them.
 */
#include "core/datacomm_tables.h"

#include <memory>

#include "common/site_credentials.h"
#include "dbaccess/cb_table.h"

namespace core {

namespace {

// Opens `alias` on the BY_TYLOBPY tag and, when `key` is found, hands the
// table to `read`.
template <typename Row, typename Read>
std::optional<Row> findRow(const std::string& dataBaseName, const char* alias, const std::string& key, Read read) {
  dbaccess::TCBTable table;
  table.DataBaseName = dataBaseName;
  table.SetFileAlias(alias);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  table.SetTag("BY_TYLOBPY");
  std::optional<Row> row;
  // The row is copied before Close, as the reader takes its values from the open table.
  if (table.Seek(key)) row = read(table);
  table.Close();
  return row;
}

}  // namespace

DataCommSources TableDataCommSources(const std::string& dataBaseName, const std::string& serverDir) {
  DataCommSources sources;
  if (!serverDir.empty()) {
    // std::function needs a copyable callable; the shared pointer lets all copies of the sources
    // use one credentials object.
    const auto site = std::make_shared<common::SiteCredentials>(serverDir);
    sources.revealCredential = [site](std::string_view stored) { return site->Reveal(stored); };
  }
  // The name is captured by value, so the sources may outlive this call's arguments.
  sources.findSubmitter = [dataBaseName](const std::string& key) {
    return findRow<DataCommSubmitter>(dataBaseName, "submit", key, [](dbaccess::TCBTable& t) {
      return DataCommSubmitter{t.FieldAsString("S_OUTPUT"), t.FieldAsString("S_ANSIVER")};
    });
  };
  sources.findConnection = [dataBaseName](const std::string& key) {
    return findRow<DataCommConnection>(dataBaseName, "comm", key, [](dbaccess::TCBTable& t) {
      DataCommConnection c;
      c.COMMDESC = t.FieldAsString("COMMDESC");
      c.COMMHOSTID = t.FieldAsString("COMMHOSTID");
      c.COMMUSERID = t.FieldAsString("COMMUSERID");
      c.COMMPASSWD = t.FieldAsString("COMMPASSWD");
      c.COMMHOSTFN = t.FieldAsString("COMMHOSTFN");
      c.COMMHPREFX = t.FieldAsString("COMMHPREFX");
      c.COMMHAREAC = t.FieldAsString("COMMHAREAC");
      c.COMMHPHONE = t.FieldAsString("COMMHPHONE");
      c.COMMHSUFFX = t.FieldAsString("COMMHSUFFX");
      // The columns count from 1, the array from 0: COMMLOCAL1 goes to element 0.
      for (int i = 0; i < 6; ++i) c.COMMLOCAL[i] = t.FieldAsString("COMMLOCAL" + std::to_string(i + 1));
      c.COMMSECFLG = t.FieldAsString("COMMSECFLG");
      return c;
    });
  };
  return sources;
}

}  // namespace core
