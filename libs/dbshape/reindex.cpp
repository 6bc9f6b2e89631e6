/*
 * Rebuilds the production index of the tables in the data folder and then in the claim-archive
 * folders, and gives the first failure back as message text. ReindexAllTables drives the rest: it
 * finds the settings file, loads the table catalogue from it, and for each table checks the files,
 * repairs the header and calls ReindexTable. Data folder tables come from the catalogue, archived
 * ones from a search of their folder. One engine context serves the whole pass, and tables done
 * before a failure stay reindexed.
 */
#include "libs/dbshape/reindex.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "core/table_catalogue.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "platform/paths/paths.h"

namespace dbshape {
namespace {

// Cuts at the first dot, so "BCCLAIM.DBF" gives "BCCLAIM"; a name without a dot comes back whole.
std::string baseOf(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

// The archived tables of a folder: files longer than 4 characters ending in
// ".DBF" (any case), in the order the folder search returns them.
std::vector<std::string> archivedTables(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, so the caller goes on to the next folder
  // without a message.
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st {};
    // The folder text is joined as it stands and must end in its separator. The stat keeps out a
    // directory that happens to be named like a table.
    if (name.size() > 4 && platform::endsWithIgnoringAsciiCase(name, ".DBF") &&
        ::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

constexpr const char* kArchiveAdvice = "\r\nThe claim archive is corrupt and will require manual repair or removal.";

}  // namespace

bool RepairDbfHeader(const EngineContext& c4, const std::string& path) {
  const long count = d4recCountRepair(c4.handle(), path.c_str());
  // The context is used again for the tables that follow, so an error raised by the repair must
  // not stay set in it; the count alone carries the result.
  c4.clearError();
  return count >= 0;
}

bool ReindexTable(const EngineContext& c4, const std::string& folder, const std::string& base, std::string& detail) {
  detail.clear();
  OpenTable t(c4, TableFile(folder, base, ".DBF"));
  if (!t.data()) {
    detail = "Unable to open database file.";
    return false;
  }
  const INDEX4 index = i4open(t.data(), TableFile(folder, base, ".MDX").c_str());
  if (!index) {
    detail = "Unable to open index file.";
    return false;
  }
  const int rc = d4reindex(t.data());
  if (rc != 0) {
    detail = error4text(c4.handle(), rc);
    return false;
  }
  // A failed close also fails the reindex, but leaves `detail` empty; the callers then leave out
  // the bracketed part of their message.
  return t.close() == 0;
}

std::string ReindexAllTables(const UpdateFolders& folders) {
  std::string settings = TableFile(folders.install, "KESTR32", ".INI");
  if (!platform::fileExists(settings)) settings = TableFile(folders.server, "KESTR32", ".INI");
  if (!platform::fileExists(settings)) return "Unable to locate system configuration file (KESTR32.INI).";
  EngineContext c4;
  if (!c4) return "Unable to start the database engine.";
  core::TableCatalogList catalog;
  core::LoadTableCatalog(settings, catalog);
  // An empty catalogue has to be a failure: the loop below would otherwise pass over the data
  // folder and look like success.
  if (catalog.empty()) return "Database files list is empty.";
  const std::string& d = folders.data;
  for (const core::TableCatalogEntry& entry : catalog) {
    const std::string base = baseOf(entry.Name);
    if (!TableFileExists(d, base, ".DBF")) return "Unable to locate database file: " + base + ".DBF";
    if (!TableFileExists(d, base, ".MDX")) {
      // UTILMAST alone may lack its index; it is then skipped before the header repair and the
      // reindex.
      if (platform::equalsIgnoringAsciiCase(base, "UTILMAST")) continue;
      return "Unable to locate index file: " + base + ".MDX" +
             "\r\nPerform a reindex of all database files in the File Maintenance module before attempting this update again.";
    }
    // The result is not used here: whether the table counts as failed is decided by ReindexTable.
    RepairDbfHeader(c4, TableFile(d, base, ".DBF"));
    std::string detail;
    if (!ReindexTable(c4, d, base, detail))
      return "Unable to reindex database file: " + base + ".DBF" + (detail.empty() ? "" : " [" + detail + "]");
  }
  for (const std::string& entry : ClaimArchiveFolders(d)) {
    // No short names here: the folder itself serves for the engine and the messages.
    const std::string folder = d + entry;
    for (const std::string& name : archivedTables(folder)) {
      const std::string base = baseOf(name);
      if (!TableFileExists(folder, base, ".DBF"))
        return "Unable to locate claim archive database file: " + folder + base + ".DBF" + kArchiveAdvice;
      // Archives have no exception like the one for UTILMAST: a missing index ends the run.
      if (!TableFileExists(folder, base, ".MDX"))
        return "Unable to locate claim archive index file: " + folder + base + ".MDX" + kArchiveAdvice;
      RepairDbfHeader(c4, TableFile(folder, base, ".DBF"));
      std::string detail;
      if (!ReindexTable(c4, folder, base, detail))
        return "Unable to reindex claim archive database file: " + folder + base + ".DBF" +
               (detail.empty() ? "" : " [" + detail + "]");
    }
  }
  return {};
}

}  // namespace dbshape
