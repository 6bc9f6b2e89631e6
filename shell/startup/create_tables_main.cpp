// kestr_create_tables DATA_FOLDER STRU_FILE [--user ID PASSWORD NAME | --rows FILE]
// Creates every table of the structure dictionary in the data folder and,
// with --user, adds (or replaces) a user of the security table with every
// right; with --rows, adds demo rows (TABLE|FIELD=value|... lines) to the
// tables that are still empty. Used by scripts/run for the demo installation.
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <stdexcept>
#include <string>

#include "dbaccess/cb_table.h"
#include "reference/codes/lookups/code_sort_key.h"
#include "shell/startup/create_tables.h"

#include "shell/security/sec_table.h"
#include "shell/security/security_rights.h"

namespace {

int addUser(const std::string& dataDir, const std::string& struFile, const std::string& id,
            const std::string& password, const std::string& name) {
  try {
    shell::CreateTablesDatabase created(dataDir, struFile);
    dbaccess::TCBTable sec;
    sec.DataBaseName = shell::CreateTablesDatabase::kName;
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

// Rows of the file for tables that hold none yet; a field X_SORT the line
// leaves out is the sort key of X_CODE.
int addRows(const std::string& dataDir, const std::string& struFile, const std::string& rowsFile) {
  try {
    std::ifstream in(rowsFile);
    if (!in) throw std::runtime_error("cannot read " + rowsFile);
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> rows;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '*') continue;
      std::istringstream parts(line);
      std::string table, item;
      std::getline(parts, table, '|');
      std::vector<std::pair<std::string, std::string>> fields;
      while (std::getline(parts, item, '|')) {
        const auto eq = item.find('=');
        if (eq != std::string::npos) fields.emplace_back(item.substr(0, eq), item.substr(eq + 1));
      }
      rows.emplace_back(table, fields);
    }
    shell::CreateTablesDatabase created(dataDir, struFile);
    std::map<std::string, bool> fill;
    for (const auto& [table, fields] : rows) {
      dbaccess::TCBTable t;
      t.DataBaseName = shell::CreateTablesDatabase::kName;
      t.SetFileAlias(table);
      t.Open();
      if (!fill.count(table)) fill[table] = t.RecCount() == 0;
      if (fill[table]) {
        t.AppendStart();
        std::set<std::string> given;
        for (const auto& [field, value] : fields) {
          if (t.FieldType(field) == 'M')
            t.ReplaceMemo(field, value);
          else
            t.ReplaceString(field, value);
          given.insert(field);
        }
        for (int i = 1; i <= t.FieldCount(); ++i) {
          const std::string name = f4name(d4fieldJ(t.DataHandle(), i));
          if (name.size() > 5 && name.ends_with("_SORT") && !given.count(name)) {
            const std::string code = name.substr(0, name.size() - 5) + "_CODE";
            t.ReplaceString(name, reference::codes::CodeSortKey(t.FieldAsString(code), t.FieldLength(name)));
          }
        }
        if (!t.AppendEnd()) throw std::runtime_error("a row of " + table + " could not be written");
      }
      t.Close();
    }
    created.Close();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestr_create_tables: cannot add the demo rows: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool rows = argc == 5 && std::string(argv[3]) == "--rows";
  if (argc != 3 && !rows && !(argc == 7 && std::string(argv[3]) == "--user")) {
    std::fprintf(stderr, "usage: kestr_create_tables DATA_FOLDER STRU_FILE [--user ID PASSWORD NAME | --rows FILE]\n");
    return 2;
  }
  std::string dataDir = argv[1];
  if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
  const std::string struFile = argv[2];
  const shell::CreateTablesResult r = shell::CreateTablesFromDictionary(dataDir, struFile);
  if (!r.ok) {
    std::fprintf(stderr, "kestr_create_tables: %s\n", r.message.c_str());
    return 1;
  }
  std::printf("kestr_create_tables: %d tables in %s\n", r.tables, dataDir.c_str());
  if (rows) return addRows(dataDir, struFile, argv[4]);
  if (argc == 7) return addUser(dataDir, struFile, argv[4], argv[5], argv[6]);
  return 0;
}
