// kestr_create_tables DATA_FOLDER STRU_FILE [--user ID PASSWORD NAME | --demo FOLDER]
// Creates every table of the structure dictionary in the data folder (or
// brings existing ones up to it) and, with --user, adds a user of the
// security table with every right; with --demo, loads the demo data set of
// FOLDER into the tables that hold no rows. Used by scripts/run for the demo
// installation.
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/create_tables.h"
#include "dbaccess/cb_table.h"
#include "shell/startup/demo_data.h"

#include "shell/security/sec_table.h"
#include "shell/security/security_rights.h"

namespace {

int addUser(const std::string& dataDir, const std::string& struFile, const std::string& id,
            const std::string& password, const std::string& name) {
  try {
    core::CreateTablesDatabase created(dataDir, struFile);
    dbaccess::TCBTable sec;
    sec.DataBaseName = core::CreateTablesDatabase::kName;
    sec.SetFileAlias(shell::kSecTableAlias);
    sec.Open();
    shell::SecUserValues values;
    values.userID = id;
    values.password = password;
    values.name = name;
    values.rights.fill(true);
    if (shell::SeekSecUser(sec, id)) {
      std::fprintf(stderr, "kestr_create_tables: user %s already exists; left as it is\n", id.c_str());
    } else {
      sec.AppendStart();
      shell::WriteSecUserFields(sec, values, false, id);
      if (!sec.AppendEnd()) throw std::runtime_error("the new row of SEC could not be written");
    }
    sec.Close();
    created.Close();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestr_create_tables: cannot add the user %s: %s\n", id.c_str(), e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool demo = argc == 5 && std::string(argv[3]) == "--demo";
  if (argc != 3 && !(argc == 7 && std::string(argv[3]) == "--user") && !demo) {
    std::fprintf(stderr,
                 "usage: kestr_create_tables DATA_FOLDER STRU_FILE [--user ID PASSWORD NAME | --demo FOLDER]\n");
    return 2;
  }
  std::string dataDir = argv[1];
  if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
  const std::string struFile = argv[2];
  const core::CreateTablesResult r = core::CreateTablesFromDictionary(dataDir, struFile);
  if (!r.ok) {
    std::fprintf(stderr, "kestr_create_tables: %s\n", r.message.c_str());
    return 1;
  }
  std::printf("kestr_create_tables: %d tables in %s\n", r.tables, dataDir.c_str());
  if (argc == 7) return addUser(dataDir, struFile, argv[4], argv[5], argv[6]);
  if (demo) {
    const shell::DemoDataResult d = shell::LoadDemoData(dataDir, struFile, argv[4]);
    if (!d.ok) {
      std::fprintf(stderr, "kestr_create_tables: the demo data could not be loaded: %s\n", d.message.c_str());
      return 1;
    }
    std::printf("kestr_create_tables: %d demo rows in %d tables\n", d.rows, d.tables);
  }
  return 0;
}
