// kestr_demo_rules DATA_FOLDER STRU_FILE RULE_FILE
// Adds the rules of a rule file to the edit rule table of a data folder,
// leaving alone every rule the table already holds (by FILE, FIELD,
// FF_LEVEL and NAME). Used by scripts/run for the demo installation.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "core/restore_marks.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"

namespace {

// Empty pieces are kept, so the field count stays exact: "A||B" gives "A", "" and "B", and a line
// ending in a bar gives an empty last part. The test for ten fields in main relies on this.
std::vector<std::string> SplitBars(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(line.substr(start, bar - start));
  parts.push_back(line.substr(start));
  return parts;
}

// Fits the text to exactly width characters: a shorter one gets blanks on the right and a longer
// one is cut, so each part of a key keeps its position.
std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kestr_demo_rules DATA_FOLDER STRU_FILE RULE_FILE\n");
    return 2;
  }
  // Runs before an engine or table exists, so a refusal here leaves nothing to close.
  if (core::RestoreLeftInDataFolder(argv[1])) {
    std::fprintf(stderr, "kestr_demo_rules: %s\n", core::kRestoreLeftText);
    return 1;
  }
  try {
    dbaccess::TCBEngine engine("cbeDemoRules");
    dbaccess::TCBDataBase db("cdbDemoRules");
    db.SetCBEngine(&engine);
    db.SetDataPath(argv[1]);
    db.StruFile = argv[2];
    engine.Start();
    dbaccess::TCBTable rules;
    rules.DataBaseName = "cdbDemoRules";
    rules.SetFileAlias("EDIT");
    rules.Open();
    rules.SetTag("DUP_CHK");
    std::ifstream in(argv[3]);
    std::string line;
    int added = 0;
    while (std::getline(in, line)) {
      // getline drops only the line feed, so a CR LF ending can leave a carriage return that would
      // end up in MESSAGE, the last field.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '*') continue;
      const auto f = SplitBars(line);
      if (f.size() != 10) {
        std::fprintf(stderr, "kestr_demo_rules: skipped a line without ten fields: %s\n", line.c_str());
        continue;
      }
      // The parts have fixed widths, 8 + 10 + 1 + 20 = 39 characters. f[3], the SEQ, is left out,
      // so a rule that differs from a stored one only in SEQ counts as present and is not added.
      const std::string key = Padded(f[0], 8) + Padded(f[1], 10) + Padded(f[2], 1) + Padded(f[4], 20);
      if (rules.Seek(key)) continue;
      rules.AppendStart();
      rules.ReplaceString("FILE", f[0]);
      rules.ReplaceString("FIELD", f[1]);
      rules.ReplaceString("FF_LEVEL", f[2]);
      // A SEQ that does not start with a number makes std::stoi throw, which ends the run through
      // the catch below with exit code 1 instead of skipping the line.
      rules.ReplaceInteger("SEQ", std::stoi(f[3]));
      rules.ReplaceString("NAME", f[4]);
      rules.ReplaceString("LEVEL", "9");
      rules.ReplaceString("STATUS", "P");
      rules.ReplaceBoolean("FATAL", f[5] == "T");
      rules.ReplaceBoolean("STOPHERE", f[6] == "T");
      rules.ReplaceBoolean("ONCEONLY", false);
      rules.ReplaceMemo("SELECT", f[7]);
      rules.ReplaceMemo("EDIT", f[8]);
      rules.ReplaceMemo("MESSAGE", f[9]);
      rules.ReplaceString("USERID", "DEMO");
      if (!rules.AppendEnd()) throw std::runtime_error("a rule could not be written");
      ++added;
    }
    rules.Close();
    db.CloseAll();
    engine.Stop();
    if (added > 0) std::printf("kestr_demo_rules: %d demo rules added\n", added);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestr_demo_rules: %s\n", e.what());
    return 1;
  }
}
